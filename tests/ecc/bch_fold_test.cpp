// The folding by carry-less multiplication against the table-driven division it stands in for:
// the same state in both forms, for one to four words, from zero and from a carried state, on
// lengths around each block boundary and the threshold.
#include <gtest/gtest.h>

#include <vector>

#include "BchFold.h"
#include "EccReference.h"

namespace {

struct Code {
  unsigned m;
  u32 poly;
  unsigned t;
};
// R = 52, 104, 112, 156, 208 and 240 bits: the codes of the encoders and a three-word one.
const Code CODES[] = {{13, 0x201B, 4},  {13, 0x201B, 8},  {14, 0x5803, 8},
                      {13, 0x201B, 12}, {13, 0x201B, 16}, {15, 0x8003, 16}};

template <bool REFL>
void CheckCode(const Code& c, bchdiv::FoldPath path) {
  using Div = bchdiv::Divider<8, REFL>;
  using Fold = bchdiv::Folder<REFL>;
  const auto g = eccref::BchGenerator(eccref::Field(c.m, c.poly), c.t);
  const unsigned R = unsigned(g.size() - 1);
  const unsigned w = bchdiv::WordsFor(R);
  u64 gen[4];
  bchdiv::MsbGenerator(eccref::BitWords(g).data(), R, gen, w);
  std::vector<u64> tab(Div::TableWords(w)), keys(Fold::KeyWords(w));
  Div::TablesBuild(tab.data(), w, gen);
  Fold::KeysBuild(keys.data(), w, gen);

  // Below and at the threshold, then every number of leading zero words and odd bytes, then the
  // lengths the schemes use.
  std::vector<size_t> lengths = {0, 1, 7, 8, 9, 127, 128, 129};
  for (size_t n = Fold::FOLD_MIN; n < Fold::FOLD_MIN + 8 * Fold::L + 8; n += 9) lengths.push_back(n);
  for (size_t n : {512, 519, 520, 1024, 2080, 2112}) lengths.push_back(n);
  for (size_t n : lengths) {
    const auto data = eccref::RandomBytes(n + 8, unsigned(n) * 31 + R);
    for (bool carried : {false, true}) {
      u64 start[4] = {};
      if (carried) Div::Feed(tab.data(), start, w, data.data() + n, 8);
      u64 table[4], fold[4];
      for (unsigned i = 0; i < 4; ++i) table[i] = fold[i] = start[i];
      Div::Feed(tab.data(), table, w, data.data(), n);
      const bool folded = Fold::Feed(keys.data(), tab.data(), fold, w, data.data(), n, bchdiv::PlainLoad<8, REFL>(), path);
      ASSERT_EQ(folded, n >= Fold::FOLD_MIN) << "length " << n;
      for (unsigned i = 0; i < w; ++i)
        ASSERT_EQ(fold[i], folded ? table[i] : start[i])
            << "R " << R << (REFL ? " reflected" : " MSB form") << " length " << n << " carried " << carried
            << " word " << i << " path " << int(path);
    }
  }
}

// Each path the host has, the slower ones too (the codecs take the fastest).
TEST(BchFold, SameStateAsTheTables) {
  bool any = false;
  for (auto path : {bchdiv::FoldPath::CLMUL, bchdiv::FoldPath::CLMUL512}) {
    if (!bchdiv::FoldHas(path)) continue;
    any = true;
    for (const Code& c : CODES) {
      CheckCode<false>(c, path);
      CheckCode<true>(c, path);
    }
  }
  if (!any) GTEST_SKIP() << "no carry-less multiply on this host";
}

// Off x86-64 (or without the instructions) nothing is folded and the tables serve every length.
TEST(BchFold, FoldsOnlyWhatItCan) {
  using Fold = bchdiv::Folder<false>;
  EXPECT_EQ(Fold::Folds(4, 4096), bchdiv::FoldHost() != bchdiv::FoldPath::TABLES);
  EXPECT_FALSE(Fold::Folds(4, 4096, bchdiv::FoldPath::TABLES));
  EXPECT_FALSE(Fold::Folds(5, 4096));
  EXPECT_FALSE(Fold::Folds(1, Fold::FOLD_MIN - 1));
}

}  // namespace
