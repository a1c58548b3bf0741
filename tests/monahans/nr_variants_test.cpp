// The members of the relocation-table family: names, classes and debug lines, each one's spare
// code of the table page and on-chip ECC answers, and the Boot Rom scheme's area settings,
// directions and errors.
#include <gtest/gtest.h>

#include "BBMgr_BootRom.h"
#include "BBMgr_Monahans.h"
#include "BBMgr_Monahans_AtmelECC.h"
#include "BBMgr_Monahans_InternalECC.h"
#include "BBMgr_Monahans_InternalECC_V2.h"
#include "BBMgr_Monahans_with_BCH_ECC.h"
#include "BootRomBch.h"
#include "Hamming256.h"
#include "MonahansFixture.h"
#include "MonahansHamming6.h"

namespace {

const char* const RESERVED = "MON: Number of Reserved blocks";
const char* const RBA_SIZE = "RBA area: Number of blocks";
const char* const RBA_START = "RBA area: Start block";
const char* const DIRECTION = "Reserved block direction";

struct NameRow {
  u32 id;
  const char* name;
  const char* who;  // the class the debug lines name
  size_t size;
};

const NameRow FAMILY[] = {
    {108, "Monahans BBM", "BBMgr_Monahans", sizeof(BBMgr_Monahans)},
    {201, "Monahans with AtmelECC", "BBMgr_Monahans_AtmelECC", sizeof(BBMgr_Monahans_AtmelECC)},
    {230, "Monahans with InternalECC", "BBMgr_Monahans_InternalECC", sizeof(BBMgr_Monahans_InternalECC)},
    {233, "Monahans with InternalECC V2", "BBMgr_Monahans_InternalECC_V2", sizeof(BBMgr_Monahans_InternalECC_V2)},
    {248, "Monahans with BCH ECC", "BBMgr_Monahans", sizeof(BBMgr_Monahans_with_BCH_ECC)},
    {225, "Boot Rom", "BBMgr_BootRom", sizeof(BBMgr_BootRom)},
};

class MonahansFamily : public MonahansTest {
 protected:
  // The member initialised with 16 reserved blocks (and the spare code on), powered up with `bad`.
  void Up(u32 id, const BadLists& bad, std::vector<std::pair<std::string, u32>> more = {}) {
    more.push_back({id == 225 ? RBA_SIZE : RESERVED, 16});
    more.push_back({"Spare area", 1});
    StartWith(id, more);
    ASSERT_EQ(PowerUp(bad), 0);
  }
  std::vector<u8> Table(u32 s) { return Bytes(PageGet(0, 63), s); }
};

TEST_F(MonahansFamily, NamesDebugLinesAndScratchPerScheme) {
  for (const NameRow& row : FAMILY) {
    fw.ClearEventLog();
    console.Clear();
    fw.SetValue(row.id == 225 ? RBA_SIZE : RESERVED, 16);
    Start(row.id);
    EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + row.name);
    EXPECT_TRUE(console.Contains(std::string(row.who) + "::Initialize () m_dev_word_size = #1Byte\n")) << row.id;
    EXPECT_EQ(sim::ScratchBlocksInUse(), 1u);
    // A few dozen bytes beside the base: maps and pages are host memory.
    EXPECT_LT(row.size, sizeof(BadBlockMgr) + 96) << row.id;
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), std::string(row.who) + ": dtor\nBadBlockMgr: dtor\n") << row.id;
    EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
    EXPECT_EQ(fw.LiveAllocations(), 0u) << row.id;
  }
}

// The same table, replacements and block-0 rules in every member; only the spare code differs.
TEST_F(MonahansFamily, EveryMemberWritesTheSameTable) {
  BadLists bad;
  bad[1] = {10, 20, 4095};
  const std::vector<u8> head = {0x4E, 0x52, 0x03, 0x00, 0x0A, 0x00, 0xFE, 0x0F,
                                0x14, 0x00, 0xFD, 0x0F, 0xFF, 0x0F, 0xFF, 0xFF};
  for (const NameRow& row : FAMILY) {
    Up(row.id, bad);
    EXPECT_EQ(Translate(20), (Phys{20, 4093, 20, 20})) << row.id;
    const std::vector<u8> table = Table(1);
    EXPECT_EQ(Slice(table, 0, 16), head) << row.id;
    EXPECT_EQ(Slice(table, 16, 68), Filled(52, 0xFF)) << row.id;
    EXPECT_EQ(Slice(table, 68, M), ImageBytes(0, 63, 68, M)) << row.id;
    Destroy();
  }
}

// --- Spare codes.

class SpareCodes : public MonahansFamily, public ::testing::WithParamInterface<u32> {
 protected:
  void SetUp() override {
    MonahansFamily::SetUp();
    if (GetParam() == 16) Bus16();
  }
  bool x16() const { return GetParam() == 16; }
  // The 6 bytes of sector j, in the 16-bit order when `swap`.
  static std::vector<u8> Ordered(const u8* e, bool swap) {
    return swap ? std::vector<u8>{e[1], e[0], e[3], e[2], e[5], e[4]} : std::vector<u8>(e, e + 6);
  }
};

TEST_P(SpareCodes, AtmelTwoThreeByteCodesPerSector) {
  for (u32 swap_setting : {0u, 1u}) {
    BadLists bad;
    bad[0] = {7};
    Up(201, bad, {{"ECC Byte Swap Enable", swap_setting}});
    const std::vector<u8> page = Table(0);
    for (u32 j = 0; j < 4; ++j) {
      u8 e[6];
      ECC_Monahans_2_3BByte(page.data() + 512 * j, e);
      EXPECT_EQ(Slice(page, M + 40 + 6 * j, M + 46 + 6 * j), Ordered(e, x16() && !swap_setting))
          << "sector " << j << " swap " << swap_setting;
    }
    EXPECT_EQ(Slice(page, M, M + 40), ImageBytes(0, 63, M, M + 40));
    Destroy();
  }
}

TEST_P(SpareCodes, InternalEccLeavesTheOnChipBytesErased) {
  Up(230, BadLists());
  const std::vector<u8> page = Table(0);
  for (u32 j = 0; j < 4; ++j) {
    EXPECT_EQ(Slice(page, M + 16 * j, M + 8 + 16 * j), ImageBytes(0, 63, M + 16 * j, M + 8 + 16 * j)) << j;
    EXPECT_EQ(Slice(page, M + 8 + 16 * j, M + 16 + 16 * j), Filled(8, 0xFF)) << j;
  }
  for (int block : {0, 1, 4095}) EXPECT_EQ(scheme->QueryExpOnChipECCState(block), 15) << block;
  Destroy();

  // Without "Spare area" the spare area is the image's, and the on-chip ECC is still asked for.
  fw.SetValue("Spare area", 0);
  fw.SetValue(RESERVED, 16);
  Start(230);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(Slice(Table(0), M, P), ImageBytes(0, 63, M, P));
  EXPECT_EQ(scheme->QueryExpOnChipECCState(0), 15);
}

TEST_P(SpareCodes, InternalEccV2ChoosesByItsBlockCount) {
  struct Row {
    bool set;
    s32 count;
    bool hamming;  // the 6-byte code, else the on-chip bytes left FF
    int state0;    // on-chip ECC state of blocks 0, 1, 2
    int state1;
    int state2;
  } rows[] = {
      {false, 0, true, 0, 15, 15},  // 1 when absent
      {true, 2, true, 0, 0, 15},
      {true, 0, false, 15, 15, 15},
      {true, -3, false, 15, 15, 15},  // a signed count
  };
  for (const Row& row : rows) {
    fw.ClearSetting("OMAP ECC Block Cnt");
    if (row.set) fw.SetValue("OMAP ECC Block Cnt", u32(row.count));
    Up(233, BadLists());
    const std::vector<u8> page = Table(0);
    if (row.hamming) {
      for (u32 j = 0; j < 4; ++j) {
        u8 e[6];
        ECC_Monahans_6BYTE(page.data() + 512 * j, e, u8(GetParam() / 8));
        EXPECT_EQ(Slice(page, M + 40 + 6 * j, M + 46 + 6 * j), Ordered(e, x16())) << row.count << " sector " << j;
      }
      EXPECT_EQ(Slice(page, M, M + 40), ImageBytes(0, 63, M, M + 40));
    } else {
      for (u32 j = 0; j < 4; ++j) EXPECT_EQ(Slice(page, M + 8 + 16 * j, M + 16 + 16 * j), Filled(8, 0xFF));
      EXPECT_EQ(Slice(page, M, M + 8), ImageBytes(0, 63, M, M + 8));
    }
    EXPECT_EQ(scheme->QueryExpOnChipECCState(0), row.state0) << row.count;
    EXPECT_EQ(scheme->QueryExpOnChipECCState(1), row.state1) << row.count;
    EXPECT_EQ(scheme->QueryExpOnChipECCState(2), row.state2) << row.count;
    Destroy();
  }
}

// 30 code bytes of the first 2,080 bytes, stored last byte first at spare 32..61 (pairs exchanged on
// a 16-bit bus); the code of scheme 248 on a 16-bit bus is that of the page with its pairs exchanged.
TEST_P(SpareCodes, BootRomBchBehindTheBytesItCovers) {
  for (u32 id : {248u, 225u}) {
    BadLists bad;
    bad[3] = {33};
    Up(id, bad);
    const std::vector<u8> page = Table(3);
    std::vector<u8> input = page;
    if (x16() && id == 248)
      for (size_t i = 0; i + 1 < input.size(); i += 2) std::swap(input[i], input[i + 1]);
    u8 e[30];
    CalBootRomEcc(input.data(), e);
    std::vector<u8> want(30);
    for (u32 k = 0; k < 30; ++k) want[k] = e[29 - k];
    if (x16())
      for (u32 i = 0; i < 30; i += 2) std::swap(want[i], want[i + 1]);
    EXPECT_EQ(Slice(page, M + 32, M + 62), want) << id;
    EXPECT_EQ(Slice(page, M, M + 32), ImageBytes(0, 63, M, M + 32)) << id;
    EXPECT_EQ(Slice(page, M + 62, P), ImageBytes(0, 63, M + 62, P)) << id;

    // Spare bytes 0..31 of the image are covered.
    image[(size_t(63) * P) + M + 5] ^= 0x10;
    EXPECT_NE(Slice(Table(3), M + 32, M + 62), Slice(page, M + 32, M + 62)) << id;
    image[(size_t(63) * P) + M + 5] ^= 0x10;
    Destroy();
  }
}

INSTANTIATE_TEST_SUITE_P(Bus, SpareCodes, ::testing::Values(8u, 16u),
                         [](const ::testing::TestParamInfo<u32>& info) { return "x" + std::to_string(info.param); });

TEST_F(MonahansFamily, BchCopyOfTheSixteenBitPageIsCheckedAndGivenBack) {
  Bus16();
  fw.SetValue(RESERVED, 16);
  fw.SetValue("Spare area", 1);
  Start(248);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const size_t live = fw.LiveAllocations();
  PageGet(0, 63);
  EXPECT_EQ(fw.LiveAllocations(), live) << "the copy is given back";
  fw.FailAllocationAfter(0);
  const sim::FirmwareError e = ErrorOf([&] { PageGet(0, 63); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "No Enough memory allocated\n");
}

// --- The Boot Rom scheme's area.

struct AreaRow {
  const char* what;
  u32 n;
  bool has_start;
  u32 start;
  bool has_direction;
  u32 direction;
  u32 first_down;   // the first replacement counted down, or
  u32 first_up;     // counted up (0: not this direction)
  u32 unreplaced;   // FF FF from this block on
  u32 extra_first;  // blocks below the top N deselected too (0 0: none)
  u32 extra_last;
};

TEST_F(MonahansFamily, BootRomAreaSettingsAndDirection) {
  const AreaRow rows[] = {
      {"N 100, no start", 100, false, 0, false, 0, 4095, 0, 3996, 0, 0},
      {"N 100, counted up", 100, false, 0, true, 2, 0, 4015, 3996, 0, 0},
      {"start 3000, N 50", 50, true, 3000, false, 0, 3049, 0, 3000, 3000, 3049},
      {"start 3000, N 50, up", 50, true, 3000, true, 0, 0, 3001, 3000, 3000, 3049},  // 3000 is bad
      {"start + N at D: R stays D", 50, true, 4046, false, 0, 4095, 0, 4046, 0, 0},
      {"N 16, counted up from the preset start", 16, false, 0, true, 5, 0, 4015, 4080, 4015, 4030},
  };
  for (const AreaRow& row : rows) {
    fw.sel_set_calls.clear();
    fw.ClearSetting(RBA_START);
    fw.ClearSetting(DIRECTION);
    fw.SetValue(RBA_SIZE, row.n);
    if (row.has_start) fw.SetValue(RBA_START, row.start);
    if (row.has_direction) fw.SetValue(DIRECTION, row.direction);
    fw.ClearEventLog();
    Start(225);
    EXPECT_EQ(scheme->NumBlocksProgGet(), 4096 - row.n) << row.what;
    const u32 extra = row.extra_last ? row.extra_last - row.extra_first + 1 : 0;
    ASSERT_EQ(fw.sel_set_calls.size(), row.n + extra) << row.what;
    EXPECT_EQ(fw.sel_set_calls[0].sector, 4096 - row.n) << row.what << ": always the top N blocks";
    if (extra) {
      EXPECT_EQ(fw.sel_set_calls[row.n].sector, row.extra_first) << row.what;
      EXPECT_EQ(fw.sel_set_calls.back().sector, row.extra_last) << row.what;
      EXPECT_EQ(fw.EventLog().back(), "Replacement area: blocks " + std::to_string(row.extra_first) + " to " +
                                          std::to_string(row.extra_last) + " are not programmed")
          << row.what;
    }

    BadLists bad;
    bad[0] = {10, row.unreplaced - 1, row.unreplaced};
    ASSERT_EQ(PowerUp(bad), 0) << row.what;
    const u32 first = row.first_down ? row.first_down : row.first_up;
    EXPECT_EQ(Translate(10)[0], first) << row.what;
    const std::vector<u8> table = Table(0);
    // Entry 1 (just below R - N) keeps its replacement, entry 2 (at R - N) shows FF FF.
    EXPECT_NE(Slice(table, 10, 12), Filled(2, 0xFF)) << row.what;
    EXPECT_EQ(Slice(table, 14, 16), Filled(2, 0xFF)) << row.what;
    Destroy();
  }
}

TEST_F(MonahansFamily, BootRomRefusesMissingLargeAndUnplaceableAreas) {
  struct Row {
    bool set;
    u32 n;
    const char* message;
  } rows[] = {
      {false, 0, "Missed Special Feature 'RBA area: Number of blocks'"},
      {true, 4097, "the value of 'RBA area: Number of blocks' is over range!"},
      // The table would reach past the bytes the BCH code covers (4N + 4 > 2,080).
      {true, 520, "No Enough space for the BB table\n"},
  };
  for (const Row& row : rows) {
    fw.ClearSetting(RBA_SIZE);
    if (row.set) fw.SetValue(RBA_SIZE, row.n);
    Build(225);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.n;
    EXPECT_EQ(e.message, row.message) << row.n;
    Destroy();
  }
  fw.SetValue(RBA_SIZE, 519);
  Start(225);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const std::vector<u8> table = Table(0);
  EXPECT_EQ(Slice(table, 4, 2080), Filled(2076, 0xFF)) << "the largest table, all of it under the code";
}

TEST_F(MonahansFamily, BootRomCountingUpSkipsListedBlocks) {
  fw.SetValue(RBA_SIZE, 100);
  fw.SetValue(DIRECTION, 0);
  Start(225);
  BadLists bad;
  bad[2] = {10, 20, 4015, 4017};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(10)[2], 4016u);
  EXPECT_EQ(Translate(20)[2], 4018u);
  // Every entry uses up a block, one in the reserved area too; both there show FF FF.
  EXPECT_EQ(Slice(Table(2), 0, 20), (std::vector<u8>{0x4E, 0x52, 0x04, 0x00, 0x0A, 0x00, 0xB0, 0x0F, 0x14, 0x00,
                                                      0xB2, 0x0F, 0xAF, 0x0F, 0xFF, 0xFF, 0xB1, 0x0F, 0xFF, 0xFF}));
}

}  // namespace
