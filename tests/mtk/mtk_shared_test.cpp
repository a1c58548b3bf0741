// The pieces the MediaTek schemes share: the spare layouts over the MediaTek Hamming codes, the
// partition list page and its checksum, the block-table page ranges and the FMD 5 group cursors
// and mapping-table fields.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MtkGroups.h"
#include "MtkPages.h"
#include "MtkSpare.h"

namespace {

using Bytes = std::vector<u8>;

// Copies everything from byte 2,048 on, so the 64 spare bytes of a 2,112-byte page can be compared
// by their spare offsets, counted from 0.
Bytes Spare(const Bytes& page) { return Bytes(page.begin() + 2048, page.end()); }

// Main bytes all 0 (GetECCVal 00 00 00 00, each half's make_ecc_256_ECC2 7F F7 FF), spare FF.
Bytes ZeroPage() {
  Bytes page(2112, 0xFF);
  std::memset(page.data(), 0, 2048);
  return page;
}

// One form of a layout and the spare bytes it has to produce. Only the listed ranges are compared;
// several run on into FF bytes behind a field, which shows that the writer leaves those alone.
struct SpareRow {
  const char* name;
  const MtkSpareLayout* layout;
  bool large, header;
  std::vector<std::pair<u32, Bytes>> fields;  // spare offset, bytes
};

// Every row writes its form with the value 12345678. It is stored low byte first, 78 56 34 12, at
// spare 4 in the large version 1 header and at 12 in the small one. The sum of the first row,
// FFE9, likewise ends up as E9 at 62 and FF at 63.
TEST(MtkSpare, LayoutsPlaceTheirCodesValueAndSum) {
  const Bytes v2 = {0x7F, 0xF7, 0xFF, 0x7F, 0xF7, 0xFF};
  const SpareRow rows[] = {
      // 22 FFFF words, 8 zero words of codes, one FFFF: 23 x FFFF = FFE9.
      {"normal large v1", &mtk_spare::FTL_V1, true, false,
       {{43, {0xFF, 0, 0, 0, 0}}, {56, {0, 0, 0, 0, 0xFF, 0xFF, 0xE9, 0xFF}}}},
      {"header large v1", &mtk_spare::FTL_V1, true, true,
       {{4, {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0xFF}}, {24, {0, 0, 0, 0, 0xFF}}, {40, {0xFF}}, {62, {0xFF, 0xFF}}}},
      {"header large vrb", &mtk_spare::VRB_V1, true, true, {{40, {0, 0, 0, 0}}, {56, {0, 0, 0, 0}}}},
      {"header large vrb fmd5", &mtk_spare::VRB_V1_FMD5, true, true, {{4, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}}}},
      {"normal small v1", &mtk_spare::FTL_V1, false, false, {{8, {0, 0, 0, 0, 0xFF}}}},
      {"header small v1", &mtk_spare::FTL_V1, false, true, {{0, {0, 0, 0, 0, 0xFF}}, {12, {0x78, 0x56, 0x34, 0x12}}}},
      // Version 2: 6 bytes per sector at 8 + 16i; headers add the code of the 8 spare bytes
      // before the field (all FF: 7F 7F) and no value.
      {"normal large v2", &mtk_spare::FTL_V2, true, false, {{8, v2}, {56, v2}, {62, {0xFF, 0xFF}}}},
      {"header large v2", &mtk_spare::FTL_V2, true, true,
       {{4, {0xFF, 0xFF, 0xFF, 0xFF}}, {14, {0x7F, 0x7F}}, {30, {0x7F, 0x7F}}, {40, {0xFF, 0xFF}}}},
      {"header large vrb v2", &mtk_spare::VRB_V2, true, true, {{40, v2}, {46, {0x7F, 0x7F}}, {62, {0x7F, 0x7F}}}},
      {"header small v2", &mtk_spare::FTL_V2, false, true, {{8, v2}, {14, {0x7F, 0x7F, 0xFF}}}},
  };
  for (const SpareRow& row : rows) {
    // MtkSpareWrite works in place, so each row needs a new page; codes left by the row before
    // would otherwise pass or fail the wrong row.
    Bytes page = ZeroPage();
    const MtkSpareForm& form = row.layout->FormGet(row.large, row.header);
    MtkSpareWrite(form, row.layout->version2, page.data(), page.data() + 2048, 64, 0x12345678);
    const Bytes spare = Spare(page);
    for (const auto& f : row.fields)
      EXPECT_EQ(Bytes(spare.begin() + f.first, spare.begin() + f.first + long(f.second.size())), f.second)
          << row.name << " at " << f.first;
  }
}

// Changes three bytes of one sector and looks at that sector's code only. Version 1 has 4 bytes
// per sector from spare 44, so sector 3 is at 44 + 3 x 4 = 56.
TEST(MtkSpare, SectorCodesFollowTheirSectors) {
  Bytes page = ZeroPage();
  page[512 * 3 + 0] = 'a';
  page[512 * 3 + 1] = 'b';
  page[512 * 3 + 2] = 'c';
  MtkSpareWrite(mtk_spare::FTL_V1.normal_large, false, page.data(), page.data() + 2048, 64, 0);
  EXPECT_EQ(Bytes(page.begin() + 2048 + 56, page.begin() + 2048 + 60), (Bytes{0x0B, 0x00, 0x0B, 0x00}));
  page = ZeroPage();
  // Byte 256 opens the second half of sector 0. Of the 6 code bytes at spare 8 the first three
  // therefore keep the all-zero code 7F F7 FF, and just the last three change.
  page[256] = 'a';
  page[257] = 'b';
  page[258] = 'c';
  MtkSpareWrite(mtk_spare::FTL_V2.normal_large, true, page.data(), page.data() + 2048, 64, 0);
  EXPECT_EQ(Bytes(page.begin() + 2048 + 8, page.begin() + 2048 + 14), (Bytes{0x7F, 0xF7, 0xFF, 0x7F, 0x47, 0xF4}));
}

// Entries take 12 bytes from offset 8: entry 1 is at 20, and entries 0..9 end at 128. The 16-byte
// slot comes next, which moves entry 10 to 144. The checksum at 268 adds up the 32-bit words
// before it, word 0 of the image included, modulo 2^32, so the four FFFFFFFF words of the slot
// count as -4.
TEST(MtkPages, ListPageLayoutAndChecksum) {
  Bytes page(2112, 0xAB);
  page[0] = 1;
  MtkListEntry entries[mtk_page::LIST_ENTRIES] = {};
  entries[0] = {true, 10, 19, 19};
  entries[1] = {true, 20, 24, 31};
  entries[10] = {true, 0x01020304, 0, 0};
  u8 slot[mtk_page::LIST_SLOT_BYTES];
  std::memset(slot, 0xFF, sizeof slot);
  MtkListPageWrite(page.data(), 2, entries, slot);
  const auto u32_at = [&](u32 at) { return MtkLe32Get(&page[at]); };
  EXPECT_EQ(u32_at(0), 0xABABAB01u) << "image bytes";
  EXPECT_EQ(u32_at(4), 2u);
  EXPECT_EQ(u32_at(8), 10u);
  EXPECT_EQ(u32_at(16), 19u);
  EXPECT_EQ(u32_at(20), 20u);
  EXPECT_EQ(u32_at(28), 31u);
  EXPECT_EQ(u32_at(32), 0u);
  EXPECT_EQ(Bytes(page.begin() + 128, page.begin() + 144), Bytes(16, 0xFF));
  EXPECT_EQ(u32_at(144), 0x01020304u) << "the eleventh entry after the slot";
  EXPECT_EQ(Bytes(page.begin() + 192, page.begin() + 268), Bytes(76, 0));
  // 0xABABAB01 + 2 + 10 + 19 + 19 + 20 + 24 + 31 + 4 x 0xFFFFFFFF + 0x01020304
  EXPECT_EQ(u32_at(268), u32(0xABABAB01u + 2 + 10 + 19 + 19 + 20 + 24 + 31 - 4 + 0x01020304u));
  // The writer stops behind the checksum; the image's bytes from 272 on stay.
  EXPECT_EQ(page[272], 0xAB);
}

// A page holds what is left of the table after the pages before it, at most 512 entries and 0 past
// the end: page 2 of 1,100 entries has 1,100 - 1,024 = 76.
TEST(MtkPages, BlockTableEntriesPerPage) {
  struct Row {
    u32 page, size, entries;
  } rows[] = {{0, 100, 100}, {1, 100, 0}, {0, 512, 512}, {1, 512, 0}, {1, 600, 88}, {0, 0, 0}, {2, 1100, 76}};
  for (const Row& r : rows) EXPECT_EQ(MtkBlockTableEntries(r.page, 512, r.size), r.entries) << r.page << " " << r.size;
}

// A table entry is the block number shifted left by 8 with the tag in its low byte. Each tag has
// its own cursor, which passes over entries of other tags and blocks that the predicate refuses.
TEST(MtkGroups, TagCursorsAndTheTableEnd) {
  // Data entries 0..2, reserved entries from 3: tags 1, 0, 1, 0, 2, 0.
  const u32 table[] = {10 << 8, 11 << 8 | 1, 12 << 8, 20 << 8 | 1, 21 << 8, 22 << 8 | 1, 23 << 8, 24 << 8 | 2, 25 << 8};
  MtkGroupHeader h{};
  h.w[1] = 3;
  h.w[2] = 9;
  h.w[3] = 3;
  h.w[5] = 3;
  MtkTagCursors cursors(table, h);
  auto good = [](u32 b) { return b != 20; };
  EXPECT_EQ(cursors.Take(1, good), 5u) << "entry 3 names a bad block";
  EXPECT_EQ(cursors.Take(1, good), MtkTagCursors::NO_ENTRY);
  EXPECT_EQ(cursors.Take(0, good), 4u);
  // The cursor stands right behind the entry taken, 4 + 1 = 5, whatever tag entry 5 has.
  EXPECT_EQ(cursors.Next(0), 5u);
  // FromEnd searches downwards from the entry before its first argument to its second argument
  // inclusive. The entries it finds here, 8 and 6, both have tag 0.
  EXPECT_EQ(cursors.FromEnd(9, cursors.Next(0) + 1, good), 8u);
  EXPECT_EQ(cursors.FromEnd(8, 7, good), MtkTagCursors::NO_ENTRY) << "entry 7 has tag 2";
  EXPECT_EQ(cursors.FromEnd(8, 6, good), 6u);
}

// The data row of block 1030 receives the row 0102 and the tag row the one after it, 0103, both
// low byte first. In the second page they fall at 2,060 - 2,048 = 12 and 4,090 - 2,048 = 2,042.
TEST(MtkGroups, MapTableFieldsInTheirPage) {
  // A 4,100-byte table over two 2,048-byte pages and a third: data block 1030 (offset 2060) and
  // the tag row at 4,100 - 16 + 2 x 3 = 4,090.
  Bytes page(2048, 0xFF);
  MtkMapTableFieldsPut(page.data(), 2048, 2048, 4100, 1030, 3, 0x0102, false);
  EXPECT_EQ(page[12], 0x02);
  EXPECT_EQ(page[13], 0x01);
  EXPECT_EQ(page[4090 - 2048], 0x03);
  EXPECT_EQ(page[4090 - 2048 + 1], 0x01);
  Bytes first(2048, 0xFF);
  MtkMapTableFieldsPut(first.data(), 0, 2048, 4100, 1030, 3, 0x0102, false);
  EXPECT_EQ(first, Bytes(2048, 0xFF)) << "nothing of these falls into page 0";
  // Data block 5 has its row at byte 10 of page 0, while the row of tag 0 at 4,084 is outside this
  // page and is left out.
  MtkMapTableFieldsPut(first.data(), 0, 2048, 4100, 5, 0, 0x0304, true);
  u16 word;
  std::memcpy(&word, &first[10], 2);
  EXPECT_EQ(word, 0x0304) << "one bus word on 16-bit devices";
}

}  // namespace
