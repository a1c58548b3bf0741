// Generators of binary primitive BCH codes, computed at compile time from their definition.
//
// Over GF(2^m) built on the primitive polynomial p(x), α = x, the t-error-correcting code of
// length 2^m - 1 has the generator g(x) = the product of the distinct minimal polynomials of
// α^1, α^3, ..., α^(2t-1); the minimal polynomial of α^s is the product of (x + α^j) over the
// cyclotomic coset {s·2^i mod (2^m - 1)}. Polynomials over GF(2) are bit arrays, bit k of the
// array (word k / 64, bit k mod 64) the coefficient of x^k.
#ifndef ECC_BCHGENERATOR_H
#define ECC_BCHGENERATOR_H

#include <array>

#include "basetypes.h"

namespace bchgen {

// Product in GF(2^m) modulo the primitive polynomial poly (bit m set).
constexpr u32 GfMul(u32 a, u32 b, unsigned m, u32 poly) {
  u32 r = 0;
  for (unsigned i = 0; i < m; ++i) {
    if (b & (1u << i)) r ^= a;
    a <<= 1;
    if (a & (1u << m)) a ^= poly;
  }
  return r;
}

template <unsigned WORDS>
using BitPoly = std::array<u64, WORDS>;

// g(x) for every t = 0..TMAX (t = 0: g = 1) over GF(2^M) with primitive polynomial POLY.
template <unsigned M, u32 POLY, unsigned TMAX>
constexpr auto AllGenerators() {
  constexpr unsigned N = (1u << M) - 1;
  constexpr unsigned WORDS = (M * TMAX + 1 + 63) / 64;
  std::array<BitPoly<WORDS>, TMAX + 1> out{};
  std::array<bool, N> taken{};
  BitPoly<WORDS> g{};
  g[0] = 1;
  unsigned deg = 0;
  out[0] = g;
  for (unsigned t = 1; t <= TMAX; ++t) {
    unsigned s = 2 * t - 1;
    if (!taken[s]) {
      // Minimal polynomial of α^s, coefficients in GF(2^M) (they come out 0 or 1).
      std::array<u32, M + 1> mp{};
      mp[0] = 1;
      unsigned mdeg = 0;
      u32 root = 1;
      for (unsigned i = 0; i < s; ++i) root = GfMul(root, 2, M, POLY);
      unsigned j = s;
      do {
        taken[j] = true;
        for (unsigned k = mdeg + 1; k > 0; --k) mp[k] = mp[k - 1] ^ GfMul(mp[k], root, M, POLY);
        mp[0] = GfMul(mp[0], root, M, POLY);
        ++mdeg;
        root = GfMul(root, root, M, POLY);
        j = (2 * j) % N;
      } while (j != s);
      BitPoly<WORDS> prod{};
      for (unsigned k = 0; k <= mdeg; ++k) {
        if (!mp[k]) continue;
        for (unsigned b = 0; b <= deg; ++b)
          if ((g[b / 64] >> (b % 64)) & 1) prod[(b + k) / 64] ^= u64(1) << ((b + k) % 64);
      }
      g = prod;
      deg += mdeg;
    }
    out[t] = g;
  }
  return out;
}

template <class POLY>
constexpr unsigned Degree(const POLY& g) {
  for (unsigned k = unsigned(g.size()) * 64; k > 0; --k)
    if ((g[(k - 1) / 64] >> ((k - 1) % 64)) & 1) return k - 1;
  return 0;
}

}  // namespace bchgen

#endif
