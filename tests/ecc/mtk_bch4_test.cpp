// MediaTek 4-bit BCH sector encoder.
#include <gtest/gtest.h>

#include "BrcmBch.h"
#include "EccReference.h"
#include "FrameFixture.h"
#include "MtkBch4.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Encoded(Bytes s) {
  MtkBch4Codec::make_ecc_512_4bit_v31(s.data());
  return s;
}

TEST(MtkBch4, KnownAnswers) {
  EXPECT_EQ(Encoded(Bytes(528, 0)), Bytes(528, 0));

  Bytes abc(528, 0);
  abc[0] = 'a', abc[1] = 'b', abc[2] = 'c';
  auto e = Encoded(abc);
  EXPECT_EQ(Bytes(e.begin() + 520, e.end()), (Bytes{0x10, 0x6B, 0xC2, 0x51, 0x6A, 0x0D, 0x06, 0x00}));

  Bytes spare(528, 0);
  spare[520] = spare[526] = spare[527] = 0xFF;
  e = Encoded(spare);
  EXPECT_EQ(e[520], 0x00);
  EXPECT_EQ(e[526], 0xF0);
  EXPECT_EQ(e[527], 0xFF);

  // Byte 519 = 0x80 is x^52: the parity is g(x) below x^52, x^k at byte (4211 - k) / 8.
  Bytes top(528, 0);
  top[519] = 0x80;
  e = Encoded(top);
  Bytes expect(528, 0);
  expect[519] = 0x80;
  for (int k = 0; k < 52; ++k)
    if (gtx13_4[k]) expect[(4211 - k) / 8] |= u8(1 << ((4211 - k) % 8));
  EXPECT_EQ(e, expect);
}

// The encoder's bit-array path: bits spread in reverse, the bit-serial divider, gathered back.
TEST(MtkBch4, MatchesTheBitArrayEncoder) {
  MtkBch4Codec codec;
  ASSERT_EQ(codec.BCHECC_Init(4, 512, 16, 8), 0);
  for (unsigned seed : {1u, 2u, 3u}) {
    auto sector = eccref::RandomBytes(528, seed);
    std::vector<char> bits(4224);
    for (int i = 0; i < 528; ++i)
      for (int j = 0; j < 8; ++j) bits[4224 - 8 * i - j - 1] = char((sector[i] >> j) & 1);
    codec.BCHECC_Encode(bits.data());
    Bytes gathered(528, 0);
    for (int i = 0; i < 528; ++i)
      for (int j = 0; j < 8; ++j) gathered[i] |= u8((bits[4224 - 8 * i - j - 1] & 1) << j);
    auto e = Encoded(sector);
    EXPECT_EQ(e, gathered) << "seed " << seed;
    // The codeword: bytes 0..526 least significant bit first, 4212 bits.
    auto stream = eccref::LsbFirst(e.data(), 527);
    stream.resize(4212);
    std::vector<u32> g(gtx13_4.begin(), gtx13_4.end());
    EXPECT_TRUE(eccref::AllZero(eccref::Remainder(stream, g))) << "seed " << seed;
  }
  codec.BCHECC_DeInit();
}

class MtkBch4Args : public FrameTest {};

TEST_F(MtkBch4Args, InitRejectsCodesThatDoNotFit) {
  MtkBch4Codec codec;
  EXPECT_THROW(codec.BCHECC_Init(5, 512, 16, 8), sim::FirmwareError);   // 65 parity bits > 64
  EXPECT_THROW(codec.BCHECC_Init(4, 1020, 16, 8), sim::FirmwareError);  // beyond 8191 bits
  EXPECT_THROW(codec.BCHECC_Init(0, 512, 16, 8), sim::FirmwareError);
  std::vector<char> bits(4224, 0);
  EXPECT_THROW(codec.BCHECC_Encode(bits.data()), sim::FirmwareError);
  EXPECT_EQ(fw.LiveAllocations(), 0u);
}

}  // namespace
