// The "dBBM5.00" header schemes: 206 (the master), 208 (tag and ECCs in the header pages' spare
// area) and 263 (Tera: the header on the highest good block of the last image block).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Crc.h"
#include "FlashFxFixture.h"
#include "NandSwEcc.h"

namespace {

constexpr u32 NONE = BadBlockMgr::NO_BLOCK;

class DbbmTest : public FlashFxTest {
 protected:
  // Socket s's header page of logical block l.
  std::vector<u8> Header(u32 l, u32 s, u8 image_byte = 0xFF) { return PageOf(l, 0, s, image_byte); }
  static u32 Entry(const std::vector<u8>& h, u32 k) { return Le32(h, 44 + 4 * k); }
  void ExpectFailure(u8 mask, const std::string& line) {
    ASSERT_EQ(fw.miscompares.size(), 1u) << line;
    EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
    EXPECT_EQ(fw.miscompares[0].mask, mask);
    EXPECT_EQ(fw.miscompares[0].address, 0u);
    EXPECT_EQ(fw.miscompares[0].value, 1u);
    EXPECT_EQ(CheckLog(), std::vector<std::string>{line});
  }
  // The complemented software ECC of each sector of the page, low byte first.
  static std::vector<u8> SectorEccs(const std::vector<u8>& page, u32 main) {
    std::vector<u8> out;
    for (u32 u = 0; u < main / 512; ++u) {
      const u32 e = ~NANDCalcSwEcc(page.data() + 512 * u, 512);
      out.insert(out.end(), {u8(e), u8(e >> 8), u8(e >> 16)});
    }
    return out;
  }
};

class Scheme206 : public DbbmTest {};

TEST_F(Scheme206, HeaderWithoutBadBlocks) {
  Start(206);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4096u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4096u);
  // The reserve's image blocks are left out, all but the header's logical block.
  ASSERT_EQ(fw.sel_set_calls.size(), 96u);
  for (u32 i = 0; i < 95; ++i) {
    const u32 b = i == 0 ? 4095 : 4094 - i;
    EXPECT_EQ(fw.sel_set_calls[i].sector, b);
    EXPECT_FALSE(fw.sel_set_calls[i].selected);
  }
  EXPECT_EQ(fw.sel_set_calls[95].sector, 4094u);
  EXPECT_TRUE(fw.sel_set_calls[95].selected);
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(LogLines("Please"),
            (std::vector<std::string>{
                "Please note the blocks from #4000 to #4095 of data file will be truncated as this is bad block reserved "
                "area!\n",
                "Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n"}));
  EXPECT_TRUE(LogLines("WARNNING").empty());

  EXPECT_EQ(PowerUp({}), 0);
  const std::vector<u8> first = {
      0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x40, 0x00, 0x0B,
      0x00, 0x62, 0x00, 0x00, 0x00, 0x9E, 0x0F, 0x00, 0x00, 0x62, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x0F,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB6, 0x86, 0xBB, 0xE6, 0xFF, 0x0F, 0x00, 0x10, 0xFE, 0x0F, 0x00, 0x10};
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The image page around the header: its spare bytes stay the image's.
    const std::vector<u8> h = Header(4094, s, 0x5A);
    EXPECT_EQ(Bytes(h, 0, 56), first) << s;
    EXPECT_TRUE(AllAre(h, 56, MAIN - 56, 0xFF)) << s;
    EXPECT_TRUE(AllAre(h, MAIN, SPARE, 0x5A)) << s;
  }
  EXPECT_EQ(PageGet(4094, 1, 0x5A).mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(Translate(4094), (Phys{4094, 4094, 4094, 4094}));
  EXPECT_EQ(Translate(12), (Phys{12, 12, 12, 12}));
}

struct DbbmRow {
  const char* name;
  u32 s;
  std::vector<u32> bad;
  u32 header;   // physical block of the header
  u32 next;     // the block it names
  std::map<u32, u32> entries;  // k -> entry, beyond the two header entries
  std::map<u32, u32> moved;    // logical -> physical on socket s
};

TEST_F(Scheme206, ReplacementsAndEntries) {
  const DbbmRow rows[] = {
      {"block 4095 bad", 1, {4095}, 4093, 4094, {{1, 4095}}, {}},
      {"data block 10 bad", 2, {10}, 4094, 4095, {{3, 10}}, {{10, 4093}}},
      // Block N - R is not "above N - R": it takes a replacement, as the data blocks do.
      {"reserve and data", 3, {10, 11, 4000, 4092, 4093}, 4094, 4095, {{3, 4093}, {4, 4092}, {5, 10}, {6, 11},
       {7, 4000}}, {{10, 4091}, {11, 4090}}},
  };
  for (const DbbmRow& row : rows) {
    Start(206);
    BadLists bad;
    bad[row.s] = row.bad;
    EXPECT_EQ(PowerUp(bad), 0) << row.name;
    EXPECT_TRUE(fw.miscompares.empty()) << row.name;
    const std::vector<u8> h = Header(4094, row.s);
    EXPECT_EQ(Le32(h, 36) & 0xFFFFFF, row.next) << row.name;
    std::map<u32, u32> entries = row.entries;
    entries[4096 - row.header] = 0x10000000 + row.header;
    entries[4096 - row.next] = 0x10000000 + row.next;
    for (u32 k = 1; k <= 98; ++k)
      EXPECT_EQ(Entry(h, k), entries.count(k) ? entries[k] : 0xFFFFFFFFu) << row.name << ", entry " << k;
    std::vector<u8> crc_zero = Bytes(h, 0, 440);
    crc_zero[44] = crc_zero[45] = crc_zero[46] = crc_zero[47] = 0;
    EXPECT_EQ(Le32(h, 44), ecc_crc::CRC32.Compute(crc_zero.data(), 440)) << row.name;
    EXPECT_EQ(Translate(4094)[row.s], row.header) << row.name;
    for (const auto& m : row.moved) EXPECT_EQ(Translate(m.first)[row.s], m.second) << row.name;
    Destroy();
  }
}

TEST_F(Scheme206, ReserveSetting) {
  struct Row {
    u32 value;
    u32 a;  // offset 20
  } rows[] = {{4096, 98}, {4095, 4097}, {50, 52}};
  for (const Row& row : rows) {
    fw.SetValue("BB: max allowed", row.value);
    Start(206);
    PowerUp({});
    EXPECT_EQ(Le32(Header(4094, 0), 20) & 0xFFFF, row.a) << row.value;
    Destroy();
  }
}

TEST_F(Scheme206, SmallerImage) {
  params.img_blocks = 4000;
  Start(206);
  EXPECT_EQ(LogLines("WARNNING").at(0),
            "WARNNING!!!!Only #4000 blocks had been supported by the algo while this chips has #4096 blocks, Please "
            "note the block#3998th within your data file have to be empty, otherwise this BBM CANNOT work "
            "properly!\n");
  // Only the reserve's blocks below the image's end are left out; the header block is selected.
  EXPECT_EQ(fw.sel_set_calls.size(), 1u);
  EXPECT_EQ(fw.sel_set_calls[0].sector, 3998u);
  EXPECT_TRUE(fw.sel_set_calls[0].selected);
}

// A socket whose header blocks cannot be found fails with its line and MisCompare call; every
// other socket is still placed (no bad block of theirs lands on block 0).
TEST_F(Scheme206, HeaderBlockFailures) {
  struct Row {
    u32 reserve;  // "BB: max allowed"
    std::vector<u32> bad;
    const char* line;
  } rows[] = {
      {96, Run(4001, 95), "FAILED to found m_HeaderPhyBlockNext at dut0"},
      {4, {4095, 4093, 4092}, "FAILED to found m_HeaderPhyBlock at dut0"},
  };
  for (const Row& row : rows) {
    fw.SetValue("BB: max allowed", row.reserve);
    Start(206);
    BadLists bad;
    bad[0] = row.bad;
    bad[0].insert(bad[0].begin(), 10);
    bad[1] = {10};
    EXPECT_EQ(PowerUp(bad), 0);
    ExpectFailure(0x1, row.line);
    EXPECT_TRUE(Header(4094, 0).empty());
    EXPECT_EQ(Translate(4094)[0], NONE);
    EXPECT_EQ(Translate(10)[0], NONE);
    EXPECT_EQ(Translate(10)[1], 4093u);
    EXPECT_EQ(Entry(Header(4094, 1), 3), 10u);
    Destroy();
    fw.miscompares.clear();
  }
}

// The header names R + 2 reserved blocks, but only the top R are kept out of the job: a replacement
// below them would be programmed from the image too, so the socket fails instead.
TEST_F(Scheme206, ReplacementsStayInTheReserve) {
  Start(206);
  BadLists bad;
  bad[2] = Run(10, 94);
  bad[3] = Run(10, 95);
  EXPECT_EQ(PowerUp(bad), 0);
  ExpectFailure(0x8, "FAILED to found a replacement block in the reserved area at dut3");
  EXPECT_EQ(Translate(103)[2], 4000u);
  EXPECT_EQ(Translate(104)[3], NONE);
}

TEST_F(Scheme206, RefusedReportBuildsNothing) {
  Start(206);
  fw.miscompare_answer = false;
  BadLists bad;
  bad[1] = Run(4001, 95);
  EXPECT_EQ(PowerUp(bad), 1);
}

TEST_F(Scheme206, SixteenBitHeader) {
  SixteenBit();
  Start(206);
  PowerUp({});
  const std::vector<u8> h = Header(4094, 0);
  EXPECT_EQ(Bytes(h, 0, 8), (std::vector<u8>{0x42, 0x64, 0x4D, 0x42, 0x2E, 0x35, 0x30, 0x30}));
  EXPECT_EQ(Bytes(h, 44, 8), (std::vector<u8>{0x86, 0xB6, 0xE6, 0xBB, 0x0F, 0xFF, 0x10, 0x00}));
}

// --- Scheme 208.

class Scheme208 : public DbbmTest {};

TEST_F(Scheme208, TagAndCodesOnLargePages) {
  Start(208);
  PowerUp({});
  const std::vector<u8> page = Header(4094, 2);
  std::vector<u8> want(64, 0xFF);
  const std::vector<u8> tag = {0x0F, 0x42, 0x64, 0xD9, 0x12};
  std::copy(tag.begin(), tag.end(), want.begin() + 1);
  const std::vector<u8> eccs = SectorEccs(page, MAIN);
  std::copy(eccs.begin(), eccs.end(), want.begin() + 32);
  want[44] = want[45] = 0xC2;
  EXPECT_EQ(Bytes(page, MAIN, SPARE), want);
}

TEST_F(Scheme208, TagAndCodesOnSmallPages) {
  params.main_words = 512;
  params.spare_words = 16;
  params.pages_per_blk = 32;
  Start(208);
  PowerUp({});
  const std::vector<u8> page = Header(4094, 0);
  std::vector<u8> want = {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF, 0xFF, 0xFF};
  const std::vector<u8> ecc = SectorEccs(page, 512);
  want.insert(want.end(), ecc.begin(), ecc.end());
  want.insert(want.end(), {0xE2, 0xE2, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Bytes(page, 512, 16), want);
}

TEST_F(Scheme208, EccPositionSetting) {
  fw.SetValue("ECC store from", 51);
  Start(208);
  EXPECT_EQ(LogLines("ECC store from"),
            std::vector<std::string>{"WARNNING! The value 51 of [ECC store from] is invalid, max #50 allowed\n"});
  Destroy();
  fw.SetValue("ECC store from", 50);
  Start(208);
  PowerUp({});
  const std::vector<u8> page = Header(4094, 1);
  EXPECT_EQ(Bytes(page, MAIN + 50, 12), SectorEccs(page, MAIN));
  EXPECT_EQ(Bytes(page, MAIN + 32, 12), std::vector<u8>(12, 0xFF));
}

// --- Scheme 263.

class Scheme263 : public DbbmTest {
 protected:
  void SetUp() override {
    DbbmTest::SetUp();
    fw.SetValue("ECC store from", 32);
  }
};

TEST_F(Scheme263, HeaderOnTheHighestGoodBlock) {
  Start(263);
  ASSERT_EQ(fw.sel_set_calls.size(), 80u);
  EXPECT_EQ(fw.sel_set_calls[0].sector, 4094u);
  EXPECT_EQ(fw.sel_set_calls[78].sector, 4016u);
  EXPECT_EQ(fw.sel_set_calls[79].sector, 4095u);
  EXPECT_TRUE(fw.sel_set_calls[79].selected);
  BadLists bad;
  bad[1] = {4095};
  PowerUp(bad);
  EXPECT_EQ(Translate(4095), (Phys{4095, 4094, 4095, 4095}));
  const std::vector<u8> h = Header(4095, 0);
  EXPECT_EQ(Le32(h, 20) & 0xFFFF, 82u);
  EXPECT_EQ(Le32(h, 36) & 0xFFFFFF, 4094u);
  EXPECT_EQ(Entry(h, 1), 0x10000FFFu);
  EXPECT_EQ(Entry(h, 2), 0x10000FFEu);
  EXPECT_EQ(Le32(Header(4095, 1), 36) & 0xFFFFFF, 4093u);

  std::vector<u8> want(64, 0xFF);
  const std::vector<u8> tag = {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
  std::copy(tag.begin(), tag.end(), want.begin());
  const std::vector<u8> eccs = SectorEccs(h, MAIN);
  std::copy(eccs.begin(), eccs.end(), want.begin() + 32);
  want[44] = want[45] = 0xC2;
  EXPECT_EQ(Bytes(h, MAIN, SPARE), want);
}

// The codes are written after the tag and win where they overlap.
TEST_F(Scheme263, CodesOverTheTag) {
  fw.SetValue("ECC store from", 0);
  Start(263);
  PowerUp({});
  const std::vector<u8> h = Header(4095, 3);
  EXPECT_EQ(Bytes(h, MAIN, 12), SectorEccs(h, MAIN));
  EXPECT_EQ(Bytes(h, MAIN + 12, 34), [] {
    std::vector<u8> v(34, 0xFF);
    v[32] = v[33] = 0xC2;
    return v;
  }());
}

TEST_F(Scheme263, EccPositionRequiredAndInsideTheSpareArea) {
  struct Row {
    bool set;
    u32 value;
    const char* message;
  } rows[] = {{false, 0, "<<ECC store from>> missed, check Database !!!"},
              {true, 53, "<<ECC store from>> 53 passes the spare area, max #52 allowed"}};
  for (const Row& row : rows) {
    if (row.set)
      fw.SetValue("ECC store from", row.value);
    else
      fw.ClearSetting("ECC store from");
    const sim::FirmwareError e = ErrorOf([&] { Start(263); });
    EXPECT_EQ(e.code, EXC_WORKSPACE);
    EXPECT_EQ(e.message, row.message);
    Destroy();
  }
  fw.SetValue("ECC store from", 52);
  Start(263);
  PowerUp({});
  const std::vector<u8> h = Header(4095, 0);
  EXPECT_EQ(Bytes(h, MAIN + 52, 12), SectorEccs(h, MAIN));
}

}  // namespace
