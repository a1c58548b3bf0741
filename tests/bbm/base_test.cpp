// Behaviours every scheme inherits: defaults, bad-block lists and the power-up checks, the
// event-log report, image page data, the size check, settings and byte-order services.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BBMgr_Skip.h"
#include "SchemeFixture.h"

namespace {

// A scheme that supplies only what the interface leaves open.
class PlainScheme : public BadBlockMgr {
 public:
  PlainScheme(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return SchemeConstruct<PlainScheme>(p); }
  // The identity translation gives the same physical block to each socket, so whatever a test sees
  // in PlainScheme beyond this and the two counts comes from the base class.
  void BlockNumTranslate(u32 block, u32* phys) override {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = block;
  }
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return m_img_blocks; }
};

// Overrides the page budget and the page data only.
class BudgetScheme : public PlainScheme {
 public:
  using PlainScheme::PlainScheme;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return SchemeConstruct<BudgetScheme>(p); }
  // The block number is ignored and the value 7 differs from the base's 0xFFFFFFFF, so a sector
  // budget of 7 can only have come through this override.
  u32 ErrorBitsAllowedPerPage(int block) override { return 7; }
  // Answers with null pointers in scheme mode. If PageDataGetRead went through this override, the
  // caller would get a null page instead of an address inside the image.
  void PageDataGet(u32, u32, DATA_MODE_E& mode, u8** data, ImagePageInfo&) override {
    mode = DATA_MODE_SCHEME;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
  }
};

class Defaults : public SchemeTest {};

TEST_F(Defaults, SchemeThatOverridesOnlyTheOpenOperations) {
  scheme = PlainScheme::Construct(&params);
  // GetPreProgBlock must return -1 without touching its output, so the variable starts at a value
  // that the call would hardly write by chance.
  u32 value = 1234;
  int page = 0, block = 0;
  u16 word = 0;
  EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 0, &word), 0xFF00);
  EXPECT_EQ(scheme->GetPreProgBlock(0, &value), -1);
  EXPECT_EQ(value, 1234u);
  EXPECT_EQ(scheme->ErrorBitsAllowedPerPage(0), 0xFFFFFFFFu);
  EXPECT_EQ(scheme->ErrorBitsAllowedPerSector(0), 0xFFFFFFFFu);
  EXPECT_EQ(scheme->TotallyErrorBitsAllowedInBlock(0), 0xFFFFFFFFu);
  EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(scheme->GetBlocksToMarkBad(nullptr, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
  // The queries whose default answer is 0 are gathered in one array, and a failure prints its
  // index there. For example "query 4" is GetNumBlocksPreProg, counting from ReportBackBadBlock as
  // 0. When adding a query, append it at the end to keep the earlier numbers.
  const int zeros[] = {scheme->ReportBackBadBlock(nullptr), scheme->FillBadBlocksWithZeros(),
                       scheme->EraseBadBlockBeforeFillWithZeros(), scheme->HasSpecialBBmark(),
                       scheme->GetNumBlocksPreProg(), scheme->BBMDisturbBlankCheck(), scheme->BB_QueryStyle(),
                       scheme->BB_MarkQueryPage(0, 0, page, nullptr, nullptr), scheme->BB_MarkGetNumPages(0),
                       scheme->BB_TableQueryPage(0, block, page), scheme->BB_TableAnalyzeResult(0, nullptr),
                       scheme->BB_TableGetNumPages(), scheme->BB_GetBadBlockInfo(nullptr),
                       scheme->GetPIValue(nullptr, 0), scheme->QueryExpOnChipECCState(0),
                       scheme->NeedBBMStyleErase(), int(scheme->GetBadBlockMarkOffset())};
  for (size_t i = 0; i < sizeof zeros / sizeof zeros[0]; ++i) EXPECT_EQ(zeros[i], 0) << "query " << i;

  // The word counts change at Initialize: 2048 main words before it, then 2048 + 64 spare = 2112.
  // Code that asks for the count too early gets a page without its spare area.
  EXPECT_EQ(scheme->NumWordsProgPerPageGet(0, 0), 2048u) << "spare words only after Initialize";
  scheme->Initialize();
  EXPECT_EQ(scheme->NumWordsProgPerPageGet(0, 0), 2112u);
  EXPECT_EQ(scheme->NumWordsReadPerPageGet(0, 0), 2112u);
}

TEST_F(Defaults, SectorBudgetFollowsThePageOverrideAndReadIgnoresPageDataOverride) {
  scheme = BudgetScheme::Construct(&params);
  EXPECT_EQ(scheme->ErrorBitsAllowedPerSector(3), 7u);
  // Two pages of 2112 bytes in a window that starts at image offset 0, so page 1 of block 0 must
  // begin at byte 2112. The test compares the pointer itself, which also shows that the page is
  // handed out in place and not copied.
  std::vector<u8> bytes(2 * 2112, 0);
  bytes[2112] = 0x5A;
  ImagePageInfo info = Window(bytes, 0);
  u8* data = nullptr;
  scheme->PageDataGetRead(0, 1, data, info);
  EXPECT_EQ(data, bytes.data() + 2112);
}

// With a 16-bit bus each word takes two bytes: 2048 + 64 = 2112 words make 4224 bytes, split into
// 4096 main and 128 spare. Initialize is not called here, so these sizes have to be right as soon
// as the scheme is constructed.
TEST_F(Defaults, SizesOfA16BitPart) {
  params.main_words = 2048;
  params.data_width = 16;
  scheme = PlainScheme::Construct(&params);
  EXPECT_EQ(scheme->m_page_sz_bytes, 4224u);
  EXPECT_EQ(scheme->m_page_bytes, 4224u);
  EXPECT_EQ(scheme->m_dev_word_size, 2u);
  EXPECT_EQ(scheme->m_mainarea_sz_bytes, 4096u);
  EXPECT_EQ(scheme->m_spare_sz_bytes, 128u);
  EXPECT_EQ(scheme->m_page_words, 2112u);
}

class Initialization : public SchemeTest {};

// The area may end exactly at the device's end: 4090 + 6 = 4096 passes and 4090 + 10 = 4100 fails.
// The last two rows wrap in 32 bits, 0xFFFFFFF0 + 0x20 to 0x10 and 1 + 0xFFFFFFFF to 0, so a check
// on a plain u32 sum would let them through.
TEST_F(Initialization, RequiredAreaMustLieInsideTheDevice) {
  struct Row {
    u32 start, size;
    bool ok;
  } rows[] = {{10, 5, true}, {4090, 6, true}, {4090, 10, false}, {0xFFFFFFF0u, 0x20, false}, {1, 0xFFFFFFFFu, false}};
  for (const Row& row : rows) {
    fw.SetValue("Required good block area: Start block", row.start);
    fw.SetValue("Required good block area: Number of blocks", row.size);
    Build(1);
    if (row.ok) {
      scheme->Initialize();
      EXPECT_EQ(scheme->m_needed_good_blk_start, row.start);
      EXPECT_EQ(scheme->m_needed_good_blk_size, row.size);
    } else {
      const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
      EXPECT_EQ(e.code, EXC_CONFIG) << row.start << "+" << row.size;
      EXPECT_EQ(e.message, "NeededGoodBlock area exceeds device size.");
    }
    // Each row builds its own scheme, so the one before has to go first, including one whose
    // Initialize has thrown.
    Destroy();
  }
}

TEST_F(Initialization, ReportsTheSpareAreaSetting) {
  const char* texts[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31", "unkonw option"};
  // Values 0 to 5 have a text of their own and 6 gets the fallback text. The log is cleared before
  // Start because the test counts the lines that one start posts and expects the setting in the
  // second.
  for (u32 v = 0; v < 7; ++v) {
    fw.SetValue("Spare area", v);
    fw.ClearEventLog();
    Start(1);
    ASSERT_EQ(fw.EventLog().size(), 2u);
    EXPECT_EQ(fw.EventLog()[1], std::string("Spare Area settings = ") + texts[v]);
    Destroy();
  }
}

TEST_F(Initialization, ListsAreSizedAtInitializeAndMadeTheActiveScheme) {
  Build(1);
  // The lists get one entry more than m_blk_bad_max. With 3 that is four socket lists of 4 entries
  // and one flat u32 list of 4, which gives the five allocations and the byte count below. With 9
  // the same five blocks hold 10 entries.
  scheme->m_blk_bad_max = 3;  // as a scheme may do before running the base
  scheme->Initialize();
  EXPECT_EQ(LM_Phapi::m_BBMgr_p, scheme);
  EXPECT_EQ(scheme->m_initialized, 1);
  EXPECT_EQ(fw.LiveAllocations(), 5u);
  EXPECT_EQ(fw.LiveBytes(), 4 * 4 * sizeof(BadBlockMgr::BadBlkTable) + 4 * sizeof(u32));
  // Initialising again sizes the lists afresh, without leaking the first ones.
  scheme->m_blk_bad_max = 9;
  scheme->Initialize();
  EXPECT_EQ(fw.LiveAllocations(), 5u);
  EXPECT_EQ(fw.LiveBytes(), 4 * 10 * sizeof(BadBlockMgr::BadBlkTable) + 10 * sizeof(u32));
}

TEST_F(Initialization, FailedAllocationIsAConfigurationError) {
  Build(1);
  // Two allocations succeed and the third fails. The two blocks already taken must be given back
  // before the error leaves Initialize, and m_initialized must stay 0 so that list operations
  // still refuse to run.
  fw.FailAllocationAfter(2);
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(scheme->m_initialized, 0);
  EXPECT_EQ(fw.LiveAllocations(), 0u);
}

TEST_F(Initialization, ListOperationsRefuseToRunBefore) {
  Build(1);
  u32* list = nullptr;
  // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
  // have different types and the braced list has no common element type to loop over.
  for (auto op : {+[](BadBlockMgr* s) { s->ReportBadBlock(1, 5); }, +[](BadBlockMgr* s) { s->NewDevicesNotify(); }}) {
    const sim::FirmwareError e = ErrorOf([&] { op(scheme); });
    EXPECT_EQ(e.code, EXC_ASSERT);
    EXPECT_EQ(e.message, "not intialized");
  }
  scheme->Initialize();
  // These argument checks come after Initialize, because an uninitialised scheme would be expected
  // to stop with the "not intialized" assert first. Socket 4 is the first index past the four
  // sockets.
  struct Row {
    u32 socket;
    bool null_list;
    const char* message;
  } rows[] = {{0, true, "assert failed: pBBTable != NULL"}, {4, false, "assert failed: nDUT < MAX_SOCKET_NUM"}};
  for (const Row& row : rows) {
    const sim::FirmwareError e = ErrorOf([&] { scheme->GetBadBlockTable(row.socket, row.null_list ? nullptr : &list); });
    EXPECT_EQ(e.code, EXC_ASSERT);
    EXPECT_EQ(e.message, row.message);
  }
}

class BadBlockLists : public SchemeTest {
 protected:
  // Initialize runs here with the default settings. The tests of this fixture then feed their own
  // bad-block lists, so anything Initialize reads from the settings cannot be changed in a test
  // body without building the scheme again.
  void SetUp() override {
    SchemeTest::SetUp();
    Start(1);
  }
};

// Socket 1 reports 100 blocks while the maximum is 80. m_BadBlkFound keeps the true count of 100,
// but the list is cut to 80 entries, so list[79] holds block 80, the last one kept. The entry
// after a shorter list's end reads 0.
TEST_F(BadBlockLists, HoldEachSocketsBlocksInReportOrderAndOneBeyondTheMaximum) {
  BadLists bad;
  bad[0] = {7, 100};
  bad[2] = {100, 3000};
  for (u32 b = 1; b <= 100; ++b) bad[1].push_back(b);
  PowerUp(bad);
  u32* list = nullptr;
  ASSERT_EQ(scheme->GetBadBlockTable(2, &list), 2u);
  EXPECT_EQ(list[0], 100u);
  EXPECT_EQ(list[1], 3000u);
  EXPECT_EQ(list[2], 0u);
  EXPECT_EQ(scheme->m_BadBlkFound[1], 100u);
  EXPECT_EQ(scheme->GetBadBlockTable(1, &list), 80u) << "cut back to the maximum by the check";
  EXPECT_EQ(list[79], 80u);
  EXPECT_EQ(scheme->m_BadBlkTable_p[0][1].reserved, 0u);

  // A new power-up empties the lists first.
  PowerUp(BadLists{});
  EXPECT_EQ(scheme->GetBadBlockTable(2, &list), 0u);
  EXPECT_EQ(list[0], 0u);
  EXPECT_EQ(scheme->m_BadBlkFound[1], 0u);
}

TEST_F(BadBlockLists, PostInfoLinesPerSocket) {
  BadLists bad;
  bad[0] = {7, 100};
  for (u32 b = 1000; b < 1100; ++b) bad[1].push_back(b);
  // Mask 0x3 activates socket indexes 0 and 1, which the log names Skt4 and Skt3, since the names
  // run against the indexes.
  ActiveSocketsSet(0x3);
  fw.ClearEventLog();
  // The scan is played by hand, without the power-up check that cuts a list to 80. This is why the
  // log can show 81 listed blocks, the maximum and the one beyond it.
  scheme->ResetVariantBeforeBBScan();
  scheme->NewDevicesNotify();
  for (u32 s = 0; s < 2; ++s)
    for (u32 b : bad[s]) scheme->ReportBadBlock(u16(1u << s), b);
  // Mask 0x8 is socket index 3, which is not active. Its block is still recorded, so its line says
  // disabled and lists block 9 all the same.
  scheme->ReportBadBlock(0x8, 9);
  scheme->PostBadBlockInfo();
  EXPECT_EQ(scheme->m_post_info_cnt, 1u);
  const std::vector<std::string>& log = fw.EventLog();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.front(), "Skt4 bad blocks= < 2> 7, 100,");
  EXPECT_EQ(log[1].rfind("Skt3 bad blocks= <100> found(only 81 listed) 1000, 1001,", 0), 0u) << log[1];
  std::string all;
  size_t i = 1;
  // Collects the lines of Skt3 up to the first one of Skt2. A long list is broken over several
  // lines of at most 85 characters, so the block numbers are searched in the joined text. Blocks
  // start at 1000, which makes 1080 the 81st and last listed and 1081 the first left out.
  for (; i < log.size() && log[i].find("Skt2") == std::string::npos; ++i) {
    EXPECT_LE(log[i].size(), 85u);
    all += log[i];
  }
  EXPECT_NE(all.find(" 1080,"), std::string::npos);
  EXPECT_EQ(all.find(" 1081,"), std::string::npos) << "only the listed blocks";
  ASSERT_EQ(log.size(), i + 2);
  EXPECT_EQ(log[i], "Skt2 bad blocks= <disabled> ");
  EXPECT_EQ(log[i + 1], "Skt1 bad blocks= <disabled>  9,");
}

// One row gives the bad blocks of a single socket, the required-good area and the log line
// expected. The socket is an index from 0, so the name in the message is Skt(4 - index): index 1
// appears as Skt3.
struct CheckRow {
  const char* case_name;
  u32 socket;
  std::vector<u32> bad;
  u32 area_start, area_size;
  const char* message;  // null: the socket passes
};

class PowerUpCheck : public SchemeTest, public ::testing::WithParamInterface<CheckRow> {};

TEST_P(PowerUpCheck, FailsASocketThatCannotHoldTheImage) {
  const CheckRow& row = GetParam();
  // The area is set before Start because Initialize reads it and keeps it in the scheme. Setting
  // it later would leave the check working with the old area.
  fw.SetValue("Required good block area: Start block", row.area_start);
  fw.SetValue("Required good block area: Number of blocks", row.area_size);
  Start(1);
  BadLists bad;
  bad[row.socket] = row.bad;
  fw.ClearEventLog();
  EXPECT_EQ(PowerUp(bad), 0);
  const std::vector<std::string>& log = fw.EventLog();
  if (!row.message) {
    EXPECT_TRUE(fw.miscompares.empty());
    return;
  }
  // A failing socket shows up twice: as the last log line and as one miscompare whose mask has
  // just that socket's bit. Address 0 and value 1 are the fixed arguments of that call, whatever
  // block was at fault.
  EXPECT_EQ(log.back(), row.message);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 1u << row.socket);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
}

// Lists consecutive block numbers: Range(1000, 81) runs from 1000 to 1080, one block more than the
// maximum of 80.
std::vector<u32> Range(u32 first, u32 count) {
  std::vector<u32> v;
  for (u32 i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

// The rows sit on the limits. 80 blocks pass and 81 fail. An area of 5 blocks from 10 covers 10 to
// 14, so 14 fails while 9 and 15 pass. Where several causes hold at once they also fix the order:
// too many blocks comes before block 0, and block 0 before the area, with one miscompare in either
// case.
INSTANTIATE_TEST_SUITE_P(
    Rows, PowerUpCheck,
    ::testing::Values(CheckRow{"TooMany", 1, Range(1000, 81), 0, 0, "To many bad blocks on Skt3, need:82 blocks"},
                      CheckRow{"EightyPass", 1, Range(1000, 80), 0, 0, nullptr},
                      CheckRow{"Block0", 3, {0, 5}, 0, 0, "Block 0 is bad on Skt1"},
                      CheckRow{"InArea", 0, {14}, 10, 5, "Bad block in Required good block area on Skt4"},
                      CheckRow{"PastArea", 0, {15, 9}, 10, 5, nullptr},
                      CheckRow{"Block0BeforeArea", 2, {0, 12}, 10, 5, "Block 0 is bad on Skt2"},
                      CheckRow{"TooManyWinsOverBlock0", 0, Range(0, 81), 0, 0, "To many bad blocks on Skt4, need:82 blocks"}),
    [](const ::testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.case_name); });

TEST_F(BadBlockLists, CheckGoesOnWithTheOtherSocketsAndTellsWhenTheFirmwareStops) {
  BadLists bad;
  bad[0] = {0};
  bad[2] = {0};
  // With the firmware answering false, PowerUp returns 1 instead of 0, yet socket 2 is still
  // checked after socket 0 has failed. Both miscompares must arrive, so the loop over the sockets
  // may not end at the first failure.
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1);
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[1].mask, 0x4u);
}

class PageData : public SchemeTest {
 protected:
  void SetUp() override {
    SchemeTest::SetUp();
    // Set before Start because the scheme is built from params; a later change would not reach it.
    params.img_blocks = 100;
    Start(1);
  }
  static constexpr u32 PAGE = 2112;
  // One block is 64 * 2112 = 135168 bytes. The constant is 64 bits wide so that products such as
  // 32000 * BLOCK are not cut to 32 bits.
  static constexpr u64 BLOCK = 64ull * PAGE;
};

TEST_F(PageData, PointsAllSocketsIntoTheWindow) {
  std::vector<u8> bytes(BLOCK);  // the image's block 3
  ImagePageInfo info = Window(bytes, 3 * BLOCK);
  // Starts with the other mode, so DATA_MODE_IMAGE afterwards must have been written by the call.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SCHEME;
  u8* data[4] = {};
  scheme->PageDataGet(3, 63, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
  for (u8* p : data) EXPECT_EQ(p, bytes.data() + 63 * PAGE);
}

TEST_F(PageData, OutsideTheImageOrTheWindowIsARangeError) {
  std::vector<u8> bytes(BLOCK);
  struct Row {
    const char* what;
    u32 block, page;
    // Each window is one block long. Block 2, page 63 ends where the window of block 3 begins, and
    // block 4, page 0 begins where it ends. The window at block 100 does cover the page asked for,
    // but the image has just 100 blocks, numbered 0 to 99. In the last row the low 32 bits of the
    // window offset equal the offset of block 99, so a comparison in 32 bits would wrongly match.
    u64 window;
  } rows[] = {
      {"before the window", 2, 63, 3 * BLOCK},
      {"after the window", 4, 0, 3 * BLOCK},
      {"page past the block", 3, 64, 3 * BLOCK},
      {"beyond the image", 100, 0, 100 * BLOCK},
      {"offset beyond 32 bits", 99, 0, (u64(1) << 32) + 99 * BLOCK},
  };
  for (const Row& row : rows) {
    ImagePageInfo info = Window(bytes, row.window);
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    const sim::FirmwareError e = ErrorOf([&] { scheme->PageDataGet(row.block, row.page, mode, data, info); });
    EXPECT_EQ(e.code, EXC_RANGE) << row.what;
    EXPECT_EQ(data[0], nullptr) << row.what;
  }
}

TEST_F(PageData, WindowOffsetAbove32Bits) {
  // The fixture has already started a scheme for 100 image blocks. It is destroyed so that the
  // larger sizes take effect in a new one.
  Destroy();
  params.img_blocks = 40000;  // 5.4 GB
  params.dev_blocks = 65536;
  Start(1);
  std::vector<u8> bytes(BLOCK);
  // 32000 * 135168 = 4325376000, which is above 2^32 = 4294967296. Image offset and window offset
  // must both be kept in 64 bits for their difference to come out as one page.
  const u64 at = 32000 * BLOCK;
  ImagePageInfo info = Window(bytes, at);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(32000, 1, mode, data, info);
  EXPECT_EQ(data[2], bytes.data() + PAGE);
}

// user is the image size as job text, and size is the room the scheme offers. The die fields are
// start and end offsets, so the check works with their differences.
struct SizeRow {
  const char* case_name;
  const char* user;
  u32 die_avail_start, die_img_start, die_avail_end, die_img_end, dev_avail_size;
  u32 size;
  const char* message;  // null: passes
};

class UserDataSize : public SchemeTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(UserDataSize, Check) {
  const SizeRow& row = GetParam();
  params.die_avail_start = row.die_avail_start;
  params.die_img_start = row.die_img_start;
  params.die_avail_end = row.die_avail_end;
  params.die_img_end = row.die_img_end;
  params.dev_avail_size = row.dev_avail_size;
  // Job entry 18 holds the image size as text, and UserDataSizeCheck returns it as a number when
  // nothing is exceeded.
  fw.SetJobInfo(18, row.user);
  Build(1);
  if (!row.message) {
    EXPECT_EQ(scheme->UserDataSizeCheck(row.size), u32(std::stoul(row.user)));
    return;
  }
  const sim::FirmwareError e = ErrorOf([&] { scheme->UserDataSizeCheck(row.size); });
  EXPECT_EQ(e.code, EXC_SIZE);
  EXPECT_EQ(e.message, row.message);
}

// The zeros in Equal leave the die and device limits out: 5000 bytes pass with dev_avail_size 0.
// Device fails on 9000 against 8000 although the scheme's own limit is 9000. Die compares 2500 -
// 1000 = 1500 with 2000 - 1000 = 1000. Scheme compares the Die's room of 1000 bytes with size 900,
// and DieFits passes because size is 1000.
INSTANTIATE_TEST_SUITE_P(
    Rows, UserDataSize,
    ::testing::Values(
        SizeRow{"Equal", "5000", 0, 0, 0, 0, 0, 5000, nullptr},
        SizeRow{"Over", "5001", 0, 0, 0, 0, 0, 5000,
                "User data image size exceeds maximum available size (5001 bytes provided, 5000 bytes max)"},
        SizeRow{"Device", "9000", 0, 0, 0, 0, 8000, 9000,
                "Whole user data image size exceeds whole maximum available size on the devic (9000 bytes provided, "
                "8000 bytes max)"},
        SizeRow{"Die", "100", 1000, 1000, 2000, 2500, 8000, 9000,
                "User data image size for the Die exceeds maximum available size on the Die (1500 bytes provided, "
                "1000 bytes max)"},
        SizeRow{"Scheme", "100", 1000, 1000, 2000, 1500, 8000, 900,
                "User data image size exceeds maximum available size on the Die for the requirement of the "
                "BadBlockScheme (1000 bytes provided, 900 bytes max)"},
        SizeRow{"DieFits", "100", 1000, 1000, 2000, 1500, 8000, 1000, nullptr}),
    [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.case_name); });

class Services : public SchemeTest {
 protected:
  void SetUp() override {
    SchemeTest::SetUp();
    Start(1);
  }
};

TEST_F(Services, RequiredSettingReportsTheCallersPlace) {
  u32 v = 7;
  fw.SetValue("Present", 3);
  EXPECT_TRUE(scheme->SFValueGetPrivate("Present", &v, 12, "caller.cpp"));
  EXPECT_EQ(v, 3u);
  // Line and file are passed in by the caller and must come back unchanged in the error, so that a
  // missing setting is reported where it was asked for and not inside the helper.
  const sim::FirmwareError e = ErrorOf([&] { scheme->SFValueGetPrivate("Absent", &v, 321, "caller.cpp"); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.line, 321);
  EXPECT_EQ(e.file, "caller.cpp");
  EXPECT_EQ(e.message, "Missing parameter: Absent");
  // Socket numbers are turned round, 1 to 4 and 4 to 1, which matches the log naming index 0 as
  // Skt4.
  EXPECT_EQ(BadBlockMgr::SocketNumChange(1), 4u);
  EXPECT_EQ(BadBlockMgr::SocketNumChange(4), 1u);
}

TEST_F(Services, SwapEndian) {
  std::vector<u8> src = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<u8> dst(8, 0);
  // With a destination the source stays as it was, which the next call relies on. A null
  // destination means swapping in place, and width 32 reverses each group of four bytes.
  scheme->BBMgr_SwapEndian(src.data(), 8, dst.data(), 16);
  EXPECT_EQ(dst, (std::vector<u8>{2, 1, 4, 3, 6, 5, 8, 7}));
  scheme->BBMgr_SwapEndian(src.data(), 8, nullptr, 32);
  EXPECT_EQ(src, (std::vector<u8>{4, 3, 2, 1, 8, 7, 6, 5}));
  scheme->BBMgr_SwapEndian(src.data(), 8, nullptr, 0);  // 8-bit bus: in place changes nothing
  EXPECT_EQ(src, (std::vector<u8>{4, 3, 2, 1, 8, 7, 6, 5}));
  // Width 8 copies without swapping and writes exactly three bytes: 4, 3, 2 replace 2, 1, 4, and
  // the fourth byte keeps its earlier 3.
  scheme->BBMgr_SwapEndian(src.data(), 3, dst.data(), 8);
  EXPECT_EQ(dst, (std::vector<u8>{4, 3, 2, 3, 6, 5, 8, 7}));

  struct Row {
    u8* src;
    u32 count;
    u8 width;
    const char* message;
  } rows[] = {{src.data(), 3, 16, "wrong parameters A\n"},
              {src.data(), 6, 32, "wrong parameters A\n"},
              {src.data(), 4, 24, "wrong parameters 2\n"},
              {nullptr, 4, 16, "wrong parameters 1\n"}};
  for (const Row& row : rows) {
    const sim::FirmwareError e = ErrorOf([&] { scheme->BBMgr_SwapEndian(row.src, row.count, nullptr, row.width); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, row.message);
  }
}

TEST_F(Services, FlexmemcpyTakesTheDeviceBytesOfTheReadCells) {
  // Cells as the algorithm stores its bus reads: one 16-bit value per read.
  const u16 cells[3] = {0x00A1, 0x00B2, 0x1234};
  u8 src[6];
  std::memcpy(src, cells, sizeof cells);
  u8 dst[6] = {};
  // An 8-bit device keeps the low byte of each cell, so 0x1234 gives 0x34 and three cells fill
  // three bytes. With 16 bits each cell gives two bytes, high byte first, so the same cell becomes
  // 0x12, 0x34.
  scheme->BBTable_Flexmemcpy(dst, src, 3, 8);
  EXPECT_EQ(dst[0], 0xA1);
  EXPECT_EQ(dst[1], 0xB2);
  EXPECT_EQ(dst[2], 0x34);
  scheme->BBTable_Flexmemcpy(dst, src, 3, 16);
  const u8 words[6] = {0x00, 0xA1, 0x00, 0xB2, 0x12, 0x34};
  EXPECT_EQ(0, std::memcmp(dst, words, 6));
  const sim::FirmwareError e = ErrorOf([&] { scheme->BBTable_Flexmemcpy(dst, src, 3, 32); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "BBTable_Flexmemcpy Error\n");
}

TEST_F(Services, SkipFromAStartBlockChecksOnlyActiveSockets) {
  BadLists bad;
  bad[0] = {5, 6};
  bad[3] = {4095};
  PowerUp(bad);
  struct Row {
    // Socket 0 has bad blocks 5 and 6. From start 0, block 5 moves over both to 7 and block 6 to
    // 8. From start 6 only bad block 6 counts, so block 6 goes to 7, and block 5, which lies
    // before the start, stays 5.
    u32 block, start, socket0;
  } rows[] = {{4, 0, 4}, {5, 0, 7}, {6, 0, 8}, {6, 6, 7}, {5, 6, 5}};
  for (const Row& row : rows) {
    u32 phys[4] = {};
    scheme->BlockNumTranslate_Skip(row.block, phys, row.start);
    EXPECT_EQ(phys[0], row.socket0) << row.block << " from " << row.start;
    EXPECT_EQ(phys[1], row.block);
  }
  u32 phys[4] = {};
  // Mask 0x6 leaves indexes 1 and 2 active. Socket 0 still gets a number, 4095 + 2 = 4097, and
  // socket 3 gets 4096. Both lie past the device's end, which becomes an error as soon as all four
  // sockets are active.
  ActiveSocketsSet(0x6);
  scheme->BlockNumTranslate_Skip(4095, phys, 0);
  EXPECT_EQ(phys[0], 4097u) << "idle sockets are not checked";
  EXPECT_EQ(phys[3], 4096u);
  ActiveSocketsSet(0xF);
  EXPECT_EQ(ErrorOf([&] { scheme->BlockNumTranslate_Skip(4095, phys, 0); }).code, EXC_RANGE);
}

// A read job writes nothing: a block that the walk puts at or past the device's end is NO_BLOCK
// on that socket, active or not, where a program or verify ends with error 40.
TEST_F(Services, SkipPastTheEndInAReadJobIsNoBlock) {
  BadLists bad;
  bad[0] = {5, 6};
  bad[3] = {4095};
  PowerUp(bad);
  ActiveSocketsSet(0x6);
  scheme->ReadJobSet(true);
  u32 phys[4] = {};
  scheme->BlockNumTranslate_Skip(4095, phys, 0);
  const u32 expected[4] = {BadBlockMgr::NO_BLOCK, 4095, 4095, BadBlockMgr::NO_BLOCK};
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(phys[s], expected[s]) << "socket index " << s;
  scheme->BlockNumTranslate_Skip(4, phys, 0);
  EXPECT_EQ(phys[0], 4u) << "a block inside the device is translated as ever";
  EXPECT_EQ(phys[3], 4u);
  // Even with all sockets active the read job raises no error. On socket 0 block 4094 would move
  // to 4096, so it becomes NO_BLOCK, while socket 1 has no bad blocks and keeps 4094. Leaving the
  // read job brings the range error back for both translation calls.
  ActiveSocketsSet(0xF);
  scheme->BlockNumTranslate(4094, phys);
  EXPECT_EQ(phys[0], BadBlockMgr::NO_BLOCK);
  EXPECT_EQ(phys[1], 4094u);
  scheme->ReadJobSet(false);
  EXPECT_EQ(ErrorOf([&] { scheme->BlockNumTranslate(4094, phys); }).code, EXC_RANGE);
  EXPECT_EQ(ErrorOf([&] { scheme->BlockNumTranslate_Skip(4095, phys, 0); }).code, EXC_RANGE);
}

}  // namespace
