// The zone skip schemes (21, 54): the zone maps per socket and scheme 21's zone check.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "SkipFamilyFixture.h"

namespace {

constexpr u32 OUT_OF_RANGE = ~0u;

struct ZoneMapRow {
  const char* case_name;
  u32 id;
  std::vector<u32> bad0;  // socket index 0
  std::vector<u32> bad1;  // socket index 1
  u32 logical;
  std::array<u32, MAX_SOCKET_NUM> phys;  // {OUT_OF_RANGE, ..}: error 40
};

class ZoneMaps : public SkipFamilyTest, public ::testing::WithParamInterface<ZoneMapRow> {};

TEST_P(ZoneMaps, PhysicalBlocksPerSocket) {
  const ZoneMapRow& row = GetParam();
  Start(row.id);
  BadLists bad;
  bad[0] = row.bad0;
  bad[1] = row.bad1;
  EXPECT_EQ(PowerUp(bad), 0);
  if (row.phys[0] == OUT_OF_RANGE) {
    const sim::FirmwareError e = ErrorOf([&] { Translate(row.logical); });
    EXPECT_EQ(e.code, EXC_RANGE);
    EXPECT_EQ(e.message, "");
  } else {
    EXPECT_EQ(Translate(row.logical), row.phys);
  }
}

const std::vector<u32> NONE;
const std::vector<u32> SOCKET0_BAD = {5, 6, 1024, 1025, 3000};
const std::vector<u32> BEFORE_ZONE1 = {1023};
const std::vector<u32> AT_ZONE1 = {1024};

INSTANTIATE_TEST_SUITE_P(
    Rows, ZoneMaps,
    ::testing::Values(
        // Scheme 21: zone 0 holds logical 0 to 1,000, zone z >= 1 logical 1,000 z + 1 on from 1,024 z.
        ZoneMapRow{"Z21Logical0", 21, NONE, NONE, 0, {0, 0, 0, 0}},
        ZoneMapRow{"Z21Logical1000", 21, NONE, NONE, 1000, {1000, 1000, 1000, 1000}},
        ZoneMapRow{"Z21Logical1001", 21, NONE, NONE, 1001, {1024, 1024, 1024, 1024}},
        ZoneMapRow{"Z21Logical2000", 21, NONE, NONE, 2000, {2023, 2023, 2023, 2023}},
        ZoneMapRow{"Z21Logical2001", 21, NONE, NONE, 2001, {2048, 2048, 2048, 2048}},
        ZoneMapRow{"Z21Logical4000", 21, NONE, NONE, 4000, {4071, 4071, 4071, 4071}},
        ZoneMapRow{"Z21Skip5", 21, SOCKET0_BAD, NONE, 5, {7, 5, 5, 5}},
        ZoneMapRow{"Z21Skip6", 21, SOCKET0_BAD, NONE, 6, {8, 6, 6, 6}},
        ZoneMapRow{"Z21SkipZone1Start", 21, SOCKET0_BAD, NONE, 1001, {1026, 1024, 1024, 1024}},
        ZoneMapRow{"Z21SkipZone2", 21, SOCKET0_BAD, NONE, 3000, {3048, 3047, 3047, 3047}},
        ZoneMapRow{"Z21BadBeforeZoneDoesNotCount", 21, NONE, BEFORE_ZONE1, 1001, {1024, 1024, 1024, 1024}},
        ZoneMapRow{"Z21BeyondTheLastZone", 21, NONE, NONE, 4001, {OUT_OF_RANGE}},
        // Positions of exactly 2^32: in 32 bits they would wrap to block 0.
        ZoneMapRow{"Z21PositionDoesNotWrap", 21, NONE, NONE, 4194304001u, {OUT_OF_RANGE}},
        // Scheme 54: zone z holds logical 1,000 z to 1,000 z + 999 from 1,024 z.
        ZoneMapRow{"Z54Logical999", 54, NONE, NONE, 999, {999, 999, 999, 999}},
        ZoneMapRow{"Z54Logical1000", 54, NONE, NONE, 1000, {1024, 1024, 1024, 1024}},
        ZoneMapRow{"Z54Logical2000", 54, NONE, NONE, 2000, {2048, 2048, 2048, 2048}},
        ZoneMapRow{"Z54Logical3999", 54, NONE, NONE, 3999, {4071, 4071, 4071, 4071}},
        ZoneMapRow{"Z54BadBeforeAndAtZone1", 54, BEFORE_ZONE1, AT_ZONE1, 1000, {1024, 1025, 1024, 1024}},
        ZoneMapRow{"Z54BeyondTheLastZone", 54, NONE, NONE, 4000, {OUT_OF_RANGE}},
        // Position 2^32, as for scheme 21.
        ZoneMapRow{"Z54PositionDoesNotWrap", 54, NONE, NONE, 4194304000u, {OUT_OF_RANGE}}),
    [](const ::testing::TestParamInfo<ZoneMapRow>& info) { return std::string(info.param.case_name); });

class ZoneCheck : public SkipFamilyTest {
 protected:
  // `count` bad blocks in zone `zone`, from its block 100 on.
  static std::vector<u32> InZone(u32 zone, u32 count) {
    std::vector<u32> blocks;
    for (u32 i = 0; i < count; ++i) blocks.push_back(zone * 1024 + 100 + i);
    return blocks;
  }
};

TEST_F(ZoneCheck, MoreThan22BadBlocksInAZoneFailTheSocket) {
  struct Row {
    u32 id;
    u32 zone;
    u32 count;
    bool fails;
  } rows[] = {{21, 2, 23, true}, {21, 2, 22, false}, {21, 0, 23, true}, {21, 3, 30, true}, {54, 2, 23, false}};
  for (const Row& row : rows) {
    Start(row.id);
    fw.miscompares.clear();
    BadLists bad;
    bad[1] = InZone(row.zone, row.count);
    EXPECT_EQ(PowerUp(bad), 0);
    if (row.fails) {
      EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Too many bad blocks in DUT2 (Zone " + std::to_string(row.zone) +
                                                      ": " + std::to_string(row.count) + " blks)"}));
      ASSERT_EQ(fw.miscompares.size(), 1u);
      EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
      EXPECT_EQ(fw.miscompares[0].mask, 0x02);
      EXPECT_EQ(fw.miscompares[0].address, 0u);
      EXPECT_EQ(fw.miscompares[0].value, 1);
    } else {
      EXPECT_TRUE(CheckLog().empty()) << row.id << " zone " << row.zone;
      EXPECT_TRUE(fw.miscompares.empty());
    }
    Destroy();
  }
}

TEST_F(ZoneCheck, FirstCrowdedZoneOnlyAndEverySocket) {
  Start(21);
  BadLists bad;
  bad[0] = InZone(1, 23);
  for (u32 b : InZone(3, 24)) bad[0].push_back(b);
  bad[3] = InZone(3, 24);
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Too many bad blocks in DUT1 (Zone 1: 23 blks)",
                                                  "Too many bad blocks in DUT4 (Zone 3: 24 blks)"}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x01);
  EXPECT_EQ(fw.miscompares[1].mask, 0x08);
}

TEST_F(ZoneCheck, RunsAfterTheBaseCheckAndStopsWhenTheFirmwareEndsTheJob) {
  Start(21);
  BadLists bad;
  bad[1] = InZone(2, 23);
  bad[2] = {0};
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Block 0 is bad on Skt2"})) << "the base's result ends the check";

  Destroy();
  Start(21);
  bad[2].clear();
  EXPECT_EQ(PowerUp(bad), 1);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Too many bad blocks in DUT2 (Zone 2: 23 blks)"}));
}

}  // namespace
