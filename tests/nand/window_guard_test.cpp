// The job guard: a scheme that translates one logical block outside the device on one socket
// (0xFFFFFFFF, "not placed", or a block at or beyond 4,096). Where the scheme hands data for that
// socket, a program or verify fails the socket with the job's operation and the block's address (a
// read, which writes nothing, fails no socket); the other sockets go on with the block; nothing
// addresses the device with it. The simulated device keeps the row
// bytes modulo its size, so an unguarded address lands on a real block: 4,096 on block 0,
// 0xFFFFFFFF on block 4,095 (the wrap block of the checks below).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "AddressMap.h"
#include "JobFixture.h"
#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"
#include "hwbus.h"

namespace {

// Scheme id of OutsideScheme; no scheme of the module has it.
constexpr u32 OUTSIDE_SCHEME_ID = 0x1F1;
constexpr u32 IMAGE_BLOCKS = 4;
constexpr u32 OUT_BLOCK = 2;
constexpr int OUT_SOCKET = 1;
constexpr u8 OUT_MASK = 1u << OUT_SOCKET;
constexpr u32 DEVICE_BLOCKS = 4096;

// The recording scheme (logical = physical), except OUT_BLOCK on socket index OUT_SOCKET, which
// goes to `target`.
class OutsideScheme : public RecordingScheme {
 public:
  explicit OutsideScheme(BBM_CTOR_PARAMS) : RecordingScheme(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void BlockNumTranslate(u32 block, u32* phys) override {
    RecordingScheme::BlockNumTranslate(block, phys);
    if (block == OUT_BLOCK) phys[OUT_SOCKET] = target;
  }
  int NeedBBMStyleErase() override { return 1; }  // the erase job goes through the translation
  // With null_page, OUT_BLOCK comes in scheme mode with nothing for OUT_SOCKET.
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (!null_page || block != OUT_BLOCK) return;
    mode = DATA_MODE_SCHEME;
    data[OUT_SOCKET] = nullptr;
  }
  int GetNumBlocksPreProg() override { return preprog ? 1 : 0; }
  int GetPreProgBlock(u32 index, u32* phys) override {
    BlockNumTranslate(OUT_BLOCK, phys);
    return int(OUT_BLOCK);
  }
  // With table_scan, the power-up reads page 0 of OUT_BLOCK as the scheme's table and keeps the
  // first word each socket gave.
  int BB_QueryStyle() override { return table_scan ? BBMARK_TABLE : BBMARK_DEFAULT; }
  int BB_TableGetNumPages() override { return 1; }
  int BB_TableQueryPage(int index, int& block, int& page) override {
    block = int(OUT_BLOCK);
    page = 0;
    return 1;
  }
  int BB_TableAnalyzeResult(int index, u16** data) override {
    for (int k = 0; k < MAX_SOCKET_NUM; ++k) table_word[k] = data[k][0];
    return 0;
  }
  int BB_GetBadBlockInfo(u8* map) override {
    std::memset(map, 0, m_dev_blocks);
    return 1;
  }

  static u32 target;
  static bool null_page;
  static bool preprog;
  static bool table_scan;
  static u16 table_word[MAX_SOCKET_NUM];
};

u32 OutsideScheme::target = 0xFFFFFFFF;
bool OutsideScheme::null_page = false;
bool OutsideScheme::preprog = false;
bool OutsideScheme::table_scan = false;
u16 OutsideScheme::table_word[MAX_SOCKET_NUM] = {};

BBM_SCHEME_CONSTRUCT(OutsideScheme)
BBM_REGISTER_SCHEME(OutsideScheme::Construct, OUTSIDE_SCHEME_ID, "Outside", "tests/nand/window_guard_test.cpp")

enum class Engine { CPU, STATE_MACHINE, STREAM };

class WindowGuardTest : public NandJobTest {
 protected:
  void SetUp() override {
    NandJobTest::SetUp();
    OutsideScheme::target = 0xFFFFFFFF;
    OutsideScheme::null_page = false;
    OutsideScheme::preprog = false;
    OutsideScheme::table_scan = false;
    fw.SetValue("Bad block handling type", OUTSIDE_SCHEME_ID);
  }
  void Start(u32 target, Engine engine) {
    OutsideScheme::target = target;
    if (engine == Engine::CPU) _parms.reserved4 |= 0x4;
    if (engine == Engine::STREAM) board.StreamConnect(fw);
    m_engine = engine;
    ImageSet(ImageMake(IMAGE_BLOCKS, 41), IMAGE_BLOCKS);
    Init();
    ASSERT_EQ(PowerUp(), ALG_OK);
  }
  int Job(u32 op) {
    fw.miscompares.clear();
    fw.SetDevOp(op);
    ImagePageInfo info = ImageInfo();
    if (m_engine == Engine::STREAM) info.img_source = IMG_SOURCE_STREAM;
    return op == OP_PROGRAM ? alg->Program(info) : alg->Verify(info);
  }
  // The block an unguarded address of the target reaches on the device.
  static u32 WrapBlock() { return OutsideScheme::target % DEVICE_BLOCKS; }
  // The wrap block of the outside socket is as the job found it: the image block there when the
  // image has one, else never programmed.
  void ExpectWrapBlockUntouched() {
    const u32 w = WrapBlock();
    if (w < IMAGE_BLOCKS) {
      EXPECT_TRUE(DeviceHolds(OUT_SOCKET, w, w)) << "wrap block " << w;
      return;
    }
    for (u32 p = 0; p < PAGES; ++p) EXPECT_FALSE(board.device(OUT_SOCKET).PageProgrammed(w, p)) << "page " << p;
  }
  // Every socket holds every image block at its own number, but the outside socket OUT_BLOCK.
  void ExpectImagePlaced() {
    for (int k = 0; k < 4; ++k)
      for (u32 b = 0; b < IMAGE_BLOCKS; ++b) {
        if (k != OUT_SOCKET || b != OUT_BLOCK) {
          EXPECT_TRUE(DeviceHolds(k, b, b)) << "socket index " << k << " block " << b;
        }
      }
    for (u32 p = 0; p < PAGES; ++p) EXPECT_FALSE(board.device(OUT_SOCKET).PageProgrammed(OUT_BLOCK, p)) << "page " << p;
  }

  Engine m_engine = Engine::STATE_MACHINE;
};

struct GuardCase {
  const char* name;
  Engine engine;
  u32 target;
  bool nullPage;  // the scheme hands nothing for the outside socket
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class WindowGuardJobs : public WindowGuardTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(WindowGuardJobs, TheSocketOutsideFailsWhereItHasDataAndIsNeverAddressed) {
  const GuardCase& c = GetParam();
  OutsideScheme::null_page = c.nullPage;
  Start(c.target, c.engine);
  const u32 address = OUT_BLOCK << 12;

  ASSERT_EQ(Job(OP_PROGRAM), ALG_OK);
  if (c.nullPage) {
    EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
  } else {
    ExpectOneFailure(fw, AlgorithmTypes::PROGRAM, OUT_MASK, address);
    AlgorithmTypes::DEV_OP_E op;
    u64 recorded = 0;
    LM_Phapi::SocketFailStatusGet(OUT_SOCKET, &op, &recorded);
    EXPECT_EQ(op, AlgorithmTypes::PROGRAM);
    EXPECT_EQ(recorded, u64(address));
    EXPECT_TRUE(LogHas(fw, "Block 2 maps outside the device on DUT3"));
  }
  ExpectImagePlaced();
  ExpectWrapBlockUntouched();

  ASSERT_EQ(Job(OP_VERIFY), ALG_OK);
  if (c.nullPage) {
    EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
  } else {
    ExpectOneFailure(fw, AlgorithmTypes::VERIFY, OUT_MASK, address);
  }

  // A read writes nothing: the socket outside sits the block out and fails nothing.
  fw.miscompares.clear();
  std::vector<u8> read;
  ASSERT_EQ(Read(&read), ALG_OK);
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
  EXPECT_TRUE(read == m_image) << "the read socket (index 0) gives the image";
  ExpectWrapBlockUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Engines, WindowGuardJobs,
    ::testing::Values(GuardCase{"CpuNotPlaced", Engine::CPU, 0xFFFFFFFF, false},
                      GuardCase{"CpuPastTheEnd", Engine::CPU, DEVICE_BLOCKS, false},
                      GuardCase{"StateMachineNotPlaced", Engine::STATE_MACHINE, 0xFFFFFFFF, false},
                      GuardCase{"StateMachinePastTheEnd", Engine::STATE_MACHINE, DEVICE_BLOCKS, false},
                      GuardCase{"StreamNotPlaced", Engine::STREAM, 0xFFFFFFFF, false},
                      GuardCase{"StreamPastTheEnd", Engine::STREAM, DEVICE_BLOCKS, false},
                      GuardCase{"CpuNullPage", Engine::CPU, 0xFFFFFFFF, true},
                      GuardCase{"StateMachineNullPage", Engine::STATE_MACHINE, DEVICE_BLOCKS, true}),
    [](const ::testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.name); });

// When the socket outside is the one the read takes its words from, the block has nothing to
// read: the buffer keeps what it held there, the other blocks come from that socket's device, and
// no socket fails. A block the scheme deselected is not read either.
TEST_F(WindowGuardTest, ReadLeavesTheBlockOutOfTheBufferOnTheReadSocket) {
  Start(0xFFFFFFFF, Engine::STATE_MACHINE);
  ASSERT_EQ(Job(OP_PROGRAM), ALG_OK);
  fw.miscompares.clear();
  // Socket index OUT_SOCKET is the read socket, all four stay active.
  hwbus::Write16(sim::FpgaRegAddr(6), u16(0xF000 | OUT_SOCKET << 8));
  fw.SectorSelSet(1, 0, false);
  std::vector<u8> read;
  ASSERT_EQ(Read(&read), ALG_OK);
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
  for (u32 b = 0; b < IMAGE_BLOCKS; ++b) {
    const auto first = read.begin() + long(b * BLOCK_BYTES);
    const bool kept = b == OUT_BLOCK || b == 0;
    if (kept) {
      EXPECT_TRUE(std::all_of(first, first + BLOCK_BYTES, [](u8 v) { return v == 0; })) << "block " << b;
    } else {
      EXPECT_TRUE(std::equal(first, first + BLOCK_BYTES, m_image.begin() + long(b * BLOCK_BYTES))) << "block " << b;
    }
  }
  ExpectWrapBlockUntouched();
}

// A stop answer ends the job with the path's failure code.
TEST_F(WindowGuardTest, StopEndsTheJob) {
  Start(DEVICE_BLOCKS, Engine::STATE_MACHINE);
  fw.miscompare_answer = false;
  EXPECT_EQ(Job(OP_PROGRAM), ALG_PROGRAM_FAIL);
  ExpectOneFailure(fw, AlgorithmTypes::PROGRAM, OUT_MASK, OUT_BLOCK << 12);
  ExpectWrapBlockUntouched();
}

// Erase and blank check have no data to lose: the outside socket sits the block out, unreported.
class WindowGuardLeftOut : public WindowGuardTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(WindowGuardLeftOut, EraseAndBlankCheckLeaveTheSocketOut) {
  const GuardCase& c = GetParam();
  Start(c.target, c.engine);
  for (u32 list = 0; list < 2; ++list) {
    fw.SelectAll(list, false);
    fw.SectorSelSet(list, OUT_BLOCK, true);
  }
  const std::vector<u8> written(PAGE_BYTES, 0x5A);
  for (int k = 0; k < 4; ++k) board.device(k).PageWrite(k == OUT_SOCKET ? WrapBlock() : OUT_BLOCK, 0, written);

  EXPECT_EQ(Erase(), ALG_OK);
  for (int k = 0; k < 4; ++k) {
    if (k != OUT_SOCKET) {
      EXPECT_FALSE(board.device(k).PageProgrammed(OUT_BLOCK, 0)) << "socket index " << k;
    }
  }
  EXPECT_TRUE(board.device(OUT_SOCKET).PageProgrammed(WrapBlock(), 0)) << "the wrap block was erased";

  EXPECT_EQ(BlankCheck(), ALG_OK) << "the wrap block is not blank: it was checked";
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
  for (u32 n = 1; n <= 4; ++n) EXPECT_EQ(fw.SocketStateGet(n), 1u) << "socket " << n << " enabled again";
}

INSTANTIATE_TEST_SUITE_P(
    Engines, WindowGuardLeftOut,
    ::testing::Values(GuardCase{"CpuNotPlaced", Engine::CPU, 0xFFFFFFFF, false},
                      GuardCase{"CpuPastTheEnd", Engine::CPU, DEVICE_BLOCKS + 7, false},
                      GuardCase{"StateMachineNotPlaced", Engine::STATE_MACHINE, 0xFFFFFFFF, false},
                      GuardCase{"StateMachinePastTheEnd", Engine::STATE_MACHINE, DEVICE_BLOCKS + 7, false}),
    [](const ::testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.name); });

// The pre-programmed block fails the socket once, by its program; its verify does not report again.
TEST_F(WindowGuardTest, PreProgramFailsTheSocketOnce) {
  OutsideScheme::preprog = true;
  Start(0xFFFFFFFF, Engine::STATE_MACHINE);
  ASSERT_EQ(Job(OP_PROGRAM), ALG_OK);
  ExpectOneFailure(fw, AlgorithmTypes::PROGRAM, OUT_MASK, OUT_BLOCK << 12);
  ExpectImagePlaced();
  ExpectWrapBlockUntouched();
}

// A table page outside the device is not read on that socket: the scheme gets an erased page.
TEST_F(WindowGuardTest, TableScanReadsNothingOutside) {
  OutsideScheme::table_scan = true;
  OutsideScheme::target = DEVICE_BLOCKS;
  fw.SetValue("bad block detection", 1);
  const std::vector<u8> table(PAGE_BYTES, 0x5A);
  for (int k = 0; k < 4; ++k) board.device(k).PageWrite(k == OUT_SOCKET ? WrapBlock() : OUT_BLOCK, 0, table);
  ImageSet(ImageMake(IMAGE_BLOCKS, 43), IMAGE_BLOCKS);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(OutsideScheme::table_word[k] & 0xFF, k == OUT_SOCKET ? 0xFF : 0x5A) << "socket index " << k;
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
}

}  // namespace
