// Binary Galois field and the 10-bit Reed-Solomon sector code.
#include <gtest/gtest.h>

#include <memory>

#include "BinaryGaloisField.h"
#include "EccReference.h"
#include "FrameFixture.h"

namespace {

using Bytes = std::vector<u8>;

TEST(BinaryGaloisField, KnownAnswers) {
  auto gf = std::make_unique<BinaryGaloisField>(10);
  // 1033 is 0x409, x^10 + x^3 + 1, so x^10 reduces to x^3 + 1 = 0x009. That is why antilog[10] and
  // the product 0x200 · 2 are both 9.
  EXPECT_EQ(gf->polynomial, 1033u);
  EXPECT_EQ(gf->count, 1024u);
  EXPECT_EQ(gf->antilog[1], 2);
  EXPECT_EQ(gf->antilog[10], 0x009);
  EXPECT_EQ(gf->antilog[1023], 1);
  // The logarithm of 1 is stored as q - 1 = 1023, not as 0.
  EXPECT_EQ(gf->log[1], 1023);
  EXPECT_EQ(gf->Multiply(0x200, 2), 0x009u);
  EXPECT_EQ(gf->Multiply(0x2AB, 1), 0x2ABu);
  EXPECT_EQ(gf->Multiply(0, 0x155), 0u);
  EXPECT_EQ(BinaryGaloisField::Order(0x409), 10);
  // Order gives the index of the highest set bit, so 0 and 1 both return 0 and cannot be told
  // apart by it.
  EXPECT_EQ(BinaryGaloisField::Order(1), 0);
  EXPECT_EQ(BinaryGaloisField::Order(0), 0);
  EXPECT_EQ(BinaryGaloisField::Order(0x80000000), 31);
  // Exponents reduce modulo q - 1, negative ones included.
  EXPECT_EQ(gf->AlphaFromIndex(1023 + 5), gf->antilog[5]);
  EXPECT_EQ(gf->AlphaFromIndex(-1), gf->antilog[1022]);
  // -2046 is -2 · 1023 and so reduces to exponent 0. The C++ % operator keeps the sign of a
  // negative operand, so a plain remainder would not bring -1 to 1022.
  EXPECT_EQ(gf->AlphaFromIndex(-2046), 1u);
  BinaryGaloisField copy(*gf);
  EXPECT_EQ(copy.antilog[700], gf->antilog[700]);
}

// Every default polynomial of degree 2..10 is primitive: α runs through all non-zero elements.
TEST(BinaryGaloisField, DefaultPolynomialsArePrimitive) {
  for (int m = 2; m <= 10; ++m) {
    auto gf = std::make_unique<BinaryGaloisField>(m);
    const u32 q = 1u << m;
    std::vector<bool> seen(q, false);
    // q - 1 values that are non-zero, below q and all different must be the whole multiplicative
    // group. For m = 2 these are 1, 2 and 3.
    for (u32 i = 0; i + 1 < q; ++i) {
      u32 a = gf->antilog[i];
      ASSERT_TRUE(a > 0 && a < q && !seen[a]) << "m " << m << " i " << i;
      seen[a] = true;
      EXPECT_EQ(gf->log[a], i ? i : q - 1);
    }
  }
}

class GaloisFieldArgs : public FrameTest {};

TEST_F(GaloisFieldArgs, DegreeBeyondTheTablesIsError39) {
  // Degrees from both sides of the range 2..10 that the test above constructs.
  for (int m : {11, 16, 1, -3}) {
    try {
      BinaryGaloisField gf(m);
      ADD_FAILURE() << "degree " << m << " accepted";
    } catch (const sim::FirmwareError& e) {
      EXPECT_EQ(e.code, 39u);
    }
  }
}

Bytes Parity(const Bytes& d) {
  // The 0xEE fill makes a parity byte the encoder failed to write visible in the comparisons.
  Bytes p(RS_PARITY_BYTES, 0xEE);
  RsSectorEncode(d.data(), p.data());
  return p;
}

TEST(RsSectorCode, KnownAnswers) {
  EXPECT_EQ(Parity(Bytes(512, 0)), Bytes(10, 0));
  EXPECT_EQ(Parity(Bytes(512, 0xFF)), (Bytes{0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14}));
}

// Data symbols then P7..P0 vanish at α^1..α^8; the code is linear.
TEST(RsSectorCode, CodewordHasTheGeneratorsRoots) {
  auto gf = std::make_unique<BinaryGaloisField>(10);
  for (unsigned seed : {1u, 2u, 3u}) {
    auto d = eccref::RandomBytes(512, seed);
    auto p = Parity(d);
    auto bits = eccref::LsbFirst(p.data(), 10);
    std::vector<u32> P(8, 0);
    // The ten bytes hold eight 10-bit symbols, low bit first. Symbol 1 starts at bit 10: bits 2..7
    // of byte 1, then bits 0..3 of byte 2.
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 10; ++k) P[i] |= u32(bits[10 * i + k]) << k;
    for (int r = 1; r <= 8; ++r) {
      u32 a = gf->AlphaFromIndex(r), acc = 0;
      // Horner's rule with the first data byte as the highest coefficient. Each byte is one 10-bit
      // symbol whose top two bits are 0, so the codeword has 512 + 8 = 520 symbols.
      for (u8 s : d) acc = gf->Multiply(acc, a) ^ s;
      for (int i = 7; i >= 0; --i) acc = gf->Multiply(acc, a) ^ P[i];
      EXPECT_EQ(acc, 0u) << "seed " << seed << " α^" << r;
    }
  }
  auto a = eccref::RandomBytes(512, 4), b = eccref::RandomBytes(512, 5);
  Bytes c(512);
  for (int i = 0; i < 512; ++i) c[i] = a[i] ^ b[i];
  auto pa = Parity(a), pb = Parity(b), pc = Parity(c);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pc[i], pa[i] ^ pb[i]);
}

TEST(RsSectorCode, GeneratorHasItsRoots) {
  auto gf = std::make_unique<BinaryGaloisField>(10);
  u32 g[9];
  RsGeneratorBuild(*gf, g);
  // Nine coefficients for degree 8, with a leading 1; the loop below evaluates them from g[8]
  // down.
  EXPECT_EQ(g[8], 1u);
  for (int r = 1; r <= 8; ++r) {
    u32 a = gf->AlphaFromIndex(r), acc = 0;
    for (int i = 8; i >= 0; --i) acc = gf->Multiply(acc, a) ^ g[i];
    EXPECT_EQ(acc, 0u) << "α^" << r;
  }
}

}  // namespace
