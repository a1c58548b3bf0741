// Schemes 127 and 169: the boot area's data part remapped into its reserve, the limit rules, the
// selection, and sockets that fail without ending the job for the others.
#include <gtest/gtest.h>

#include "BBMgr_QEV_No_Map_Config.h"
#include "RemapFixture.h"

namespace {

class QevNoMap : public RemapTest, public ::testing::WithParamInterface<u32> {};

TEST_P(QevNoMap, DataPartBadBlocksTakeTheReserveFromItsTop) {
  Start(GetParam());
  BadLists bad;
  bad[0] = {5, 7};
  bad[1] = {5, 7, 511};
  bad[2] = {479, 480};  // the last data block, and one of the reserve
  EXPECT_EQ(PowerUp(bad), 0);
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {
      {5, {511, 510, 5, 5}}, {6, {6, 6, 6, 6}}, {7, {510, 509, 7, 7}}, {479, {479, 479, 511, 479}}, {0, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
  EXPECT_EQ(scheme->NumBlocksProgGet(), 480u);
  EXPECT_TRUE(fw.miscompares.empty());
}

TEST_P(QevNoMap, ReserveAndAboveLeaveTheSelectionWhichIsApplied) {
  Start(GetParam());
  EXPECT_EQ(Selections(1), "480..4095-");
  // The deselection is followed by its update, so that the host applies it to this job.
  EXPECT_EQ(fw.sel_update_calls, 1u);
}

INSTANTIATE_TEST_SUITE_P(Ids, QevNoMap, ::testing::Values(127u, 169u));

TEST_F(QevNoMap, LimitRules) {
  std::vector<u32> outside(33), inside(33);
  for (u32 i = 0; i < 33; ++i) {
    outside[i] = 1000 + i;
    inside[i] = 100 + i;
  }
  struct Row {
    u32 id;
    int allowed;  // "# of Allowable Bad Blocks in Boot Area", -1 unset
    std::vector<u32> bad;
    const char* text;  // null: the socket passes
  } rows[] = {
      {127, -1, outside, "Too many bad blocks in SKT4 (33 bad blks)"},
      {169, -1, outside, nullptr},
      {169, -1, inside, "Too many bad blocks in Boot Storage Area of SKT4 (33 bad blks)"},
      {169, 2, {100, 101, 1000}, nullptr},
      {169, 2, {100, 101, 102}, "Too many bad blocks in Boot Storage Area of SKT4 (3 bad blks)"},
  };
  for (const Row& row : rows) {
    fw.miscompares.clear();
    fw.ClearEventLog();
    fw.ClearSetting("# of Allowable Bad Blocks in Boot Area");
    if (row.allowed >= 0) fw.SetValue("# of Allowable Bad Blocks in Boot Area", u32(row.allowed));
    Start(row.id);
    BadLists bad;
    bad[0] = row.bad;
    bad[1] = {9};
    EXPECT_EQ(PowerUp(bad), 0);
    EXPECT_EQ(FailedMask(), row.text ? 0x1 : 0x0) << row.id;
    if (row.text) {
      EXPECT_TRUE(LogHas(row.text)) << row.text;
      // A socket that failed here is not mapped: nothing of the job is placed on it.
      EXPECT_EQ(Translate(9), (Phys{NONE, 511, 9, 9}));
    }
    Destroy();
  }
}

// More bad blocks in the data part than good ones in the reserve: the socket fails, the job goes on
// for the others (no error 40 for all).
TEST_F(QevNoMap, ReserveExhaustedFailsOnlyThatSocket) {
  fw.SetValue("# of Allowable Bad Blocks in Boot Area", 40);
  Start(169);
  BadLists bad;
  for (u32 i = 0; i < 33; ++i) bad[2].push_back(200 + i);
  bad[3] = {6};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMask(), 0x4);
  EXPECT_TRUE(LogHas("Too many bad blocks in Device"));
  EXPECT_EQ(Translate(6), (Phys{6, 6, NONE, 511}));
}

TEST_F(QevNoMap, GeometryOutsideTheTableIsRefusedAtConstruction) {
  params.main_words = 1024;
  const sim::FirmwareError e = ErrorOf([&] { Build(127); });
  EXPECT_EQ(e.code, EXC_RANGE);
  EXPECT_EQ(e.message, "Device with these parameters is not found in table");
  EXPECT_EQ(e.file, "BBMgr_QEV_No_Map.cpp");
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

}  // namespace
