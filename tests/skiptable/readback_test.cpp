// The read-back scheme 140: its settings and what it tells the operator, the chip block each
// logical block reads, which pages carry data, and its own bad-block mark list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BBMgr_ReadBack.h"
#include "SkipTableFixture.h"

namespace {

constexpr u32 READBACK = 140;

class ReadBack : public SkipTableTest {
 protected:
  BBMgr_ReadBack* Rb() { return static_cast<BBMgr_ReadBack*>(scheme); }
  void Set(const std::map<std::string, u32>& settings) {
    for (const auto& [name, value] : settings) fw.SetValue("BBM RB: " + name, value);
  }
  bool LogHas(const std::string& line) const {
    for (const std::string& l : fw.EventLog())
      if (l == line) return true;
    return false;
  }
};

struct WindowRow {
  const char* case_name;
  std::map<std::string, u32> settings;
  u32 from;
  u32 total;
  u32 count;  // NumBlocksProgGet = NumBlocksReadGet
};

// The report line of the window, moving or not.
std::string MovingLine(u32 from, u32 total) {
  return "#" + std::to_string(from) + "th ~ #" + std::to_string(from + total - 1) +
         "th blocks of the chip will located from 0th ~ #" + std::to_string(total - 1) + "th blocks of the image file.\n";
}
std::string SameLine(u32 from, u32 total) {
  return "#" + std::to_string(from) + "th ~ #" + std::to_string(from + total - 1) +
         "th blocks of the chip will located at the same location of the image file.\n";
}

class ReadBackWindow : public ReadBack, public ::testing::WithParamInterface<WindowRow> {};

TEST_P(ReadBackWindow, SettingsGiveTheChipWindow) {
  const WindowRow& row = GetParam();
  Set(row.settings);
  Start(READBACK);
  EXPECT_EQ(Rb()->m_read_from, row.from);
  EXPECT_EQ(Rb()->m_read_total, row.total);
  EXPECT_EQ(scheme->NumBlocksProgGet(), row.count);
  EXPECT_EQ(scheme->NumBlocksReadGet(), row.count);
  const std::vector<std::string>& log = fw.EventLog();
  ASSERT_GE(log.size(), 2u);
  const bool moving = row.settings.count("Move Read Blocks") != 0;
  EXPECT_EQ(log[log.size() - 2], moving ? MovingLine(row.from, row.total) : SameLine(row.from, row.total));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadBackWindow,
    ::testing::Values(
        WindowRow{"Defaults", {}, 0, 4096, 4096},
        WindowRow{"Moving", {{"Move Read Blocks", 1}, {"Read Chip Blocks From", 100}, {"Total Read Blocks", 50}}, 100, 50, 50},
        WindowRow{"NotMoving", {{"Read Chip Blocks From", 100}, {"Total Read Blocks", 50}}, 100, 50, 4096},
        WindowRow{"NotMovingStartPastTheTotal", {{"Read Chip Blocks From", 5000}}, 0, 4096, 4096},
        WindowRow{"NotMovingTotalPastTheEnd", {{"Read Chip Blocks From", 100}, {"Total Read Blocks", 4000}}, 100, 3996, 4096},
        WindowRow{"MovingStartPastTheDevice", {{"Move Read Blocks", 1}, {"Read Chip Blocks From", 4096}}, 0, 4096, 4096},
        WindowRow{"MovingTotalZero", {{"Move Read Blocks", 1}, {"Read Chip Blocks From", 100}, {"Total Read Blocks", 0}}, 100, 3996, 3996},
        WindowRow{"MovingTotalPastTheDevice", {{"Move Read Blocks", 1}, {"Read Chip Blocks From", 100}, {"Total Read Blocks", 4000}}, 100, 3996, 3996},
        // A start without a total reads to the end rather than the default total of 4,096 blocks
        // from there, which would end at chip block 4,195.
        WindowRow{"NotMovingStartWithoutTotal", {{"Read Chip Blocks From", 100}}, 100, 3996, 4096},
        WindowRow{"MovingStartWithoutTotal", {{"Move Read Blocks", 1}, {"Read Chip Blocks From", 100}}, 100, 3996, 3996}),
    [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.case_name); });

class ReadBackReport : public ReadBack {};

TEST_F(ReadBackReport, InitializeTellsTheOperator) {
  Set({{"Move Read Blocks", 1}, {"Read Chip Blocks From", 100}, {"Total Read Blocks", 50}, {"Read Bad Blocks", 1}});
  Start(READBACK);
  const std::string bang(58, '!');
  const std::vector<std::string> want = {
      "Bad blocking scheme = BBM_ReadBack",
      "BBMgr_ReadBack::Initialize()\n",
      "\n" + bang + "\n",
      "This BBM can only be used for 'Load Master' or 'Read Job'\n",
      "If you machine get dead while read or verify, Please ask Veltrano Algo Engineer\n",
      "wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n",
      "\nAnd, it's prefered to close the 'partial download' feature\n",
      bang + "\n\n",
      "\nAccording the default settings and/or the special feature settings, \n",
      "This BBM will work as below information: \n",
      "As enabled to read the bad block, Please pay attention to the below settings:\n",
      "___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n",
      "___2nd, Verify may have errors because of the error-bits;\n\n",
      "Only blocks #100th ~ #149th of the chip will be read and other location of the image file is meaningless\n",
      MovingLine(100, 50),
      "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n",
  };
  EXPECT_EQ(fw.EventLog(), want);
}

TEST_F(ReadBackReport, NotMovingLine) {
  Set({{"Read Chip Blocks From", 100}, {"Total Read Blocks", 50}});
  Start(READBACK);
  EXPECT_TRUE(LogHas(SameLine(100, 50)));
  EXPECT_FALSE(LogHas("___2nd, Verify may have errors because of the error-bits;\n\n"));
}

TEST_F(ReadBack, BadChipBlocksReadBlockZeroAndNoData) {
  Start(READBACK);
  BadLists bad;
  bad[1] = {7};
  for (u32 b = 100; b < 200; ++b) bad[2].push_back(b);
  EXPECT_EQ(PowerUp(bad), 0) << "no socket fails for its bad blocks";
  EXPECT_TRUE(fw.miscompares.empty());
  console.Clear();
  EXPECT_EQ(Translate(7), (Phys{7, 0, 7, 7}));
  EXPECT_TRUE(console.Contains("BlockNumTranslate Bad block at dut #1, block #7\n"));
  ImageMake(8);
  u8* data = nullptr;
  scheme->PageDataGetRead(7, 0, data, info);
  EXPECT_EQ(data, nullptr);
  EXPECT_TRUE(console.Contains("PageDataGetRead Bad block at dut #1, block #7\n"));
  scheme->PageDataGetRead(6, 3, data, info);
  EXPECT_EQ(data, ImagePage(6, 3));
  const Page p = PageGet(6, 3);
  EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(p.data[3], ImagePage(6, 3));
  EXPECT_EQ(PageGet(7, 2).data[0], nullptr);
}

TEST_F(ReadBack, ReadBadBlocksLikeGoodOnes) {
  Set({{"Read Bad Blocks", 1}});
  Start(READBACK);
  BadLists bad;
  bad[0] = {3};
  PowerUp(bad);
  EXPECT_EQ(Translate(3), (Phys{3, 3, 3, 3}));
  ImageMake(4);
  u8* data = nullptr;
  scheme->PageDataGetRead(3, 0, data, info);
  EXPECT_EQ(data, ImagePage(3, 0));
}

TEST_F(ReadBack, MovingReadsChipBlocksAndTestsThemForBad) {
  Set({{"Move Read Blocks", 1}, {"Read Chip Blocks From", 100}, {"Total Read Blocks", 50}});
  Start(READBACK);
  BadLists bad;
  bad[2] = {105};
  bad[3] = {5};  // a bad chip block outside the window: no logical block reads it
  PowerUp(bad);
  EXPECT_EQ(Translate(0), (Phys{100, 100, 100, 100}));
  // Logical 5 reads chip block 105, bad on socket index 2; chip block 5 is never read.
  EXPECT_EQ(Translate(5), (Phys{105, 105, 0, 105}));
  ImageMake(51);
  u8* data = nullptr;
  scheme->PageDataGetRead(5, 1, data, info);
  EXPECT_EQ(data, nullptr);
  scheme->PageDataGetRead(4, 1, data, info);
  EXPECT_EQ(data, ImagePage(4, 1)) << "image block i holds chip block 100 + i";
  console.Clear();
  scheme->PageDataGetRead(50, 0, data, info);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(console.Text(), "PageDataGetRead Block #50 over range B\n");
}

TEST_F(ReadBack, NotMovingOutsideTheWindowHasNoData) {
  Set({{"Read Chip Blocks From", 2}, {"Total Read Blocks", 3}});
  Start(READBACK);
  PowerUp(BadLists());
  ImageMake(6);
  struct Row {
    u32 block, page;
    bool data;
    const char* debug;
  } rows[] = {
      {1, 0, false, "PageDataGetRead Block #1 over range A\n"}, {1, 9, false, ""}, {2, 0, true, ""},
      {4, 63, true, ""}, {5, 0, false, "PageDataGetRead Block #5 over range A\n"},
  };
  for (const Row& row : rows) {
    console.Clear();
    u8* data = nullptr;
    scheme->PageDataGetRead(row.block, row.page, data, info);
    EXPECT_EQ(data != nullptr, row.data) << row.block << "/" << row.page;
    EXPECT_EQ(console.Text(), row.debug) << row.block << "/" << row.page;
  }
  // A page the job window does not hold.
  EXPECT_EQ(ErrorOf([&] {
              u8* data = nullptr;
              scheme->PageDataGetRead(6, 0, data, info);
            }).code,
            EXC_RANGE);
}

TEST_F(ReadBack, OwnMarkList) {
  Set({{"BB Mark Style", 3}, {"BB Mark Location", 5}});
  Start(READBACK);
  EXPECT_EQ(scheme->HasSpecialBBmark(), 1);
  const u16* list = scheme->GetSpecialBBmark();
  ASSERT_NE(list, nullptr);
  for (u32 i = 0; i < 74; ++i) EXPECT_EQ(list[i], i < 5 ? 0 : i == 5 ? 3 : 15) << "entry " << i;
  EXPECT_TRUE(LogHas("BB mark located at #5th of spare area, style is 0x3\n"));
  Destroy();
  fw.ClearSetting("BBM RB: BB Mark Style");
  Start(READBACK);
  EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
  EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
}

TEST_F(ReadBack, MarkListErrors) {
  struct Row {
    bool location_set;
    u32 location;
    int fail_allocation;
    const char* message;
  } rows[] = {
      {false, 0, -1, "'BBM RB: BB Mark Location' missed"},
      {true, 64, -1, "'BBM RB: BB Mark Location' has bad value"},
      {true, 63, 5, "No enough memory for the special bad block mark list"},
  };
  for (const Row& row : rows) {
    Set({{"BB Mark Style", 1}});
    if (row.location_set)
      Set({{"BB Mark Location", row.location}});
    else
      fw.ClearSetting("BBM RB: BB Mark Location");
    Build(READBACK);
    fw.FailAllocationAfter(row.fail_allocation);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    fw.FailAllocationAfter(-1);
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, row.message);
    EXPECT_EQ(scheme->HasSpecialBBmark(), 0) << "no list, and none announced";
    Destroy();
  }
}

}  // namespace
