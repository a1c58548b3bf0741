// Scheme 183, "Skip in Partitions with Table": the pair walk and its maps, the counts, the patched
// table pages field by field with their BCH codes (against the bit-serial form of the code's
// definition), the codec's known answers, and the "SPWT:" settings refused where they would index
// past the device.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BBMgr_Skip_Partition_Table.h"
#include "EfsReference.h"
#include "SchemeFixture.h"

namespace {

using Table = BBMgr_Skip_Partition_Table;

constexpr u32 PAGE = 2112;
constexpr u32 MAIN = 2048;

class PairTable : public SchemeTest {
 protected:
  Table* T() { return dynamic_cast<Table*>(scheme); }

  // The page the scheme hands socket s for (block, page) of an image whose page is `image`.
  std::vector<u8> PageOf(u32 s, u32 block, u32 page, std::vector<u8> image, BadBlockMgr::DATA_MODE_E* mode_out = nullptr) {
    const u32 bytes = u32(image.size());
    ImagePageInfo info = Window(image, (u64(block) * params.pages_per_blk + page) * bytes);
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    scheme->PageDataGet(block, page, mode, data, info);
    if (mode_out) *mode_out = mode;
    return std::vector<u8>(data[s], data[s] + bytes);
  }

  static u32 Field(const std::vector<u8>& page, u32 at) {
    return u32(page[at]) | u32(page[at + 1]) << 8 | u32(page[at + 2]) << 16 | u32(page[at + 3]) << 24;
  }
  // The bytes of `got` that differ from `image`.
  static std::vector<u32> Changed(const std::vector<u8>& image, const std::vector<u8>& got) {
    std::vector<u32> out;
    for (u32 i = 0; i < image.size(); ++i)
      if (image[i] != got[i]) out.push_back(i);
    return out;
  }
  // Sector k's code in the page against the reference over the page's own bytes.
  static void ExpectCode(const std::vector<u8>& page, u32 main, u32 k) {
    const std::array<u8, 13> want = efsref::TableBch(&page[512 * k], &page[main + 16 * k]);
    for (u32 i = 0; i < 13; ++i) ASSERT_EQ(page[main + 16 * k + 3 + i], want[i]) << "sector " << k << " byte " << i;
  }
};

TEST_F(PairTable, InitializePostsThePartitionsAndLeavesOutTheBlocksBeforeTheTable) {
  fw.ClearEventLog();
  Build(183);
  // Maps and page buffers live in host memory; the page table of BBSchemePages is the largest part.
  EXPECT_LT(sizeof(Table), sizeof(BadBlockMgr) + 1024);
  fw.sel_set_calls.clear();
  fw.sel_update_calls = 0;
  scheme->Initialize();
  const std::vector<std::string> lines(fw.EventLog().begin() + 1, fw.EventLog().end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Partition 0 nStart Block = 0x0, Length = 0x0, Free Block Num = 0xD0, Data Start block = 0x70\n",
                       "Partition 1 nStart Block = 0x40, Length = 0xec0, Free Block Num = 0xD0, Data Start block = 0x70\n"}));
  ASSERT_EQ(fw.sel_set_calls.size(), 64u);
  for (u32 b = 0; b < 64; ++b) {
    EXPECT_EQ(fw.sel_set_calls[b].list, 1u);
    EXPECT_EQ(fw.sel_set_calls[b].sector, b);
    EXPECT_FALSE(fw.sel_set_calls[b].selected);
  }
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 3888u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 3888u);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_Skip_Partition_Table: dtor\nBadBlockMgr: dtor\n");
}

// Bad blocks 113 and 116: the pairs (112, 113) and (116, 117) are passed, 112 on 114 and 114 on
// 118. Partition 0 is pair-mapped too (from block 0 up to the table start); the counts follow.
TEST_F(PairTable, PairWalkAndCounts) {
  Start(183);
  BadLists bad;
  bad[0] = {113, 116};
  bad[1] = {5};
  bad[2] = {10, 70, 71, 75, 4000};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(112)[0], 114u);
  EXPECT_EQ(Translate(113)[0], 115u);
  EXPECT_EQ(Translate(114)[0], 118u);
  EXPECT_EQ(Translate(116)[0], 120u);
  EXPECT_EQ(Translate(114)[3], 114u);
  EXPECT_EQ(Translate(4)[1], 6u);
  EXPECT_EQ(Translate(63)[1], 65u);
  EXPECT_EQ(Translate(64)[1], 64u);
  EXPECT_EQ(Translate(70)[2], 72u);
  EXPECT_EQ(Translate(72)[2], 76u);
  // Two bad pairs cost socket 0 two free pairs of the 104 of the last 208 blocks.
  EXPECT_EQ(T()->m_free_pairs[0], 102u);
  EXPECT_EQ(T()->m_free_pairs[3], 104u);
  EXPECT_EQ(T()->m_bad_pair_blocks[0], 4u);
  EXPECT_EQ(T()->m_bad_pair_blocks[1], 0u);  // below the table start
  EXPECT_EQ(T()->m_bad_pair_blocks[2], 6u);  // (70, 71) once, 75, 4000
  EXPECT_EQ(T()->m_good_blocks[2], 4096u - 64 - 6);
  EXPECT_TRUE(CheckLog().empty());
}

TEST_F(PairTable, UpdateInfoAndTheSectorCode) {
  u8 field[4] = {};
  Table::UpdateInfo(field, 0x12345);
  EXPECT_EQ(std::vector<u8>(field, field + 4), (std::vector<u8>{0x45, 0x23, 0x00, 0x00}));
  Table::UpdateInfo(field, 0xFFFFFFFF);
  EXPECT_EQ(std::vector<u8>(field, field + 4), (std::vector<u8>{0xFF, 0xFF, 0x00, 0x00}));

  Start(183);
  std::vector<u8> data(515, 0xFF), parity(13, 0);
  T()->Ecc_13B_BCH(data.data(), parity.data(), 515);
  EXPECT_EQ(parity, (std::vector<u8>{0xC5, 0x27, 0xB4, 0xB1, 0xFF, 0xF9, 0xD5, 0xAA, 0x7B, 0xF6, 0xF9, 0x83, 0x43}));
  const std::array<u8, 13> ref = efsref::TableBch(data.data(), data.data() + 512);
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), parity.begin())) << "the reference disagrees with the known answer";
  data.assign(515, 0);
  T()->Ecc_13B_BCH(data.data(), parity.data(), 515);
  EXPECT_EQ(parity, std::vector<u8>(13, 0));
  for (unsigned seed : {4u, 5u}) {
    data = eccref::RandomBytes(515, seed);
    T()->Ecc_13B_BCH(data.data(), parity.data(), 515);
    const std::array<u8, 13> want = efsref::TableBch(data.data(), data.data() + 512);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), parity.begin())) << "seed " << seed;
  }
}

// Odd pages change only bytes 16..47 (E(0..7)) and the code of sector 0.
TEST_F(PairTable, OddPageListsTheDataPairs) {
  Start(183);
  ASSERT_EQ(PowerUp({{{113, 116}, {}, {}, {}}}), 0);
  const std::vector<u8> image = eccref::RandomBytes(PAGE, 7);
  BadBlockMgr::DATA_MODE_E mode;
  const std::vector<u8> got = PageOf(0, 64, 1, image, &mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  const u32 e[8] = {114, 118, 120, 122, 124, 126, 128, 130};
  for (u32 m = 0; m < 8; ++m) EXPECT_EQ(Field(got, 16 + 4 * m), e[m]) << "m " << m;
  for (u32 i : Changed(image, got)) EXPECT_TRUE((i >= 16 && i < 48) || (i >= MAIN + 3 && i < MAIN + 16)) << "byte " << i;
  ExpectCode(got, MAIN, 0);
  // Socket 1 has no bad blocks: its data pairs are the blocks themselves.
  EXPECT_EQ(Field(PageOf(1, 64, 1, image), 16 + 4 * 7), 126u);
}

// Even pages: the pairs of blocks 64..110, the data pairs at 1208, the block's even partner at
// 1804 and the codes of sectors 0, 2 and 3; the fields at 2256 and beyond lie outside this
// part's main area and stay the image's.
TEST_F(PairTable, EvenPageListsThePairsTheDataPairsAndThePartner) {
  Start(183);
  ASSERT_EQ(PowerUp({{{}, {}, {}, {65}}}), 0);
  const std::vector<u8> image = eccref::RandomBytes(PAGE, 8);
  const std::vector<u8> got = PageOf(3, 65, 0, image);
  for (u32 q = 0; q < 24; ++q) EXPECT_EQ(Field(got, 12 + 4 * q), 66 + 2 * q) << "q " << q;
  for (u32 m = 0; m < 8; ++m) EXPECT_EQ(Field(got, 1208 + 4 * m), 114 + 2 * m) << "m " << m;
  EXPECT_EQ(Field(got, 1804), 66u);
  for (u32 k : {0u, 2u, 3u}) ExpectCode(got, MAIN, k);
  for (u32 i : Changed(image, got)) {
    const bool field = (i >= 12 && i < 108) || (i >= 1208 && i < 1240) || (i >= 1804 && i < 1808);
    const bool code = i >= MAIN && (i - MAIN) % 16 >= 3 && (i - MAIN) / 16 != 1;
    EXPECT_TRUE(field || code) << "byte " << i;
  }
}

// With 64 pages a block every page pair of the last table pair is patched: block 71 page 63
// lists the data pairs from D + 16 (31 + 32 x 3); block 72 is the image's.
TEST_F(PairTable, LastTablePairAndTheBlockAfter) {
  Start(183);
  ASSERT_EQ(PowerUp({{{2145}, {}, {}, {}}}), 0);
  const std::vector<u8> image = eccref::RandomBytes(PAGE, 9);
  const std::vector<u8> got = PageOf(0, 71, 63, image);
  EXPECT_EQ(Field(got, 16), 2146u);
  EXPECT_EQ(Field(got, 16 + 4 * 7), 2160u);
  BadBlockMgr::DATA_MODE_E mode;
  EXPECT_EQ(PageOf(0, 72, 0, image, &mode), image);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
}

// Pages of 4 KiB with 128 pages a block (on 8,192 blocks): the counts at 3284 and 3288 and the
// code of sector 6; the last table pair's page pair 43 is the free-list page, the pairs after it
// are the image's.
TEST_F(PairTable, FourKibPagesCarryTheCountsAndTheFreeList) {
  params.dev_blocks = 8192;
  params.img_blocks = 8192;
  params.pages_per_blk = 128;
  params.main_words = 4096;
  params.spare_words = 128;
  Start(183);
  ASSERT_EQ(PowerUp({{{200, 8000}, {}, {}, {}}}), 0);
  const std::vector<u8> image = eccref::RandomBytes(4224, 10);
  const std::vector<u8> even = PageOf(0, 64, 0, image);
  EXPECT_EQ(Field(even, 3284), 8192u - 64 - 4);
  EXPECT_EQ(Field(even, 3288), 4u);
  EXPECT_EQ(Field(even, 2256), Field(image, 2256));
  ExpectCode(even, 4096, 6);
  // Sector 1 holds no field: its code stays the image's.
  EXPECT_EQ(std::vector<u8>(even.begin() + 4096 + 16, even.begin() + 4096 + 32),
            std::vector<u8>(image.begin() + 4096 + 16, image.begin() + 4096 + 32));
  // Free area 7984..8191: (8000, 8001) bad and one pair pushed out at the top by the bad 200.
  EXPECT_EQ(T()->m_free_pairs[0], 102u);
  const std::vector<u8> free_list = PageOf(0, 70, 86, image);
  EXPECT_EQ(Field(free_list, 2256), 102u);
  EXPECT_EQ(Field(free_list, 2260), Translate(7984)[0]);
  EXPECT_EQ(Field(free_list, 2260), 7986u);
  EXPECT_EQ(Field(free_list, 2260 + 4 * 101), 8190u);
  EXPECT_EQ(Field(free_list, 2260 + 4 * 102), Field(image, 2260 + 4 * 102));
  for (u32 k = 0; k < 8; ++k) ExpectCode(free_list, 4096, k);
  BadBlockMgr::DATA_MODE_E mode;
  EXPECT_EQ(PageOf(0, 70, 88, image, &mode), image);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_NE(PageOf(0, 69, 88, image), image);
}

// A socket whose table partition runs out of pairs fails with the partition's line; a false
// answer of the firmware ends the power-up.
TEST_F(PairTable, ShortSocketFails) {
  fw.SetValue("SPWT:Free Block Numer", 0);
  fw.SetValue("SPWT:Table Partition Block Number", 4032);
  Start(183);
  ASSERT_EQ(PowerUp({{{}, {200}, {}, {}}}), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Not enough blocks in partition 1 on DUT3 \n"});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 2u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_TRUE(console.Contains("endBlock = 4096, m_dev_blocks = 4096, map = -1\n"));
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp({{{}, {200}, {}, {}}}), 1);
}

// The blocks the tables name must lie in the device; the setting that puts them past it is
// refused before any selection change.
struct SettingRow {
  const char* name;
  const char* setting;
  u32 value;
  bool refused;
};

class PairTableSettings : public PairTable, public ::testing::WithParamInterface<SettingRow> {};

TEST_P(PairTableSettings, RefusedWhereTheyIndexPastTheDevice) {
  const SettingRow& row = GetParam();
  fw.SetValue(row.setting, row.value);
  Build(183);
  fw.sel_set_calls.clear();
  if (!row.refused) {
    scheme->Initialize();
    EXPECT_EQ(fw.sel_set_calls.size(), 64u);
    return;
  }
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, 553u);
  EXPECT_NE(e.message.find(std::string("\"") + row.setting + "\""), std::string::npos) << e.message;
  EXPECT_TRUE(fw.sel_set_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PairTableSettings,
    ::testing::Values(SettingRow{"TableStartPastTheEnd", "SPWT:Table Partition Start Block", 4089, true},
                      SettingRow{"LengthPastTheEnd", "SPWT:Table Partition Block Number", 4033, true},
                      SettingRow{"DataPairsPastTheEnd", "SPWT:Data Partition Start Block", 2049, true},
                      SettingRow{"DataPairsToTheEnd", "SPWT:Data Partition Start Block", 2048, false},
                      SettingRow{"FreeAreaOverTheTable", "SPWT:Free Block Numer", 257, true},
                      SettingRow{"FreeAreaAfterTheTable", "SPWT:Free Block Numer", 256, false}),
    [](const ::testing::TestParamInfo<SettingRow>& info) { return std::string(info.param.name); });

}  // namespace
