// Table-driven BCH encoders over GF(2^13) and GF(2^14), and Swap4Byte.
#include <gtest/gtest.h>

#include "BrcmBch.h"
#include "EccReference.h"
#include "FrameFixture.h"

namespace {

// Pastes t into the table names, so an entry 8 becomes {8, gtx13_8.data(), gtx14_8.data()}.
#define GTX_ROW(T) {T, gtx13_##T.data(), gtx14_##T.data()},
// One code strength with its generator over each field. The pointers refer to the global tables
// and own nothing.
struct GtxRow {
  unsigned t;
  const u32* g13;
  const u32* g14;
};
// Gtx() finds a row as GTX[t - 1], so the list has to run 1, 2, 3 and on without a gap. The
// generator test looks each row up again by its own t and would fail on a misplaced one.
const GtxRow GTX[] = {BRCM_GTX_LIST(GTX_ROW)};
#undef GTX_ROW

// Returns the m·t + 1 coefficients, lowest first; m = 14, t = 8 gives 113. Any m other than 13
// selects the GF(2^14) table, and t is not range-checked, so callers must pass a listed one.
std::vector<u32> Gtx(int m, int t) {
  const u32* g = m == 13 ? GTX[t - 1].g13 : GTX[t - 1].g14;
  return {g, g + m * t + 1};
}

TEST(BrcmBch, GeneratorTablesAreProductsOfMinimalPolynomials) {
  const eccref::Field f13(13, 0x201B), f14(14, 0x5803);
  for (const GtxRow& row : GTX) {
    EXPECT_EQ(Gtx(13, int(row.t)), eccref::BchGenerator(f13, row.t)) << "gtx13_" << row.t;
    EXPECT_EQ(Gtx(14, int(row.t)), eccref::BchGenerator(f14, row.t)) << "gtx14_" << row.t;
  }
  EXPECT_EQ(Gtx(13, 1), (std::vector<u32>{1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // t = 4 over GF(2^13): the MediaTek generator 0x14523043AB86AB.
  auto g = Gtx(13, 4);
  u64 v = 0;
  // The 53 coefficients are shifted in from the highest down, which leaves coefficient k at bit k
  // of v.
  for (int k = 52; k >= 0; --k) v = (v << 1) | g[k];
  EXPECT_EQ(v, 0x14523043AB86ABull);
}

// The encoder bit by bit: a shift register of n - k stages, then the packing rule.
std::vector<u8> Literal(const std::vector<u8>& data, int m, int n, int k, int t, int eccLen) {
  const auto g = Gtx(m, t);
  std::vector<u8> msg(k, 0);
  // The first data bit is the highest message coefficient. Where the data is shorter than k, the
  // lowest coefficients stay 0: for t = 5, k is 4154 and 519 bytes fill 4152, leaving msg[1] and
  // msg[0] as padding.
  for (size_t q = 0; q < 8 * data.size(); ++q) msg[k - 1 - q] = (data[q / 8] >> (7 - q % 8)) & 1;
  const int r = n - k;
  std::vector<u8> p(r, 0);
  for (int i = k - 1; i >= 0; --i) {
    u8 f = msg[i] ^ p[r - 1];
    // j runs downwards so that p[j - 1] is still the value from before this step. Going upwards
    // would smear one bit through the whole register.
    for (int j = r - 1; j >= 1; --j) p[j] = p[j - 1] ^ (f & g[j]);
    p[0] = f & g[0];
  }
  std::vector<u8> ecc(eccLen, 0);
  for (int i = 0; i < eccLen; ++i)
    for (int b = 0; b < 8; ++b) {
      // c counts down from the top bit of the output. Positions below r are parity; those above
      // are the lowest message coefficients. For t = 5, 9 bytes hold 72 bits: msg[1], msg[0], then
      // 70 parity bits.
      int c = 8 * eccLen - 1 - 8 * i - b;
      ecc[i] = u8(ecc[i] << 1 | (c < r ? p[c] : msg[c - r]));
    }
  return ecc;
}

TEST(BrcmBch, SectorCodeMatchesTheShiftRegister) {
  struct Row {
    int t, dataLen, eccLen;
  } rows[] = {{8, 514, 14}, {4, 521, 7}, {5, 519, 9}, {1, 526, 2}, {40, 458, 70}};
  for (const Row& row : rows) {
    auto data = eccref::RandomBytes(528, unsigned(row.t));
    u8 eccLen = 0;
    // The extra 0xEE byte shows a write past the reported length.
    std::vector<u8> ecc(row.eccLen + 1, 0xEE);
    EXPECT_EQ(BCH_ECC_General(data.data(), ecc.data(), row.t, &eccLen), 0);
    EXPECT_EQ(eccLen, row.eccLen) << "t " << row.t;
    EXPECT_EQ(ecc[row.eccLen], 0xEE) << "t " << row.t;
    ecc.pop_back();
    // The encoder was given all 528 random bytes, while the reference sees only the row's length,
    // so the result may not depend on the bytes beyond it.
    data.resize(row.dataLen);
    EXPECT_EQ(ecc, Literal(data, 14, 4224, 4224 - 14 * row.t, row.t, row.eccLen)) << "t " << row.t;
  }
}

TEST(BrcmBch, ParityMakesACodeword) {
  for (int m : {13, 14}) {
    // With t = 8 the parity is 8m bits, exactly m bytes, so data and parity join into a codeword
    // without padding.
    const int t = 8, n = 4096 + m * t, k = 4096;
    auto data = eccref::RandomBytes(512, unsigned(m));
    std::vector<u8> ecc(m, 0);
    ASSERT_EQ(BRCM_bch(data.data(), ecc.data(), m, n, k, t, 512, m), 0);
    auto word = data;
    word.insert(word.end(), ecc.begin(), ecc.end());
    EXPECT_TRUE(eccref::AllZero(eccref::Remainder(eccref::MsbFirst(word.data(), word.size()), Gtx(m, t))));
    std::vector<u8> zero(512, 0);
    ASSERT_EQ(BRCM_bch(zero.data(), ecc.data(), m, n, k, t, 512, m), 0);
    EXPECT_EQ(ecc, std::vector<u8>(m, 0));
  }
}

class BrcmBchArgs : public FrameTest {};

TEST_F(BrcmBchArgs, InconsistentParametersAreError39) {
  // The last two rows overstep by bytes: 515 · 8 = 4120 exceeds k = 4112, and 529 · 8 = 4232
  // exceeds n = 4224.
  struct Row {
    int m, n, k, t, dataLen, eccLen;
  } rows[] = {
      {12, 4224, 4212, 1, 512, 2},    // field
      {14, 4224, 4112, 41, 512, 14},  // t
      {14, 4224, 4100, 8, 512, 14},   // n - k is not m·t
      {14, 16498, 16386, 8, 512, 14}, // beyond the frame
      {14, 4224, 4112, 8, 515, 14},   // data larger than the message
      {14, 4224, 4112, 8, 514, 529},  // output beyond the codeword
  };
  std::vector<u8> data(600, 0), ecc(600, 0);
  for (const Row& r : rows) {
    try {
      BRCM_bch(data.data(), ecc.data(), r.m, r.n, r.k, r.t, r.dataLen, r.eccLen);
      ADD_FAILURE() << "accepted m " << r.m << " n " << r.n << " k " << r.k << " t " << r.t;
    } catch (const sim::FirmwareError& e) {
      EXPECT_EQ(e.code, 39u);
    }
  }
  EXPECT_EQ(ecc, std::vector<u8>(600, 0));
}

TEST(Swap4Byte, ReversesEachGroup) {
  u8 buf[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8] = {};
  EXPECT_EQ(Swap4Byte(buf, 8, out), 1);
  EXPECT_EQ(std::vector<u8>(out, out + 8), (std::vector<u8>{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(std::vector<u8>(buf, buf + 8), (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A length that is not a multiple of 4 returns 0 and leaves the buffer alone. With a null output
  // and a valid length, the swap is done in place.
  EXPECT_EQ(Swap4Byte(buf, 6, nullptr), 0);
  EXPECT_EQ(std::vector<u8>(buf, buf + 8), (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Swap4Byte(buf, 8, nullptr), 1);
  EXPECT_EQ(std::vector<u8>(buf, buf + 8), (std::vector<u8>{4, 3, 2, 1, 8, 7, 6, 5}));
}

}  // namespace
