// Scheme 16, the Windows CE style replacement table: the table block and its entries, the table's
// page layout, translation and the pages moved up by one.
#include <gtest/gtest.h>

#include <vector>

#include "BBMgr_SamMS.h"
#include "HammingEcc.h"
#include "SamsungFixture.h"

namespace {

using Bytes = std::vector<u8>;
using Strings = std::vector<std::string>;

class SamMs : public SamsungTest {
 protected:
  BBMgr_SamMS* Ms() const { return static_cast<BBMgr_SamMS*>(scheme); }
  u32 Entry(u32 s, u32 j) const {
    const u8* p = Ms()->GetPointerToBlockInBBFI(Ms()->TableGet(s), j);
    return u32(p[0]) | u32(p[1]) << 8;
  }
  u32 Count(u32 s) const { return u32(Ms()->TableGet(s)[0]) | u32(Ms()->TableGet(s)[1]) << 8; }
  // This part's whole image: its first page given, FF beyond.
  void PartImage(const Bytes& head) {
    fw.SetImage(head);
    fw.SetImageFill(u64(4096) * 64 * 2112);
  }
};

TEST_F(SamMs, TableBlockAndReplacementsFromTheTop) {
  PartImage(Bytes(2112, 0x11));
  Start(16);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4016u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4016u);
  EXPECT_EQ(Ms()->TableLogicalGet(), 4015u);
  ASSERT_EQ(PowerUp({}), 0);
  for (u32 s = 0; s < 4; ++s) {
    EXPECT_EQ(Ms()->m_TableBlk[s], 4095u);
    EXPECT_EQ(Count(s), 0u);
  }
  for (u32 j : {0u, 1022u, 1023u, 4095u}) EXPECT_EQ(Entry(2, j), 0xFFFFu) << j;

  BadLists bad;
  bad[0] = {7, 100};
  bad[1] = {4095};  // the table block moves down; the block is counted again and replaced
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Entry(0, 7), 4094u);
  EXPECT_EQ(Entry(0, 100), 4093u);
  EXPECT_EQ(Entry(0, 8), 0xFFFFu);
  EXPECT_EQ(Count(0), 2u);
  EXPECT_EQ(Ms()->m_TableBlk[1], 4094u);
  EXPECT_EQ(Entry(1, 4095), 4093u);
  EXPECT_EQ(Count(1), 2u);
  EXPECT_EQ(Translate(7), (Phys{4094, 7, 7, 7}));
  EXPECT_EQ(Translate(4015), (Phys{4095, 4094, 4095, 4095}));
  EXPECT_TRUE(fw.miscompares.empty());
}

TEST_F(SamMs, TablePagesAreWholePagesOnAnEightBitBus) {
  // Each page's main area holds 1,024 words (the count and 1,023 entries first), then the image's
  // first spare with the page's make_ecc_512 at bytes 8..10; the last, partial page keeps an
  // erased spare.
  Bytes head(2112, 0x00);
  for (u32 i = 0; i < 64; ++i) head[2048 + i] = u8(0x40 + i);
  PartImage(head);
  Start(16);
  BadLists bad;
  bad[0] = {1022, 1023};
  ASSERT_EQ(PowerUp(bad), 0);
  const u8* table = Ms()->TableGet(0);
  EXPECT_EQ(Ms()->GetPointerToBlockInBBFI(Ms()->TableGet(0), 1022), table + 2046) << "the last word of page 0";
  EXPECT_EQ(Ms()->GetPointerToBlockInBBFI(Ms()->TableGet(0), 1023), table + 2112) << "the first of page 1";
  EXPECT_EQ(Ms()->GetPointerToBlockInBBFI(Ms()->TableGet(0), 4095), table + 4 * 2112);
  EXPECT_EQ(Bytes(table + 2046, table + 2048), Bytes({4094 & 0xFF, 4094 >> 8}));
  EXPECT_EQ(Bytes(table + 2112, table + 2114), Bytes({4093 & 0xFF, 4093 >> 8}));
  for (u32 page : {0u, 3u}) {
    const u8* p = table + page * 2112;
    Bytes want(head.begin() + 2048, head.end());
    make_ecc_512(p);
    std::copy(ecc_gen, ecc_gen + 3, want.begin() + 8);
    EXPECT_EQ(Bytes(p + 2048, p + 2112), want) << "page " << page << ", the count included in page 0's";
  }
  EXPECT_TRUE(AllOf(Bytes(table + 4 * 2112, table + 5 * 2112), 2, 2110, 0xFF));
}

TEST_F(SamMs, SixteenBitPagesOf256Words) {
  params.main_words = 256;
  params.spare_words = 8;
  params.data_width = 16;
  params.pages_per_blk = 32;
  fw.SetImage(Bytes(528, 0x22));
  Start(16);
  ASSERT_EQ(PowerUp({}), 0);
  const u8* table = Ms()->TableGet(3);
  EXPECT_EQ(Ms()->GetPointerToBlockInBBFI(Ms()->TableGet(3), 254), table + 510) << "the last word of the first main area";
  EXPECT_EQ(Ms()->GetPointerToBlockInBBFI(Ms()->TableGet(3), 255), table + 528) << "the first word after its spare";
  EXPECT_EQ(table[512], 0x22);
  Destroy();
  params.pages_per_blk = 16;  // 17 table pages do not fit
  const sim::FirmwareError e = ErrorOf([&] { Start(16); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "BBFI table does not fit in the table block");
}

TEST_F(SamMs, PagesMoveUpByOne) {
  params.dev_blocks = params.img_blocks = 128;
  params.blk_bad_max = 8;
  ImageSet(128);
  Start(16);
  ASSERT_EQ(PowerUp({}), 0);
  EXPECT_EQ(Page(10, 5).Bytes(0, 2112), ImagePage(10, 6));
  EXPECT_EQ(Page(10, 63).Bytes(0, 2112), ImagePage(11, 0));
  // The table block: the image's first page, then each socket's table.
  const PageOut header = Page(119, 0);
  EXPECT_EQ(header.mode, BadBlockMgr::DATA_MODE_SCHEME);
  EXPECT_EQ(header.Bytes(3, 2112), ImagePage(0, 0));
  const PageOut table = Page(119, 1);
  EXPECT_EQ(table.data[2], Ms()->TableGet(2));

  // The job's last block takes its last page from the host; what the image lacks reads FF.
  ImagePageInfo job = fw.PageInfo(0, 11, 0, 11 * 64 * 2112);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(10, 63, mode, data, job);
  const Bytes block11 = ImagePage(11, 0);
  EXPECT_EQ(Bytes(data[0], data[0] + 2112), block11);
  fw.SetImage(Bytes(fw.Image().begin(), fw.Image().begin() + long(11 * 64 * 2112 + 100)));
  job = fw.PageInfo(0, 11, 0, 11 * 64 * 2112);
  scheme->PageDataGet(10, 63, mode, data, job);
  const Bytes next(data[0], data[0] + 2112);
  EXPECT_EQ(Slice(next, 0, 100), Slice(block11, 0, 100));
  EXPECT_TRUE(AllOf(next, 100, 2012, 0xFF));
}

TEST_F(SamMs, TooManyBadBlocksFailTheSocket) {
  params.dev_blocks = params.img_blocks = 128;
  params.blk_bad_max = 8;
  ImageSet(2);
  Start(16);
  BadLists bad;
  bad[0] = {120, 121, 122, 123, 124, 125, 126, 127};  // the table block's search passes all
  bad[1] = {10, 11, 12, 13, 14, 15, 16, 17};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (Strings{"Number of bad blocks exceeds maximum on dut4", "Number of bad blocks exceeds maximum on dut3"}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[1].mask, 0x2);
  EXPECT_EQ(Ms()->m_TableBlk[0], 119u);
  EXPECT_EQ(Entry(0, 120), 0xFFFFu) << "the table stays erased";
  EXPECT_EQ(Count(1), 8u) << "the table is still written";
  EXPECT_EQ(Entry(1, 17), 119u);
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1);
}

}  // namespace
