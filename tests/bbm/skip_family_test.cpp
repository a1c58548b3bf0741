// What the skip family shares and where its members differ, as tables across the family: names,
// classes and destructors, the physical blocks per socket, the counts, the initialisation errors
// and the special bad-block mark lists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BBMgr_Skip.h"
#include "SkipFamilyFixture.h"

namespace {

// --- Names, classes and destructors.

struct NameRow {
  u32 id;
  // The text that follows "Bad blocking scheme = " in the event log, compared exactly, odd
  // spelling included.
  const char* name;
  bool skip_class;  // derived from the skip scheme's class
  // Output of the destructors down to, but not including, the common base, whose line the test
  // appends.
  const char* dtor;
};

// The three schemes derived from the skip class, 251, 242 and 254, print its destructor line after
// their own. Scheme 242 prints a class name unlike its posted name, and 146 has a tab in its line,
// so these texts have to be kept character for character.
const NameRow NAMES[] = {
    {21, "1000 Logical Block Skip", false, "BBMgr_1000_Logical_Block_Skip: dtor\n"},
    {54, "1000 Logical Block Skip 2.0", false, "BBMgr_2_1000_LogBlock_Skip: dtor\n"},
    {98, "Skip Bad Blocks for MLC", false, "BBMgr_Skip_MLC: dtor\n"},
    {138, "Skip bad blocks MLC2", false, "BBMgr_Skip_MLC2: dtor\n"},
    {176, "Skip bad blocks MLC4", false, "BBMgr_Skip_MLC4: dtor\n"},
    {186, "Skip bad blocks MLC5", false, "BBMgr_Skip_MLC5: dtor\n"},
    {139, "Skip bad blocks MLC3", false, "BBMgr_Skip_MLC3: dtor\n"},
    {88, "Skip_Harrow", false, "BBMgr_Skip_Harrow: dtor\n"},
    {94, "Skip with Required Good Blocks", false, "BBMgr_Skip_RGB: dtor\n"},
    {107, "Skip Bad Blocks within PrivateArea", false, "BBMgr_Skip_PRA: dtor\n"},
    {23, "Meridane Navigation Skip", false, "BBMgr_Meridane_Nav_Skip: dtor\n"},
    {150, "Orvell Navigation large blocks", false, "BBMgr_Orvell_Nav_Skip: dtor\n"},
    {192, "Skip With Monahans ECC", false, "BBMgr_Skip_Monahans_ECC: dtor\n"},
    {251, "Skip BCH24-EC", true, "BBMgr_Skip_BCH24EC: dtor\nBBMgr_Skip: dtor\n"},
    {242, "Skip With ReedSolomonECC", true, "BBMgr_MTK6516: dtor\nBBMgr_Skip: dtor\n"},
    {254, "Skip with Check image ECC", true, "BBMgr_Skip_with_Check_image_ECC: dtor\nBBMgr_Skip: dtor\n"},
    {146, "EMP File System for SDKR2A", false, "BBMgr_EMP_SDKR2A:\tdtor\n"},
};

class SkipFamilyNames : public SkipFamilyTest {};

// The log is cleared before each Start because the name is read from entry 0. The console is
// cleared just before Destroy, so that messages from initialisation do not mix with the destructor
// lines.
TEST_F(SkipFamilyNames, NameClassAndDestructorPerScheme) {
  for (const NameRow& row : NAMES) {
    fw.ClearEventLog();
    Start(row.id);
    EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + row.name);
    EXPECT_EQ(dynamic_cast<BBMgr_Skip*>(scheme) != nullptr, row.skip_class) << row.id;
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), std::string(row.dtor) + "BadBlockMgr: dtor\n") << row.id;
  }
}

// --- Schemes that place every logical block as scheme 1 does.

class SameAsSkip : public SkipFamilyTest, public ::testing::WithParamInterface<u32> {};

// The bad blocks start at 12 so that no scheme's own rule gets in the way: 88 refuses bad blocks 0
// to 9, and 146 fails a socket for block 0 or 1. On socket index 1, logical 1001 passes 1000 and
// 1001 to reach 1003, which is bad as well, and ends at 1004.
TEST_P(SameAsSkip, PhysicalBlocksPerSocket) {
  Start(GetParam());
  BadLists bad;
  bad[0] = {12, 13};
  bad[1] = {1000, 1001, 1003};
  bad[2] = {4094};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {
      {1, {1, 1, 1, 1}},           {12, {14, 12, 12, 12}},          {999, {1001, 999, 999, 999}},
      {1000, {1002, 1002, 1000, 1000}}, {1001, {1003, 1004, 1001, 1001}}, {4015, {4017, 4018, 4015, 4015}},
  };
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
  EXPECT_EQ(Translate(0), (Phys{0, 0, 0, 0}));
}

// Socket index 3 loses its last block, so logical 4094 still fits and 4095 does not. Active
// sockets 0x7 leave that socket out, but its translation is checked all the same, so a block that
// does not fit there stops the job for the others too.
TEST_P(SameAsSkip, RunningOutOfBlocksIsARangeErrorOnAnySocket) {
  Start(GetParam());
  BadLists bad;
  bad[3] = {4095};
  PowerUp(bad);
  ActiveSocketsSet(0x7);
  EXPECT_EQ(Translate(4094)[3], 4094u);
  const sim::FirmwareError e = ErrorOf([&] { Translate(4095); });
  EXPECT_EQ(e.code, EXC_RANGE);
  EXPECT_EQ(e.message, "Block 4095 skips past the device's last block (4095) on Skt1");
}

// Schemes 21 and 54 are not in this list; their block counts differ from those of scheme 1, as the
// table of counts shows.
INSTANTIATE_TEST_SUITE_P(Ids, SameAsSkip,
                         ::testing::Values(1u, 192u, 251u, 242u, 254u, 23u, 150u, 146u, 98u, 138u, 176u, 186u, 139u,
                                           88u, 94u, 107u),
                         [](const ::testing::TestParamInfo<u32>& info) { return IdName(info.param); });

// --- Counts of program, erase and blank check, and of verify and read.

class SkipFamilyCounts : public SkipFamilyTest {};

// Most rows give 4096 - 80 = 4016, the device less the maximum of bad blocks, or the image size if
// that is smaller. Scheme 242 adds one block after taking the smaller value, so an image of 500
// gives 501. Schemes 21 and 54 have limits of their own, 4001 and 4000. Program and read counts
// agree in each row.
TEST_F(SkipFamilyCounts, PerScheme) {
  struct Row {
    u32 id;
    u32 img_blocks;
    u32 count;
  } rows[] = {
      {21, 4096, 4001}, {21, 500, 500},   {54, 4096, 4000}, {54, 500, 500},   {242, 4096, 4017}, {242, 500, 501},
      {107, 4096, 4016}, {107, 20, 20},   {98, 4096, 4016}, {139, 4096, 4016}, {88, 4096, 4016}, {94, 4096, 4016},
      {23, 4096, 4016}, {150, 4096, 4016}, {192, 4096, 4016}, {251, 4096, 4016}, {254, 4096, 4016}, {146, 4096, 4016},
  };
  for (const Row& row : rows) {
    params.img_blocks = row.img_blocks;
    Start(row.id);
    EXPECT_EQ(scheme->NumBlocksProgGet(), row.count) << row.id << " image " << row.img_blocks;
    EXPECT_EQ(scheme->NumBlocksReadGet(), row.count) << row.id << " image " << row.img_blocks;
    Destroy();
  }
}

// --- Initialisation errors: error 553 with the scheme's message, and no mark list left behind.

struct InitErrorRow {
  const char* case_name;
  u32 id;
  // Used for the image size as well, so that the image covers exactly the device.
  u32 dev_blocks;
  u32 spare_words;
  u8 width;
  // Null when the row removes no setting.
  const char* cleared;  // a setting taken away
  // When false, the private area setting keeps the value it already has and pra_blocks is not
  // used.
  bool pra_set;
  u32 pra_blocks;
  u32 blk_bad_max;
  const char* message;
};

class SkipFamilyInitErrors : public SkipFamilyTest, public ::testing::WithParamInterface<InitErrorRow> {};

// The settings are changed before Build and the error is expected from Initialize, so a scheme
// that refused during construction would throw outside ErrorOf and fail the test. After the
// refusal the scheme must still answer calls and show no mark list.
TEST_P(SkipFamilyInitErrors, RefuseWithTheSchemesMessage) {
  const InitErrorRow& row = GetParam();
  params.dev_blocks = row.dev_blocks;
  params.img_blocks = row.dev_blocks;
  params.spare_words = row.spare_words;
  params.data_width = row.width;
  params.blk_bad_max = row.blk_bad_max;
  if (row.cleared) fw.ClearSetting(row.cleared);
  if (row.pra_set) fw.SetValue("Blocks of Private Area", row.pra_blocks);
  Build(row.id);
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, row.message);
  EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
  EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
}

// Both texts are compared with the thrown message character by character, so their spelling has to
// match that in the schemes.
const char* const LARGE_PAGE_ONLY = "Only Large page devices supportted by this BBM now";
const char* const ZONES = "Device does not contain the correct number of blocks for this method";

// Limits are tested at the first refused value: 1023 blocks where 1024 are needed, and a private
// area of 4017 where 4096 - 80 = 4016 blocks are left. Rows that remove a setting expect its name
// in the message, which tells the two settings of scheme 94 apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, SkipFamilyInitErrors,
    ::testing::Values(
        InitErrorRow{"Zone21Below1024Blocks", 21, 1023, 64, 8, nullptr, false, 0, 80, ZONES},
        InitErrorRow{"Zone54Below1024Blocks", 54, 1023, 64, 8, nullptr, false, 0, 80, ZONES},
        InitErrorRow{"Harrow128Spare", 88, 4096, 128, 8, nullptr, false, 0, 80, LARGE_PAGE_ONLY},
        InitErrorRow{"RGB128Spare", 94, 4096, 128, 8, nullptr, false, 0, 80, LARGE_PAGE_ONLY},
        InitErrorRow{"PRA128Spare", 107, 4096, 128, 8, nullptr, false, 0, 80, LARGE_PAGE_ONLY},
        InitErrorRow{"RGBNoStart", 94, 4096, 64, 8, "Required good block area: Start block", false, 0, 80,
                     "Missed Special Feature 'Required good block area: Start block'"},
        InitErrorRow{"RGBNoCount", 94, 4096, 64, 8, "Required good block area: Number of blocks", false, 0, 80,
                     "Missed Special Feature 'Required good block area: Number of blocks'"},
        InitErrorRow{"PRANoBlocks", 107, 4096, 64, 8, "Blocks of Private Area", false, 0, 80,
                     "Missed Special Feature 'Blocks of Private Area'"},
        InitErrorRow{"PRAOverRange", 107, 4096, 64, 8, nullptr, true, 4017, 80,
                     "the value of 'Blocks of Private Area' is over range!"},
        // More bad blocks allowed than the device has: no area fits (the difference does not wrap).
        InitErrorRow{"PRAMaximumAboveDevice", 107, 4096, 64, 8, nullptr, true, 10, 5000,
                     "the value of 'Blocks of Private Area' is over range!"},
        InitErrorRow{"Orvell16Bit", 150, 4096, 64, 16, nullptr, false, 0, 80,
                     "device data width specified niether 16 nor 8!?"},
        InitErrorRow{"Harrow32Bit", 88, 4096, 64, 32, nullptr, false, 0, 80,
                     "device data width specified niether 16 nor 8!?"},
        InitErrorRow{"RGB32Bit", 94, 4096, 64, 32, nullptr, false, 0, 80, "device data width specified niether 16 nor 8!?"},
        InitErrorRow{"EMP32Bit", 146, 4096, 64, 32, nullptr, false, 0, 80,
                     "device\tdata width specified niether 16\tnor\t8!?"}),
    [](const ::testing::TestParamInfo<InitErrorRow>& info) { return std::string(info.param.case_name); });

// All rows run with the setting at 1. Scheme 21 turns it into offset 53 on the 8-bit bus and
// refuses it for 1024 words on 16 bits, while scheme 54 still gives 0.
TEST_F(SkipFamilyInitErrors, ZoneSchemeMarkerOffsetSetting) {
  struct Row {
    u32 id;
    u32 main_words;
    u8 width;
    u32 offset;  // ~0: error
  } rows[] = {{21, 2048, 8, 53}, {21, 1024, 16, ~0u}, {54, 2048, 8, 0}};
  fw.SetValue("Bad Block Marker Offset", 1);
  for (const Row& row : rows) {
    params.main_words = row.main_words;
    params.data_width = row.width;
    if (row.offset == ~0u) {
      // The refusal comes from the constructor, so Build itself is wrapped. The check of scratch
      // blocks after it shows that the memory taken for the object was given back.
      const sim::FirmwareError e = ErrorOf([&] { Build(row.id); });
      EXPECT_EQ(e.message, "Invalid setting for \"BB Marker Offset\"");
      EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
      scheme = nullptr;
    } else {
      EXPECT_EQ(Start(row.id), row.offset) << row.id;
    }
    Destroy();
  }
}

// --- Special bad-block mark lists.

struct MarkListRow {
  const char* case_name;
  u32 id;
  u8 width;
  // How many entries are compared; reading further could run past the end of a short list such as
  // the nine entries of scheme 146.
  u32 entries;
  std::map<u32, u16> codes;  // every entry not named is 0
  // Schemes 88 and 94 answer 0 here although they hold a list, so the two calls have to be checked
  // separately.
  int has_special;
};

class SkipFamilyMarkLists : public SkipFamilyTest, public ::testing::WithParamInterface<MarkListRow> {};

// These lists depend on the scheme and the bus width, with no marker setting involved. The null
// check is an ASSERT because the loop below would otherwise read through a null pointer.
TEST_P(SkipFamilyMarkLists, FixedCodesPerBusWidth) {
  const MarkListRow& row = GetParam();
  params.data_width = row.width;
  Start(row.id);
  EXPECT_EQ(scheme->HasSpecialBBmark(), row.has_special);
  const u16* list = scheme->GetSpecialBBmark();
  ASSERT_NE(list, nullptr);
  for (u32 i = 0; i < row.entries; ++i) {
    const auto it = row.codes.find(i);
    EXPECT_EQ(list[i], it == row.codes.end() ? 0 : it->second) << "entry " << i;
  }
}

// Code 15 closes a list: at entry 63 for the long ones, and at both 6 and 8 for scheme 146, whose
// list is the same on both bus widths. Schemes 88 and 94 change with the width: on 16 bits the
// single code 1 at entry 0 replaces the 8-bit codes.
INSTANTIATE_TEST_SUITE_P(
    Rows, SkipFamilyMarkLists,
    ::testing::Values(MarkListRow{"Orvell", 150, 8, 64, {{5, 3}, {63, 15}}, 1},
                      MarkListRow{"EMPx8", 146, 8, 9, {{0, 3}, {1, 3}, {5, 3}, {6, 15}, {8, 15}}, 1},
                      MarkListRow{"EMPx16", 146, 16, 9, {{0, 3}, {1, 3}, {5, 3}, {6, 15}, {8, 15}}, 1},
                      MarkListRow{"Harrowx8", 88, 8, 64, {{5, 4}, {21, 4}, {37, 4}, {53, 4}, {63, 15}}, 0},
                      MarkListRow{"Harrowx16", 88, 16, 64, {{0, 1}, {63, 15}}, 0},
                      MarkListRow{"RGBx8", 94, 8, 64, {{5, 3}, {63, 15}}, 0},
                      MarkListRow{"RGBx16", 94, 16, 64, {{0, 1}, {63, 15}}, 0}),
    [](const ::testing::TestParamInfo<MarkListRow>& info) { return std::string(info.param.case_name); });

// For 150 and 146 a failed list allocation is a configuration error. Schemes 88 and 94 finish
// Initialize without the list. Either way the scheme must end with a null list and no claim to
// have one.
TEST_F(SkipFamilyMarkLists, NoMemoryLeavesNoListBehind) {
  struct Row {
    u32 id;
    int fail_after;  // host allocations of Initialize before the list's
    bool error;      // a list the scan uses is required
  } rows[] = {{150, 0, true}, {146, 5, true}, {88, 5, false}, {94, 5, false}};
  for (const Row& row : rows) {
    Build(row.id);
    // Set after Build so that the count covers Initialize alone. For 150 the very first allocation
    // fails; for the others five succeed before it.
    fw.FailAllocationAfter(row.fail_after);
    if (row.error) {
      const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
      EXPECT_EQ(e.code, EXC_CONFIG) << row.id;
    } else {
      scheme->Initialize();
    }
    // Turns the failure off again, so that it cannot reach the next scheme in the loop.
    fw.FailAllocationAfter(-1);
    EXPECT_EQ(scheme->HasSpecialBBmark(), 0) << row.id;
    EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr) << row.id;
    Destroy();
  }
}

// The unchanged pointer shows that the list was not replaced. The unchanged number of live
// allocations shows in addition that the second call left no extra memory behind.
TEST_F(SkipFamilyMarkLists, SecondInitializeKeepsTheList) {
  for (u32 id : {150u, 146u, 88u, 94u}) {
    Start(id);
    const u16* first = scheme->GetSpecialBBmark();
    const size_t live = fw.LiveAllocations();
    scheme->Initialize();
    EXPECT_EQ(scheme->GetSpecialBBmark(), first) << id;
    EXPECT_EQ(fw.LiveAllocations(), live) << id;
    Destroy();
  }
}

}  // namespace
