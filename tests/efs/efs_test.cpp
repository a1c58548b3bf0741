// The EFS schemes 9, 56 and 43: one layout of code partition, gap and FS partition, the socket
// checks as each scheme's rows, 43's skip-mapped gap, and what is refused (an FS partition past
// the device's end, settings that make the partitions overlap or start beyond the device).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_Qualcomm6280EFS.h"
#include "BBMgr_QualcommEFS.h"
#include "BBMgr_QualcommSkipEFS.h"
#include "../partition/PartitionFixture.h"

// The scheme's block maps (BBEfsScheme keeps them protected): through a pointer to the member
// named from this class.
struct EfsState : BBEfsScheme {
  static const BBBlockMap& Map(const BBEfsScheme& e) { return e.*(&EfsState::m_map); }
};

namespace {

constexpr u32 UNMAPPED = 0xFFFFFFFFu;

// Over the partition schemes' fixture for its maps (MapOf) and runs of blocks (Run).
class Efs : public PartitionTest {
 protected:
  void Keys(u32 dev_fs, u32 img_fs, u32 code) {
    fw.SetValue("EFS: Device Start block", dev_fs);
    fw.SetValue("EFS: Image Start block", img_fs);
    fw.SetValue("EFS: Boot/Code Partition Size", code);
  }
  BBEfsScheme* Efs_() { return dynamic_cast<BBEfsScheme*>(scheme); }
  // The sectors of `list` set to `selected` since the last clear, in call order.
  std::vector<u32> SelCalls(u32 list, bool selected) const {
    std::vector<u32> out;
    for (const sim::SectorSelSetCall& c : fw.sel_set_calls)
      if (c.list == list && c.selected == selected) out.push_back(c.sector);
    return out;
  }
};

struct Member {
  u32 id;
  const char* name;
  const char* dtor;
};

const Member MEMBERS[] = {
    {9, "Qualcomm MSM6100 EFS style", "BBMgr_QualcommEFS: dtor\n"},
    {56, "Qualcomm MSM6280 EFS style", "BBMgr_Qualcomm6280EFS: dtor\nBBMgr_QualcommEFS: dtor\n"},
    {43, "Qualcomm MSM EFS Skip", "BBMgr_QualcommSkipEFS: dtor\n"},
};

class EfsMembers : public Efs, public ::testing::WithParamInterface<Member> {};

// Names, classes, destructor lines, and the defaults: padding 123, image blocks 900 .. 1022 leave
// the program list (no update), the FS partition covers image blocks 1023 .. 4015.
TEST_P(EfsMembers, DefaultsNameAndDestructor) {
  const Member& m = GetParam();
  fw.ClearEventLog();
  Build(m.id);
  EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + m.name);
  ASSERT_NE(dynamic_cast<BBMgr_Qualcomm*>(scheme), nullptr);
  EXPECT_EQ(dynamic_cast<BBMgr_QualcommEFS*>(scheme) != nullptr, m.id != 43);
  // The maps live in host memory: the object is the base's and a few words.
  EXPECT_LT(sizeof(BBMgr_QualcommSkipEFS), sizeof(BadBlockMgr) + 256);
  EXPECT_LT(sizeof(BBMgr_Qualcomm6280EFS), sizeof(BadBlockMgr) + 256);
  fw.sel_set_calls.clear();
  fw.sel_update_calls = 0;
  scheme->Initialize();
  EXPECT_EQ(Efs_()->m_fs_padding, 123u);
  EXPECT_EQ(SelCalls(1, false), Run(900, 1022));
  EXPECT_EQ(fw.sel_set_calls.size(), 123u);
  EXPECT_EQ(fw.sel_update_calls, 0u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4016u);
  ASSERT_EQ(PowerUp({}), 0);
  EXPECT_EQ(Translate(899)[2], 899u);
  EXPECT_EQ(Translate(1023)[2], 1023u);
  EXPECT_EQ(Translate(4015)[3], 4015u);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), std::string(m.dtor) + "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

// Code partition bad blocks 5 and 6: logical 5 and 6 on 7 and 8; the FS partition past the bad
// blocks of its own range only.
TEST_P(EfsMembers, CodeAndFsPartitionsSkipTheirBadBlocks) {
  Start(GetParam().id);
  ASSERT_EQ(PowerUp({{{5, 6, 1030}, {}, {}, {}}}), 0);
  EXPECT_EQ(MapOf(0, 4, 9), (std::vector<u32>{4, 7, 8, 9, 10, 11}));
  EXPECT_EQ(Translate(899)[0], 901u);
  EXPECT_EQ(MapOf(0, 1028, 1031), (std::vector<u32>{1028, 1029, 1031, 1032}));
  EXPECT_EQ(MapOf(1, 1028, 1031), (std::vector<u32>{1028, 1029, 1030, 1031}));
}

INSTANTIATE_TEST_SUITE_P(All, EfsMembers, ::testing::ValuesIn(MEMBERS),
                         [](const ::testing::TestParamInfo<Member>& info) { return "Id" + std::to_string(info.param.id); });

// Each scheme's check rows: which socket fails with which text, and where the FS partition starts
// on the sockets that go on.
struct CheckRow {
  const char* name;
  u32 id;
  u32 bad_max;
  std::vector<u32> bad;  // socket index 1's bad blocks
  const char* line;      // null: socket index 1 passes
};

std::vector<u32> Below1023(u32 n) {
  std::vector<u32> out;
  for (u32 b = 1; b <= n; ++b) out.push_back(b);
  return out;
}

class EfsChecks : public Efs, public ::testing::WithParamInterface<CheckRow> {};

TEST_P(EfsChecks, FailTheSocketWithTheSchemesText) {
  const CheckRow& row = GetParam();
  params.blk_bad_max = row.bad_max;
  Start(row.id);
  BadLists bad;
  bad[1] = row.bad;
  ASSERT_EQ(PowerUp(bad), 0);
  if (!row.line) {
    EXPECT_TRUE(CheckLog().empty());
    EXPECT_TRUE(fw.miscompares.empty());
    return;
  }
  EXPECT_EQ(CheckLog(), std::vector<std::string>{row.line});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 2u);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EfsChecks,
    ::testing::Values(CheckRow{"FsStartBad9", 9, 80, {1023}, "Device FS Start block is bad on DUT 3."},
                      CheckRow{"FsStartBad56", 56, 80, {1023}, nullptr},
                      CheckRow{"FsStartBad43", 43, 80, {1023}, nullptr},
                      CheckRow{"Padding9", 9, 200, Below1023(124),
                               "There are too many bad blocks before the FS start on the device need:123 blocks of "
                               "padding on DUT3 \n"},
                      CheckRow{"Padding43", 43, 200, Below1023(124),
                               "There are too many bad blocks before the FS start on the device need:123 blocks of "
                               "padding on DUT3 \n"},
                      CheckRow{"Reserve56", 56, 200, Below1023(124),
                               "Reserved block array too small, need:124 blocks on DUT3 \n"},
                      CheckRow{"PaddingFull9", 9, 200, Below1023(123), nullptr}),
    [](const ::testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.name); });

// 56 and 43 start the FS partition past a bad device FS start block.
TEST_F(Efs, FsPartitionPassesABadStartBlock) {
  for (u32 id : {56u, 43u}) {
    Start(id);
    ASSERT_EQ(PowerUp({{{}, {1023}, {}, {}}}), 0);
    EXPECT_EQ(MapOf(1, 1023, 1024), (std::vector<u32>{1024, 1025})) << "scheme " << id;
    Destroy();
  }
}

// 43: code size 900, image and device FS start 1000, ten bad blocks below 900 on one socket: the
// gap's logical 900 .. 989 on 910 .. 999, 990 .. 999 unmapped and out of the erase list.
TEST_F(Efs, SkipGapRunsUpToTheDeviceFsStart) {
  Keys(1000, 1000, 900);
  Start(43);
  BadLists bad;
  bad[2] = Run(10, 19);
  fw.sel_set_calls.clear();
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(2, 900, 989), Run(910, 999));
  EXPECT_EQ(EfsState::Map(*Efs_()).EntryGet(2, 990), UNMAPPED);
  EXPECT_EQ(EfsState::Map(*Efs_()).EntryGet(2, 999), UNMAPPED);
  EXPECT_EQ(SelCalls(0, false), Run(990, 999));
  EXPECT_EQ(MapOf(0, 900, 999), Run(900, 999));
  EXPECT_EQ(Translate(1000)[2], 1000u);
  // 9 leaves the gap unmapped: its blocks take the entry of image FS start - 1, itself a gap block.
  Destroy();
  Start(9);
  fw.sel_set_calls.clear();
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(SelCalls(0, false).empty());
  EXPECT_EQ(Translate(950)[0], UNMAPPED);
}

// Without a gap the blocks past the program count translate to the last code block.
TEST_F(Efs, UnmappedBlocksTakeTheEntryBeforeTheImageFsStart) {
  Keys(30, 20, 20);
  Start(9);
  ASSERT_EQ(PowerUp({{{3}, {}, {}, {}}}), 0);
  EXPECT_EQ(Translate(19)[0], 20u);
  EXPECT_EQ(Translate(4050)[0], 20u);
  EXPECT_EQ(Translate(4050)[1], 19u);
}

// The FS partition shifted up runs past the device's end on the socket with more bad blocks
// than the shift leaves room for; that socket fails, its last FS blocks stay unmapped (and are not
// replaced by another entry), the others go on.
TEST_F(Efs, FsPartitionPastTheDeviceFailsThatSocket) {
  Keys(1100, 1023, 900);
  Start(9);
  BadLists bad;
  bad[0] = {2000, 2001, 2002};                // 4015 + 77 + 3 = 4095: fits
  bad[3] = {2000, 2001, 2002, 2003};          // one too many
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Not enough blocks for the FS partition on DUT1"});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 8u);
  EXPECT_EQ(Translate(4015)[0], 4095u);
  EXPECT_EQ(Translate(4014)[3], 4095u);
  EXPECT_EQ(Translate(4015)[3], UNMAPPED);
}

// A socket a check failed is not reported again for its FS partition; a false answer of the
// firmware ends the power-up before any map is built.
TEST_F(Efs, FailedSocketsAndTheFirmwaresAnswer) {
  Keys(1100, 1023, 900);
  Start(9);
  BadLists bad;
  bad[1] = {1100, 2000, 2001, 2002};  // its FS partition would run past the device as well
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Device FS Start block is bad on DUT 3."});
  Destroy();
  fw.miscompare_answer = false;
  Start(9);
  EXPECT_EQ(PowerUp(bad), 1);
  EXPECT_EQ(Translate(5)[0], UNMAPPED);
}

struct InitRow {
  const char* name;
  u32 dev_fs, img_fs, code;
  const char* message;
};

class EfsInit : public Efs, public ::testing::WithParamInterface<InitRow> {};

// Refusals at Initialize, before any selection change.
TEST_P(EfsInit, RefusesSettingsThatBreakTheLayout) {
  const InitRow& row = GetParam();
  Keys(row.dev_fs, row.img_fs, row.code);
  for (u32 id : {9u, 56u, 43u}) {
    Build(id);
    fw.sel_set_calls.clear();
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, row.message) << "scheme " << id;
    EXPECT_TRUE(fw.sel_set_calls.empty());
    Destroy();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EfsInit,
    ::testing::Values(InitRow{"ImageAboveDevice", 1000, 1001, 900, "Device FS start is less than the Image FS start."},
                      InitRow{"DeviceFsStartPastTheDevice", 4096, 4096, 900, "Device FS start lies beyond the device."},
                      InitRow{"CodeOverlapsTheFs", 1023, 1000, 1001,
                              "Boot/Code Partition Size exceeds the Image FS start."}),
    [](const ::testing::TestParamInfo<InitRow>& info) { return std::string(info.param.name); });

}  // namespace
