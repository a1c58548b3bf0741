// i.MX NFC Reed-Solomon encoder over GF(2^9).
#include <gtest/gtest.h>

#include <cstring>

#include "EccReference.h"
#include "FrameFixture.h"
#include "ImxRs.h"

namespace {

using Bytes = std::vector<u8>;

// The parity of bytes 0..518 of a segment, computed from a buffer of exactly 519 bytes.
Bytes Parity(const Bytes& segment) {
  // Cutting the copy to its exact length leaves the encoder no parity bytes of the segment to
  // read.
  Bytes in(segment.begin(), segment.begin() + NFC_RS_DATA_BYTES);
  Bytes spare(16, 0x5A);
  EXPECT_EQ(calc_ecc(in.data(), spare.data()), 0);
  // Bytes 512..518 of a segment are covered data that share the 16-byte spare with the parity.
  // calc_ecc may therefore write from spare byte 7 on (519 - 512) and must leave the first seven
  // alone.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(spare[i], 0x5A);
  Bytes direct(9);
  ComputeNFC_ECC(in.data(), direct.data());
  EXPECT_EQ(Bytes(spare.begin() + 7, spare.end()), direct);
  return direct;
}

// An erased segment with a four-byte signature at 512 and 0x01 at 516. The signature must have at
// least four readable bytes.
Bytes TableSector(const char* signature) {
  Bytes s(528, 0xFF);
  std::memcpy(&s[512], signature, 4);
  s[516] = 0x01;
  return s;
}

TEST(ImxRs, Tables) {
  const u32 exp[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 17, 34, 68};
  // The logarithm of 1 is stored as 511, not 0. Entry 0 is also 0, although zero has no logarithm,
  // so a multiplication has to test for zero operands first.
  const u32 log[] = {0, 511, 1, 130, 2, 260, 131, 290, 3, 420, 261, 235};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(dec2gf[i], exp[i]) << i;
    EXPECT_EQ(gf2dec[i], log[i]) << i;
  }
  EXPECT_EQ(dec2gf[511], 1u);
  for (u32 x = 2; x < 512; ++x) EXPECT_EQ(dec2gf[gf2dec[x]], x);
}

TEST(ImxRs, KnownAnswers) {
  // Data and parity are both inverted around the encoder. An erased segment is therefore all-zero
  // symbols with zero parity, stored as 0xFF.
  struct Row {
    const char* name;
    Bytes segment, parity;
  } rows[] = {
      {"erased", Bytes(528, 0xFF), Bytes(9, 0xFF)},
      {"zero", Bytes(528, 0x00), {0x0F, 0xBD, 0xB0, 0x78, 0xC0, 0x40, 0x41, 0xB5, 0x28}},
      {"Bbt0", TableSector("Bbt0"), {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}},
      {"1tbB", TableSector("1tbB"), {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}},
  };
  for (const Row& r : rows) EXPECT_EQ(Parity(r.segment), r.parity) << r.name;
}

TEST(ImxRs, EveryInputBitCounts) {
  auto base = eccref::RandomBytes(528, 21);
  Bytes in(base.begin(), base.begin() + 519), p0(9), p1(9);
  ComputeNFC_ECC(in.data(), p0.data());
  for (int bit = 0; bit < 8 * 519; ++bit) {
    in[bit / 8] ^= u8(1 << (bit % 8));
    ComputeNFC_ECC(in.data(), p1.data());
    // The bit is flipped back so that each pass differs from the base in one bit only.
    in[bit / 8] ^= u8(1 << (bit % 8));
    ASSERT_NE(p1, p0) << "bit " << bit;
  }
}

// The symbols followed by r7..r0 vanish at α^1..α^8.
TEST(ImxRs, CodewordHasTheGeneratorsRoots) {
  // Without the zero test, an operand of 0 would look up logarithm 0 and act as a 1. The sum is
  // reduced modulo 511, the order of the group.
  auto mul = [](u32 a, u32 b) { return a && b ? dec2gf[(gf2dec[a] + gf2dec[b]) % 511] : 0; };
  for (unsigned seed : {1u, 2u, 3u}) {
    auto seg = eccref::RandomBytes(519, seed);
    Bytes parity(9);
    ComputeNFC_ECC(seg.data(), parity.data());
    auto stream = eccref::LsbFirst(seg.data(), 519);
    // The code is defined over the inverted data bits, so the stream is inverted before it is cut
    // into symbols, and the parity is inverted back further down.
    for (auto& b : stream) b ^= 1;
    std::vector<u32> sym;
    for (size_t s = 0; 9 * s < stream.size(); ++s) {
      u32 v = 0;
      // 519 bytes are 4152 bits: 461 full symbols and a last one with 3 bits, whose upper six stay
      // 0. That makes the 462 checked below.
      for (size_t k = 0; k < 9 && 9 * s + k < stream.size(); ++k) v |= u32(stream[9 * s + k]) << k;
      sym.push_back(v);
    }
    ASSERT_EQ(sym.size(), 462u);
    for (auto& b : parity) b = u8(~b);
    auto pbits = eccref::LsbFirst(parity.data(), 9);
    for (int r = 0; r < 8; ++r) {
      u32 v = 0;
      for (int k = 0; k < 9; ++k) v |= u32(pbits[9 * r + k]) << k;
      sym.push_back(v);
    }
    for (u32 i = 1; i <= 8; ++i) {
      u32 acc = 0;
      for (u32 s : sym) acc = mul(acc, dec2gf[i]) ^ s;  // Horner, first symbol highest
      EXPECT_EQ(acc, 0u) << "seed " << seed << " α^" << i;
    }
  }
}

TEST(ImxRs, PackingRoutineStoresAtTheSegmentsParity) {
  auto seg = eccref::RandomBytes(528, 8);
  Bytes parity(9);
  ComputeNFC_ECC(seg.data(), parity.data());
  // Unpack r7..r0 and pack them again with calc_spare.
  Bytes plain(9);
  for (int k = 0; k < 9; ++k) plain[k] = u8(~parity[k]);
  auto bits = eccref::LsbFirst(plain.data(), 9);
  unsigned reg[8] = {};
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 9; ++k) reg[7 - r] |= unsigned(bits[9 * r + k]) << k;
  Bytes out(528, 0);
  // Four pairs stand for the eight registers. The routine inverts them again as it packs, so the
  // result has to equal the stored parity at 519..527.
  EXPECT_EQ(calc_spare(0, 4, reg, out.data()), 0);
  EXPECT_EQ(Bytes(out.begin() + 519, out.end()), parity);
  Bytes untouched(528, 0);
  EXPECT_EQ(calc_spare(1, 4, reg, untouched.data()), 0);
  EXPECT_EQ(untouched, Bytes(528, 0));
}

class ImxRsArgs : public FrameTest {};

TEST_F(ImxRsArgs, PackingTakesOneToFourPairs) {
  // Ten registers are enough for the five pairs asked for below. They are zero, which would be
  // packed as 0xFF, so any write before the refusal would show in the zeroed output.
  unsigned reg[10] = {};
  Bytes out(600, 0);
  EXPECT_THROW(calc_spare(0, 5, reg, out.data()), sim::FirmwareError);
  EXPECT_THROW(calc_spare(0, 0, reg, out.data()), sim::FirmwareError);
  EXPECT_EQ(out, Bytes(600, 0));
}

}  // namespace
