// Scheme 84: the four descriptor blocks at the top of each device, the descriptor rewritten per
// socket with its sector codes, the counts, the mark list and the refusals.
#include <gtest/gtest.h>

#include "BBMgr_Skip_DPS.h"
#include "RemapFixture.h"

namespace {

class SkipDps : public RemapTest {
 protected:
  BBMgr_Skip_DPS* Dps() { return static_cast<BBMgr_Skip_DPS*>(scheme); }
};

TEST_F(SkipDps, DescriptorBlocksCountDownFromTheTopPastBadBlocks) {
  Start(84);
  BadLists bad;
  bad[1] = {4095};
  bad[2] = {12, 13, 4093};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4016u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4012u) << "verify and read leave the descriptor blocks out";
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {
      {4015, {4095, 4094, 4095, 4095}}, {4014, {4094, 4093, 4094, 4094}}, {4013, {4093, 4092, 4092, 4093}},
      {4012, {4092, 4091, 4091, 4092}}, {12, {12, 12, 14, 12}},           {4011, {4011, 4011, 4013, 4011}},
  };
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
}

// A descriptor page of the image: X = 10, V = 5, 20, 2, 30 .. and V[15] = 4000.
Bytes DescriptorBlock(const std::vector<u32>& v) {
  Bytes block = BlockBytes();
  u8* page = PageIn(block, 0);
  Le32Set(page + BBMgr_Skip_DPS::X_OFFSET, 10);
  Le32Set(page + BBMgr_Skip_DPS::COUNT_OFFSET, 0xEEEEEEEE);
  for (u32 k = 0; k < v.size(); ++k) Le32Set(page + BBMgr_Skip_DPS::VOffsetGet(k), v[k]);
  return block;
}

TEST_F(SkipDps, DescriptorIsRewrittenForEachSocketsBadBlocks) {
  Start(84);
  BadLists bad;
  bad[1] = {3, 11, 4000};
  bad[2] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(PowerUp(bad), 0);
  std::vector<u32> v = {5, 20, 2};
  for (u32 k = 3; k < 15; ++k) v.push_back(100 * k);
  v.push_back(4000);
  const Served page0 = Serve(4013, 0, DescriptorBlock(v));
  ASSERT_EQ(page0.mode, BadBlockMgr::DATA_MODE_SCHEME);
  struct Row {
    u32 s;
    u32 x, count, v0, v1, v15;
  } rows[] = {
      {0, 10, 0, 5, 20, 4000},
      // 3 <= 10 -> 11, 11 <= 11 -> 12; V[15] moves below the bad block at it.
      {1, 12, 3, 6, 22, 3999},
      {2, 16, 6, 11, 26, 4000},
  };
  for (const Row& row : rows) {
    const Bytes& p = page0.page[row.s];
    EXPECT_EQ(Le32(p, 52), row.x) << row.s;
    EXPECT_EQ(Le32(p, 68), row.count) << row.s;
    EXPECT_EQ(Le32(p, 104), row.v0) << row.s;
    EXPECT_EQ(Le32(p, 152), row.v1) << row.s;
    EXPECT_EQ(Le32(p, 840), row.v15) << row.s;
    // V[2] <= V[1] ends the run that moves: V[2] .. V[14] keep the image's values.
    for (u32 k = 2; k < 15; ++k) EXPECT_EQ(Le32(p, BBMgr_Skip_DPS::VOffsetGet(k)), v[k]) << row.s << " V" << k;
    for (u32 q = 0; q < 4; ++q) {
      const u32 code = BBMgr_Skip_DPS::make_ecc_256word(p.data() + 528 * q);
      EXPECT_EQ(Slice(p, 528 * q + 518, 3), (Bytes{u8(code), u8(code >> 8), u8(code >> 16)})) << row.s << " sector " << q;
    }
    // Sectors 2 and 3 are erased: their code is FF FF FF.
    EXPECT_TRUE(AllAre(p, 528 * 2 + 518, 3, 0xFF));
  }
  // Nothing else of the page changes.
  Bytes image = DescriptorBlock(v);
  Bytes p = page0.page[1];
  for (size_t at : {size_t(52), size_t(68), size_t(104), size_t(152), size_t(840)}) Le32Set(p.data() + at, Le32(image, at));
  for (u32 q = 0; q < 4; ++q) std::memcpy(p.data() + 528 * q + 518, image.data() + 528 * q + 518, 3);
  EXPECT_EQ(p, Slice(image, 0, PAGE_BYTES));
}

TEST_F(SkipDps, StrictlyRisingListMovesItsFirstFourteen) {
  Start(84);
  BadLists bad;
  bad[0] = {50};
  PowerUp(bad);
  std::vector<u32> v;
  for (u32 k = 0; k < 16; ++k) v.push_back(10 + 10 * k);  // V[15] = 160 is moved down, not up
  const Bytes p = Serve(4012, 0, DescriptorBlock(v)).page[0];
  for (u32 k = 0; k < 14; ++k) EXPECT_EQ(Le32(p, BBMgr_Skip_DPS::VOffsetGet(k)), v[k] >= 50 ? v[k] + 1 : v[k]) << k;
  EXPECT_EQ(Le32(p, BBMgr_Skip_DPS::VOffsetGet(14)), 150u);
  EXPECT_EQ(Le32(p, BBMgr_Skip_DPS::VOffsetGet(15)), 160u);
}

TEST_F(SkipDps, OnlyPageZeroOfTheDescriptorBlocksIsBuilt) {
  Start(84);
  PowerUp(BadLists());
  Bytes block = DescriptorBlock({1, 2, 3});
  EXPECT_EQ(Serve(4012, 1, block).mode, BadBlockMgr::DATA_MODE_IMAGE);
  const Served below = Serve(4011, 0, block);
  EXPECT_EQ(below.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(below.page[3], Slice(block, 0, PAGE_BYTES));
}

TEST_F(SkipDps, MarkListAndRefusals) {
  EXPECT_EQ(Start(84), 0u);
  EXPECT_EQ(scheme->HasSpecialBBmark(), 1);
  const u16* list = scheme->GetSpecialBBmark();
  ASSERT_NE(list, nullptr);
  for (u32 i = 0; i < 55; ++i) {
    const u16 want = i == 0 || i == 53 ? 3 : i == 54 ? 15 : 0;
    EXPECT_EQ(list[i], want) << "entry " << i;
  }
  Destroy();

  struct Row {
    u8 width;
    int fail_alloc;
    const char* message;
  } rows[] = {{16, -1, "device data width specified niether 16 nor 8!?"},
              // The base lists take five blocks, the mark list one: the page buffers are next.
              {8, 6, "Allocation of DPS Failed."}};
  for (const Row& row : rows) {
    params.data_width = row.width;
    Build(84);
    fw.FailAllocationAfter(row.fail_alloc);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, row.message);
    Destroy();
  }
}

}  // namespace
