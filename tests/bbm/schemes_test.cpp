// The plain, skip and special-mark schemes (0, 1, 181, 6, 60).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BBMgr_None.h"
#include "BBMgr_Qualcomm.h"
#include "BBMgr_Skip.h"
#include "BBMgr_Skip_BBMark.h"
#include "SchemeFixture.h"

namespace {

// Scheme 0 with nothing added to the fixture. The tests here share one order of steps: device
// parameters and settings go in first, then Start builds and initialises the scheme (Build alone
// constructs it), and after that bad blocks are reported and logical blocks translated.
class NoneScheme : public SchemeTest {};

// One hundred bad blocks on one socket and a bad block 7 on another neither fail a socket nor move
// a block. The program count stops at the device's 4096 blocks, while the read count follows the
// 5000 blocks of the image.
TEST_F(NoneScheme, SameBlockEverywhereAndNoSocketFails) {
  params.img_blocks = 5000;
  Start(0);
  EXPECT_NE(dynamic_cast<BBMgr_None*>(scheme), nullptr);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4096u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 5000u);
  BadLists bad;
  for (u32 b = 0; b < 100; ++b) bad[1].push_back(b);
  bad[2] = {7};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(Translate(7), (Phys{7, 7, 7, 7}));
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_None: dtor\nBadBlockMgr: dtor\n");
}

// The setting is read during construction, so the refused value is caught around Build. Start
// returns the resulting offset: 48 for value 1 on the 8-bit bus, 0 for value 2 or for no setting.
TEST_F(NoneScheme, MarkerOffsetSetting) {
  struct Row {
    bool set;
    u32 value;
    u32 main_words;
    u8 width;
    u32 offset;  // ~0: error
  } rows[] = {{false, 0, 2048, 8, 0}, {true, 1, 2048, 8, 48}, {true, 2, 2048, 8, 0}, {true, 1, 1024, 16, ~0u}};
  for (const Row& row : rows) {
    if (row.set) fw.SetValue("Bad Block Marker Offset", row.value);
    params.main_words = row.main_words;
    params.data_width = row.width;
    if (row.offset == ~0u) {
      const sim::FirmwareError e = ErrorOf([&] { Build(0); });
      EXPECT_EQ(e.code, EXC_CONFIG);
      EXPECT_EQ(e.message, "Invalid setting for \"BB Marker Offset\"");
      EXPECT_EQ(sim::ScratchBlocksInUse(), 0u) << "the scheme's block goes back";
      // Construction threw, so there is no new object; the pointer is reset before the Destroy
      // that both branches share.
      scheme = nullptr;
    } else {
      EXPECT_EQ(Start(0), row.offset) << row.value;
    }
    Destroy();
    fw.ClearSetting("Bad Block Marker Offset");
  }
}

class SkipSchemes : public SchemeTest, public ::testing::WithParamInterface<u32> {
 protected:
  void SetUp() override {
    SchemeTest::SetUp();
    fw.SetValue("Bad Block Marker Offset", 0);  // required by scheme 60
  }
};

// The count is the smaller of the image and the device less its maximum of bad blocks: 4096 - 80 =
// 4016 for a large image, 1000 for an image of 1000. With a maximum of 5000 the unsigned
// difference becomes 4294966392, so the image size wins. The parameters are changed between
// Destroy and Start so that a new scheme picks them up.
TEST_P(SkipSchemes, CountsLeaveRoomForTheMaximumOfBadBlocks) {
  Start(GetParam());
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4016u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4016u);
  Destroy();
  params.img_blocks = 1000;
  Start(GetParam());
  EXPECT_EQ(scheme->NumBlocksProgGet(), 1000u);
  Destroy();
  params.blk_bad_max = 5000;  // more than the device: the difference wraps and the image counts
  Start(GetParam());
  EXPECT_EQ(scheme->NumBlocksProgGet(), 1000u);
}

// A logical block moves up by one for each bad block at or below its place, and a moved block may
// run into further ones. On socket index 1, logical 1000 first becomes 1001 because of block 0,
// then passes 1000, 1001 and 1003 and ends at 1004. Block 4094 on socket index 2 lies above 4015
// and shifts nothing.
TEST_P(SkipSchemes, EachSocketSkipsItsOwnBadBlocks) {
  Start(GetParam());
  BadLists bad;
  bad[0] = {2, 3};
  bad[1] = {0, 1000, 1001, 1003};
  bad[2] = {4094};
  PowerUp(bad);
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {
      {0, {0, 1, 0, 0}}, {2, {4, 3, 2, 2}}, {998, {1000, 999, 998, 998}}, {999, {1001, 1002, 999, 999}},
      {1000, {1002, 1004, 1000, 1000}}, {4015, {4017, 4019, 4015, 4015}},
  };
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
}

// Walking the list once in the order 9, 5, 6 would take logical 7 past 5 and 6 to 9, which is bad
// but has already been looked at. The expected 10 shows that the order of reports has no effect.
TEST_P(SkipSchemes, ListNeedNotBeSorted) {
  Start(GetParam());
  scheme->NewDevicesNotify();
  for (u32 b : {9u, 5u, 6u}) scheme->ReportBadBlock(0x1, b);
  EXPECT_EQ(Translate(5)[0], 7u);
  EXPECT_EQ(Translate(6)[0], 8u);
  EXPECT_EQ(Translate(7)[0], 10u);
}

// With its last block bad, socket index 3 has 4095 good blocks, so logical 4095 would need block
// 4096. The message names Skt1 because socket labels run opposite to the index.
TEST_P(SkipSchemes, RunningOutOfBlocksIsARangeErrorOnAnySocket) {
  Start(GetParam());
  BadLists bad;
  bad[3] = {4095};
  PowerUp(bad);
  ActiveSocketsSet(0x7);  // socket index 3 idle: checked all the same
  u32 phys[4];
  const sim::FirmwareError e = ErrorOf([&] { scheme->BlockNumTranslate(4095, phys); });
  EXPECT_EQ(e.code, EXC_RANGE);
  EXPECT_EQ(e.message, "Block 4095 skips past the device's last block (4095) on Skt1");
}

// Bad blocks below the start block are not counted, and a logical block below the start stays
// where it is. With 5 and 6 bad, block 6 from start 6 skips only 6 and gives 7, but from start 0
// it skips both and gives 8.
TEST_P(SkipSchemes, FromAStartBlock) {
  Start(GetParam());
  BadLists bad;
  bad[0] = {5, 6};
  PowerUp(bad);
  u32 phys[4] = {};
  // The overload with a start block is called through the concrete class. Scheme 60 is not derived
  // from BBMgr_Skip, so both casts are tried and one of them has to succeed.
  auto* skip = dynamic_cast<BBMgr_Skip*>(scheme);
  auto* mark = dynamic_cast<BBMgr_Skip_BBMark*>(scheme);
  ASSERT_TRUE(skip || mark);
  auto translate = [&](u32 b, u32 start) {
    if (skip)
      skip->BlockNumTranslate(b, phys, start);
    else
      mark->BlockNumTranslate(b, phys, start);
    return phys[0];
  };
  EXPECT_EQ(translate(6, 6), 7u);
  EXPECT_EQ(translate(5, 6), 5u);
  EXPECT_EQ(translate(6, 0), 8u);
}

INSTANTIATE_TEST_SUITE_P(Ids, SkipSchemes, ::testing::Values(1u, 181u, 6u, 60u),
                         [](const ::testing::TestParamInfo<u32>& info) { return "Id" + std::to_string(info.param); });

class SkipFamily : public SchemeTest {};

// Schemes 1 and 181 share one class and differ in the posted name, while 6 derives from it and so
// prints one more destructor line. The event log is cleared before Build because the name is
// expected as the first entry.
TEST_F(SkipFamily, NamesAndClasses) {
  struct Row {
    u32 id;
    const char* posted;
    const char* dtor;
  } rows[] = {
      {1, "Bad blocking scheme = Skip Bad Blocks", "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
      {181, "Bad blocking scheme = Skip with Atmel BBM Largepage", "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
      {6, "Bad blocking scheme = Qualcomm MSM6100 style",
       "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
  };
  for (const Row& row : rows) {
    fw.ClearEventLog();
    Build(row.id);
    EXPECT_EQ(fw.EventLog().at(0), row.posted);
    EXPECT_NE(dynamic_cast<BBMgr_Skip*>(scheme), nullptr);
    EXPECT_EQ(dynamic_cast<BBMgr_Qualcomm*>(scheme) != nullptr, row.id == 6);
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), row.dtor);
  }
}

// --- Scheme 60.

struct MarkRow {
  const char* case_name;
  u8 width;
  u32 offset;
  // When false, the masks setting is left out altogether, which on a 16-bit bus selects the
  // whole-word code.
  bool masks_set;
  u32 masks;
  std::map<u32, u16> codes;  // entries other than 0 before the end mark
};

class MarkList : public SchemeTest, public ::testing::WithParamInterface<MarkRow> {};

// The list has 32 entries, one per offset, and the last holds the end mark 15. Entries 0 and 5
// carry the code whatever the offset is, and the configured offset adds a third. Offset 31 is
// accepted, yet the end mark is what stands there.
TEST_P(MarkList, BuiltFromTheSettings) {
  const MarkRow& row = GetParam();
  params.data_width = row.width;
  fw.SetValue("Bad Block Marker Offset", row.offset);
  if (row.masks_set) fw.SetValue("Bad Block Mark Masks", row.masks);
  Start(60);
  ASSERT_EQ(scheme->HasSpecialBBmark(), 1);
  const u16* list = scheme->GetSpecialBBmark();
  ASSERT_NE(list, nullptr);
  for (u32 i = 0; i < 31; ++i) {
    const auto it = row.codes.find(i);
    EXPECT_EQ(list[i], it == row.codes.end() ? 0 : it->second) << "entry " << i;
  }
  EXPECT_EQ(list[31], 15);
}

// The code depends on bus width and masks: 3 on an 8-bit bus, where the masks are ignored; on a
// 16-bit bus 1 without masks, 3 for masks 1 and 5 for masks 2. X16HighByte with offset 10
// therefore has 5 in entries 0, 5 and 10.
INSTANTIATE_TEST_SUITE_P(
    Rows, MarkList,
    ::testing::Values(MarkRow{"X8Offset0", 8, 0, false, 0, {{0, 3}, {5, 3}}},
                      MarkRow{"X8Offset2MasksIgnored", 8, 2, true, 2, {{0, 3}, {2, 3}, {5, 3}}},
                      MarkRow{"X8Offset31", 8, 31, false, 0, {{0, 3}, {5, 3}}},
                      MarkRow{"X16WholeWord", 16, 3, false, 0, {{0, 1}, {3, 1}, {5, 1}}},
                      MarkRow{"X16LowByte", 16, 30, true, 1, {{0, 3}, {5, 3}, {30, 3}}},
                      MarkRow{"X16HighByte", 16, 10, true, 2, {{0, 5}, {5, 5}, {10, 5}}}),
    [](const ::testing::TestParamInfo<MarkRow>& info) { return std::string(info.param.case_name); });

struct MarkErrorRow {
  const char* case_name;
  u8 width;
  bool offset_set;
  u32 offset;
  u32 masks;
  int fail_alloc;  // the n-th host allocation of the scheme's Initialize fails; -1 none
  // Null when the error text is not compared.
  const char* message;
};

class MarkListErrors : public SchemeTest, public ::testing::WithParamInterface<MarkErrorRow> {};

// These errors come from Initialize, so Build stays outside ErrorOf. After a refusal the scheme
// must report no special mark and a null list, and the count of live allocations shows that no
// partly built list is left over.
TEST_P(MarkListErrors, RefuseAndLeaveNoList) {
  const MarkErrorRow& row = GetParam();
  params.data_width = row.width;
  params.main_words = row.width == 32 ? 1024 : 2048;
  if (row.offset_set) fw.SetValue("Bad Block Marker Offset", row.offset);
  fw.SetValue("Bad Block Mark Masks", row.masks);
  Build(60);
  if (row.fail_alloc >= 0) fw.FailAllocationAfter(5 + row.fail_alloc);  // after the base's five lists
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  if (row.message) {
    EXPECT_EQ(e.message, row.message);
  }
  EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
  EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
  EXPECT_EQ(fw.LiveAllocations(), 5u) << "only the base's lists";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MarkListErrors,
    ::testing::Values(
        MarkErrorRow{"MissingOffset", 8, false, 0, 0, -1, "Missing parameter: Bad Block Marker Offset"},
        MarkErrorRow{"OffsetBeyondList", 8, true, 32, 0, -1,
                     "Invalid setting for \"Bad Block Marker Offset\": 32 lies beyond the 32-entry bad block mark list"},
        MarkErrorRow{"MasksWithoutCode", 16, true, 3, 7, -1, "Invalid setting for \"Bad Block Mark Masks\""},
        MarkErrorRow{"Width32", 32, true, 3, 0, -1, "device data width specified niether 16 nor 8!?"},
        MarkErrorRow{"NoMemory", 8, true, 3, 0, 0, nullptr}),
    [](const ::testing::TestParamInfo<MarkErrorRow>& info) { return std::string(info.param.case_name); });

// The setting is removed before the second call. Reading it again would raise the
// missing-parameter error, and building a new list would change the pointer.
TEST_F(MarkListErrors, SecondInitializeKeepsTheListAndReadsNoSetting) {
  fw.SetValue("Bad Block Marker Offset", 7);
  Start(60);
  const u16* first = scheme->GetSpecialBBmark();
  fw.ClearSetting("Bad Block Marker Offset");
  scheme->Initialize();
  EXPECT_EQ(scheme->GetSpecialBBmark(), first);
  EXPECT_EQ(first[7], 3);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_Skip_BBMark: dtor\nBadBlockMgr: dtor\n");
}

// Code that tests for the skip class with dynamic_cast does not recognise scheme 60, although it
// translates blocks in the same way.
TEST_F(MarkListErrors, SchemeIsNotASkipClassButSkipsAsOne) {
  fw.SetValue("Bad Block Marker Offset", 0);
  Start(60);
  EXPECT_EQ(dynamic_cast<BBMgr_Skip*>(scheme), nullptr);
  EXPECT_EQ(fw.EventLog().at(0), "Bad blocking scheme = Skip with Specail Bad Block Mark");
}

}  // namespace
