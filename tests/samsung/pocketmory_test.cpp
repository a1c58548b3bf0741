// Scheme 111, PocketMory: the partition settings and their bounds, banks and block selection, the
// VFL contexts, the block maps, the status and context pages with their spare, and blank pages.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BBMgr_SAM_PocketMory.h"
#include "EncReg.h"
#include "SamsungFixture.h"

// Socket s's physical block for a logical block, as the scheme's remap holds it.
struct PocketMoryState {
  // Reads the raw entry, so a block without a place comes back as BBBlockMap::UNMAPPED here, where
  // Translate would throw a range error.
  static u32 MapEntry(const BBMgr_SAMSUNG_Pocketmory& p, u32 s, u32 logical) { return p.m_map.EntryGet(s, logical); }
};

namespace {

using Bytes = std::vector<u8>;
using Strings = std::vector<std::string>;
using Part = std::array<u32, 4>;  // start, end, length, option

// A test edits parts, or params, first and then calls Begin, as later edits reach the scheme only
// through another Settings and Start. Fields are indexed 0 start, 1 end, 2 length, 3 option, and
// partition n sits at parts[n - 1].
class PocketMory : public SamsungTest {
 protected:
  // The layout of one bank of this part: boot, TOC, pairs, partition 4, the context candidates,
  // the reserve and the file system.
  std::array<Part, 7> parts = {{{0, 9, 5, 0},
                                {10, 19, 1, 0},
                                {20, 39, 10, 0},
                                {40, 99, 20, 0},
                                {100, 107, 1, 0},
                                {108, 299, 0, 0},
                                {300, 4095, 100, 0}}};
  void SetUp() override {
    SamsungTest::SetUp();
    fw.SetImage({});
    fw.SetImageFill(u64(4096) * 64 * 2112);
  }
  // Writes all 28 values under names such as "PocketMory 1 Start", numbered from 1. Each call
  // overwrites what an earlier one left, so it also brings back a setting that a test has cleared.
  void Settings() {
    static const char* const FIELDS[] = {"Start", "End", "Length", "Option"};
    for (u32 k = 0; k < 7; ++k)
      for (u32 f = 0; f < 4; ++f) fw.SetValue("PocketMory " + std::to_string(k + 1) + " " + FIELDS[f], parts[k][f]);
  }
  BBMgr_SAMSUNG_Pocketmory* Pm() const { return static_cast<BBMgr_SAMSUNG_Pocketmory*>(scheme); }
  // The settings must be in the firmware before Start, which reads them and throws the
  // configuration errors.
  void Begin() {
    Settings();
    Start(111);
  }
  u32 Le16(const u8* p) const { return u32(p[0]) | u32(p[1]) << 8; }
  u32 Le32(const u8* p) const { return Le16(p) | Le16(p + 2) << 16; }
};

// Each row breaks one bound by the smallest step where it can. Partition 7 spans 300 to 4095,
// which is 3,796 blocks, so a length of 3,797 fails. Partition 5 is measured up to the start of
// partition 6: 109 - 100 = 9 blocks, over the limit of 8. The reserve is likewise measured up to
// partition 7: 909 - 108 = 801, over 800.
TEST_F(PocketMory, SettingsAndTheirBounds) {
  struct Row {
    const char* name;
    u32 k, field, value;  // partition k's field set to value
    const char* message;
  } rows[] = {
      {"end at the device's end", 3, 1, 4096, "Partition End Address exceeds device size."},
      {"negative pad", 3, 0, 10, "PocketMory 3 overlaps the partition before it"},
      {"partition 7 too long", 7, 2, 3797, "PocketMory 7 Length exceeds its End"},
      {"partition 5 over 8 blocks", 6, 0, 109, "PocketMory 5 spans more than 8 blocks"},
      {"reserve over 800 blocks", 7, 0, 909, "PocketMory 6 spans more than 800 blocks"},
      // Two banks of 2,049 logical blocks do not fit 4,096.
      {"banks beyond the device", 1, 3, 0x0F000000, "PocketMory partitions exceed the device blocks"},
      {"unused end of partition 7", 7, 1, 0xFFFFFFFF, "PocketMory partitions exceed the device blocks"},
  };
  for (const Row& row : rows) {
    const auto saved = parts;
    parts[row.k - 1][row.field] = row.value;
    // This row needs a second change: with its end at 2048 a bank has 2,049 blocks, and two of
    // them need 4,098.
    if (std::string(row.name) == "banks beyond the device") parts[6][1] = 2048;
    Settings();
    const sim::FirmwareError e = ErrorOf([&] { Start(111); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.name;
    EXPECT_EQ(e.message, row.message) << row.name;
    Destroy();
    parts = saved;
  }
  Settings();
  // Has to follow Settings, which would write the length again.
  fw.ClearSetting("PocketMory 3 Length");
  EXPECT_EQ(ErrorOf([&] { Start(111); }).message, "Missing parameter: PocketMory 3 Length");
  Destroy();
  parts[1][1] = 0xFFFFFFFF;  // an end not used
  Settings();
  params.img_blocks = 4097;
  EXPECT_EQ(ErrorOf([&] { Start(111); }).message, "Image blks exceed device blks");
  Destroy();
  params.img_blocks = 4096;
  Start(111);
  EXPECT_EQ(Pm()->m_dwTotBankNum, 1u);
  // A pad is the gap between the used part of one partition and the start of the next, so entry 1
  // is 10 - (0 + 5) = 5 and entry 4 is 100 - (40 + 20) = 40. The last entry is the tail after
  // partition 7's used blocks, 4096 - (300 + 100) = 3,696. The reserve has length 0 and yet adds
  // no pad, since its blocks stay in use.
  EXPECT_EQ(std::vector<u32>(Pm()->m_dwPad, Pm()->m_dwPad + 7), (std::vector<u32>{0, 5, 9, 10, 40, 7, 3696}));
}

TEST_F(PocketMory, PadsLeaveTheProgramList) {
  Begin();
  const auto& calls = fw.sel_set_calls;
  ASSERT_GE(calls.size(), 3698u);
  EXPECT_EQ(calls[0].sector, 4095u) << "partition 7's tail first, from its end down";
  EXPECT_FALSE(calls[0].selected);
  // The tail takes 3,696 calls, from block 4095 at index 0 down to block 400 at index 3695. The
  // indexes below depend on that count and move with partition 7's length.
  EXPECT_EQ(calls[3695].sector, 400u);
  EXPECT_TRUE(calls[3696].selected);
  EXPECT_EQ(calls[3696].sector, 100u) << "then the context block";
  EXPECT_EQ(calls[3697].sector, 0u) << "and block 0 after each partition";
  EXPECT_EQ(calls[3698].sector, 107u);
  EXPECT_EQ(fw.sel_update_calls, 1u);
  struct Row {
    u32 block;
    bool selected;
  } rows[] = {{0, true},    {4, true},   {5, false},   {9, false},   {10, true},  {11, false}, {20, true},
              {29, true},   {30, false}, {60, false},  {99, false},  {100, true}, {101, false}, {107, false},
              {108, true},  {299, true}, {300, true},  {399, true},  {400, false}, {4095, false}};
  // Checks both edges of the used ranges: partition 4 uses 40 to 59, so 60 is out, while the whole
  // reserve from 108 to 299 stays selected despite its length of 0.
  for (const Row& row : rows) EXPECT_EQ(fw.SectorSelGet(1, row.block), row.selected) << row.block;
}

// Socket 0 has one bad block in each of four partitions, to show that each kind is handled its own
// way. Only 45 and 301 enter the context's list at byte 152; 21 is passed over within partition 3,
// and 103 is a context candidate.
TEST_F(PocketMory, ContextAndMapOfOneBank) {
  Begin();
  BadLists bad;
  bad[0] = {21, 45, 103, 301};
  bad[2] = {41, 43, 47, 49};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());

  const u8* c = Pm()->ContextGet(0, 0);
  EXPECT_EQ(Le32(c), 0u);
  EXPECT_EQ(Le16(c + 4), 300u);
  EXPECT_EQ(Le16(c + 4 + 2 * 9), 309u);
  EXPECT_EQ(Le16(c + 4 + 2 * 10), 0xFFFFu);
  EXPECT_EQ(Le32(c + 136), 0xFFFFFFFFu);
  EXPECT_EQ(Le32(c + 140), 3u) << "candidate 0 holds the context";
  EXPECT_EQ(Le16(c + 144), 3u);
  EXPECT_EQ(Le16(c + 150), 3u);
  // The position in this list decides the replacement: entry i goes to reserve block 108 + i, so
  // 45 goes to 108 and 301 to 109, as the map rows below confirm.
  EXPECT_EQ(Le16(c + 152), 45u);
  EXPECT_EQ(Le16(c + 154), 301u);
  EXPECT_EQ(Le16(c + 156), 0u);
  // One bit stands for eight blocks, highest bit first, and is cleared when one of them is listed.
  // 45 / 8 = 5 gives bit 7 - 5 = 2 of the first byte, hence FB. 301 / 8 = 37 gives the same bit of
  // byte 4. The next byte covers blocks 64 to 127 and stays FF although 103 is bad.
  EXPECT_EQ(c[1752], 0xFB) << "blocks 40..47";
  EXPECT_EQ(c[1752 + 4], 0xFB) << "blocks 296..303";
  EXPECT_EQ(c[1753], 0xFF);
  EXPECT_EQ(Bytes(c + 2008, c + 2012), (Bytes{0, 1, 0, 0}));

  struct Row {
    u32 logical;
    u32 phys0, phys2;
  } rows[] = {{10, 10, 10},   {20, 22, 20},   {29, 31, 29},   {45, 108, 45},
              {49, 49, 111},  {100, 100, 100}, {301, 109, 301}, {2000, 2000, 2000}};
  // In socket 0 block 20 is good but moves along with its bad neighbour 21, so the whole run
  // shifts by two, 20 to 22 and 29 to 31. In socket 2 block 49 is the fourth bad one and lands on
  // 108 + 3 = 111.
  for (const Row& row : rows) {
    EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 0, row.logical), row.phys0) << row.logical;
    EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 2, row.logical), row.phys2) << row.logical;
  }
  EXPECT_EQ(Translate(45), (Phys{108, 45, 45, 45}));
}

// The option value on partition 1 selects two banks, and partition 7 must then end inside a bank
// of 4096 / 2 = 2,048 blocks. Context entries are relative to the bank, while map entries are
// device-wide.
TEST_F(PocketMory, TwoBanks) {
  parts[0][3] = 0x0F000000;
  parts[6][1] = 2047;
  Begin();
  EXPECT_EQ(Pm()->m_dwTotBankNum, 2u);
  EXPECT_EQ(Pm()->m_dwBankPhysStart[1], 2048u);
  EXPECT_EQ(Pm()->m_dwBankLogStart[1], 2048u);
  BadLists bad;
  bad[1] = {2048 + 45, 2048 + 11};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Le32(Pm()->ContextGet(1, 1)), 1u);
  EXPECT_EQ(Le16(Pm()->ContextGet(1, 1) + 152), 45u) << "bank-relative numbers";
  EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 1, 2048 + 45), 2048u + 108);
  // Bad block 2048 + 11 lies in the TOC range, but one block is needed there and 2048 + 10 is
  // good, so nothing moves.
  EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 1, 2048 + 10), 2048u + 10);
  EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 1, 2048 + 100), 2048u + 100);
  EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 0, 2048 + 45), 2048u + 45);
  const PageOut context = Page(2048 + 100, 0);
  EXPECT_EQ(context.mode, BadBlockMgr::DATA_MODE_SCHEME);
  EXPECT_EQ(Le32(context.data[1]), 1u);
}

TEST_F(PocketMory, BadBlocksBeyondHalfTheChipFindTheirReserveEntry) {
  // One bank: the reserve entry of block 2,500 is 2,500 itself, wherever the chip's half lies.
  parts[6][2] = 2300;
  // With the length raised, partition 7 uses blocks 300 to 2599. At the default length, block 2500
  // would lie past the used part and get no replacement.
  Begin();
  BadLists bad;
  bad[3] = {2500};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 3, 2500), 108u);
}

// Where no good block is found, the socket is reported as a miscompare and the map entry stays
// unmapped; the scheme does not look for another place. In the reserve row, 45 is first in the
// list and so is tied to block 108, which is bad, although 109 is good.
TEST_F(PocketMory, NoImageBlockGoesToABadBlock) {
  struct Row {
    const char* name;
    std::vector<u32> bad;
    const char* line;
    u32 logical;  // left unplaced; ~0: none
  } rows[] = {
      // Candidate 0's status byte records block 101; the context would go to bad block 100.
      {"bad context candidate", {100}, "No good block for logical block 100 on DUT4 \n", 100},
      // A bad block past the used part of partition 7 is not placed (its block is not programmed).
      {"past the used blocks", {1100}, nullptr, ~0u},
      {"bad reserve block", {45, 108}, "No good block for logical block 45 on DUT4 \n", 45},
      {"too few pairs", {21, 23, 25}, "Not enough good block pairs in partition 3 on DUT4 \n", ~0u},
      {"TOC", {10}, "Not enough blocks in TOC on DUT4 \n", ~0u},
  };
  for (const Row& row : rows) {
    // With all ten blocks from 10 to 19 needed, a single bad one leaves nine.
    if (std::string(row.name) == "TOC") parts[1][2] = 10;
    Begin();
    BadLists bad;
    bad[0] = row.bad;
    fw.miscompares.clear();
    // Returns 0 even for a failed socket, because the firmware answers the miscompare with true.
    EXPECT_EQ(PowerUp(bad), 0) << row.name;
    const Strings log = CheckLog();
    if (!row.line) {
      EXPECT_TRUE(log.empty()) << row.name;
    } else {
      ASSERT_FALSE(log.empty()) << row.name;
      EXPECT_EQ(log[0], row.line) << row.name;
      ASSERT_FALSE(fw.miscompares.empty());
      // Bit 0 is socket index 0, which the log lines call DUT4.
      EXPECT_EQ(fw.miscompares[0].mask, 0x1);
    }
    if (row.logical != ~0u) {
      EXPECT_EQ(PocketMoryState::MapEntry(*Pm(), 0, row.logical), BBBlockMap::UNMAPPED) << row.name;
      // An unmapped entry matters only while its socket is active: mask 0xE drops socket 0, and
      // the same block then translates for the others.
      EXPECT_EQ(ErrorOf([&] { Translate(row.logical); }).code, EXC_RANGE);
      ActiveSocketsSet(0xE);  // the failed socket out of the job
      EXPECT_EQ(Translate(row.logical)[1], row.logical);
      ActiveSocketsSet(0xF);
    }
    // A refusal of the firmware ends the power-up.
    fw.miscompare_answer = false;
    // The row without a log line has nothing to report, so the refusal is never asked for and
    // power-up still returns 0.
    EXPECT_EQ(PowerUp(bad), row.line ? 1 : 0) << row.name;
    fw.miscompare_answer = true;
    Destroy();
    parts[1][2] = 1;
  }
}

TEST_F(PocketMory, ReserveChecksAndSystemBlocks) {
  parts[5][1] = 108;  // a reserve of no blocks
  Begin();
  BadLists bad;
  bad[1] = {45};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (Strings{"Not enough blocks in VFS reserved area on DUT3 \n"}));
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1) << "the firmware's refusal ends the power-up";
  fw.miscompare_answer = true;
  Destroy();

  // More bad blocks than the reserve list holds: the socket fails, nothing is written past it.
  parts[5][1] = 299;
  params.blk_bad_max = 900;
  Begin();
  bad[1].clear();
  // 801 blocks, one more than the context's list can take: it runs from byte 152 to the bit map at
  // 1752, which is 1,600 bytes or 800 entries of two bytes.
  for (u32 b = 1000; b < 1801; ++b) bad[1].push_back(b);
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog().at(0), "Not enough blocks in VFS reserved area on DUT3 \n");
  Destroy();

  parts[0][3] = 0x0F000000;
  parts[6][1] = 2047;
  params.blk_bad_max = 80;
  Begin();
  // Block 2048 is the first block of the second bank, inside its boot partition, and has no
  // replacement.
  bad[1] = {2048};
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1);
  EXPECT_EQ(CheckLog(), (Strings{"System block is bad, 2048 bad block in socket 3 \n"}));
}

TEST_F(PocketMory, ContextAndStatusPages) {
  params.pages_per_blk = 128;
  // The fill is sized again because SetUp assumed 64 pages a block.
  fw.SetImageFill(u64(4096) * 128 * 2112);
  Begin();
  BadLists bad;
  bad[0] = {103};
  ASSERT_EQ(PowerUp(bad), 0);
  const PageOut context = Page(100, 0);
  ASSERT_EQ(context.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const Bytes page = context.Bytes(0, 2112);
  const u8* c = Pm()->ContextGet(0, 0);
  EXPECT_EQ(Slice(page, 0, 2012), Bytes(c, c + 2012));
  EXPECT_TRUE(AllOf(page, 2012, 36, 0x00));
  // The spare has 16 leading bytes, then four groups of seven parity bytes and a 00, one for each
  // 512-byte sector, at 16 to 47. A fifth group at 48 is repeated at 56.
  const Bytes spare = Slice(page, 2048, 64);
  EXPECT_EQ(Slice(spare, 0, 16), Hex({0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF}));
  for (u32 i = 0; i < 4; ++i) {
    Bytes parity(7);
    enc_reg(512, page.data() + 512 * i, parity.data());
    EXPECT_EQ(Slice(spare, 16 + 8 * i, 7), parity) << i;
    EXPECT_EQ(spare[23 + 8 * i], 0x00);
  }
  // The fifth parity covers spare bytes 4 to 47, padded with FF to 512 bytes. It includes the
  // sector parities, so those have to be in place before it is computed.
  Bytes block(512, 0xFF);
  std::copy(spare.begin() + 4, spare.begin() + 48, block.begin());
  Bytes parity(7);
  enc_reg(512, block.data(), parity.data());
  EXPECT_EQ(Slice(spare, 48, 7), parity);
  EXPECT_EQ(spare[55], 0x00);
  EXPECT_EQ(Slice(spare, 56, 8), Slice(spare, 48, 8));

  // Page 126 is the last but one of block 0's 128 pages.
  const Bytes status = Page(0, 126).Bytes(0, 2112);
  EXPECT_EQ(Slice(status, 0, 4), Hex({0, 1, 0, 0}));
  EXPECT_TRUE(AllOf(status, 4, 2044, 0xFF));
  EXPECT_EQ(Slice(status, 2048, 9), Hex({0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(PocketMory, ErasedImagePagesAreNotProgrammed) {
  Bytes image(2 * 64 * 2112, 0xFF);
  image[64 * 2112 + 2112 + 2111] = 0xFE;  // block 1, page 1: the last spare byte
  fw.SetImage(image);
  Begin();
  ASSERT_EQ(PowerUp({}), 0);
  const PageOut erased = Page(1, 0);
  EXPECT_EQ(erased.mode, BadBlockMgr::DATA_MODE_IMAGE);
  // A null pointer with the image mode stands for a blank page. One cleared bit, even in the last
  // spare byte, is enough to give the page data again.
  EXPECT_EQ(erased.data[0], nullptr);
  EXPECT_NE(Page(1, 1).data[0], nullptr);
}

TEST_F(PocketMory, BlocksNoStepMapsAreARangeErrorWhenTranslated) {
  // Two banks of 2,000 logical blocks on banks of 2,048 physical: 4,048 .. 4,095 stay unmapped.
  parts[0][3] = 0x0F000000;
  parts[6][1] = 1999;
  Begin();
  ASSERT_EQ(PowerUp({}), 0);
  // The second bank starts at logical 2000 and physical 2048, so 4047 goes to 2048 + (4047 - 2000)
  // = 4095, the device's last block. Logical 4048 and up would fall past the device.
  EXPECT_EQ(Translate(4047), (Phys{2048 + 2047, 2048 + 2047, 2048 + 2047, 2048 + 2047}));
  EXPECT_EQ(ErrorOf([&] { Translate(4050); }).code, EXC_RANGE);
}

}  // namespace
