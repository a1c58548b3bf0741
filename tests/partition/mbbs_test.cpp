// Scheme 243: three groups of partitions, identity with bad blocks left out, aligned pairs, and the
// QMP skip; its table rules and page data.
#include <gtest/gtest.h>

#include "PartitionFixture.h"

namespace {

class Mbbs : public PartitionTest {
 protected:
  void Slots(const std::vector<Slot>& rows) { TablesFor(TABLE_MBBS, rows); }
};

TEST_F(Mbbs, DefaultGroupsIdentityPairsAndSkip) {
  Slots({{0, 9, 8}, {10, 19, 8}, {20, 29, 8}, {30, 39, 8}});
  Start(243);
  BadLists bad;
  bad[1] = {3, 15, 22};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(1, 0, 5), (std::vector<u32>{0, 1, 2, UNUSED, 4, 5})) << "partition 0: good blocks on themselves";
  EXPECT_EQ(MapOf(1, 12, 17), (std::vector<u32>{12, 13, UNUSED, UNUSED, 16, 17})) << "partition 1: aligned pairs";
  EXPECT_EQ(MapOf(1, 21, 23), (std::vector<u32>{21, 23, 24})) << "partitions 2 and up: the QMP skip";
  EXPECT_EQ(MapOf(1, 30, 31), Run(30, 31));
  EXPECT_EQ(MapOf(0, 0, 39), Run(0, 39));
  EXPECT_TRUE(fw.miscompares.empty());
}

TEST_F(Mbbs, BbsSettingsMoveTheGroupsAndAreChecked) {
  Slots({{0, 9, 8}, {10, 19, 8}, {20, 29, 8}, {30, 39, 8}});
  fw.SetValue("ALG_MBBS: BBS 0 partition", 1);
  fw.SetValue("ALG_MBBS: BBS 1 partition", 3);
  Start(243);
  BadLists bad;
  bad[0] = {5, 15, 25, 35};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(0, 14, 16), (std::vector<u32>{14, UNUSED, 16})) << "partition 1 in the first group";
  EXPECT_EQ(MapOf(0, 24, 26), (std::vector<u32>{UNUSED, UNUSED, 26})) << "partition 2 in the pair group";
  EXPECT_EQ(MapOf(0, 34, 36), (std::vector<u32>{UNUSED, UNUSED, 36}));
  Destroy();
  struct Row {
    u32 bbs0, bbs1;
    std::vector<Slot> rows;
    const char* message;
  } rows[] = {
      {16, 16, {{0, 9, 8}}, "BBS Partition index error."},
      {3, 2, {{0, 9, 8}}, "BBS Partition index error."},
      {0, 1, {{0, 9, 8}, {10, 18, 8}}, "BBS 2 must be aligned to 2."},
  };
  for (const Row& r : rows) {
    fw.SetValue("ALG_MBBS: BBS 0 partition", r.bbs0);
    fw.SetValue("ALG_MBBS: BBS 1 partition", r.bbs1);
    Slots(r.rows);
    Build(243);
    EXPECT_EQ(InitError().message, r.message) << r.bbs0 << " " << r.bbs1;
    Destroy();
  }
}

TEST_F(Mbbs, TableRules) {
  struct Row {
    const char* name;
    std::vector<Slot> rows;
    const char* message;  // null: accepted
  } rows[] = {
      {"partition 1 may overlap partition 0", {{0, 19, 8}, {10, 29, 8}}, nullptr},
      {"partition 2 may not overlap partition 1", {{0, 9, 8}, {10, 19, 8}, {19, 29, 8}}, "Partition overlap."},
      {"Length above Size", {{0, 9, 11}}, "Partition size too small for data."},
      {"last block past the device", {{0, 9, 8}, {10, 19, 8}, {4090, 4097, 5}},
       "Partition End Address exceeds device size."},
      {"used after unused", {{0, 9, 8}, {UNUSED, UNUSED, UNUSED}, {20, 29, 8}}, "Partition overlap."},
  };
  for (const Row& r : rows) {
    Slots(r.rows);
    Build(243);
    if (r.message) {
      EXPECT_EQ(InitError().message, r.message) << r.name;
    } else {
      scheme->Initialize();
    }
    Destroy();
  }
}

TEST_F(Mbbs, PartitionWithoutAGoodBlockEndsItsGroupOnThatSocket) {
  Slots({{2, 3, 1}, {4, 5, 1}, {6, 9, 2}, {10, 19, 8}});
  fw.SetValue("ALG_MBBS: BBS 0 partition", 1);
  fw.SetValue("ALG_MBBS: BBS 1 partition", 2);
  Start(243);
  BadLists bad;
  bad[1] = {6, 9};  // no good pair in partition 2
  bad[2] = {2, 3};  // no good block in partition 0: partition 1 is not mapped on that socket
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 2 on SKT 3 \n",
                                                  "Not enough blocks in partition 0 on SKT 2 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(MapOf(2, 4, 5), (std::vector<u32>{UNUSED, UNUSED}));
  EXPECT_EQ(MapOf(2, 6, 7), Run(6, 7)) << "the pair group still runs";
  EXPECT_EQ(MapOf(1, 10, 11), Run(10, 11)) << "the skip group still runs";
}

TEST_F(Mbbs, UnmappedSocketGetsNoPageData) {
  params.img_blocks = 16;
  std::vector<u8> bytes(size_t(16) * 64 * 2112, 0x99);
  ImagePageInfo info = Window(bytes, 0);
  Slots({{4, 11, 8}});
  fw.SetValue("ALG_MBBS: BBS 0 partition", 1);  // a pair group of partition 1, unused: passed over
  fw.SetValue("ALG_MBBS: BBS 1 partition", 2);
  Start(243);
  BadLists bad;
  bad[2] = {5};
  ASSERT_EQ(PowerUp(bad), 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(5, 2, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], s == 2 ? nullptr : bytes.data() + (5 * 64 + 2) * 2112) << s;
  EXPECT_EQ(scheme->BBMDisturbBlankCheck(), 1);
}

}  // namespace
