// Scheme 214: the reserve, its map blocks, the replacements from the top and the two BBM map
// sectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_VQ_HIFFS.h"
#include "MtkMiscFixture.h"

namespace {

class Hiffs : public MtkMiscTest {
 protected:
  BBMgr_VQ_HIFFS* Scheme() { return static_cast<BBMgr_VQ_HIFFS*>(scheme); }
  // The map page that socket s gets on page 0 of logical block `block`.
  std::vector<u8> MapPage(u32 block, u32 s) {
    BlockWindow w = Window(block);
    const Answer a = Ask(block, 0, w);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SCHEME);
    EXPECT_FALSE(a.image[s]);
    return a.page[s];
  }
  // Entry k of a sector.
  static u32 Entry(const std::vector<u8>& sector, u32 k) { return U32Le(sector, 12 + 4 * k); }
  static u32 Sum(const std::vector<u8>& sector) {
    u32 sum = 0;
    for (u32 i = 0; i < 127; ++i) sum += U32Le(sector, 4 * i);
    return sum;
  }
};

TEST_F(Hiffs, MapBlocksAreTheReservesFirstTwoGoodBlocks) {
  Start(214);
  EXPECT_EQ(fw.EventLog().at(0), "Bad blocking scheme = MTK_MTD_MP");
  EXPECT_EQ(Scheme()->m_rsv_start, 4014u);
  EXPECT_EQ(Scheme()->m_Map_Blk_1, 4015u);
  EXPECT_EQ(Scheme()->m_Map_Blk_2, 4014u);
  EXPECT_EQ(fw.EventLog().back(),
            "The two sectors(#4015, #4014) of sector table are reserved as 'BBM map blocks' and there should be empty "
            "in your data file\n");
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4096u);
  // The reserve is not programmed from the image, except for the map blocks.
  EXPECT_EQ(Selections(1, false), Range(4016, 4096));
  EXPECT_EQ(Selections(1, true), (std::vector<u32>{4015, 4014}));
  EXPECT_EQ(fw.sel_update_calls, 1u);

  BadLists bad;
  bad[2] = {4014};
  PowerUp(bad);
  EXPECT_EQ(Translate(4015), (Phys{4015, 4015, 4016, 4015}));
  EXPECT_EQ(Translate(4014), (Phys{4014, 4014, 4015, 4014}));
  const std::vector<u8> sector = MapPage(4014, 2);
  EXPECT_EQ(Entry(sector, 0), 0x00FFFFF9u);
  EXPECT_EQ(Entry(sector, 1), 0x00FFFFFCu);
  EXPECT_EQ(Entry(sector, 2), 0x00FFFFFCu);
  EXPECT_EQ(Entry(sector, 3), 0x00FFFFFFu);

  EXPECT_LT(sizeof(BBMgr_VQ_HIFFS), 4096u);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_VQ_HIFFS: dtor\nBadBlockMgr: dtor\n");
}

TEST_F(Hiffs, SectorsRecordTheReplacementsFromTheTop) {
  Start(214);
  BadLists bad;
  bad[0] = {300, 500};
  bad[1] = {300, 4094, 4095};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(Translate(300), (Phys{4095, 4093, 300, 300}));
  EXPECT_EQ(Translate(500), (Phys{4094, 500, 500, 500}));

  const std::vector<u8> v1 = MapPage(4014, 0);  // version 1 on the first good reserve block
  const std::vector<u8> v0 = MapPage(4015, 0);
  EXPECT_EQ(Bytes(v1, 0, 12), Hex("0EC7B35D0100000000000000"));
  EXPECT_EQ(Entry(v1, 0), 0x00FFFFFCu);
  EXPECT_EQ(Entry(v1, 1), 0x00FFFFFCu);
  for (u32 k = 2; k < 80; ++k) EXPECT_EQ(Entry(v1, k), 0x00FFFFFFu) << k;
  EXPECT_EQ(Entry(v1, 80), 0x000001F4u);
  EXPECT_EQ(Entry(v1, 81), 0x0000012Cu);
  for (u32 k = 82; k < 120; ++k) EXPECT_EQ(Entry(v1, k), 0xFFFFFFFFu) << k;
  EXPECT_EQ(Bytes(v1, 492, 16), std::vector<u8>(16, 0));
  EXPECT_EQ(U32Le(v1, 508), Sum(v1));
  EXPECT_EQ(Bytes(v1, 512, PAGE_BYTES - 512), std::vector<u8>(PAGE_BYTES - 512, 0xFF));
  // The version-0 copy: its version byte, and a checksum one less.
  std::vector<u8> want = v1;
  want[4] = 0;
  const u32 sum = U32Le(v1, 508) - 1;
  for (u32 i = 0; i < 4; ++i) want[508 + i] = u8(sum >> (8 * i));
  EXPECT_EQ(v0, want);
  EXPECT_EQ(U32Le(v0, 508), Sum(v0));

  const std::vector<u8> s1 = MapPage(4014, 1);
  EXPECT_EQ(Entry(s1, 79), 0x0000012Cu);
  EXPECT_EQ(Entry(s1, 80), 0x00FFFFF9u);
  EXPECT_EQ(Entry(s1, 81), 0x00FFFFF9u);

  // Other pages of the map blocks, and the image blocks, are the image's.
  BlockWindow w = Window(4014);
  EXPECT_TRUE(Ask(4014, 1, w).image[0]);
  BlockWindow w2 = Window(300);
  const Answer a = Ask(300, 7, w2);
  EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(a.page[0], WindowPage(w2, 7));
}

TEST_F(Hiffs, MaximumOfBadBlocks) {
  params.blk_bad_max = 121;
  const sim::FirmwareError e = ErrorOf([&] { Start(214); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Too many bad block allowed");
  EXPECT_EQ(fw.EventLog().back(), "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #121\n");
  Destroy();
  params.blk_bad_max = 120;
  Start(214);
  EXPECT_EQ(Scheme()->m_rsv_start, 3974u);
}

// A replacement whose entry lies beyond the sector's 120 (a reserve of more than 120 blocks) cannot
// be recorded: that socket fails, the others are mapped.
TEST_F(Hiffs, ReplacementsTheSectorCannotRecordFailTheSocket) {
  struct Row {
    u32 max;
    bool fails;
  } rows[] = {{118, false}, {119, true}, {120, true}};
  for (const Row& row : rows) {
    params.blk_bad_max = row.max;
    Start(214);
    BadLists bad;
    bad[3] = {50};
    bad[1] = {4095};
    EXPECT_EQ(PowerUp(bad), 0);
    if (!row.fails) {
      EXPECT_TRUE(fw.miscompares.empty());
      EXPECT_EQ(Translate(50)[3], 4095u);
      EXPECT_EQ(Entry(MapPage(Scheme()->m_Map_Blk_2, 3), 119), 50u);
    } else {
      ASSERT_EQ(fw.miscompares.size(), 1u) << row.max;
      EXPECT_EQ(fw.miscompares[0].mask, 0x8);
      EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
      EXPECT_EQ(CheckLog(), std::vector<std::string>{"No reserved block left for bad block #50 on Skt1"});
      EXPECT_EQ(Translate(50)[3], BadBlockMgr::NO_BLOCK) << "never written";
      fw.miscompare_answer = false;
      EXPECT_EQ(PowerUp(bad), 1) << "a refused failure report";
      fw.miscompare_answer = true;
    }
    fw.miscompares.clear();
    Destroy();
  }
}

}  // namespace
