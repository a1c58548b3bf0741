// The table page engine: the controller's page with its known parity bytes, the page of up to
// 2,048 blocks against its linear definition, the reader, and the other layouts a record can
// express (a linear page over an image page with its codes after a 16-bit exchange, per-segment
// signatures and codes that a reader checks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BBTablePage.h"
#include "BinaryGaloisField.h"
#include "ImxRs.h"

namespace {

using Bytes = std::vector<u8>;
using TP = BBTablePage;
constexpr u32 PAGE_BYTES = 2112;
constexpr u32 BLOCKS = 4096;

Bytes Hex(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }
Bytes At(const Bytes& page, u32 offset, u32 count) {
  return Bytes(page.begin() + offset, page.begin() + offset + count);
}
std::vector<BadBlockMgr::BadBlkTable> ListOf(const std::vector<u32>& blocks) {
  std::vector<BadBlockMgr::BadBlkTable> list;
  for (u32 b : blocks) list.push_back({b, 0});
  return list;
}

Bytes NfcPage(const std::vector<u32>& bad, TP::TABLE_E table, u32 blocks = BLOCKS) {
  Bytes page(PAGE_BYTES, 0x5A);
  TP tp(TP::NFC_LAYOUT, page.data(), PAGE_BYTES);
  const auto list = ListOf(bad);
  EXPECT_EQ(tp.Build(list.data(), u32(list.size()), table, blocks), 0u);
  return page;
}

const Bytes BLANK_MAIN_PARITY = Hex({0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB});
const Bytes BLANK_MIRROR_PARITY = Hex({0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35});
const Bytes ERASED_PARITY(9, 0xFF);

// --- The controller's page.

TEST(NfcTablePage, KnownBytes) {
  struct Row {
    const char* name;
    std::vector<u32> bad;
    TP::TABLE_E table;
    std::vector<std::pair<u32, u8>> bytes;  // page offset, value
    Bytes parity0;                          // null: not the blank one
    Bytes parity1;
  } rows[] = {
      {"blank main", {}, TP::TABLE_MAIN, {{0, 0xFF}, {511, 0xFF}}, BLANK_MAIN_PARITY, ERASED_PARITY},
      {"blank mirror", {}, TP::TABLE_MIRROR, {}, BLANK_MIRROR_PARITY, ERASED_PARITY},
      {"block 0", {0}, TP::TABLE_MAIN, {{0, 0xFC}, {1, 0xFF}}, {}, ERASED_PARITY},
      {"blocks 5 and 6", {5, 6}, TP::TABLE_MAIN, {{1, 0xC3}}, {}, ERASED_PARITY},
      {"block 2047", {2047}, TP::TABLE_MAIN, {{511, 0x3F}, {528, 0xFF}}, {}, ERASED_PARITY},
      // Past the first segment's body: the next segment, which alone gets another parity.
      {"block 2048", {2048}, TP::TABLE_MAIN, {{528, 0xFC}, {512, 0x42}}, BLANK_MAIN_PARITY, {}},
      {"block 4095", {4095}, TP::TABLE_MAIN, {{528 + 511, 0x3F}}, BLANK_MAIN_PARITY, {}},
  };
  for (const Row& row : rows) {
    const Bytes page = NfcPage(row.bad, row.table);
    for (const auto& b : row.bytes) EXPECT_EQ(page[b.first], b.second) << row.name << " byte " << b.first;
    const Bytes sig = row.table == TP::TABLE_MAIN ? Hex({'B', 'b', 't', '0', 1, 0xFF, 0xFF})
                                                  : Hex({'1', 't', 'b', 'B', 1, 0xFF, 0xFF});
    EXPECT_EQ(At(page, 512, 7), sig) << row.name;
    if (!row.parity0.empty()) {
      EXPECT_EQ(At(page, 519, 9), row.parity0) << row.name;
    }
    if (!row.parity1.empty()) {
      EXPECT_EQ(At(page, 528 + 519, 9), row.parity1) << row.name;
    } else {
      EXPECT_NE(At(page, 528 + 519, 9), ERASED_PARITY) << row.name;
    }
    // Segments 2 and 3 describe no block of the device: erased, parity included.
    EXPECT_EQ(At(page, 1056, 1056), Bytes(1056, 0xFF)) << row.name;
    EXPECT_EQ(At(page, 528 + 512, 7), Bytes(7, 0xFF)) << row.name << ": no descriptor beyond segment 0";
  }
}

// Up to 2,048 blocks the page is the linear one: body from byte 0, descriptor at 512, one parity
// over bytes 0..518 at 519, FFh everywhere else.
TEST(NfcTablePage, SmallDevicesGetTheLinearPage) {
  const std::vector<std::vector<u32>> lists = {{}, {0}, {1, 2, 3, 4}, {7, 1000, 2046, 2047}, {5, 6, 600, 601, 1999}};
  for (const auto& bad : lists) {
    Bytes want(PAGE_BYTES, 0xFF);
    for (u32 b : bad) want[b / 4] &= u8(~(3u << (2 * (b % 4))));
    const Bytes desc = Hex({'B', 'b', 't', '0', 1, 0xFF, 0xFF});
    std::copy(desc.begin(), desc.end(), want.begin() + 512);
    ComputeNFC_ECC(want.data(), want.data() + 519);
    EXPECT_EQ(NfcPage(bad, TP::TABLE_MAIN, 2048), want) << bad.size() << " bad blocks";
  }
}

TEST(NfcTablePage, BlocksBeyondThePageAreCountedNotWritten) {
  Bytes page(PAGE_BYTES, 0);
  TP tp(TP::NFC_LAYOUT, page.data(), PAGE_BYTES);
  EXPECT_EQ(TP::BlocksPerPage(TP::NFC_LAYOUT, PAGE_BYTES), 8192u);
  const auto list = ListOf({3, 8192, 9000});
  EXPECT_EQ(tp.Build(list.data(), 3, TP::TABLE_MAIN, 10000), 2u);
  std::vector<u32> bad;
  tp.Bad(8192, [&](u32 b) { bad.push_back(b); });
  EXPECT_EQ(bad, std::vector<u32>{3});
  EXPECT_EQ(At(page, 2103, 9), ERASED_PARITY) << "segment 3 holds blocks 6144.. but none is bad";
}

TEST(NfcTablePage, ReaderTakesTheMainTableBack) {
  const std::vector<u32> bad = {0, 5, 6, 2047, 2048, 3000, 4095};
  std::vector<u32> read;
  Bytes page = NfcPage(bad, TP::TABLE_MAIN);
  TP tp(TP::NFC_LAYOUT, page.data(), PAGE_BYTES);
  EXPECT_TRUE(tp.Read(BLOCKS, [&](u32 b) { read.push_back(b); }));
  EXPECT_EQ(read, bad);
  read.clear();
  tp.Read(3000, [&](u32 b) { read.push_back(b); });
  EXPECT_EQ(read, (std::vector<u32>{0, 5, 6, 2047, 2048})) << "blocks of the device only";

  struct Row {
    const char* name;
    u32 offset;
    u8 value;
  } refused[] = {{"signature", 515, '1'}, {"version", 516, 0x02}, {"filler", 517, 0x00}};
  for (const Row& row : refused) {
    Bytes bent = page;
    bent[row.offset] = row.value;
    TP b(TP::NFC_LAYOUT, bent.data(), PAGE_BYTES);
    bool visited = false;
    EXPECT_FALSE(b.Read(BLOCKS, [&](u32) { visited = true; })) << row.name;
    EXPECT_FALSE(visited) << row.name;
  }
  Bytes mirror = NfcPage(bad, TP::TABLE_MIRROR);
  TP m(TP::NFC_LAYOUT, mirror.data(), PAGE_BYTES);
  EXPECT_FALSE(m.Read(BLOCKS, [](u32) {})) << "this reader takes the main table only";
  // Byte 518 and the parity are not the reader's concern.
  page[518] = 0;
  page[520] ^= 1;
  EXPECT_TRUE(TP(TP::NFC_LAYOUT, page.data(), PAGE_BYTES).Read(BLOCKS, [](u32) {}));
}

// --- Other layouts over the same engine.

// A linear page over an image page: the body in the first M bytes, the descriptor after it, two
// codes (here simple stand-ins: byte sums) behind it; 16-bit: the page exchanged before the codes.
void Sum2(const u8* data, u8* code) {
  u32 sum = 0;
  for (u32 i = 0; i < 512; ++i) sum += data[i];
  code[0] = u8(sum);
  code[1] = u8(sum >> 8);
}
void Xor1(const u8* data, u8* code) { code[0] = u8(data[0] ^ data[1] ^ data[2]); }

const TP::Field LINEAR_FIELDS[] = {{512, 0, 6, TP::SEGMENT_0, true}};
const TP::Code LINEAR_CODES[] = {{Sum2, 0, 512, 518, 2, TP::SEGMENT_0}, {Xor1, 512, 3, 520, 1, TP::SEGMENT_0}};
const TP::Layout LINEAR = {0,     512, LINEAR_FIELDS, LINEAR_CODES, TP::RESET_BODY, TP::SWAP_BEFORE_CODES,
                           {TP::SEGMENTS_HOLDING, 0}, false, false};

TEST(TablePageLayouts, LinearPageKeepsTheImageBytes) {
  for (u32 width : {8u, 16u}) {
    Bytes page(PAGE_BYTES, 0x5A);
    TP tp(LINEAR, page.data(), PAGE_BYTES, width);
    const auto list = ListOf({0, 9});
    tp.Build(list.data(), 2, TP::TABLE_MAIN, 2048);
    Bytes want(PAGE_BYTES, 0x5A);
    std::fill(want.begin(), want.begin() + 512, 0xFF);
    want[0] = 0xFC;
    want[2] = 0xF3;
    const Bytes desc = Hex({'B', 'b', 't', '0', 1, 0xFF});
    std::copy(desc.begin(), desc.end(), want.begin() + 512);
    if (width == 16)
      for (u32 i = 0; i < PAGE_BYTES; i += 2) std::swap(want[i], want[i + 1]);
    Sum2(want.data(), want.data() + 518);
    Xor1(want.data() + 512, want.data() + 520);
    EXPECT_EQ(page, want) << "x" << width;
  }
}

TEST(TablePageLayouts, DescriptorExchangedOnA16BitBus) {
  TP::Layout layout = TP::NFC_LAYOUT;
  layout.swap = TP::SWAP_DESCRIPTOR;
  Bytes page(PAGE_BYTES, 0);
  TP(layout, page.data(), PAGE_BYTES, 16).Build(nullptr, 0, TP::TABLE_MAIN, 2048);
  EXPECT_EQ(At(page, 512, 7), Hex({0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF}));
  Bytes want = At(page, 0, 528);
  ComputeNFC_ECC(want.data(), want.data() + 519);
  EXPECT_EQ(At(page, 519, 9), At(want, 519, 9)) << "the parity of the exchanged bytes";
  TP(layout, page.data(), PAGE_BYTES, 8).Build(nullptr, 0, TP::TABLE_MAIN, 2048);
  EXPECT_EQ(At(page, 512, 4), Hex({'B', 'b', 't', '0'})) << "x8 unchanged";
}

// Map pages: every segment the reader reaches carries the signature (main or mirror) and its own
// code, which the reader checks; the first segment that fails ends the page, the bad blocks of
// the segments before it are taken.
const TP::Field MAP_FIELDS[] = {{514, 0, 4, {TP::SEGMENTS_REACHED, 0}, true}, {512, 4, 1, {TP::SEGMENTS_MASK, 2}, false}};
const TP::Code MAP_CODES[] = {{RsSectorEncode, 0, 512, 518, 10, TP::ALL_SEGMENTS}};
const TP::Layout MAP = {528, 512, MAP_FIELDS, MAP_CODES, TP::RESET_BODY, TP::SWAP_NONE, {TP::SEGMENTS_REACHED, 0},
                        true, true};

TEST(TablePageLayouts, MapPageSegmentsCheckedOneByOne) {
  Bytes page(PAGE_BYTES, 0x5A);
  TP tp(MAP, page.data(), PAGE_BYTES);
  const auto list = ListOf({1, 2048, 4095});
  tp.Build(list.data(), 3, TP::TABLE_MIRROR, BLOCKS);
  for (u32 s = 0; s < 3; ++s) EXPECT_EQ(At(page, 528 * s + 514, 4), Hex({'1', 't', 'b', 'B'})) << s;
  EXPECT_EQ(At(page, 528 * 3 + 514, 4), Bytes(4, 0x5A)) << "segment 3 starts past the device";
  EXPECT_EQ(page[528 + 512], 0x01);
  EXPECT_EQ(page[512], 0x5A);
  EXPECT_EQ(page[513], 0x5A);
  u8 parity[10];
  RsSectorEncode(page.data() + 528 * 3, parity);
  EXPECT_EQ(At(page, 528 * 3 + 518, 10), Bytes(parity, parity + 10)) << "every segment's code";

  struct Row {
    const char* name;
    u32 offset;  // of the byte changed; 0: none
    TP::CHECK_E why;
    std::vector<u32> read;
  } rows[] = {
      {"intact", 0, TP::CHECK_PASSED, {1, 2048, 4095}},
      {"segment 1 parity", 528 + 520, TP::CHECK_CODE, {1}},
      {"segment 0 signature", 516, TP::CHECK_DESCRIPTOR, {}},
      {"segment 2 signature", 2 * 528 + 514, TP::CHECK_DESCRIPTOR, {1, 2048, 4095}},
      {"segment 3: not read", 3 * 528 + 514, TP::CHECK_PASSED, {1, 2048, 4095}},
  };
  for (const Row& row : rows) {
    Bytes bent = page;
    if (row.offset) bent[row.offset] ^= 0x10;
    std::vector<u32> read;
    TP::CHECK_E why = TP::CHECK_PASSED;
    EXPECT_EQ(TP(MAP, bent.data(), PAGE_BYTES).Read(BLOCKS, [&](u32 b) { read.push_back(b); }, &why),
              row.why == TP::CHECK_PASSED)
        << row.name;
    EXPECT_EQ(why, row.why) << row.name;
    EXPECT_EQ(read, row.read) << row.name;
  }
}

TEST(TablePageLayouts, LaterPagesDescribeLaterBlocks) {
  Bytes page(PAGE_BYTES, 0xFF);
  TP tp(TP::NFC_LAYOUT, page.data(), PAGE_BYTES, 8, 8192);
  EXPECT_FALSE(tp.Clear(100));
  EXPECT_TRUE(tp.Clear(8193));
  EXPECT_EQ(page[0], 0xF3);
  std::vector<u32> bad;
  tp.Bad(20000, [&](u32 b) { bad.push_back(b); });
  EXPECT_EQ(bad, std::vector<u32>{8193});
}

}  // namespace
