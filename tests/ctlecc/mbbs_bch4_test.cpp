// Scheme 249: the ALG_MBBS table and its refusals, the two strategies and the table blocks, the
// versioned table page in both layouts, and the read-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "BBMgr_MBBS_MPF_BCH4.h"
#include "CtlEccFixture.h"
#include "MbbsBch4.h"

namespace {

class MbbsBch4 : public CtlEccTest {
 protected:
  struct Row {
    u32 start, length, size;
  };
  void SetUp() override {
    CtlEccTest::SetUp();
    ImageSet(40);
    Table({{0, 6, 9}, {10, 8, 12}});
  }
  void Table(const std::vector<Row>& rows) {
    for (u32 i = 0; i < 16; ++i) {
      const std::string key = "ALG_MBBS: Partition " + std::to_string(i) + " ";
      for (const char* f : {"Start", "Length", "Size"}) fw.ClearSetting(key + f);
      if (i >= rows.size() || rows[i].start == 0xFFFFFFFFu) continue;
      fw.SetValue(key + "Start", rows[i].start);
      fw.SetValue(key + "Length", rows[i].length);
      fw.SetValue(key + "Size", rows[i].size);
    }
  }
  BBMgr_MBBS_MPF_BCH4& Mb() { return *dynamic_cast<BBMgr_MBBS_MPF_BCH4*>(scheme); }
  // The power-up of the algorithm: the initial handling, then the bad blocks.
  int Power(const BadLists& bad) {
    scheme->BB_InitialHandleBBMark();
    return PowerUp(bad);
  }
};

TEST_F(MbbsBch4, SettingErrors) {
  struct Case {
    std::vector<Row> rows;
    std::vector<std::pair<const char*, u32>> set;
    const char* message;
  } cases[] = {
      {{{0, 6, 5}}, {}, "Partition size too small for data."},
      // From partition 1 on a start inside the partition before is refused.
      {{{0, 6, 9}, {8, 1, 2}}, {}, "Partition overlap."},
      {{{0, 6, 9}, {0xFFFFFFFFu, 0, 0}, {20, 1, 2}}, {}, "Partition in use after an unused one: ALG_MBBS: Partition 2 Start"},
      {{{4090, 6, 9}}, {}, "Partition End Address exceeds device size."},
      {{{0, 6, 9}}, {{"ALG_MBBS: BBS 0 partition", 1}}, "ALG_MBBS: BBS 0 partition does not name a partition in use."},
      {{{0, 6, 9}}, {{"ALG_MBBS: BBS 0 partition", 16}}, "ALG_MBBS: BBS 0 partition does not name a partition in use."},
      {{{0, 6, 9}}, {{"MBBS BCH4: Blocks Group for U-Boot", 4}}, "U-Boot Size must be multiple of Blocks Group."},
      // No group at all would divide by zero and walk forever.
      {{{0, 6, 9}}, {{"MBBS BCH4: Blocks Group for U-Boot", 0}}, "U-Boot Size must be multiple of Blocks Group."},
      {{{0, 6, 9}}, {{"BB-Table location", 4096}}, "BB-Table location or reserved block number error."},
      {{{0, 6, 9}}, {{"BB-Table location", 2}, {"BB-Table reserved block number", 4}},
       "BB-Table location or reserved block number error."},
      {{{0, 6, 9}}, {{"BB-Table reserved block number", 1}}, "BB-Table location or reserved block number error."},
  };
  for (const Case& c : cases) {
    Table(c.rows);
    for (const auto& [key, value] : c.set) fw.SetValue(key, value);
    Build(249);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << c.message;
    EXPECT_EQ(e.message, c.message);
    Destroy();
    for (const auto& [key, value] : c.set) fw.ClearSetting(key);
  }
  params.main_words = 4096;
  params.spare_words = 128;
  Build(249);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, "This BBM only support large page device.");
}

TEST_F(MbbsBch4, TableBlocksJoinTheSelectionAndRequiredGoodBlocksAreListed) {
  fw.SetValue("Good Block 0 number", 5);
  fw.SetValue("Good Block 1 number", 5000);  // no block of the device: listed only
  fw.SelectAll(1, true);
  Start(249);
  EXPECT_EQ(LogCount("Warning: BBT reserved block 4096 may be replaced with BBT information!\n"), 0u)
      << "the gaps left the table blocks";
  const std::vector<std::string> want = {"Good block information start", "0. block 5 must be good",
                                         "1. block 5000 must be good", "Good block information end"};
  const std::vector<std::string>& log = fw.EventLog();
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()), want);
  EXPECT_TRUE(fw.SectorSelGet(1, 4095));
  EXPECT_TRUE(fw.SectorSelGet(1, 4094));
  EXPECT_FALSE(fw.SectorSelGet(1, 4093));
  EXPECT_FALSE(fw.SectorSelGet(1, 7));
  EXPECT_TRUE(fw.SectorSelGet(1, 5));

  BadLists bad;
  bad[1] = {3, 5, 6};
  bad[3] = {5};
  EXPECT_EQ(Power(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Dut 1 found bad block at 5", "Dut 3 found bad block at 5"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0xA);
  EXPECT_EQ(fw.miscompares[0].value, 255u);
  fw.miscompare_answer = false;
  EXPECT_EQ(Power(bad), 1);
}

TEST_F(MbbsBch4, StrategiesAndTableBlocks) {
  Table({{0, 6, 9}, {10, 8, 12}, {4000, 4, 8}});
  fw.SetValue("BB-Table location", 4093);
  Start(249);
  BadLists bad;
  bad[0] = {1, 2, 12, 4093};
  bad[1] = {3, 4, 5};                   // the group 3..5 without a good block
  bad[2] = {4093, 4092, 4091};          // one good block of four: no mirror
  bad[3] = {4093, 4092, 4091, 4090};    // none
  EXPECT_EQ(Power(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 0 on SKT 3 \n",
                                                  "Not enough blocks to store BBTable on SKT 1 \n"}));
  struct Case {
    u32 logical;
    Phys phys;
  } cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {BBBlockMap::UNMAPPED, 1, 1, 1}},
      {2, {BBBlockMap::UNMAPPED, 2, 2, 2}},
      {6, {6, BBBlockMap::UNMAPPED, 6, 6}},  // socket 3's first strategy ended at 3..5
      {10, {10, 10, 10, 10}},
      {12, {13, 12, 12, 12}},
      {4095, {4092, 4093, 4090, BBBlockMap::UNMAPPED}},
      {4094, {4091, 4092, BBBlockMap::UNMAPPED, BBBlockMap::UNMAPPED}},
  };
  for (const Case& c : cases) EXPECT_EQ(Translate(c.logical), c.phys) << c.logical;
  // The mirror page is left out where the socket has no block for it.
  const Page mirror = PageGet(4094, 0);
  EXPECT_NE(mirror.data[1], nullptr);
  EXPECT_EQ(mirror.data[2], nullptr);
  EXPECT_EQ(mirror.data[3], nullptr);
}

TEST_F(MbbsBch4, LastGroupStopsAtTheDeviceEnd) {
  Table({{4088, 4, 8}});
  fw.SetValue("MBBS BCH4: Blocks Group for U-Boot", 4);
  fw.SetValue("BB-Table location", 100);
  fw.SetValue("ALG_MBBS: BBS 0 partition", 0);
  Start(249);
  BadLists bad;
  bad[0] = {4093};
  EXPECT_EQ(Power(bad), 0);
  EXPECT_EQ(Translate(4092)[0], 4092u);
  EXPECT_EQ(Translate(4093)[0], BBBlockMap::UNMAPPED);
}

TEST_F(MbbsBch4, TablePageInBothLayouts) {
  Start(249);
  BadLists bad;
  bad[0] = {5, 2048};
  ASSERT_EQ(Power(bad), 0);
  const Page main = PageGet(4095, 0);
  ASSERT_EQ(main.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const Bytes phys = main.Of(0, 2112);
  Bytes logic(2112);
  Mb().ConvertPhysicalPageToLogicPage(phys.data(), logic.data());
  EXPECT_EQ(logic[1], 0xF3);     // block 5
  EXPECT_EQ(logic[512], 0xFC);   // block 2,048
  EXPECT_EQ(logic[0], 0xFF);
  EXPECT_EQ(Bytes(logic.begin() + 1024, logic.begin() + 2048), Bytes(1024, 0xFF));
  for (u32 k = 0; k < 4; ++k) {
    u8 check[8];
    BCH_4bits_m13(logic.data() + 512 * k, check, 512, 8);
    EXPECT_EQ(Bytes(logic.begin() + 2048 + 8 * k, logic.begin() + 2056 + 8 * k), Bytes(check, check + 8)) << k;
    // Device layout: the checks right after their quarter.
    EXPECT_EQ(Bytes(phys.begin() + 520 * k + 512, phys.begin() + 520 * k + 520), Bytes(check, check + 8)) << k;
  }
  EXPECT_EQ(Bytes(phys.begin() + 2080, phys.begin() + 2104), Bytes(24, 0xFF));
  EXPECT_EQ(Bytes(phys.begin() + 2104, phys.end()), (Bytes{'B', 'b', 't', '0', 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(PageGet(4094, 0).Of(0, 2112)[2107], 'B');  // "1tbB"
  // Pages 1..63 of the table blocks stay unprogrammed.
  const Page rest = PageGet(4095, 1);
  EXPECT_EQ(rest.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(rest.data[0], nullptr);
}

TEST_F(MbbsBch4, ReadBackKeepsTheTableAndRaisesItsVersion) {
  Start(249);
  BadLists bad;
  bad[0] = {5};
  bad[2] = {77};
  ASSERT_EQ(Power(bad), 0);
  Cells tables = CellsOf(PageGet(4095, 0));
  Cells mirrors = CellsOf(PageGet(4094, 0));

  // Before a power-up the maps stand for every block itself: the read-back reads the blocks named.
  EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(Translate(4095), (Phys{4095, 4095, 4095, 4095}));
  int block = -1, page = -1;
  EXPECT_EQ(scheme->BB_TableGetNumPages(), 4);
  EXPECT_EQ(scheme->BB_TableQueryPage(1, block, page), 1);
  EXPECT_EQ(block, 4094);
  EXPECT_EQ(page, 0);
  // Sockets 0 and 1 hold the main table, 2 only its mirror, 3 is not active.
  Cells first = tables;
  first[2] = ErasedCells()[2];
  fw.socket_state[0] = 0;  // socket number 1: index 3
  ActiveSocketsSet(0x7);
  EXPECT_EQ(Analyze(0, first), 1);
  std::vector<u8> map(4096, 0);
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0);
  EXPECT_EQ(Analyze(1, mirrors), 0) << "every socket has its table";
  ASSERT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
  EXPECT_EQ(map[5], 0x1);
  EXPECT_EQ(map[77], 0x4);
  EXPECT_EQ(map[6], 0x0);

  // The bad blocks reported from the tables; the read table keeps its bits, version FF + 1.
  bad = {};
  bad[0] = {5};
  bad[2] = {77};
  bad[1] = {300};  // a bad block the table does not hold: not added
  ASSERT_EQ(PowerUp(bad), 0);
  const Bytes again = PageGet(4095, 0).Of(0, 2112);
  EXPECT_EQ(again[2108], 0x00);
  EXPECT_EQ(PageGet(4095, 0).Of(1, 2112)[300 / 4 + 520 * 0], 0xFF);
  Bytes logic(2112);
  Mb().ConvertPhysicalPageToLogicPage(again.data(), logic.data());
  EXPECT_EQ(logic[1], 0xF3);
}

TEST_F(MbbsBch4, ReadBackTakesOnlyPairsOf00) {
  Start(249);
  ASSERT_EQ(Power({}), 0);
  Cells tables = CellsOf(PageGet(4095, 0));
  // Blocks 8..11 in byte 2 as 00, 01, 10, 11; block 3,000's pair 00 (device byte 750 + 8 x 1).
  for (auto& c : tables) {
    c[2] = 0xE4;
    c[758] = 0xFC;
  }
  scheme->BB_InitialHandleBBMark();
  EXPECT_EQ(Analyze(0, tables), 0);
  std::vector<u8> map(4096, 0);
  ASSERT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
  EXPECT_EQ(Bytes(map.begin() + 8, map.begin() + 12), (Bytes{0xF, 0, 0, 0}));
  EXPECT_EQ(map[3000], 0xF);
  EXPECT_EQ(std::count(map.begin(), map.end(), 0), 4096 - 2);
}

TEST_F(MbbsBch4, InitVersionSetting) {
  fw.SetValue("MBBS BCH4: BB-Table Init Version", 7);
  Start(249);
  ASSERT_EQ(Power({}), 0);
  EXPECT_EQ(PageGet(4095, 0).Of(0, 2112)[2108], 7);
}

TEST_F(MbbsBch4, ReadBackVersionGoesUpByOne) {
  Start(249);
  ASSERT_EQ(Power({}), 0);
  Cells tables = CellsOf(PageGet(4095, 0));
  for (auto& c : tables) c[2108] = 0x05;
  scheme->BB_InitialHandleBBMark();
  EXPECT_EQ(Analyze(0, tables), 0);
  ASSERT_EQ(PowerUp({}), 0);
  for (u32 s = 0; s < 4; ++s) {
    EXPECT_EQ(PageGet(4095, 0).Of(s, 2112)[2108], 0x06) << s;
    EXPECT_EQ(PageGet(4094, 0).Of(s, 2112)[2108], 0x06) << s;
  }
}

TEST_F(MbbsBch4, NoMemory) {
  Build(249);
  fw.FailAllocationAfter(9);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).code, 553u);
  fw.FailAllocationAfter(-1);
  Destroy();
  // After the base's five lists: maps, byte maps, both pages of every socket, the required-good map.
  EXPECT_GT(EveryAllocationRefused(249, {553}), 5u);
}

}  // namespace
