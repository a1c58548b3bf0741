// Slow, obviously correct references for the ECC tests: bit streams, bit-serial polynomial
// division over GF(2), a GF(2^m) built by repeated multiplication, fixed-seed random data.
#ifndef TESTS_ECC_ECCREFERENCE_H
#define TESTS_ECC_ECCREFERENCE_H

#include <cstdint>
#include <random>
#include <vector>

#include "basetypes.h"

namespace eccref {

using Bits = std::vector<u8>;  // one coefficient per entry, the first entry the highest

inline Bits MsbFirst(const u8* p, size_t n) {
  Bits b;
  for (size_t i = 0; i < n; ++i)
    for (int k = 7; k >= 0; --k) b.push_back((p[i] >> k) & 1);
  return b;
}

inline Bits LsbFirst(const u8* p, size_t n) {
  Bits b;
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 8; ++k) b.push_back((p[i] >> k) & 1);
  return b;
}

// stream(x)·x^R mod g(x); g[0..R] lowest degree first with g[R] = 1. Result index k = x^k.
inline Bits Remainder(const Bits& stream, const std::vector<u32>& g) {
  const size_t R = g.size() - 1;
  Bits r(R, 0);
  for (u8 bit : stream) {
    u8 fb = r[R - 1] ^ bit;
    for (size_t j = R - 1; j > 0; --j) r[j] = r[j - 1] ^ (fb & g[j]);
    r[0] = fb & g[0];
  }
  return r;
}

inline bool AllZero(const Bits& b) {
  for (u8 v : b)
    if (v) return false;
  return true;
}

// GF(2^m) with α = x, tables by repeated multiplication.
struct Field {
  unsigned m, n;
  std::vector<u32> exp, log;
  Field(unsigned m_, u32 poly) : m(m_), n((1u << m_) - 1), exp(2 * n + 2), log(n + 1) {
    u32 a = 1;
    for (unsigned i = 0; i < 2 * n + 2; ++i) {
      exp[i] = a;
      if (i < n) log[a] = i;
      a <<= 1;
      if (a >> m) a ^= poly;
    }
  }
  u32 Mul(u32 a, u32 b) const { return a && b ? exp[log[a] + log[b]] : 0; }
  u32 Pow(unsigned i) const { return exp[i % n]; }
};

// Π (x + α^j) over the union of the cyclotomic cosets of 1, 3, .., 2t - 1, lowest degree first.
inline std::vector<u32> BchGenerator(const Field& f, unsigned t) {
  std::vector<bool> root(f.n, false);
  for (unsigned s = 1; s < 2 * t; s += 2)
    for (unsigned j = s, i = 0; i < f.m; ++i, j = 2 * j % f.n) root[j] = true;
  std::vector<u32> g{1};
  for (unsigned j = 0; j < f.n; ++j) {
    if (!root[j]) continue;
    std::vector<u32> next(g.size() + 1, 0);
    for (size_t k = 0; k < g.size(); ++k) {
      next[k + 1] ^= g[k];
      next[k] ^= f.Mul(g[k], f.Pow(j));
    }
    g = next;
  }
  return g;
}

// g below x^R (g[0..R], R = g.size() - 1) as a bit array: bit k of word k / 64 the coefficient of x^k.
inline std::vector<u64> BitWords(const std::vector<u32>& g) {
  const size_t R = g.size() - 1;
  std::vector<u64> w((R + 63) / 64, 0);
  for (size_t k = 0; k < R; ++k) w[k / 64] |= u64(g[k] & 1) << (k % 64);
  return w;
}

inline std::vector<u8> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<u8> v(n);
  for (auto& b : v) b = u8(rng());
  return v;
}

inline u8 Rev8(u8 v) {
  u8 r = 0;
  for (int k = 0; k < 8; ++k) r |= ((v >> k) & 1) << (7 - k);
  return r;
}

}  // namespace eccref

#endif
