// The Hamming sector codes: known answers for fixed sectors, and the code checked against its
// definition on random sectors.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "HammingEcc.h"

namespace {

using Code = std::array<u8, 3>;
using Sector = std::vector<u8>;

Sector OneBit(u32 byte, u32 bit) {
  Sector s(512, 0);
  s[byte] = u8(1u << bit);
  return s;
}

// The result is copied out at once because EccGen3 leaves it in the global ecc_gen, which the next
// call overwrites. The argument false asks for the code without inversion.
Code Plain(const Sector& s) {
  EccGen3(s.data(), false);
  return {ecc_gen[0], ecc_gen[1], ecc_gen[2]};
}

u8 P(u32 x) { return u8(__builtin_popcount(x) & 1); }

// The sector code straight from its definition, with byte i at address addr(i).
template <class Addr>
Code Definition(const Sector& d, Addr addr) {
  u32 lp[18] = {};
  u8 x = 0;
  for (u32 i = 0; i < 512; ++i) {
    x ^= d[i];
    // Each of the nine address bits has a pair of parities, the even index for bytes where that
    // bit is 0 and the odd index where it is 1. Byte 256 has only address bit 8 set, so it goes to
    // lp[17] and to the even member of the other eight pairs.
    for (u32 k = 0; k < 9; ++k) lp[2 * k + ((addr(i) >> k) & 1)] ^= P(d[i]);
  }
  Code c{};
  // Line parities 0 to 15 fill the first two bytes. The third holds lp[16] and lp[17] in bits 0
  // and 1 and the column parities in bits 2 to 7. For byte 0, bit 0 the even lines give 0x55,
  // 0x55, and the third byte is 0x01 + 0x54 = 0x55.
  for (u32 j = 0; j < 8; ++j) c[0] |= u8(lp[j] << j), c[1] |= u8(lp[8 + j] << j);
  const u8 cp[6] = {P(x & 0x55), P(x & 0xAA), P(x & 0x33), P(x & 0xCC), P(x & 0x0F), P(x & 0xF0)};
  c[2] = u8(lp[16] | lp[17] << 1);
  for (u32 j = 0; j < 6; ++j) c[2] |= u8(cp[j] << (j + 2));
  return c;
}

struct KnownRow {
  const char* what;
  Sector data;
  Code plain;
};

TEST(Hamming, EccGen3KnownAnswers) {
  // All FF gives zeros like an empty sector, since each byte has an even number of ones and 512
  // equal bytes cancel in the XOR. The inverted form is checked on the same rows.
  const KnownRow rows[] = {
      {"zeros", Sector(512, 0), {0x00, 0x00, 0x00}},
      {"all FF", Sector(512, 0xFF), {0x00, 0x00, 0x00}},
      {"byte 0 bit 0", OneBit(0, 0), {0x55, 0x55, 0x55}},
      {"byte 0 bit 7", OneBit(0, 7), {0x55, 0x55, 0xA9}},
      {"byte 511 bit 0", OneBit(511, 0), {0xAA, 0xAA, 0x56}},
      {"byte 256 bit 0", OneBit(256, 0), {0x55, 0x55, 0x56}},
  };
  for (const KnownRow& row : rows) {
    EXPECT_EQ(Plain(row.data), row.plain) << row.what;
    EccGen3(row.data.data(), true);
    EXPECT_EQ((Code{ecc_gen[0], ecc_gen[1], ecc_gen[2]}), (Code{u8(~row.plain[0]), u8(~row.plain[1]), u8(~row.plain[2])}))
        << row.what;
  }
}

TEST(Hamming, RandomSectorsFollowTheDefinition) {
  std::mt19937 rng(7);
  for (int n = 0; n < 50; ++n) {
    Sector s(512);
    for (u8& b : s) b = u8(rng());
    const Code plain = Definition(s, [](u32 i) { return i; });
    EXPECT_EQ(Plain(s), plain);
    Code complemented{};
    ecc_gen[0] = 0x11;
    EccGen_S(s.data(), complemented.data());
    EXPECT_EQ(ecc_gen[0], 0x11) << "EccGen_S leaves ecc_gen alone";
    EXPECT_EQ(complemented, (Code{u8(~plain[0]), u8(~plain[1]), u8(~plain[2])}));
    make_ecc_512(s.data());
    // make_ecc_512 numbers the bytes of each 32-bit word from the other end, so byte i counts at
    // address i ^ 3. Byte 3 therefore acts as address 0, and byte 0 as address 3.
    EXPECT_EQ((Code{ecc_gen[0], ecc_gen[1], ecc_gen[2]}), Definition(s, [](u32 i) { return i ^ 3; }));
  }
}

TEST(Hamming, MakeEcc512TakesLittleEndianWords) {
  make_ecc_512(OneBit(3, 0).data());
  EXPECT_EQ((Code{ecc_gen[0], ecc_gen[1], ecc_gen[2]}), (Code{0x55, 0x55, 0x55}));
  make_ecc_512(OneBit(0, 0).data());
  EXPECT_EQ((Code{ecc_gen[0], ecc_gen[1], ecc_gen[2]}), (Code{0x5A, 0x55, 0x55}));
}

TEST(Hamming, ColumnParityTable) {
  EXPECT_EQ(HammingColumnParity(1), 0x55);
  EXPECT_EQ(HammingColumnParity(2), 0x59);
  EXPECT_EQ(HammingColumnParity(3), 0x0C);
  // Bit 0 of an entry tells whether the byte has odd parity, and bit 1 stays clear. The column
  // parities sit in bits 2 to 7, the places they have in the third code byte.
  for (u32 v = 0; v < 256; ++v) {
    EXPECT_EQ(HammingColumnParity(u8(v)) & 1, P(v)) << v;
    EXPECT_EQ(HammingColumnParity(u8(v)) & 2, 0) << v;
  }
}

TEST(Hamming, SixteenByteImage) {
  struct Row {
    u32 half;
    std::array<u8, 6> code;
  } rows[] = {{0, {0xAA, 0xAA, 0x00, 0x2A, 0x00, 0x00}}, {1, {0x55, 0x55, 0x00, 0x15, 0x00, 0x00}}};
  for (const Row& row : rows) {
    std::vector<u8> d1(256, 0), d2(256, 0);
    (row.half == 0 ? d1 : d2)[0] = 1;
    u8 out[16] = {};
    yaffs_ECCCalculate(d1.data(), d2.data(), out);
    // The six code bytes sit at offsets 8 to 13 and the rest stay 0xFF. Sectors of zeros give code
    // bytes of 0, which keeps them apart from the unused bytes.
    for (u32 i = 0; i < 16; ++i)
      EXPECT_EQ(out[i], (i >= 8 && i < 14) ? row.code[i - 8] : 0xFF) << "half " << row.half << " byte " << i;
  }
  std::vector<u8> zeros(256, 0);
  u8 out[16];
  yaffs_ECCCalculate(zeros.data(), zeros.data(), out);
  for (u32 i = 8; i < 14; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(Hamming, StreamSplitReadsWordsLowByteFirst) {
  std::vector<u8> bytes(512, 0);
  bytes[1] = 0x80;  // word 0 = 0x8000
  bytes[2] = 0x01;  // word 1 = 0x0001
  bytes[5] = 0x40;  // word 2 = 0x4000
  std::vector<u16> words(256);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  u8 a[256], b[256];
  stream_split(words.data(), a, b);
  // Bit 15 of a word lands in bit 7 of a, bit 14 in bit 7 of b, and bit 0 in bit 0 of b.
  // EccGen_QRN6B must equal this split followed by yaffs_ECCCalculate over all 16 bytes.
  EXPECT_EQ(a[0], 0x80);
  EXPECT_EQ(b[0], 0x00);
  EXPECT_EQ(a[1], 0x00);
  EXPECT_EQ(b[1], 0x01);
  EXPECT_EQ(a[2], 0x00);
  EXPECT_EQ(b[2], 0x80);

  u8 out[16], expect[16];
  EccGen_QRN6B(words.data(), out);
  yaffs_ECCCalculate(a, b, expect);
  EXPECT_EQ(0, std::memcmp(out, expect, 16));
}

}  // namespace
