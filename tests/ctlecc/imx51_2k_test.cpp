// Scheme 197: the SMP table in bytes and the selection it makes, the plain skip mapping with the
// two table blocks in place, and the Bbt0/1tbB pages with the i.MX51 8-byte code.
#include <gtest/gtest.h>

#include "BBMgr_Skip_iMX51_2Kpage.h"
#include "CtlEccFixture.h"
#include "ImxBch51.h"

namespace {

constexpr u32 BLOCK_BYTES = 64 * 2048;  // main-area bytes of a block

class Imx51Table : public CtlEccTest {
 protected:
  struct Row {
    u32 start, end, length;  // in blocks; written as bytes
  };
  void SetUp() override {
    CtlEccTest::SetUp();
    ImageSet(40);
    Table({{0, 9, 6}, {10, 19, 8}});
  }
  void Table(const std::vector<Row>& rows) {
    fw.SetValue("SMP Partition Number", u32(rows.size()));
    for (u32 i = 0; i < rows.size(); ++i) {
      const std::string key = "SMP Partition " + std::to_string(i + 1) + " ";
      fw.SetValue(key + "Start", rows[i].start * BLOCK_BYTES);
      fw.SetValue(key + "End", (rows[i].end + 1) * BLOCK_BYTES - 1);
      fw.SetValue(key + "Length", rows[i].length * BLOCK_BYTES - 100);  // rounded up to whole blocks
    }
  }
  BBMgr_Skip_iMX51_2Kpage& Tb() { return *dynamic_cast<BBMgr_Skip_iMX51_2Kpage*>(scheme); }
  std::vector<u32> Selected() {
    std::vector<u32> out;
    for (u32 b = 0; b < 4096; ++b)
      if (fw.SectorSelGet(1, b)) out.push_back(b);
    return out;
  }
  // The blank page j with the bad blocks' pairs cleared.
  static Bytes Expected(u32 j, const std::vector<u32>& bad) {
    Bytes page(2112, 0xFF);
    for (u32 b : bad)
      if (b < 2048) page[b / 4] &= u8(~(3u << (2 * (b % 4))));
    const Bytes sig = j == 0 ? Bytes{'1', 't', 'b', 'B', 1, 0xFF, 0xFF, 0xFF} : Bytes{'B', 'b', 't', '0', 1, 0xFF, 0xFF, 0xFF};
    std::copy(sig.begin(), sig.end(), page.begin() + 512);
    ECC_Skip_iMX51_8BYTE(page.data(), page.data() + 520);
    return page;
  }
};

TEST_F(Imx51Table, SelectionFromByteAddresses) {
  Table({{2, 9, 6}, {10, 30, 4}});
  Start(197);
  // The blocks before the first partition keep the host's selection.
  std::vector<u32> want = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 4094, 4095};
  EXPECT_EQ(Selected(), want);
  Destroy();
  // No partition: only the two table blocks.
  fw.SelectAll(1, true);
  Table({});
  Start(197);
  EXPECT_EQ(Selected(), (std::vector<u32>{4094, 4095}));
  Destroy();
  // A Length beyond the End selects past it, and the trailing range starts after it.
  fw.SelectAll(1, true);
  Table({{0, 3, 6}});
  Start(197);
  EXPECT_EQ(Selected(), (std::vector<u32>{0, 1, 2, 3, 4, 5, 4094, 4095}));
}

TEST_F(Imx51Table, SettingErrors) {
  fw.SetValue("SMP Partition Number", 17);
  Build(197);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).code, 553u);
  Destroy();
  Table({{0, 4097, 2}});
  Build(197);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, "Partition End Address exceeds device size.");
  Destroy();
  Table({{0, 9, 6}});
  fw.ClearSetting("SMP Partition 1 Length");
  Build(197);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, "Missing parameter: SMP Partition 1 Length");
  Destroy();
  Table({{0, 9, 6}});
  params.main_words = 4096;
  params.spare_words = 128;
  Build(197);
  console.Clear();
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, 40u);
  EXPECT_TRUE(console.Contains("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size.\n"));
}

TEST_F(Imx51Table, TablePagesPerSocket) {
  fw.SetValue("Bad Block Marker Offset", 9);
  EXPECT_EQ(Start(197), 9u);
  BadLists bad;
  bad[0] = {8, 9, 10, 11, 2047, 2048, 3000};
  bad[2] = {5};
  ASSERT_EQ(PowerUp(bad), 0);
  for (u32 j = 0; j < 2; ++j) {
    const Page p = PageGet(4094 + j, 0);
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME);
    EXPECT_EQ(p.Of(0, 2112), Expected(j, bad[0])) << j;
    EXPECT_EQ(p.Of(1, 2112), Expected(j, {})) << j;
    EXPECT_EQ(p.Of(2, 2112)[1], 0xF3);
    // Four consecutive bad blocks clear a whole byte; 2,048 and up are left out of the body.
    EXPECT_EQ(p.Of(0, 2112)[2], 0x00);
    EXPECT_EQ(p.Of(0, 2112)[511], 0x3F);
  }
  EXPECT_EQ(PageGet(4095, 1).data[0], ImagePage(4095, 1));
  // The next devices start from blank tables.
  ASSERT_EQ(PowerUp({}), 0);
  EXPECT_EQ(PageGet(4095, 0).Of(0, 2112), Expected(1, {}));
}

TEST_F(Imx51Table, SkipMappingWithTheTableBlocksInPlace) {
  Start(197);
  BadLists bad;
  bad[0] = {3};
  bad[1] = {4095};  // a table block
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(3), (Phys{4, 3, 3, 3}));
  EXPECT_EQ(Translate(4094), (Phys{4094, 4094, 4094, 4094}));
  EXPECT_EQ(Translate(4095), (Phys{4095, 4095, 4095, 4095}));
  EXPECT_EQ(Translate(4020)[0], BBBlockMap::UNMAPPED);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"BB-Table block is bad on DUT3"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
}

TEST_F(Imx51Table, DataLandingOnATableBlockFailsTheSocket) {
  params.blk_bad_max = 4;
  Table({{4086, 4091, 6}});
  Start(197);
  BadLists bad;
  bad[2] = {4000, 4001, 4002};  // logical 4,091 on block 4,094
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Image blocks do not fit below the BB-Table blocks on DUT2"}));
}

}  // namespace
