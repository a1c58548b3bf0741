// The GBBM family (33, 28, 262, 95, 112, 77, 172): settings and their checks, the partition
// settings, special blocks, replacements, translation and block selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_ADI_XSR.h"
#include "BBMgr_GBBM22_KRDImageFormat.h"
#include "BBMgr_GBBM22_TEVRO.h"
#include "BBMgr_GBBM2.h"
#include "BBMgr_GBBM2_PIA_RFS121.h"
#include "BBMgr_GBBM2_UPCB.h"
#include "BBMgr_SAM_PocketMory.h"
#include "BBMgr_SamMS.h"
#include "BBMgr_Samsung_GBBM2_XSR.h"
#include "SamsungFixture.h"

namespace {

using Strings = std::vector<std::string>;
using Calls = std::vector<std::tuple<u32, u32, bool>>;

// Settings, event log and call records live in the simulated firmware and outlast Destroy, which
// frees only the scheme. Tests that start several schemes in a row therefore clear or rewrite what
// the last one left behind.
class GbbmSettings : public SamsungTest {
 protected:
  // The SectorSelSet calls so far, as (list, block, selected).
  Calls Selections() const {
    Calls out;
    // Call order is kept, so a comparison with an expected list also checks the sequence of the
    // calls, not just which blocks were selected.
    for (const sim::SectorSelSetCall& c : fw.sel_set_calls) out.emplace_back(c.list, c.sector, c.selected);
    return out;
  }
  // Runs a Start that must fail and hands back its message. The code is checked with EXPECT, so a
  // wrong code still lets the caller compare the text. Callers run Destroy afterwards before they
  // start the next scheme.
  std::string StartError(u32 id) {
    const sim::FirmwareError e = ErrorOf([&] { Start(id); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    return e.message;
  }
  // Socket s's listed blocks and their replacements.
  std::vector<std::pair<u32, u32>> Replacements(u32 s) const {
    std::vector<std::pair<u32, u32>> out;
    // Only the first m_BadBlkCnt[s] entries of a socket's table are read. The pairs come out in
    // table order, so expected lists must follow that order too.
    for (u32 i = 0; i < scheme->m_BadBlkCnt[s]; ++i)
      out.emplace_back(scheme->m_BadBlkTable_p[s][i].block, scheme->m_BadBlkTable_p[s][i].reserved);
    return out;
  }
  std::vector<u32> Specials(u32 s) const {
    std::vector<u32> out;
    // Special block k answers to logical block N + k, where N is m_LogicalBlkAmount. The position
    // in this list therefore matters as much as the block number.
    for (u32 k = 0; k < Gbbm()->SpecialsGet(); ++k) out.push_back(Gbbm()->SpecialBlockGet(k, s));
    return out;
  }
};

TEST_F(GbbmSettings, RegisteredClassesStayInScratchMemoryAndGiveBackAllTheyTook) {
  struct Row {
    u32 id;
    const char* dtor;
  } rows[] = {{33, "BBMgr_GBBM2: dtor\n"},
              {28, "BBMgr_GBBM2_UPCB: dtor\n"},
              {262, "BBMgr_Samsung_GBBM2_XSR: dtor\n"},
              {95, "BBMgr_GBBM22_KRDImageFormat: dtor\n"},
              {112, "BBMgr_GBBM22_TEVRO: dtor\n"},
              {77, "BBMgr_GBBM2_PIA_RFS121: dtor\n"},
              {172, "BBMgr_ADI_XSR: dtor\n"}};
  Areas(4000, 96, 0, 100);
  for (const Row& row : rows) {
    // A full start and power-up come before the destroy, so memory taken in either step counts
    // towards the balance checked at the end.
    Start(row.id);
    EXPECT_EQ(PowerUp({}), 0) << row.id;
    EXPECT_GT(fw.LiveAllocations(), 0u);
    // Drops the start and power-up output, so that the text compared below holds the destructor
    // lines alone, derived class first and base class last.
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), std::string(row.dtor) + "BadBlockMgr: dtor\n") << row.id;
    EXPECT_EQ(fw.LiveAllocations(), 0u) << row.id;
  }
  // The limit of 8,192 bytes is one sixteenth of 128 KB. Two of the classes measured here are not
  // started by any test in this suite.
  for (size_t bytes : {sizeof(BBMgr_GBBM2), sizeof(BBMgr_GBBM2_UPCB), sizeof(BBMgr_Samsung_GBBM2_XSR),
                       sizeof(BBMgr_GBBM22_KRDImageFormat), sizeof(BBMgr_GBBM22_TEVRO), sizeof(BBMgr_GBBM2_PIA_RFS121),
                       sizeof(BBMgr_ADI_XSR), sizeof(BBMgr_SamMS), sizeof(BBMgr_SAMSUNG_Pocketmory)})
    EXPECT_LT(bytes, 8192u) << "a scheme object's share of the 128 KB scratch memory";
}

TEST_F(GbbmSettings, ConstructorLines) {
  for (u32 id : {262u, 95u, 112u, 77u, 33u, 28u, 172u}) {
    console.Clear();
    Build(id);
    const std::string text = console.Text();
    Destroy();
    // Matches the end of any constructor line, whichever class prints it. Schemes 33, 28 and 172
    // must print none, while the other four must.
    const bool says = text.find("::ctor\n") != std::string::npos;
    EXPECT_EQ(says, id == 262 || id == 95 || id == 112 || id == 77) << id << ": " << text;
  }
  console.Clear();
  Build(112);
  EXPECT_EQ(console.Text(), "BBMgr_GBBM22_TEVRO::ctor\n");
}

TEST_F(GbbmSettings, AreaChecksInOrderWithTheirMessages) {
  struct Row {
    u32 id;
    u32 rba_start, rba_size, uba, unlocked, img_blocks;
    const char* message;
  } rows[] = {
      {33, 4000, 96, 10, 100, 5000, "Image blks exceed device blks"},
      // UBA start at the device's end lies in the RBA too: check 2 speaks first.
      {33, 4000, 96, 4096, 4096, 4096, "UBA area exceeds device size."},
      {33, 4000, 100, 10, 100, 4096, "RBA area exceeds device size."},
      {33, 4000, 95, 10, 100, 4096, "RBA area is not at the end of the device"},
      {33, 4000, 96, 4000, 4000, 4096, "UBA start block is in RBA area."},
      {33, 4000, 96, 10, 5, 4096, "Start of second partition is below UBA start"},
      {33, 4000, 96, 10, 4000, 4096, "Start of second partition overlaps with RBA area"},
      {95, 4000, 96, 10, 4000, 4096, "Start of second partition overlaps with RBA area"},
      // The image must reach past the UBA start and the RBA, or N would wrap.
      {33, 4000, 96, 10, 100, 105, "Image blks do not reach past the UBA start and the RBA area"},
      {95, 4000, 96, 10, 100, 105, "Image blks do not reach past the UBA start and the RBA area"},
      // An RBA smaller than the special blocks is refused before the lists are sized from it.
      {33, 4093, 2, 10, 100, 4096, "RBA area is smaller than the special blocks"},
      {28, 4093, 2, 10, 100, 4096, "RBA area is smaller than the special blocks"},
      {95, 4091, 5, 10, 100, 4096, "RBA area is smaller than the special blocks"},
      {172, 4091, 5, 0, 100, 4096, "RBA area is smaller than the special blocks"},
  };
  // Each row breaks one rule for a device of 4,096 blocks, for example 4000 + 100 = 4100 is too
  // far and 4000 + 95 = 4095 too short. Some rows break two and so fix the order: 4093 + 2 = 4095
  // also misses the device end, yet the message about the special blocks must win.
  for (const Row& row : rows) {
    Areas(row.rba_start, row.rba_size, row.uba, row.unlocked);
    // Set for each row because the value persists. With a UBA start of 10 and an RBA of 96, an
    // image of 105 blocks is one short of 106, and the unsigned subtraction for N would wrap.
    params.img_blocks = row.img_blocks;
    EXPECT_EQ(StartError(row.id), row.message) << row.id << " " << row.message;
    Destroy();
  }
  // The smallest RBA that scheme 33 accepts: 3 blocks, all special, leave 3 - 3 = 0 places for bad
  // blocks. This start relies on the last row having left img_blocks at 4,096.
  Areas(4096 - 3, 3, 0, 10);
  Start(33);
  EXPECT_EQ(scheme->m_blk_bad_max, 0u) << "an RBA of just the special blocks";
}

TEST_F(GbbmSettings, AdiChecks) {
  // Scheme 172 keeps blocks 0 to 7 as its boot area, so the limits here turn on 8 and not on the
  // UBA start: an unlocked area from 7 is too low, and a bootloader of 8 blocks leaves no room for
  // padding.
  struct Row {
    u32 rba_start, rba_size, unlocked, boot;
    const char* message;
  } rows[] = {
      {4000, 100, 100, 3, "RBA area exceeds device size."},
      {4000, 96, 7, 3, "Start of second partition is below UBA start"},
      {4000, 96, 4000, 3, "Start of second partition overlaps with RBA area"},
      {4000, 96, 100, 8, "bootloader block size overlaps with XSR area"},
      // The specials are addressed from the RBA start and placed at N = image - RBA size.
      {3990, 96, 100, 3, "RBA area is not at the end of the device"},
  };
  for (const Row& row : rows) {
    Areas(row.rba_start, row.rba_size, 0, row.unlocked);
    fw.SetValue("BootCode SizeBlock", row.boot);
    EXPECT_EQ(StartError(172), row.message);
    Destroy();
  }
  // Comes after the loop because img_blocks would otherwise stay at 5,000 for the rows and change
  // which check fails.
  params.img_blocks = 5000;
  Areas(4000, 96, 0, 100);
  EXPECT_EQ(StartError(172), "Image blks exceed device blks");
}

TEST_F(GbbmSettings, RequiredKeysInReadingOrder) {
  struct Row {
    u32 id;
    std::vector<const char*> keys;  // each removed in turn: the error names it
  } rows[] = {
      {33,
       {"Unlocked area: Start block", "RBA area: Number of blocks", "RBA area: Start block", "UBA area: Start block",
        "OS: Start block", "OS: Number of blocks"}},
      {28, {"OS: Number of blocks", "LPCB location in image file"}},
      {95, {"NumOfPartEntry", "Unlocked area: Start block", "UBA area: Start block", "EPIAID", "EPIASize"}},
      {172, {"RBA area: Start block", "BootCode SizeBlock"}},
  };
  for (const Row& row : rows)
    for (const char* key : row.keys) {
      // Writes the area settings again, since a key removed in an earlier round would otherwise
      // still be absent and could be the one named.
      Areas(4000, 96, 0, 100);
      fw.ClearSetting(key);
      EXPECT_EQ(StartError(row.id), std::string("Missing parameter: ") + key) << row.id;
      Destroy();
    }
  // Neither the OS keys nor the UBA start belong to the others' settings.
  for (u32 id : {262u, 95u, 77u, 172u}) {
    // No expectation is needed in this loop: a scheme that did ask for one of the cleared keys
    // would fail in Start, and nothing here catches that error.
    Areas(4000, 96, 0, 100);
    fw.ClearSetting("OS: Start block");
    fw.ClearSetting("OS: Number of blocks");
    if (id == 172) fw.ClearSetting("UBA area: Start block");
    Start(id);
    Destroy();
  }
}

TEST_F(GbbmSettings, AreaLinesInTheEventLog) {
  Areas(4000, 96, 10, 100);
  Start(33);
  // The exact list also fixes the order: scheme name, RBA, UBA, unlocked area. Tests that read
  // entry 1 of the log rely on the scheme name being entry 0.
  EXPECT_EQ(fw.EventLog(), (Strings{"Bad blocking scheme = Samsung GBBM2", "m_usRBAStartNo=4000, m_usRBABlkAmount=96",
                                    "m_usUBAStartNo=10", "m_UnlockedAreaStartBlk=100"}));
  Destroy();
  // Without this the lines of scheme 33 would still stand in front of those of scheme 172.
  fw.ClearEventLog();
  Areas(4000, 96, 0, 100);
  fw.SetValue("BootCode SizeBlock", 3);
  Start(172);
  // Scheme 172 reports its partitions before the areas, adds the bootloader size to the RBA line
  // and has no UBA line.
  EXPECT_EQ(fw.EventLog(), (Strings{"Bad blocking scheme = XSR with ADI solution", "Partition info number is 0 \n",
                                    "m_usRBAStartNo=4000, m_usRBABlkAmount=96 m_dwBootLoaderBlks = 3",
                                    "m_UnlockedAreaStartBlk=100"}));
}

TEST_F(GbbmSettings, LpcbLocation) {
  struct Row {
    u32 value;
    const char* line;
    u32 location;
  } rows[] = {{0, "m_LPCB_Location=0, Next block after UPCB#2", 0},
              {1, "m_LPCB_Location=1, Last block of device image", 1},
              {2, "m_LPCB_Location=2, Last block of device image (DLL handle)", 0},
              {7, "Error: m_LPCB_Location = 7 is larger than 2", 0}};
  // Only the value 1 is kept as a location of its own. The value 2 has its own log line but is
  // stored as 0, and 7 logs an error, falls back to 0 and still lets the start finish.
  for (const Row& row : rows) {
    Areas(4000, 96, 10, 100);
    fw.SetValue("LPCB location in image file", row.value);
    fw.ClearEventLog();
    Start(28);
    EXPECT_EQ(fw.EventLog().at(1), row.line);
    EXPECT_EQ(Gbbm()->m_LPCB_Location, row.location);
    Destroy();
  }
}

// The GBBM2 example device: UBA 10, RBA 4,000 + 96, unlocked area from 100.
TEST_F(GbbmSettings, Gbbm2SpecialBlocksReplacementsAndTranslation) {
  Areas(4000, 96, 10, 100);
  Start(33);
  // N = image - UBA start - RBA size = 4096 - 10 - 96 = 3990.
  EXPECT_EQ(Gbbm()->m_LogicalBlkAmount, 3990u);
  // Three RBA blocks go to the special blocks, so 96 - 3 = 93 are left to hold replacements.
  EXPECT_EQ(scheme->m_blk_bad_max, 93u);
  // Programming covers N plus the 3 special blocks, while reading stops at N. That gap is why the
  // special blocks have to be selected by hand below.
  EXPECT_EQ(scheme->NumBlocksProgGet(), 3993u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 3990u);
  EXPECT_EQ(Selections(), (Calls{{1, 3990, true}, {0, 3990, true}, {1, 3991, true}, {0, 3991, true}, {1, 3992, true},
                                 {0, 3992, true}}));
  EXPECT_EQ(fw.sel_update_calls, 1u);

  BadLists bad;
  // The unlocked area starts at 100 and splits the list. Block 50 lies below it and takes a
  // replacement from the top of the RBA; block 300 lies above it and takes one from the bottom.
  // Block 4095 is in the RBA, so it can serve neither as a special block nor as a replacement.
  bad[0] = {50, 300, 4095};
  bad[1] = {20, 200, 4001, 4094};  // a block of the RBA is its own replacement and is passed over
  bad[2] = {3};                    // below the UBA start: locked, replaced from the top
  ASSERT_EQ(PowerUp(bad), 0);
  // The first two special blocks are the lowest good RBA blocks and the third is the highest good
  // one, here 4094 because 4095 is bad. Replacements go on from there inwards: 4093 downwards for
  // locked blocks, 4002 upwards for unlocked ones.
  EXPECT_EQ(Specials(0), (std::vector<u32>{4000, 4001, 4094}));
  EXPECT_EQ(Replacements(0), (std::vector<std::pair<u32, u32>>{{50, 4093}, {300, 4002}, {4095, 4095}}));
  // With 4001 bad the second special block moves up to 4002, which pushes the first unlocked
  // replacement to 4003. At the top 4095 is special and 4094 bad, so block 20 gets 4093.
  EXPECT_EQ(Specials(1), (std::vector<u32>{4000, 4002, 4095}));
  EXPECT_EQ(Replacements(1),
            (std::vector<std::pair<u32, u32>>{{20, 4093}, {200, 4003}, {4001, 4001}, {4094, 4094}}));
  EXPECT_EQ(Replacements(2), (std::vector<std::pair<u32, u32>>{{3, 4094}}));
  // Socket 3 has no bad blocks and shows the default places.
  EXPECT_EQ(Specials(3), (std::vector<u32>{4000, 4001, 4095}));

  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {
      {0, {10, 10, 10, 10}},         {40, {4093, 50, 50, 50}},     {290, {4002, 300, 300, 300}},
      {3989, {3999, 3999, 3999, 3999}}, {3990, {4000, 4000, 4000, 4000}}, {3991, {4001, 4002, 4001, 4001}},
      {3992, {4094, 4095, 4095, 4095}},
  };
  // A logical block is shifted by the UBA start and then looked up per socket. Logical 40 is
  // physical 50, which only socket 0 has listed, so that socket alone goes to 4093. Logical 3989
  // is physical 3999, the last block before the RBA; from 3990 on the special blocks answer.
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << row.logical;
  // The last valid logical block is N + 2 = 3992, so 3993 is the first that must be refused.
  for (u32 logical : {3993u, 3994u}) {
    const sim::FirmwareError e = ErrorOf([&] { Translate(logical); });
    EXPECT_EQ(e.code, EXC_RANGE);
    EXPECT_EQ(e.message, "");
  }
}

TEST_F(GbbmSettings, NoLockedAreaBeyondTheBlocksBelowTheUbaStart) {
  // The unlocked area begins right at the UBA start, so only blocks 0 to 9 count as locked. Block
  // 5 is replaced from the top, and block 10, the first unlocked one, from the bottom.
  Areas(4000, 96, 10, 10);
  Start(33);
  BadLists bad;
  bad[0] = {5, 10};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Replacements(0), (std::vector<std::pair<u32, u32>>{{5, 4094}, {10, 4002}}));
}

TEST_F(GbbmSettings, ReplacementStepFailsASocketWithTooLongAList) {
  Areas(4000, 96, 10, 100);
  Start(33);
  // Reported beyond the lists' capacity and not cut by the base check.
  scheme->NewDevicesNotify();
  // Mask 0x2 addresses socket 1. The 94 blocks are one more than the 93 the lists can hold for an
  // RBA of 96.
  for (u32 b = 200; b < 200 + 94; ++b) scheme->ReportBadBlock(0x2, b);
  EXPECT_EQ(Gbbm()->CalculateReplacementBlks(), 0);
  EXPECT_EQ(fw.EventLog().back(), "Reserved block array too small, need:94 blocks on DUT2 \n");
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  // The result follows the answer to the reported miscompare: the step returns 0 while the answer
  // is true, even though the socket failed, and 1 once it is false.
  fw.miscompare_answer = false;
  EXPECT_EQ(Gbbm()->CalculateReplacementBlks(), 1);
}

// The GBBM v2.2 example device: UBA 0, RBA 3,996 + 100, unlocked area from 1,000.
TEST_F(GbbmSettings, V22SixSpecialBlocks) {
  Areas(3996, 100, 0, 1000);
  Start(95);
  // N = 4096 - 0 - 100 = 3996, and 100 - 6 = 94 blocks remain for replacements.
  EXPECT_EQ(Gbbm()->m_LogicalBlkAmount, 3996u);
  EXPECT_EQ(scheme->m_blk_bad_max, 94u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4002u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 3996u);
  Calls want;
  // Each special block is selected in list 1 first and then in list 0.
  for (u32 b = 3996; b < 4002; ++b) {
    want.emplace_back(1, b, true);
    want.emplace_back(0, b, true);
  }
  EXPECT_EQ(Selections(), want);

  BadLists bad;
  bad[0] = {500, 2000};
  bad[1] = {3997, 4095};
  console.Clear();
  ASSERT_EQ(PowerUp(bad), 0);
  // Four special blocks come from the bottom of the RBA and two from the top, the latter counting
  // down. Locked block 500 then gets the next one below, 4093, and unlocked block 2000 the next
  // one above, 4000.
  EXPECT_EQ(Specials(0), (std::vector<u32>{3996, 3997, 3998, 3999, 4095, 4094}));
  EXPECT_EQ(Replacements(0), (std::vector<std::pair<u32, u32>>{{500, 4093}, {2000, 4000}}));
  // Each bad RBA block shifts the special blocks of its own end only: 3997 moves the lower group
  // up by one, and 4095 moves the upper pair down by one.
  EXPECT_EQ(Specials(1), (std::vector<u32>{3996, 3998, 3999, 4000, 4094, 4093}));
  EXPECT_EQ(Replacements(1), (std::vector<std::pair<u32, u32>>{{3997, 3997}, {4095, 4095}}));
  // The two blocks printed are the third and the fifth special block of socket 1.
  EXPECT_TRUE(console.Contains(" m_first_UPCB_blk[1] = 3999 m_first_LPCB_blk[1] = 4094\n")) << console.Text();
  EXPECT_EQ(Translate(500), (Phys{4093, 500, 500, 500}));
  // Logical 4001 is N + 5, the last special block, and differs only on socket 1. The next logical
  // block, 4002, is out of range.
  EXPECT_EQ(Translate(4001), (Phys{4094, 4093, 4094, 4094}));
  EXPECT_EQ(ErrorOf([&] { Translate(4002); }).code, EXC_RANGE);
}

TEST_F(GbbmSettings, V22SelectsTheSpecialBlocksWhereverNLies) {
  // With a UBA start the special blocks are logical N .. N + 5, not the RBA's first blocks.
  for (u32 id : {95u, 112u, 77u}) {
    Areas(4000, 96, 10, 100);
    // Calls recorded for the previous scheme would otherwise be compared again.
    fw.sel_set_calls.clear();
    Start(id);
    Calls want;
    for (u32 b = 3990; b < 3996; ++b) {
      want.emplace_back(1, b, true);
      want.emplace_back(0, b, true);
    }
    EXPECT_EQ(Selections(), want) << id;
    Destroy();
  }
  Areas(4000, 96, 10, 100);
  fw.sel_set_calls.clear();
  fw.sel_update_calls = 0;
  Start(28);
  EXPECT_TRUE(fw.sel_set_calls.empty()) << "read covers the special blocks: nothing to select";
  EXPECT_EQ(fw.sel_update_calls, 1u);
  // N + 3 = 3993: for scheme 28 the read range equals N plus its three special blocks. The
  // selection update is still made once, even with nothing selected.
  EXPECT_EQ(scheme->NumBlocksReadGet(), 3993u);
}

TEST_F(GbbmSettings, AdiBootArea) {
  Areas(4000, 96, 0, 100);
  fw.SetValue("BootCode SizeBlock", 3);
  Start(172);
  EXPECT_EQ(Gbbm()->m_LogicalBlkAmount, 4000u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4006u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4006u);
  Calls want;
  // Of the 8 boot blocks only 3 hold the bootloader; logical blocks 3 to 7 are padding and are
  // taken out of list 1. The six special blocks from N = 4000 are put in, and the rest of the RBA
  // is taken out. List 0 is not touched.
  for (u32 b = 3; b < 8; ++b) want.emplace_back(1, b, false);
  for (u32 b = 4000; b < 4006; ++b) want.emplace_back(1, b, true);
  for (u32 b = 4006; b < 4096; ++b) want.emplace_back(1, b, false);
  EXPECT_EQ(Selections(), want);

  BadLists bad;
  // Blocks 2 and 5 fall in the boot area, 50 in the locked part and 200 in the unlocked part, so
  // one list covers all three treatments.
  bad[0] = {2, 5, 50, 200};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  // Boot-area blocks are skipped, never replaced; block 8 on is replaced as scheme 95 does.
  EXPECT_EQ(Replacements(0), (std::vector<std::pair<u32, u32>>{{2, 0}, {5, 0}, {50, 4093}, {200, 4004}}));
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {{0, {0, 0, 0, 0}},   {1, {1, 1, 1, 1}},           {2, {3, 2, 2, 2}},
              {3, {4, 3, 3, 3}},   {50, {4093, 50, 50, 50}},    {100, {100, 100, 100, 100}},
              {4000, {4000, 4000, 4000, 4000}}, {4005, {4094, 4094, 4094, 4094}}};
  // In the boot area a bad block moves all later ones up by one: with block 2 bad on socket 0,
  // logical 2 lands on 3 and logical 3 on 4. A replacement of 0 in the table thus means none, not
  // block 0.
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << row.logical;
}

TEST_F(GbbmSettings, AdiFailsASocketShortOfBootPadding) {
  Areas(4000, 96, 0, 100);
  fw.SetValue("BootCode SizeBlock", 6);
  Start(172);
  BadLists bad;
  bad[0] = {1, 3, 7};  // three bad among 8 - 6 = 2 spare blocks
  bad[2] = {4, 6};     // exactly the padding
  console.Clear();
  // Returns 0 although socket 0 fails, because the miscompare is answered with true. The failure
  // shows in the log and the miscompare record.
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(console.Contains("BBMgr_ADI_XSR::Initialize\n"));
  // The padding needed is the socket's own count.
  EXPECT_EQ(CheckLog(), (Strings{"There are too many bad blocks in BootLoader Area on the device need:3 blocks of "
                                 "padding on DUT4 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  // One miscompare for mask 0x1 only: socket 2 has as many bad boot blocks as there is padding and
  // must pass. The DUT number in the text is not the bit position plus one, as mask 0x1 is named
  // DUT4.
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 0x1);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1);
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1);
}

TEST_F(GbbmSettings, ProbedPartitions) {
  struct Row {
    const char* name;
    u32 id;
    std::vector<std::array<u32, 4>> parts;
    Strings log;
    // For schemes 262 and 77 the count is 1 plus the number of non-zero starts. Starts 0, 100, 300
    // give 3, no partitions give 1, and starts 5, 100 give 3 although two were read. Scheme 172
    // counts the partitions read, so 5, 100, 300 give 3 and not 4.
    u32 num;
  } rows[] = {
      {"three", 262, {{1, 0x10, 0, 100}, {2, 0x20, 100, 200}, {3, 0x30, 300, 500}},
       {"Partition info number is 3 \n", "Last partition info = 3, ID =    3, Attribute =   30, Start =  12C, m_Length =  1F4, \n"},
       3},
      {"none", 262, {}, {"Partition info number is 0 \n"}, 1},
      {"three, 77", 77, {{1, 0x10, 0, 100}, {2, 0x20, 100, 200}, {3, 0x30, 300, 500}},
       {"Partition info number is 3 \n", "Last partition info = 3, ID =    3, Attribute =   30, Start =  12C, m_Length =  1F4, \n"},
       3},
      // The partitions read, whatever their starts.
      {"three, 172", 172, {{1, 0x10, 5, 100}, {2, 0x20, 100, 200}, {3, 0x30, 300, 500}},
       {"Partition info number is 3 \n", "Last partition info = 3, ID =    3, Attribute =   30, Start =  12C, m_Length =  1F4, \n"},
       3},
      // A first partition off block 0 counts one entry more, a zero one.
      {"first off block 0", 262, {{1, 0x10, 5, 100}, {2, 0x20, 100, 200}},
       {"Partition info number is 2 \n", "Last partition info = 2, ID =    2, Attribute =   20, Start =   64, m_Length =   C8, \n"},
       3},
  };
  for (const Row& row : rows) {
    Areas(4000, 96, 0, 100);
    Partitions(row.parts);
    fw.ClearEventLog();
    Start(row.id);
    const Strings& log = fw.EventLog();
    // Skips the scheme name and compares only as many lines as the row lists. The last partition's
    // values are logged in hexadecimal: 300 appears as 12C and 500 as 1F4.
    EXPECT_EQ(Strings(log.begin() + 1, log.begin() + 1 + long(row.log.size())), row.log) << row.name;
    EXPECT_EQ(Gbbm()->m_partition_num, row.num) << row.name;
    Destroy();
    // Probing runs on until a key is absent, so a partition 3 left over from one row would be
    // picked up by a later row that sets only two.
    for (size_t i = 0; i < row.parts.size(); ++i)
      for (const char* f : {"ID", "Attribute", "Start", "Length"})
        fw.ClearSetting("Partition " + std::to_string(i + 1) + " " + f);
  }
}

TEST_F(GbbmSettings, ProbingStopsAtTheFirstAbsentKeyAndHoldsAtMost31) {
  std::vector<std::array<u32, 4>> parts;
  // Only the first partition starts at 0. The first 31 therefore have 30 non-zero starts, and 1 +
  // 30 = 31 just fits.
  for (u32 i = 0; i < 33; ++i) parts.push_back({i + 1, 0, i == 0 ? 0u : 10 * i, 10});
  Areas(4000, 96, 0, 100);
  Partitions(parts);
  fw.ClearEventLog();
  Start(77);
  EXPECT_EQ(fw.EventLog().at(1), "m_usRBAStartNo=4000, m_usRBABlkAmount=96") << "no partition lines with all 31";
  EXPECT_EQ(Gbbm()->m_partition_num, 31u);
  Destroy();

  fw.SetValue("Partition 1 Start", 7);  // 1 + 31 non-zero starts: the page holds 31
  Start(262);
  EXPECT_EQ(Gbbm()->m_partition_num, 31u);
  Destroy();

  // Partition 3 still has its ID, so probing gets one key into it before it stops. The entry must
  // then be left out as a whole.
  fw.ClearSetting("Partition 3 Attribute");
  fw.ClearEventLog();
  Start(262);
  EXPECT_EQ(fw.EventLog().at(1), "Partition info number is 2 \n");
  EXPECT_EQ(Gbbm()->m_dwDevicePartitionID[2], 0u) << "partition 3's ID is not taken alone";
}

TEST_F(GbbmSettings, CountedPartitions) {
  Areas(4000, 96, 0, 100);
  fw.SetValue("NumOfPartEntry", 5);
  Partitions({{1, 0, 0, 10}, {2, 0, 10, 10}, {3, 0, 20, 10}, {4, 0, 30, 10}, {5, 0, 40, 10}});
  // With a stated count, a gap is an error; the schemes that probe would just stop there and carry
  // on with two partitions.
  fw.ClearSetting("Partition 3 Length");
  EXPECT_EQ(StartError(95), "Missing parameter: Partition 3 Length");
  Destroy();
  // More than the page holds is refused before any partition key is read.
  fw.SetValue("NumOfPartEntry", 32);
  // Makes the order visible: if the partition keys were read first, the message would name this
  // missing key and not the count.
  fw.ClearSetting("Partition 1 ID");
  EXPECT_EQ(StartError(112), "NumOfPartEntry = 32 exceeds the 31 partitions supported.");
}

TEST_F(GbbmSettings, EpiaTexts) {
  const std::string long_text(300, 'x');
  Areas(4000, 96, 0, 100);
  fw.SetValue("EPIAID", 0x12345678);
  fw.SetValue("EPIASize", 0x200);
  fw.SetString("EPIAInf1", "ten chars!");
  fw.SetString("EPIAInf2", long_text);
  Start(95);
  // Points at data of the current scheme, so it must not be used after Destroy. The last check
  // fetches it again for that reason.
  const u8* inf = Gbbm()->m_EPIAInf;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf), 10), "ten chars!");
  // The 512 bytes hold two text fields of 252 bytes and 8 closing bytes of FF. A short text is
  // filled up with zeros: 10 characters leave 242.
  EXPECT_TRUE(AllOf(std::vector<u8>(inf, inf + 512), 10, 242, 0x00));
  // The 300-character text is cut to 252 and fills its field to the last byte, so no terminating
  // zero follows it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf + 252), 252), long_text.substr(0, 252));
  EXPECT_TRUE(AllOf(std::vector<u8>(inf, inf + 512), 504, 8, 0xFF));
  Destroy();
  fw.ClearSetting("EPIAInf1");
  Start(95);
  EXPECT_TRUE(AllOf(std::vector<u8>(Gbbm()->m_EPIAInf, Gbbm()->m_EPIAInf + 512), 0, 252, 0x00))
      << "an absent text is 252 bytes of 00";
}

TEST_F(GbbmSettings, KindBuffersNeed28PagesOfWorkSpace) {
  Areas(4000, 96, 0, 100);
  // One byte under 28 * 2112 = 59136 must fail, and the exact size must be enough for both the
  // start and the power-up.
  fw.SetWorkSpaceSize(28 * 2112 - 1);
  const sim::FirmwareError e = ErrorOf([&] { Start(95); });
  EXPECT_EQ(e.code, EXC_WORKSPACE);
  Destroy();
  fw.SetWorkSpaceSize(28 * 2112);
  Start(112);
  EXPECT_EQ(PowerUp({}), 0);
}

}  // namespace
