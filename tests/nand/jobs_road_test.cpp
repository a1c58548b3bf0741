// The default job on four sockets with factory bad blocks, for each scheme on the road: power-up,
// erase, blank check, program, verify, read, power-down; every image block at the physical block
// the scheme chose, bad blocks untouched.
#include <gtest/gtest.h>

#include "JobFixture.h"

namespace {

struct RoadCase {
  u32 scheme;
  bool keepsBadBlocks;  // scheme 0 erases and programs bad blocks like any other
};

constexpr u32 IMAGE_BLOCKS = 4;
constexpr u32 SELECTED_BLOCKS = 8;
// Factory bad blocks in and next to the image area, per socket index (block 0 bad would fail the
// socket).
const std::vector<std::vector<u32>> FACTORY_BAD = {{1}, {}, {2, 3}, {5}};

class RoadTest : public NandJobTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(RoadTest, DefaultJobPlacesTheImageWhereTheSchemeSays) {
  const RoadCase& c = GetParam();
  fw.SetValue("Bad block handling type", c.scheme);
  fw.SetValue("Bad Block Marker Offset", 0);  // scheme 60's marker word
  fw.ClearSetting("forcely close safety ID check");
  // Scheme 94's required-good area and scheme 107's private area, away from the bad blocks.
  fw.SetValue("Required good block area: Start block", 100);
  fw.SetValue("Required good block area: Number of blocks", 10);
  fw.SetValue("Blocks of Private Area", 33);
  for (int k = 0; k < 4; ++k)
    for (u32 b : FACTORY_BAD[size_t(k)]) board.device(k).MarkFactoryBad(b);
  ImageSet(ImageMake(IMAGE_BLOCKS, c.scheme), SELECTED_BLOCKS);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  ASSERT_EQ(Erase(), ALG_OK);
  ASSERT_EQ(BlankCheck(), ALG_OK);
  ASSERT_EQ(Program(), ALG_OK);
  ASSERT_EQ(Verify(), ALG_OK);
  std::vector<u8> read;
  ASSERT_EQ(Read(&read), ALG_OK);
  EXPECT_TRUE(read == m_image) << "the read job returns the image";
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);

  for (int k = 0; k < 4; ++k) {
    for (u32 b = 0; b < IMAGE_BLOCKS; ++b) {
      const u32 phys = PhysGet(k, b);
      EXPECT_TRUE(DeviceHolds(k, phys, b)) << "socket index " << k << " block " << b << " at " << phys;
      if (c.keepsBadBlocks) {
        EXPECT_FALSE(alg->IsBlockBad(u32(k), phys)) << "image block on a bad block";
      }
    }
    if (!c.keepsBadBlocks) continue;
    for (u32 bad : FACTORY_BAD[size_t(k)]) {
      const std::vector<u8> page0 = board.device(k).PageRead(bad, 0);
      EXPECT_EQ(page0[2048], 0x00) << "the mark stays, socket index " << k << " block " << bad;
      for (u32 p = 1; p < PAGES; ++p) EXPECT_FALSE(board.device(k).PageProgrammed(bad, p));
    }
  }
  EXPECT_EQ(kalg->PowerDown(), 0);
  if (c.keepsBadBlocks) {
    EXPECT_TRUE(fw.miscompares.empty()) << "nothing changed while powered: " << MisComparesText(fw);
  } else {
    // The erase took the marks away: the rescan reports the sockets whose bad blocks now read good.
    ASSERT_EQ(fw.miscompares.size(), 1u) << MisComparesText(fw);
    EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
    EXPECT_EQ(fw.miscompares[0].mask, 0xD);
  }
  EXPECT_EQ(fw.bad_frees, 0u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RoadTest,
                         ::testing::Values(RoadCase{0, false}, RoadCase{1, true}, RoadCase{6, true}, RoadCase{60, true},
                                           RoadCase{181, true}, RoadCase{21, true}, RoadCase{54, true},
                                           RoadCase{23, true}, RoadCase{94, true}, RoadCase{107, true},
                                           RoadCase{139, true}, RoadCase{192, true}, RoadCase{251, true},
                                           RoadCase{254, true}),
                         [](const ::testing::TestParamInfo<RoadCase>& i) { return "Scheme" + std::to_string(i.param.scheme); });

}  // namespace
