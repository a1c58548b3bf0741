// Boot-ROM BCH code over GF(2^15), t = 16.
#include <gtest/gtest.h>

#include <memory>

#include "BchGenerator.h"
#include "BootRomBch.h"
#include "EccReference.h"

namespace {

// Built on the first call and kept for the life of the program, so each caller gets the same
// object. Generator() relies on that: it calls this twice and uses the two pointers as one range,
// which is valid only if both point into the same array.
const BCH& Code() {
  static const auto code = std::make_unique<BCH>();
  return *code;
}

// One u32 per coefficient, index k holding that of x^k. The + 1 takes in the leading coefficient,
// so the tests can index 0 to 240.
std::vector<u32> Generator() { return {Code().generator(), Code().generator() + BCH::PARITY_BITS + 1}; }

// ecc[j] bit k = coefficient 8j + 7 - k.
std::vector<u8> PackParity(const std::vector<u32>& r) {
  std::vector<u8> ecc(BCH::ECC_BYTES, 0);
  // Coefficient 10, for example, goes to byte 1 under the mask 0x80 >> 2 = 0x20.
  for (int c = 0; c < BCH::PARITY_BITS; ++c)
    if (r[c]) ecc[c / 8] |= u8(0x80 >> (c % 8));
  return ecc;
}

std::vector<u8> Encode(const std::vector<u8>& data) {
  std::vector<u8> ecc(BCH::ECC_BYTES);
  CalBootRomEcc(data.data(), ecc.data());
  return ecc;
}

TEST(BootRomBch, TablesFollowFromTheField) {
  EXPECT_EQ(BCH::exp2IntConversionTable[0], 1u);
  EXPECT_EQ(BCH::exp2IntConversionTable[14], 16384u);
  EXPECT_EQ(BCH::exp2IntConversionTable[15], 3u);  // x^15 = x + 1
  EXPECT_EQ(BCH::exp2IntConversionTable[16], 6u);
  // α^32767 is 1, yet the entry at 32767 has to be 0, so an exponent must be reduced below 32767
  // before it is looked up here.
  EXPECT_EQ(BCH::exp2IntConversionTable[32767], 0u);
  EXPECT_EQ(BCH::root.front(), 1u);
  for (size_t i = 1; i < BCH::root.size(); ++i) EXPECT_LT(BCH::root[i - 1], BCH::root[i]);
}

TEST(BootRomBch, GeneratorIsTheProductOfTheMinimalPolynomials) {
  const auto g = Generator();
  EXPECT_EQ(g[0], 1u);
  EXPECT_EQ(g[240], 1u);
  constexpr auto expect = bchgen::AllGenerators<15, 0x8003, 16>()[16];
  // The expected generator is packed 64 coefficients to a word, lowest first: coefficient 70 is
  // bit 6 of word 1.
  for (int k = 0; k <= 240; ++k) {
    ASSERT_LE(g[k], 1u);
    EXPECT_EQ(g[k], (expect[k / 64] >> (k % 64)) & 1) << "coefficient " << k;
  }
  // α^1 .. α^32 are roots.
  eccref::Field f(15, 0x8003);
  // 32 is 2t for t = 16. The terms present in g are summed as powers of α, the largest exponent
  // being 32 · 240 = 7680.
  for (unsigned i = 1; i <= 32; ++i) {
    u32 v = 0;
    for (int k = 0; k <= 240; ++k)
      if (g[k]) v ^= f.Pow(i * unsigned(k));
    EXPECT_EQ(v, 0u) << "α^" << i;
  }
}

TEST(BootRomBch, KnownAnswers) {
  std::vector<u8> data(BCH::DATA_BYTES, 0);
  // A zero message must give zero parity, which rules out a preset or a final inversion.
  EXPECT_EQ(Encode(data), std::vector<u8>(BCH::ECC_BYTES, 0));
  // x^240: the remainder is the generator below x^240.
  data[2079] = 0x80;
  const auto g = Generator();
  std::vector<u32> low(g.begin(), g.begin() + 240);
  EXPECT_EQ(Encode(data), PackParity(low));
}

TEST(BootRomBch, FastEncoderMatchesTheBitSerialDivision) {
  for (unsigned seed : {1u, 2u, 3u}) {
    auto data = eccref::RandomBytes(BCH::DATA_BYTES, seed);
    std::vector<u32> message(BCH::MESSAGE_BITS), parity(BCH::PARITY_BITS);
    // Byte 0 bit 0 becomes the highest message coefficient and the index drops by one per bit, so
    // byte 1 bit 2 sits 10 below the top.
    for (int j = 0; j < BCH::DATA_BYTES; ++j)
      for (int k = 0; k < 8; ++k) message[BCH::MESSAGE_BITS - 1 - (8 * j + k)] = (data[j] >> k) & 1;
    Code().encode(message.data(), parity.data());
    auto ecc = Encode(data);
    EXPECT_EQ(ecc, PackParity(parity)) << "seed " << seed;

    // The codeword, least significant bit first: the data, then ecc[29] down to ecc[0].
    std::vector<u8> word = data;
    // Coefficient 239 is bit 0 of ecc[29], so reading the bytes backwards, low bit first, yields
    // the parity from the highest coefficient down to 0, as the division expects.
    for (int j = BCH::ECC_BYTES - 1; j >= 0; --j) word.push_back(ecc[j]);
    EXPECT_TRUE(eccref::AllZero(eccref::Remainder(eccref::LsbFirst(word.data(), word.size()), Generator())));
  }
}

TEST(BootRomBch, Linear) {
  auto a = eccref::RandomBytes(BCH::DATA_BYTES, 7), b = eccref::RandomBytes(BCH::DATA_BYTES, 8);
  std::vector<u8> c(BCH::DATA_BYTES);
  for (int i = 0; i < BCH::DATA_BYTES; ++i) c[i] = a[i] ^ b[i];
  auto ea = Encode(a), eb = Encode(b), ec = Encode(c);
  for (int i = 0; i < BCH::ECC_BYTES; ++i) EXPECT_EQ(ec[i], ea[i] ^ eb[i]);
}

}  // namespace
