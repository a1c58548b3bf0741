// Scheme 173 on a device of 2,048 blocks (this part's 4,096 do not fit its page): the table page
// over the image page with its codes, the table block below a run of bad end blocks, the
// read-back of the last four blocks and the mixed-devices failure, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BBMgr_GMPF_NFC_IMX_ECC_BBT.h"
#include "TablePageFixture.h"

namespace {

constexpr u32 ID = 173;
constexpr u32 BLOCKS = 2048;
using Scheme173 = BBMgr_GMPF_NFC_IMX_ECC_BBT;

class ImxEcc : public TablePageTest {
 protected:
  void SetUp() override {
    TablePageTest::SetUp();
    params.dev_blocks = BLOCKS;
    params.img_blocks = BLOCKS;
    ImageSet(8, 0x5A, BLOCKS - 8);
    SignatureSet();
  }
  void SignatureSet() {
    const u8 sig[] = {'B', 'b', 't', '0', 0x01, 0xFF};
    std::memcpy(ImagePage(params.dev_blocks - 1, 0), sig, sizeof sig);
  }
  Scheme173& Scheme() { return *dynamic_cast<Scheme173*>(scheme); }
  int Started(const std::vector<Slot>& rows, const BadLists& bad) {
    TableSet(rows);
    Start(ID);
    return PowerUp(bad);
  }
  // The scan of the last four blocks: `pages[s][i]` is what socket s reads at index i.
  int Scan(const std::vector<std::vector<u16>> (&pages)[MAX_SOCKET_NUM]) {
    scheme->BB_InitialHandleBBMark();
    for (int i = 0; i < scheme->BB_TableGetNumPages(); ++i) {
      int block = -1, page = -1;
      EXPECT_EQ(scheme->BB_TableQueryPage(i, block, page), 1);
      EXPECT_EQ(block, int(BLOCKS) - 4 + i);
      u16* words[MAX_SOCKET_NUM];
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) words[s] = const_cast<u16*>(pages[s][u32(i)].data());
      if (!scheme->BB_TableAnalyzeResult(i, words)) break;
    }
    map.assign(BLOCKS, 0xEE);
    return scheme->BB_GetBadBlockInfo(map.data());
  }
  static std::vector<u16> Cells(const u8* page) { return std::vector<u16>(page, page + PAGE_BYTES); }
  static std::vector<u16> Erased() { return std::vector<u16>(PAGE_BYTES, 0xFF); }
};

const std::vector<Slot> TWO = {{0, 99, 90}, {100, 2047, 1900}};

TEST_F(ImxEcc, TablePageOverTheImagePage) {
  BadLists bad;
  bad[1] = {5, 6};
  bad[3] = {0};
  ASSERT_EQ(Started(TWO, bad), 0);
  EXPECT_EQ(Scheme().DescriptorOffsetGet(), 512u);
  const Page p = PageOf(2047, 0);
  ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME);
  struct Row {
    u32 socket;
    Bytes head;     // bytes 0..1
    Bytes code512;  // bytes 518..520
  } rows[] = {
      {0, {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},  // all-FF body
      {1, {0xFF, 0xC3}, {}},
      {3, {0xFC, 0xFF}, {0xFF, 0xFF, 0xFC}},  // block 0 bad
  };
  for (const Row& row : rows) {
    const u8* t = p.data[row.socket];
    EXPECT_EQ(At(t, 0, 2), row.head) << row.socket;
    EXPECT_EQ(At(t, 2, 510), Bytes(510, 0xFF)) << row.socket;
    EXPECT_EQ(At(t, 512, 6), (Bytes{'B', 'b', 't', '0', 0x01, 0xFF})) << row.socket;
    if (!row.code512.empty()) {
      EXPECT_EQ(At(t, 518, 3), row.code512) << row.socket;
    }
    EXPECT_EQ(At(t, 521, 2), (Bytes{0xAA, 0x01})) << "the code of \"Bbt\"";
    EXPECT_EQ(At(t, 523, PAGE_BYTES - 523), Bytes(PAGE_BYTES - 523, 0x5A)) << "the image page's bytes";
  }
  EXPECT_EQ(PageOf(2047, 1).mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(PageOf(2046, 0).mode, BadBlockMgr::DATA_MODE_IMAGE);
}

TEST_F(ImxEcc, SixteenBitBusExchangesThePageBeforeTheCodes) {
  params.dev_blocks = params.img_blocks = 1024;
  params.main_words = 1024;
  params.spare_words = 32;
  params.data_width = 16;
  ImageSet(8, 0x5A, 1024 - 8);
  SignatureSet();
  BadLists bad;
  bad[0] = {1};
  ASSERT_EQ(Started({{0, 99, 90}, {100, 1023, 900}}, bad), 0);
  EXPECT_EQ(Scheme().DescriptorOffsetGet(), 256u);
  Bytes want = At(ImagePage(1023, 0), 0, PAGE_BYTES);
  std::fill(want.begin(), want.begin() + 256, 0xFF);
  want[0] = 0xF3;
  const Bytes desc = {'B', 'b', 't', '0', 0x01, 0xFF};
  std::copy(desc.begin(), desc.end(), want.begin() + 256);
  for (u32 i = 0; i < PAGE_BYTES; i += 2) std::swap(want[i], want[i + 1]);
  Scheme173::make_ecc_512byte(want.data(), want.data() + 262);
  Scheme173::make_ecc_3byte(want.data() + 256, want.data() + 265);
  EXPECT_EQ(At(PageOf(1023, 0).data[0], 0, PAGE_BYTES), want);
  EXPECT_EQ(want[1], 0xF3);
  EXPECT_EQ(At(want.data(), 256, 4), (Bytes{0x62, 0x42, 0x30, 0x74}));
}

TEST_F(ImxEcc, ImageWithoutTheSignature) {
  ImagePage(2047, 0)[1] = 'B';
  ASSERT_EQ(Started(TWO, BadLists()), 0);
  const sim::FirmwareError e = ErrorOf([&] { PageOf(2047, 0); });
  EXPECT_EQ(e.code, EXC_DEVICE_STATE);
  EXPECT_EQ(e.message, "Bbt0 Signature not found in image.bin");
  EXPECT_EQ(fw.EventLog().back(), "BB-TABLE not found in image.bin - 0");
}

TEST_F(ImxEcc, TableBlockBelowTheBadEndBlocks) {
  BadLists bad;
  bad[0] = {2046, 2047};
  bad[1] = {5, 6, 150, 2047};
  bad[2] = {2045, 2047};
  ASSERT_EQ(Started(TWO, bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Mapped socket: 4  BB/PP-table blocks to: 2045 ",
                                                  "Mapped socket: 3  BB/PP-table blocks to: 2046 ",
                                                  "Mapped socket: 2  BB/PP-table blocks to: 2046 "}));
  EXPECT_EQ(Translate(2047), (Phys{2045, 2046, 2046, 2047}));
  EXPECT_EQ(Translate(5)[1], 7u) << "the first partition skip-mapped";
  EXPECT_EQ(Translate(150)[1], 150u) << "the last one in place";
  EXPECT_EQ(Translate(2046)[0], 2046u);
  u32 phys[MAX_SOCKET_NUM] = {};
  EXPECT_EQ(scheme->GetNumBlocksPreProg(), 1);
  EXPECT_EQ(scheme->GetPreProgBlock(7, phys), 2047);
  EXPECT_EQ(phys[0], 2045u);
  EXPECT_EQ(fw.EventLog().back(), "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # 2047 ");
  EXPECT_EQ(ErrorOf([&] { Translate(BLOCKS); }).message, "Wrong Block # Passed In");
}

TEST_F(ImxEcc, NoRoomForTheTableFailsTheSocket) {
  struct Row {
    const char* name;
    std::vector<Slot> rows;
    BadLists bad;
    std::vector<std::string> log;
    u8 mask;
    u32 address;
  } rows[] = {
      {"a last partition of one block",
       {{0, 99, 90}, {2047, 2047, 1}},
       {},
       {"Too many bad (0) blocks in partition 1 on DUT4", "Too many bad (0) blocks in partition 1 on DUT3",
        "Too many bad (0) blocks in partition 1 on DUT2", "Too many bad (0) blocks in partition 1 on DUT1"},
       0xF,
       0},
      // The run of bad blocks from End reaches below Start: the table would land in partition 1.
      {"every block of the last partition bad",
       {{0, 99, 90}, {2044, 2047, 0}},
       {{{2044, 2045, 2046, 2047}, {}, {}, {}}},
       {"Too many bad (4) blocks in partition 1 on DUT4"},
       0x1,
       4},
  };
  for (const Row& row : rows) {
    fw.miscompares.clear();
    ASSERT_EQ(Started(row.rows, row.bad), 0) << row.name;
    EXPECT_EQ(CheckLog(), row.log) << row.name;
    u8 mask = 0;
    for (const auto& m : fw.miscompares) {
      EXPECT_EQ(m.op, AlgorithmTypes::READ) << row.name;
      EXPECT_EQ(m.address, row.address) << row.name;
      EXPECT_EQ(m.value, 0x4444) << row.name;
      mask |= m.mask;
    }
    EXPECT_EQ(mask, row.mask) << row.name;
    Destroy();
  }
}

// The last four blocks read back: the tables found give the bad blocks (not the block being
// read); a socket without one beside sockets with one is failed, at every scan anew.
TEST_F(ImxEcc, ReadBackOfTheLastFourBlocks) {
  BadLists bad;
  bad[0] = {7, 2046, 2047};
  bad[1] = {300};
  bad[2] = {1000};
  ASSERT_EQ(Started(TWO, bad), 0);
  const Page p = PageOf(2047, 0);
  const std::vector<u16> t0 = Cells(p.data[0]), t1 = Cells(p.data[1]), t2 = Cells(p.data[2]);
  EXPECT_EQ(Translate(2047)[0], 2045u);
  ActiveSocketsSet(0x7);

  // Socket 0's table lies in block 2045 (index 1), the others' in 2047 (index 3).
  std::vector<std::vector<u16>> all[MAX_SOCKET_NUM] = {
      {Erased(), t0, Erased(), Erased()},
      {Erased(), Erased(), Erased(), t1},
      {Erased(), Erased(), Erased(), t2},
      {Erased(), Erased(), Erased(), Erased()}};
  fw.miscompares.clear();
  ASSERT_EQ(Scan(all), 1);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(map[7], 0x1);
  EXPECT_EQ(map[2046], 0x1);
  EXPECT_EQ(map[2047], 0x1);
  EXPECT_EQ(map[300], 0x2);
  EXPECT_EQ(map[1000], 0x4);
  EXPECT_EQ(map[8], 0);
  EXPECT_EQ(Translate(2047)[0], 2047u) << "the scan reads the last four blocks where they are";

  // The same socket later holds a fresh device.
  all[2][3] = Erased();
  ASSERT_EQ(Scan(all), 1);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 0x4);
  EXPECT_EQ(fw.miscompares[0].address, 0x4242u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(fw.EventLog().back(), "Fresh and Reprogram devices are mixed 3");
  EXPECT_EQ(map[1000], 0) << "nothing of the device before";

  // No table anywhere: the marks stand.
  fw.miscompares.clear();
  for (auto& socket : all)
    for (auto& page : socket) page = Erased();
  EXPECT_EQ(Scan(all), 0);
  EXPECT_TRUE(fw.miscompares.empty());
}

TEST_F(ImxEcc, Refusals) {
  struct Row {
    const char* name;
    u32 blocks;
    std::vector<Slot> rows;
    const char* message;
  } rows[] = {
      {"4,096 blocks", 4096, TWO, "Bad block manager does not support creating tables larger than 1 page."},
      {"End at the device's end", BLOCKS, {{0, 99, 90}, {100, 2048, 10}}, "Partition End Address exceeds device size."},
      {"End below Start", BLOCKS, {{0, 99, 90}, {300, 200, 10}}, "Partition Start address exceeds end address."},
      {"used after unused", BLOCKS, {{0, 99, 90}, {UNUSED, UNUSED, UNUSED}, {300, 400, 10}}, "Partition overlap."},
  };
  for (const Row& row : rows) {
    params.dev_blocks = params.img_blocks = row.blocks;
    InitRefused(ID, row.rows, row.message, row.name);
  }
}

TEST_F(ImxEcc, SelectionMarksAndObject) {
  TableSet({{0, 99, 90}, {UNUSED, UNUSED, UNUSED}, {UNUSED, UNUSED, UNUSED}});
  SelectionRecorded(ID);
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 2047, false}, {0, 89, true}}));
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(MarkList(), Marks(64, {{0, 3}}));
  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  EXPECT_EQ(Translate(2047), (Phys{2047, 2047, 2047, 2047})) << "in place until the first power-up";
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_GMPF_NFC_IMX_ECC_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
  EXPECT_LT(sizeof(Scheme173), 4096u);
}

}  // namespace
