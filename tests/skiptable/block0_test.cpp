// The block-0 schemes: 209 selects logical block 0 alone, 247 writes a block map into logical
// block 0 and deselects the blocks from its special partition end on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_Block0Only.h"
#include "BBMgr_Skip_BBT.h"
#include "SkipTableFixture.h"

namespace {

constexpr u32 BLOCK0_ONLY = 209, SKIP_BBT = 247;

class Block0Only : public SkipTableTest {};

TEST_F(Block0Only, SelectsBlock0AndDeselectsEveryOtherBlock) {
  Start(BLOCK0_ONLY);
  // The last block too, so that no job reaches logical block 4,095.
  EXPECT_EQ(SelectionCalls(), Join({"1:0:1"}, Range(1, 1, 4096, false)));
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_TRUE(console.Contains("BBMgr_Block0OnlyType: construct\n"));
  EXPECT_TRUE(console.Contains("*******StdNand was built at "));
}

TEST_F(Block0Only, Block0GoesToTheFirstGoodBlockAndNoReserveIsCounted) {
  Start(BLOCK0_ONLY);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4096u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4096u);
  BadLists bad;
  bad[0] = {0};
  bad[3] = {0, 1};
  PowerUp(bad);
  EXPECT_EQ(Translate(0), (Phys{1, 0, 0, 2}));
  Destroy();
  params.img_blocks = 10;
  Start(BLOCK0_ONLY);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 10u);
}

class SkipBBT : public SkipTableTest {
 protected:
  // Socket s's map entries in page `page` of logical block 0, until the first FF FF.
  std::vector<u32> Entries(u32 page, u32 s) {
    const std::vector<u8> bytes = Bytes(0, page, s);
    std::vector<u32> out;
    for (u32 i = 0; i + 1 < MAIN_BYTES && !(bytes[i] == 0xFF && bytes[i + 1] == 0xFF); i += 2)
      out.push_back(u32(bytes[i]) << 8 | bytes[i + 1]);
    return out;
  }
};

TEST_F(SkipBBT, SelectionFromTheSpecialPartitionEnd) {
  Start(SKIP_BBT);
  EXPECT_EQ(SelectionCalls(), (std::vector<std::string>{"1:0:1"})) << "by default nothing is deselected";
  EXPECT_EQ(fw.sel_update_calls, 1u);
  Destroy();
  fw.sel_set_calls.clear();
  fw.SetValue("Special partition end block", 2000);
  fw.SelectAll(1, false);  // block 0 is selected even where the operator deselected it
  Start(SKIP_BBT);
  EXPECT_EQ(SelectionCalls(), Join(Range(1, 2000, 4096, false), {"1:0:1"}));
  EXPECT_TRUE(fw.SectorSelGet(1, 0));
  Destroy();
  // A value past 16 bits deselects nothing rather than wrapping into the device.
  fw.sel_set_calls.clear();
  fw.SetValue("Special partition end block", 65536 + 10);
  Start(SKIP_BBT);
  EXPECT_EQ(SelectionCalls(), (std::vector<std::string>{"1:0:1"}));
}

TEST_F(SkipBBT, MapPagesOfASocketWithoutBadBlocks) {
  Start(SKIP_BBT);
  PowerUp(BadLists());
  ImageMake(1);
  const std::vector<u8> page0 = Bytes(0, 0, 0);
  EXPECT_EQ(Slice(page0, 0, 6), Hex({0x00, 0x00, 0x00, 0x01, 0x00, 0x02}));
  EXPECT_EQ(Slice(page0, 2046, 2), Hex({0x03, 0xFF}));
  EXPECT_TRUE(AllFF(page0, MAIN_BYTES, PAGE_BYTES)) << "spare area FF";
  const std::vector<u32> page3 = Entries(3, 0);
  ASSERT_EQ(page3.size(), 944u) << "entries 3,072 to 4,015";
  EXPECT_EQ(page3.front(), 3072u);
  EXPECT_EQ(page3.back(), 4015u);
  EXPECT_TRUE(AllFF(Bytes(0, 3, 0), 944 * 2, PAGE_BYTES));
  for (u32 page : {4u, 63u}) EXPECT_TRUE(AllFF(Bytes(0, page, 0), 0, PAGE_BYTES)) << page;
  EXPECT_EQ(PageGet(0, 5).mode, BadBlockMgr::DATA_MODE_SCHEME) << "the image's block 0 is never programmed";
}

TEST_F(SkipBBT, MapOfASocketWithBadBlocks) {
  Start(SKIP_BBT);
  BadLists bad;
  bad[2] = {5, 6, 2000};
  PowerUp(bad);
  ImageMake(1);
  const std::vector<u32> page0 = Entries(0, 2);
  ASSERT_EQ(page0.size(), 1024u);
  EXPECT_EQ(std::vector<u32>(page0.begin() + 4, page0.begin() + 7), (std::vector<u32>{4, 7, 8}));
  const std::vector<u32> page3 = Entries(3, 2);
  ASSERT_EQ(page3.size(), 941u) << "three bad blocks: three entries fewer";
  EXPECT_EQ(page3.front(), 3075u);
  EXPECT_EQ(page3.back(), 4015u);
  EXPECT_EQ(Entries(3, 0).size(), 944u);
}

TEST_F(SkipBBT, ShortImageStillMapsEveryLogicalBlock) {
  params.img_blocks = 100;
  Start(SKIP_BBT);
  PowerUp(BadLists());
  ImageMake(1);
  EXPECT_EQ(Entries(3, 1).size(), 944u);
}

TEST_F(SkipBBT, OtherBlocksCarryTheImage) {
  Start(SKIP_BBT);
  PowerUp(BadLists());
  ImageMake(3);
  const Page p = PageGet(2, 9);
  EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(p.data[3], ImagePage(2, 9));
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4016u);
}

TEST_F(SkipBBT, NoMemoryForTheMaps) {
  for (int n : {5, 9}) {  // after the base's five lists: the first map, the page buffers
    const sim::FirmwareError e = InitializeError(SKIP_BBT, n);
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, "No enough memory for the block maps");
  }
}

}  // namespace
