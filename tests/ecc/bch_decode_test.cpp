// The general BCH codec's decoder: random codewords with bit errors, the error locator's roots,
// and the words it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "BchCodec.h"
#include "BchDecoder.h"
#include "EccReference.h"
#include "FrameFixture.h"

namespace {

class BchDecodeTest : public FrameTest {
 protected:
  BCH_ECC_IMX codec{&fw};
  alignas(8) u8 buf[1100];

  // Parity bit q (stream order, q < ecc_bits) as Decode's offset: byte q / 8, MSB first.
  static unsigned ParityOffset(u32 len, unsigned q) { return 8 * len + (q & ~7u) + 7 - q % 8; }

  // nerr distinct bit offsets among the data bits and the parity bits of the code.
  static std::vector<unsigned> Flips(const bch_control* bch, u32 len, unsigned nerr, std::mt19937& rng) {
    std::set<unsigned> s;
    std::uniform_int_distribution<unsigned> pick(0, 8 * len + bch->ecc_bits - 1);
    while (s.size() < nerr) {
      unsigned b = pick(rng);
      s.insert(b < 8 * len ? b : ParityOffset(len, b - 8 * len));
    }
    return {s.begin(), s.end()};
  }
};

struct Code {
  int m, t;
  u32 len, offset;  // data bytes at buf + offset: the word order of encode_bch depends on it
};

// Every number of errors from 0 to t, spread over data and parity, is found where it was made and
// undone by Correct; the rows reach every root finder (degrees 1 to 4 and the splitting).
TEST_F(BchDecodeTest, CorrectsUpToTErrors) {
  const Code codes[] = {{13, 4, 512, 0}, {13, 8, 512, 1}, {13, 16, 518, 2}, {8, 6, 20, 3}, {15, 10, 1000, 0}};
  for (const Code& c : codes) {
    bch_control* bch = codec.init_bch(c.m, c.t, 0);
    ASSERT_NE(bch, nullptr) << c.m << "," << c.t;
    std::mt19937 rng(unsigned(c.m * 100 + c.t));
    for (unsigned seed = 1; seed <= 3; ++seed) {
      auto data = eccref::RandomBytes(c.len, seed);
      u8* d = buf + c.offset;
      std::memcpy(d, data.data(), c.len);
      std::vector<u8> ecc(bch->ecc_bytes, 0);
      codec.encode_bch(bch, d, c.len, ecc.data());
      const std::vector<u8> good = ecc;
      for (unsigned nerr = 0; nerr <= unsigned(c.t); ++nerr) {
        auto flips = Flips(bch, c.len, nerr, rng);
        std::vector<u8> recv = good;
        bchdecode::Correct(bch, d, c.len, recv.data(), flips.data(), int(nerr));
        std::vector<unsigned> errloc(c.t + 0u);
        int n = bchdecode::Decode(codec, bch, d, c.len, recv.data(), nullptr, nullptr, errloc.data());
        ASSERT_EQ(n, int(nerr)) << "m " << c.m << " t " << c.t << " seed " << seed;
        std::sort(errloc.begin(), errloc.begin() + n);
        EXPECT_TRUE(std::equal(flips.begin(), flips.end(), errloc.begin()))
            << "m " << c.m << " t " << c.t << " seed " << seed << " errors " << nerr;
        bchdecode::Correct(bch, d, c.len, recv.data(), errloc.data(), n);
        EXPECT_EQ(0, std::memcmp(d, data.data(), c.len)) << "m " << c.m << " t " << c.t << " errors " << nerr;
        EXPECT_EQ(recv, good) << "m " << c.m << " t " << c.t << " errors " << nerr;
      }
    }
    codec.free_bch(bch);
  }
  EXPECT_EQ(fw.LiveAllocations(), 0u);
}

// The same errors from the two parity words, and from the syndromes alone.
TEST_F(BchDecodeTest, AcceptsParityPairsAndSyndromes) {
  bch_control* bch = codec.init_bch(13, 8, 0);
  ASSERT_NE(bch, nullptr);
  auto data = eccref::RandomBytes(512, 7);
  std::memcpy(buf, data.data(), 512);
  std::vector<u8> calc(13, 0), recv;
  codec.encode_bch(bch, buf, 512, calc.data());
  recv = calc;
  const unsigned flips[] = {3, 4000, ParityOffset(512, 0), ParityOffset(512, 103)};
  bchdecode::Correct(bch, buf, 512, recv.data(), flips + 2, 2);
  bchdecode::Correct(bch, buf, 512, nullptr, flips, 2);
  std::vector<u8> now(13, 0);
  codec.encode_bch(bch, buf, 512, now.data());

  std::vector<unsigned> errloc(8);
  ASSERT_EQ(bchdecode::Decode(codec, bch, nullptr, 512, recv.data(), now.data(), nullptr, errloc.data()), 4);
  std::sort(errloc.begin(), errloc.begin() + 4);
  EXPECT_TRUE(std::equal(std::begin(flips), std::end(flips), errloc.begin()));

  // Syndromes of the remainder of the received word.
  std::vector<u64> r(bch->ecc_words), r2(bch->ecc_words);
  for (unsigned i = 0; i < 13; ++i) recv[i] ^= now[i];
  codec.encode_bch(bch, nullptr, 0, recv.data());  // an empty message leaves the remainder as given
  std::memcpy(r.data(), bch->ecc_buf, r.size() * sizeof(u64));
  std::vector<unsigned> syn(16);
  codec.compute_syndromes(bch, r.data(), syn.data());
  std::fill(errloc.begin(), errloc.end(), 0);
  ASSERT_EQ(bchdecode::Decode(codec, bch, nullptr, 512, nullptr, nullptr, syn.data(), errloc.data()), 4);
  std::sort(errloc.begin(), errloc.begin() + 4);
  EXPECT_TRUE(std::equal(std::begin(flips), std::end(flips), errloc.begin()));
  codec.free_bch(bch);
}

// t + 1 errors at these seeds are all refused, none miscorrected.
TEST_F(BchDecodeTest, ReportsTPlusOneErrorsAsUncorrectable) {
  for (int t : {4, 8, 16}) {
    bch_control* bch = codec.init_bch(13, t, 0);
    ASSERT_NE(bch, nullptr);
    std::mt19937 rng{unsigned(t)};
    for (unsigned seed = 1; seed <= 20; ++seed) {
      auto data = eccref::RandomBytes(512, seed);
      std::memcpy(buf, data.data(), 512);
      std::vector<u8> ecc(bch->ecc_bytes, 0);
      codec.encode_bch(bch, buf, 512, ecc.data());
      auto flips = Flips(bch, 512, unsigned(t + 1), rng);
      bchdecode::Correct(bch, buf, 512, ecc.data(), flips.data(), t + 1);
      std::vector<unsigned> errloc(t + 0u);
      EXPECT_EQ(bchdecode::Decode(codec, bch, buf, 512, ecc.data(), nullptr, nullptr, errloc.data()), -EBADMSG)
          << "t " << t << " seed " << seed;
    }
    codec.free_bch(bch);
  }
}

TEST_F(BchDecodeTest, RefusesMissingBuffersAndLongMessages) {
  bch_control* bch = codec.init_bch(8, 4, 0);  // n = 255, 32 parity bits: at most 27 data bytes
  ASSERT_NE(bch, nullptr);
  std::vector<u8> data(28, 0), ecc(4, 0);
  unsigned errloc[4];
  EXPECT_EQ(bchdecode::Decode(codec, bch, data.data(), 27, ecc.data(), nullptr, nullptr, errloc), 0);
  EXPECT_EQ(bchdecode::Decode(codec, bch, data.data(), 28, ecc.data(), nullptr, nullptr, errloc), -EINVAL);
  EXPECT_EQ(bchdecode::Decode(codec, bch, data.data(), 27, nullptr, nullptr, nullptr, errloc), -EINVAL);
  EXPECT_EQ(bchdecode::Decode(codec, bch, nullptr, 27, ecc.data(), nullptr, nullptr, errloc), -EINVAL);
  EXPECT_EQ(bchdecode::Decode(codec, bch, data.data(), 27, ecc.data(), nullptr, nullptr, nullptr), -EINVAL);
  EXPECT_EQ(bchdecode::Decode(codec, nullptr, data.data(), 27, ecc.data(), nullptr, nullptr, errloc), -EINVAL);
  codec.free_bch(bch);
}

// find_poly_roots on Π (x + α^(-e)) for chosen positions e: each degree's solver and the splitting
// give back the positions; a double root leaves fewer roots than the degree.
TEST_F(BchDecodeTest, RootsOfLocatorsOfEveryDegree) {
  bch_control* bch = codec.init_bch(13, 12, 0);
  ASSERT_NE(bch, nullptr);
  eccref::Field f(13, 0x201B);
  auto locator = [&](const std::vector<unsigned>& pos) {
    std::vector<u32> p{1};
    for (unsigned e : pos) {
      std::vector<u32> next(p.size() + 1, 0);
      u32 r = f.Pow(f.n - e % f.n);
      for (size_t k = 0; k < p.size(); ++k) {
        next[k + 1] ^= p[k];
        next[k] ^= f.Mul(p[k], r);
      }
      p = next;
    }
    bch->elp->deg = unsigned(p.size() - 1);
    std::copy(p.begin(), p.end(), bch->elp->c);
  };
  std::mt19937 rng(5);
  for (unsigned deg = 1; deg <= 12; ++deg) {
    std::set<unsigned> s;
    while (s.size() < deg) s.insert(rng() % f.n);
    std::vector<unsigned> pos(s.begin(), s.end());
    locator(pos);
    std::vector<unsigned> roots(deg);
    ASSERT_EQ(codec.find_poly_roots(bch, 1, bch->elp, roots.data()), int(deg)) << "degree " << deg;
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ(roots, pos) << "degree " << deg;
  }
  for (unsigned deg : {2u, 3u, 4u, 7u}) {
    std::vector<unsigned> pos{100, 100};
    for (unsigned i = 2; i < deg; ++i) pos.push_back(200 + i);
    locator(pos);
    std::vector<unsigned> roots(deg);
    EXPECT_LT(codec.find_poly_roots(bch, 1, bch->elp, roots.data()), int(deg)) << "double root, degree " << deg;
  }
  codec.free_bch(bch);
}

}  // namespace
