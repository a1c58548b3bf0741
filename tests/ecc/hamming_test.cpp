// Hamming sector codes: Monahans 6-byte, 3-byte line/column code, MediaTek codes.
#include <gtest/gtest.h>

#include <bitset>

#include "EccReference.h"
#include "FrameFixture.h"
#include "Hamming256.h"
#include "MonahansHamming6.h"
#include "MtkHamming.h"

namespace {

using Bytes = std::vector<u8>;

// Fills n bytes with one value and then overwrites the listed positions. Indices are not checked
// and must be below n; if one is repeated, the last entry wins.
Bytes Sector(size_t n, std::initializer_list<std::pair<size_t, u8>> set, u8 fill = 0) {
  Bytes d(n, fill);
  for (auto [i, v] : set) d[i] = v;
  return d;
}

// The 0xEE fill exposes code bytes that were not written.
Bytes Monahans6(const Bytes& d, u8 ws) {
  Bytes e(6, 0xEE);
  ECC_Monahans_6BYTE(d.data(), e.data(), ws);
  return e;
}

TEST(MonahansHamming6, KnownAnswers) {
  // The two word sizes spread the same bit differently: for byte 0 bit 0, size 1 keeps all eleven
  // code bits in the first three bytes, while size 2 moves one of them into byte 3.
  struct Row {
    Bytes data;
    u8 ws;
    Bytes ecc;
  } rows[] = {
      {Sector(512, {}), 1, {0, 0, 0, 0, 0, 0}},
      {Sector(512, {}), 2, {0, 0, 0, 0, 0, 0}},
      {Sector(512, {}, 0xFF), 1, {0, 0, 0, 0, 0, 0}},
      {Sector(512, {}, 0xFF), 2, {0, 0, 0, 0, 0, 0}},
      {Sector(512, {{0, 0x01}}), 1, {0x55, 0x55, 0x15, 0, 0, 0}},
      {Sector(512, {{0, 0x01}}), 2, {0x45, 0x55, 0x15, 0x04, 0, 0}},
  };
  for (const Row& r : rows) EXPECT_EQ(Monahans6(r.data, r.ws), r.ecc) << "word size " << int(r.ws);
}

// One flipped bit changes eleven bits of its own code (all of one bit-position parity).
TEST(MonahansHamming6, SingleBitChangesElevenBitsOfOneCode) {
  auto base = eccref::RandomBytes(512, 11);
  for (u8 ws : {1, 2}) {
    auto e0 = Monahans6(base, ws);
    // The step 37 is odd, so the samples go through all eight bit positions of a byte without
    // trying each of the 4096 bits.
    for (size_t bit = 0; bit < 4096; bit += 37) {
      auto d = base;
      d[bit / 8] ^= u8(1 << (bit % 8));
      auto e1 = Monahans6(d, ws);
      u64 diff = 0;
      for (int j = 0; j < 6; ++j) diff |= u64(e0[j] ^ e1[j]) << (8 * j);
      EXPECT_EQ(std::bitset<64>(diff).count(), 11u) << "bit " << bit;
      // The two masks separate even and odd positions of the 48-bit difference. As booleans they
      // may differ only if the change lies wholly in one of the two.
      bool even = diff & 0x555555555555ull, odd = diff & 0xAAAAAAAAAAAAull;
      EXPECT_NE(even, odd) << "bit " << bit;
    }
  }
}

class HammingArgs : public FrameTest {};

TEST_F(HammingArgs, MonahansWordSizeIsOneOrTwo) {
  Bytes d(512, 0), e(6, 0xEE);
  EXPECT_THROW(ECC_Monahans_6BYTE(d.data(), e.data(), 3), sim::FirmwareError);
  // The word size must be rejected before anything is written to the output.
  EXPECT_EQ(e, Bytes(6, 0xEE));
}

TEST(Compute256, KnownAnswers) {
  // The code is stored inverted, so a zero sector gives 0xFF bytes. The low two bits of the third
  // byte stay 1 in these rows.
  struct Row {
    Bytes data, ecc;
  } rows[] = {
      {Sector(256, {}), {0xFF, 0xFF, 0xFF}},
      {Sector(256, {{0, 0x01}}), {0xAA, 0xAA, 0xAB}},
      {Sector(256, {{255, 0x80}}), {0x55, 0x55, 0x57}},
  };
  for (const Row& r : rows) {
    Bytes e(3);
    Compute256(r.data.data(), e.data());
    EXPECT_EQ(e, r.ecc);
  }
  Bytes e(6);
  ECC_Monahans_2_3BByte(Sector(512, {}).data(), e.data());
  EXPECT_EQ(e, Bytes(6, 0xFF));
  // Each 256-byte half has its own three code bytes. Byte 1 here gives the code Compute256 gives
  // for byte 0, and byte 254 of the second half that for byte 255: the bytes of each 16-bit pair
  // count in swapped order.
  ECC_Monahans_2_3BByte(Sector(512, {{1, 0x01}}).data(), e.data());
  EXPECT_EQ(e, (Bytes{0xAA, 0xAA, 0xAB, 0xFF, 0xFF, 0xFF}));
  ECC_Monahans_2_3BByte(Sector(512, {{256 + 254, 0x80}}).data(), e.data());
  EXPECT_EQ(e, (Bytes{0xFF, 0xFF, 0xFF, 0x55, 0x55, 0x57}));
}

// The code locates a single flipped bit: line parities give the byte, column parities the bit.
TEST(Compute256, LocatesASingleFlip) {
  auto base = eccref::RandomBytes(256, 3);
  Bytes e0(3), e1(3);
  Compute256(base.data(), e0.data());
  for (int bit = 0; bit < 2048; bit += 13) {
    auto d = base;
    d[bit / 8] ^= u8(1 << (bit % 8));
    Compute256(d.data(), e1.data());
    // Flipping byte 255 bit 7 gives the difference 0xAAAAA8: bits 23, 21, .. 9 are all set, so the
    // byte is 255, and bits 7, 5, 3 give bit 7.
    u32 diff = u32(e0[0] ^ e1[0]) << 16 | u32(e0[1] ^ e1[1]) << 8 | u32(e0[2] ^ e1[2]);
    u32 byte = 0, k = 0;
    for (int i = 0; i < 8; ++i) byte |= ((diff >> (9 + 2 * i)) & 1) << i;  // A7..A0 at bits 23, 21, ..
    for (int i = 0; i < 3; ++i) k |= ((diff >> (3 + 2 * i)) & 1) << i;     // E2..E0 at bits 7, 5, 3
    EXPECT_EQ(byte, u32(bit / 8)) << "bit " << bit;
    EXPECT_EQ(k, u32(bit % 8)) << "bit " << bit;
    // Eleven address bits, eight for the byte and three for the bit, each have a pair of parities,
    // and a flip changes exactly one of each pair.
    EXPECT_EQ(std::bitset<24>(diff).count(), 11u) << "bit " << bit;
  }
}

TEST(MtkHamming, KnownAnswers) {
  auto abc = [](size_t n) { return Sector(n, {{0, 'a'}, {1, 'b'}, {2, 'c'}}); };
  // Bytes 2 and 3 hold the XOR of the addresses of all set bits, bytes 0 and 1 the XOR of their
  // 12-bit complements. Byte 511 bit 0 has address 0xFF8 and complement 0x007. The ten set bits of
  // "abc" XOR to 0x00B, and being even in number they leave the same value in both halves.
  struct Row {
    Bytes data, ecc;
  } sector[] = {
      {Sector(512, {}), {0, 0, 0, 0}},
      {abc(512), {0x0B, 0x00, 0x0B, 0x00}},
      {Sector(512, {{0, 0x01}}), {0xFF, 0x0F, 0x00, 0x00}},
      {Sector(512, {{511, 0x01}}), {0x07, 0x00, 0xF8, 0x0F}},
  };
  for (const Row& r : sector) {
    Bytes e(4);
    GetECCVal(r.data.data(), e.data());
    EXPECT_EQ(e, r.ecc);
  }
  Row half[] = {
      {Sector(256, {}), {0x7F, 0xF7, 0xFF}},
      {abc(256), {0x7F, 0x47, 0xF4}},
      {Sector(256, {{0, 0x01}}), {0x00, 0x07, 0xFF}},
  };
  for (const Row& r : half) {
    Bytes e(3);
    // The make_ecc functions take the output first and the data second, the reverse of GetECCVal.
    make_ecc_256_ECC2(e.data(), r.data.data());
    EXPECT_EQ(e, r.ecc);
  }
  Bytes e(2);
  make_ecc_8_ECC2(e.data(), Sector(8, {}).data());
  EXPECT_EQ(e, (Bytes{0x7F, 0x7F}));
  for (int v = 0; v < 256; ++v) EXPECT_EQ(XORTable[v], std::bitset<8>(v).count() % 2) << v;
}

// Bit address 8p + k of a single flip = the change of S (GetECCVal bytes 2, 3).
TEST(MtkHamming, SectorCodeLocatesASingleFlip) {
  auto base = eccref::RandomBytes(512, 4);
  Bytes e0(4), e1(4);
  GetECCVal(base.data(), e0.data());
  for (u32 bit = 0; bit < 4096; bit += 29) {
    auto d = base;
    d[bit / 8] ^= u8(1 << (bit % 8));
    GetECCVal(d.data(), e1.data());
    EXPECT_EQ(u32(e0[2] ^ e1[2]) | u32(e0[3] ^ e1[3]) << 8, bit);
    // The complement half is what reveals a flip at address 0: S does not change there, but these
    // 12 bits all do.
    EXPECT_EQ(u32(e0[0] ^ e1[0]) | u32(e0[1] ^ e1[1]) << 8, bit ^ 0xFFF);
  }
}

TEST(MtkHamming, SpareCodeFlipTouchesOneBitOfEachPair) {
  auto base = eccref::RandomBytes(8, 6);
  Bytes e0(2), e1(2);
  make_ecc_8_ECC2(e0.data(), base.data());
  for (int bit = 0; bit < 64; ++bit) {
    auto d = base;
    d[bit / 8] ^= u8(1 << (bit % 8));
    make_ecc_8_ECC2(e1.data(), d.data());
    u32 a = e0[0] ^ e1[0], b = e0[1] ^ e1[1];
    // Six pairs cover the 64 bit addresses. Bit 6 of the first byte changes on every flip, as a
    // parity of the whole would, and the top two bits of the second byte do not change.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(((a >> i) ^ (b >> i)) & 1, 1u) << "bit " << bit << " pair " << i;
    EXPECT_EQ((a >> 6) & 1, 1u);
    EXPECT_EQ(b >> 6, 0u);
  }
}

}  // namespace
