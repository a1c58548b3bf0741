// Scheme 108, the master of the relocation-table family: settings and their errors, the reserved
// and replacement areas, replacements and translation, the table page in both bus widths, the
// block-0 page rules and the 6-byte spare code.
#include <gtest/gtest.h>

#include "BBMgr_Monahans.h"
#include "MonahansFixture.h"
#include "MonahansHamming6.h"

namespace {

const char* const RESERVED = "MON: Number of Reserved blocks";
const char* const NEXT = "MON: Next Block of Reserved Area";
const char* const FORCE_FILL = "MON: Force filling FF to reserved bad block tables";

class Monahans : public MonahansTest {
 protected:
  void Start108(u32 n, std::vector<std::pair<std::string, u32>> more = {}) {
    more.push_back({RESERVED, n});
    StartWith(108, more);
  }
};

TEST_F(Monahans, TablePageOnAnEightBitBus) {
  Start108(16);
  BadLists bad;
  bad[1] = {10, 20, 4095};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(Translate(10), (Phys{10, 4094, 10, 10})) << "4095 is bad and skipped";
  EXPECT_EQ(Translate(20), (Phys{20, 4093, 20, 20}));
  EXPECT_EQ(Translate(21), (Phys{21, 21, 21, 21}));

  const Pages pages = PageGet(0, 63);
  ASSERT_EQ(pages.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8> table = Bytes(pages, 1);
  const std::vector<u8> head = {0x4E, 0x52, 0x03, 0x00, 0x0A, 0x00, 0xFE, 0x0F,
                                0x14, 0x00, 0xFD, 0x0F, 0xFF, 0x0F, 0xFF, 0xFF};
  EXPECT_EQ(Slice(table, 0, 16), head) << "4095 lies at or above R - N: its replacement shows FF FF";
  EXPECT_EQ(Slice(table, 16, 68), Filled(52, 0xFF));
  EXPECT_EQ(Slice(table, 68, P), ImageBytes(0, 63, 68, P)) << "from 4N + 4 on, spare area included";

  // A socket without bad blocks: the empty table.
  const std::vector<u8> empty = Bytes(pages, 0);
  EXPECT_EQ(Slice(empty, 0, 4), (std::vector<u8>{0x4E, 0x52, 0x00, 0x00}));
  EXPECT_EQ(Slice(empty, 4, 68), Filled(64, 0xFF));
  EXPECT_EQ(Slice(empty, 68, P), ImageBytes(0, 63, 68, P));
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 t = s + 1; t < MAX_SOCKET_NUM; ++t) EXPECT_NE(pages.data[s], pages.data[t]) << "own page per socket";

  // Reads compare with the image, never with the table.
  ImagePageInfo info = Window(image, 0);
  u8* read = nullptr;
  scheme->PageDataGetRead(0, 63, read, info);
  EXPECT_EQ(read, ImagePage(0, 63));
}

TEST_F(Monahans, TablePageOnASixteenBitBusHasEveryPairExchanged) {
  Bus16();
  Start108(16);
  BadLists bad;
  bad[3] = {0x0102, 4095};
  bad[0] = {10, 20, 4095};
  ASSERT_EQ(PowerUp(bad), 0);
  const Pages pages = PageGet(0, 63);
  EXPECT_EQ(Slice(Bytes(pages, 3), 0, 12),
            (std::vector<u8>{0x52, 0x4E, 0x00, 0x02, 0x01, 0x02, 0x0F, 0xFE, 0x0F, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(Bytes(pages, 0), 0, 16), (std::vector<u8>{0x52, 0x4E, 0x00, 0x03, 0x00, 0x0A, 0x0F, 0xFE, 0x00,
                                                             0x14, 0x0F, 0xFD, 0x0F, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(Bytes(pages, 0), 16, 68), Filled(52, 0xFF));
  EXPECT_EQ(Slice(Bytes(pages, 1), 0, 4), (std::vector<u8>{0x52, 0x4E, 0x00, 0x00}));
  EXPECT_EQ(Slice(Bytes(pages, 1), 68, P), ImageBytes(0, 63, 68, P));
}

// --- Settings.

struct CountRow {
  u32 n;
  u32 img_blocks;
  u32 count;
};

TEST_F(Monahans, BlocksToProgramLeaveTheReservedAreaOut) {
  const CountRow rows[] = {{16, 4096, 4080}, {0, 4096, 4096}, {510, 4096, 3586}, {16, 100, 100}};
  for (const CountRow& row : rows) {
    params.img_blocks = row.img_blocks;
    fw.sel_set_calls.clear();
    fw.sel_update_calls = 0;
    Start108(row.n);
    EXPECT_EQ(scheme->NumBlocksProgGet(), row.count) << "N " << row.n;
    EXPECT_EQ(scheme->NumBlocksReadGet(), row.count) << "N " << row.n;
    ASSERT_EQ(fw.sel_set_calls.size(), row.n);
    for (u32 i = 0; i < row.n; ++i) {
      const sim::SectorSelSetCall& c = fw.sel_set_calls[i];
      EXPECT_TRUE(c.list == 1 && c.sector == 4096 - row.n + i && !c.selected) << "call " << i;
    }
    EXPECT_EQ(fw.sel_update_calls, 1u);
    Destroy();
  }
}

struct ErrorRow {
  const char* what;
  bool has_n;
  u32 n;
  u32 spare_words;
  const char* message;
};

TEST_F(Monahans, InitializeRefusesTheSettingsItCannotServe) {
  const ErrorRow rows[] = {
      {"no N", false, 0, 64, "Missed Special Feature 'MON: Number of Reserved blocks'"},
      {"N above D", true, 4097, 64, "the value of 'MON: Number of Reserved blocks' is over range!"},
      {"table reaches the spare area", true, 511, 64, "No Enough space for the BB table\n"},
      {"small page", true, 16, 16, "Only Large page devices supportted by this BBM now"},
  };
  for (const ErrorRow& row : rows) {
    params.spare_words = row.spare_words;
    fw.ClearSetting(RESERVED);
    if (row.has_n) fw.SetValue(RESERVED, row.n);
    Build(108);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.what;
    EXPECT_EQ(e.message, row.message) << row.what;
    EXPECT_EQ(e.file, "MonahansNr.cpp") << row.what;
    Destroy();
  }
}

TEST_F(Monahans, SocketWithMoreBadBlocksThanReservedFails) {
  Start108(4);
  BadLists bad;
  bad[0] = {5, 6, 7, 8};
  bad[2] = {5, 6, 7, 8, 9};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Found too many bad blocks: 5, on DUT2, max allowed is 4 \n"});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 1u << 2);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(Translate(8), (Phys{4092, 8, 8, 8})) << "L = N is accepted";

  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1) << "a refused report ends the power-up";
}

TEST_F(Monahans, NoReservedBlocksFailsEverySocketWithABadBlock) {
  Start108(0);
  EXPECT_TRUE(fw.sel_set_calls.empty());
  BadLists bad;
  bad[3] = {7};
  ASSERT_EQ(PowerUp(bad), 0);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 1u << 3);
}

TEST_F(Monahans, ForceFillLeavesTheTwentyThreePagesBelowTheTableUnprogrammed) {
  struct Row {
    bool set;
    u32 value;
    bool filled;
  } rows[] = {{false, 0, false}, {true, 1, true}, {true, 2, false}};
  for (const Row& row : rows) {
    fw.ClearSetting(FORCE_FILL);
    if (row.set) fw.SetValue(FORCE_FILL, row.value);
    Start108(16);
    ASSERT_EQ(PowerUp(BadLists()), 0);
    for (u32 page : {39u, 40u, 62u}) {
      const Pages got = PageGet(0, page);
      const bool gap = row.filled && page >= 40;
      EXPECT_EQ(got.mode, BadBlockMgr::DATA_MODE_IMAGE);
      EXPECT_EQ(got.data[0], gap ? nullptr : ImagePage(0, page)) << "value " << row.value << " page " << page;
    }
    EXPECT_EQ(PageGet(1, 50).data[0], ImagePage(1, 50)) << "block 0 only";
    EXPECT_EQ(PageGet(0, 63).mode, BadBlockMgr::DATA_MODE_SCHEME);
    Destroy();
  }
}

TEST_F(Monahans, PagesOutsideTheProgrammedBlocksAreRangeErrors) {
  Start108(16);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(ErrorOf([&] { PageGet(4080, 0); }).code, EXC_RANGE);
  EXPECT_EQ(ErrorOf([&] { PageGet(0, 64); }).code, EXC_RANGE);
}

// "MON: Next Block of Reserved Area" moves the replacements below the top N blocks: that area is
// taken out of programming as well, or a block would be programmed twice.
TEST_F(Monahans, NextBlockSettingMovesReplacementsAndDeselectsTheirArea) {
  Start108(16, {{NEXT, 4000}});
  ASSERT_EQ(fw.sel_set_calls.size(), 32u);
  EXPECT_EQ(fw.sel_set_calls[15].sector, 4095u);
  for (u32 i = 16; i < 32; ++i) {
    const sim::SectorSelSetCall& c = fw.sel_set_calls[i];
    EXPECT_TRUE(c.list == 1 && c.sector == 3984 + i - 16 && !c.selected) << "call " << i;
  }
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(fw.EventLog().back(), "Replacement area: blocks 3984 to 3999 are not programmed");
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4080u) << "the top N blocks still bound the count";

  BadLists bad;
  bad[2] = {10, 3990, 3999};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(10)[2], 3998u) << "3999 is bad and skipped";
  EXPECT_EQ(Slice(Bytes(PageGet(0, 63), 2), 0, 16),
            (std::vector<u8>{0x4E, 0x52, 0x03, 0x00, 0x0A, 0x00, 0x9E, 0x0F, 0x96, 0x0F, 0xFF, 0xFF, 0x9F, 0x0F, 0xFF,
                             0xFF}))
      << "FF FF from R - N = 3,984 on";
}

TEST_F(Monahans, BadBlockZeroFailsItsSocketAndTablesAreStillBuilt) {
  Start108(16);
  BadLists bad;
  bad[0] = {0, 9};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Block 0 is bad on Skt4"});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 1u);
  const Pages pages = PageGet(0, 63);
  EXPECT_EQ(Slice(Bytes(pages, 0), 0, 12),
            (std::vector<u8>{0x4E, 0x52, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x0F, 0x09, 0x00, 0xFE, 0x0F}));
  for (u32 s = 1; s < MAX_SOCKET_NUM; ++s) EXPECT_EQ(Bytes(pages, s)[0], 0x4E) << s;
}

// A socket failed for too many bad blocks keeps no replacement: the words of an earlier power-up
// would send its blocks anywhere (a longer list even past the end of the words), and one beyond
// the device would end the job for every socket.
TEST_F(Monahans, FailedSocketTranslatesEveryBlockToItselfAndGetsNoTable) {
  Start108(2);
  BadLists bad;
  bad[1] = {10, 11};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(10)[1], 4095u);
  bad[1] = {10, 11, 12};
  ASSERT_EQ(PowerUp(bad), 0);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(Translate(10), (Phys{10, 10, 10, 10}));
  EXPECT_EQ(Translate(12), (Phys{12, 12, 12, 12}));
  EXPECT_EQ(PageGet(0, 63).data[1], nullptr) << "no table of an earlier power-up";

  // The second power-up rebuilt the other tables in place.
  bad[1] = {};
  bad[3] = {30};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(30), (Phys{30, 30, 30, 4095}));
  EXPECT_EQ(Slice(Bytes(PageGet(0, 63), 1), 0, 4), (std::vector<u8>{0x4E, 0x52, 0x00, 0x00}));
}

TEST_F(Monahans, ReplacementOffTheDeviceIsARangeErrorOnActiveSocketsOnly) {
  // R beyond the device: the first replacements lie beyond it too.
  Start108(16, {{NEXT, 5000}});
  BadLists bad;
  bad[2] = {10};
  ASSERT_EQ(PowerUp(bad), 0);
  ActiveSocketsSet(0xB);
  EXPECT_EQ(Translate(11), (Phys{11, 11, 11, 11}));
  EXPECT_EQ(Translate(10)[0], 10u) << "socket 2 is outside the job";
  ActiveSocketsSet(0xF);
  const sim::FirmwareError e = ErrorOf([&] { Translate(10); });
  EXPECT_EQ(e.code, EXC_RANGE);
}

// --- The 6-byte spare code.

class MonahansEcc : public Monahans, public ::testing::WithParamInterface<u32> {};

TEST_P(MonahansEcc, SpareCodeOfEachSectorOfTheAssembledPage) {
  const u32 width = GetParam();
  if (width == 16) Bus16();
  Start108(16, {{"Spare area", 1}});
  BadLists bad;
  bad[2] = {10};
  ASSERT_EQ(PowerUp(bad), 0);
  const std::vector<u8> page = Bytes(PageGet(0, 63), 2);
  for (u32 j = 0; j < 4; ++j) {
    u8 e[6];
    ECC_Monahans_6BYTE(page.data() + 512 * j, e, u8(width / 8));
    const std::vector<u8> want = width == 8 ? std::vector<u8>{e[0], e[1], e[2], e[3], e[4], e[5]}
                                            : std::vector<u8>{e[1], e[0], e[3], e[2], e[5], e[4]};
    EXPECT_EQ(Slice(page, M + 40 + 6 * j, M + 46 + 6 * j), want) << "sector " << j;
  }
  EXPECT_EQ(Slice(page, 68, M + 40), ImageBytes(0, 63, 68, M + 40)) << "every other byte from the image";
  // The code covers the table: another list gives another code for sector 0.
  const std::vector<u8> other = Bytes(PageGet(0, 63), 0);
  EXPECT_NE(Slice(other, M + 40, M + 46), Slice(page, M + 40, M + 46));
}

TEST_P(MonahansEcc, WithoutSpareAreaTheSpareIsTheImages) {
  if (GetParam() == 16) Bus16();
  Start108(16, {{"Spare area", 0}});
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(Slice(Bytes(PageGet(0, 63), 0), M, P), ImageBytes(0, 63, M, P));
}

INSTANTIATE_TEST_SUITE_P(Bus, MonahansEcc, ::testing::Values(8u, 16u),
                         [](const ::testing::TestParamInfo<u32>& info) { return "x" + std::to_string(info.param); });

}  // namespace
