// The remainder engine under the BCH encoders: the two-chain division (head and tail divided at
// once, then joined through the shift tables) against the single chain and the bit-serial
// reference, in both state forms, for one to four words, and with the tables 16-byte aligned or
// only 8 (the vector form has a path for each).
#include <gtest/gtest.h>

#include "BchRemainder.h"
#include "EccReference.h"

namespace {

template <bool REFL>
using Div = bchdiv::Divider<8, REFL>;

struct Code {
  unsigned m;
  u32 poly;
  unsigned t;
};
// R = 52, 104, 156, 208 and 240 bits: one to four words, the last with unused low bits but one.
const Code CODES[] = {{13, 0x201B, 4}, {13, 0x201B, 8}, {13, 0x201B, 12}, {13, 0x201B, 16}, {15, 0x8003, 16}};

// The parity bits of a state, coefficient k at index k.
template <bool REFL>
eccref::Bits Coefs(u64* st, unsigned w, unsigned R) {
  // A reflected state holds each word bit-reversed.
  if (REFL)
    for (unsigned i = 0; i < w; ++i) st[i] = bchdiv::Rev64(st[i]);
  eccref::Bits r(R);
  for (unsigned k = 0; k < R; ++k) r[k] = u8(bchdiv::MsbCoef(st, w, R, k));
  return r;
}

template <bool REFL>
void CheckCode(const Code& c, unsigned misalign) {
  const auto g = eccref::BchGenerator(eccref::Field(c.m, c.poly), c.t);
  const unsigned R = unsigned(g.size() - 1);
  const unsigned w = bchdiv::WordsFor(R);
  u64 gen[4];
  bchdiv::MsbGenerator(eccref::BitWords(g).data(), R, gen, w);
  // misalign words in front of each table (vector storage is 16-byte aligned).
  std::vector<u64> tabStore(Div<REFL>::TableWords(w) + misalign), shiftStore(Div<REFL>::ShiftTableWords(w) + misalign);
  u64* const tab = tabStore.data() + misalign;
  u64* const shift = shiftStore.data() + misalign;
  Div<REFL>::TablesBuild(tab, w, gen);

  // Every length from the threshold over two groups of 8 (odd tails, a head one group longer
  // than the tail), then the lengths the schemes use.
  std::vector<size_t> lengths;
  for (size_t n = Div<REFL>::SPLIT_MIN; n < Div<REFL>::SPLIT_MIN + 18; ++n) lengths.push_back(n);
  for (size_t n : {200, 255, 512, 518, 519, 520, 2080, 2112}) lengths.push_back(n);
  for (size_t n : lengths) {
    ASSERT_TRUE(Div<REFL>::Splits(w, n));
    const auto data = eccref::RandomBytes(n + 8, unsigned(n) * 31 + R);
    Div<REFL>::ShiftTablesBuild(tab, shift, w, R, Div<REFL>::SplitTail(n));
    // From zero, and from a starting state (a remainder carried over from earlier data).
    for (bool carried : {false, true}) {
      u64 start[4] = {};
      if (carried) Div<REFL>::Feed(tab, start, w, data.data() + n, 8);
      u64 one[4], two[4];
      for (unsigned i = 0; i < 4; ++i) one[i] = two[i] = start[i];
      Div<REFL>::Feed(tab, one, w, data.data(), n);
      Div<REFL>::FeedSplit(tab, shift, two, w, data.data(), n);
      for (unsigned i = 0; i < w; ++i)
        ASSERT_EQ(two[i], one[i]) << "R " << R << " length " << n << " carried " << carried << " word " << i
                                  << " misaligned by " << misalign;
    }
    u64 st[4] = {};
    Div<REFL>::FeedSplit(tab, shift, st, w, data.data(), n);
    const auto stream = REFL ? eccref::LsbFirst(data.data(), n) : eccref::MsbFirst(data.data(), n);
    ASSERT_EQ(Coefs<REFL>(st, w, R), eccref::Remainder(stream, g))
        << "R " << R << " length " << n << " misaligned by " << misalign;
  }
}

TEST(BchRemainder, TwoChainsEqualOneChainAndTheBitSerialDivision) {
  for (const Code& c : CODES)
    for (unsigned misalign : {0u, 1u}) {
      CheckCode<false>(c, misalign);
      CheckCode<true>(c, misalign);
    }
}

// Messages below the threshold, and codes over four words, keep the single chain.
TEST(BchRemainder, ShortMessagesAndWideCodesDoNotSplit) {
  EXPECT_FALSE(Div<false>::Splits(1, Div<false>::SPLIT_MIN - 1));
  EXPECT_FALSE(Div<true>::Splits(5, 4096));
  EXPECT_TRUE(Div<true>::Splits(4, Div<true>::SPLIT_MIN));
  // The head takes the odd group of 8, the tail the odd bytes.
  EXPECT_EQ(Div<false>::SplitTail(520), 256u);
  EXPECT_EQ(Div<false>::SplitTail(519), 263u);
}

}  // namespace
