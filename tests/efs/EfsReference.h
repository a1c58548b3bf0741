// Slow references of the two sector codes, each from its own definition: the BCH code of the
// pair-skip table pages bit by bit from its generator mask, and the system block's Reed-Solomon
// code symbol by symbol from its six roots.
#ifndef TESTS_EFS_EFSREFERENCE_H
#define TESTS_EFS_EFSREFERENCE_H

#include <array>
#include <vector>

#include "../ecc/EccReference.h"
#include "basetypes.h"

namespace efsref {

// g(x) of the table pages' code as a mask, bit i the coefficient of x^i (degree 104).
inline std::vector<u32> TableBchGenerator() {
  // 0x115f914e07b0c138741c5c4fb23, as hex digits from the highest.
  const char* hex = "115f914e07b0c138741c5c4fb23";
  std::vector<u32> bits;
  for (const char* c = hex; *c; ++c) {
    const u32 d = u32(*c <= '9' ? *c - '0' : *c - 'a' + 10);
    for (int k = 3; k >= 0; --k) bits.push_back((d >> k) & 1);
  }
  // bits[0] is the coefficient of x^107 (the leading zeros of the first digit included).
  std::vector<u32> g(bits.size(), 0);
  for (size_t i = 0; i < bits.size(); ++i) g[bits.size() - 1 - i] = bits[i];
  while (!g.back()) g.pop_back();
  return g;
}

// The 13 parity bytes of a sector (512 bytes) and its spare bytes 0..2: the bytes of each pair
// exchanged, then the spare bytes from the last, each least significant bit first; the coefficient
// of x^i at bit i mod 8 of byte i / 8.
inline std::array<u8, 13> TableBch(const u8* sector, const u8* spare3) {
  std::vector<u8> order;
  for (int i = 0; i < 512; i += 2) {
    order.push_back(sector[i + 1]);
    order.push_back(sector[i]);
  }
  for (int i = 2; i >= 0; --i) order.push_back(spare3[i]);
  const eccref::Bits r = eccref::Remainder(eccref::LsbFirst(order.data(), order.size()), TableBchGenerator());
  std::array<u8, 13> out{};
  for (size_t i = 0; i < r.size(); ++i) out[i / 8] = u8(out[i / 8] | r[i] << (i % 8));
  return out;
}

// The system block's code of the image sector's bytes 0..519: symbol = the byte bit-reversed into
// bits 9..2, the first the highest coefficient; g = (x + α^0)..(x + α^5) over x^10 + x^3 + 1; R0 =
// the coefficient of x^5 .. R5 of x^0, packed after four zero bits, each from its bit 0, most
// significant bit of the byte first.
inline std::array<u8, 8> SysBlockRs(const u8* image520) {
  const eccref::Field f(10, 0x409);
  std::vector<u32> g{1};  // lowest degree first
  for (unsigned r = 0; r < 6; ++r) {
    std::vector<u32> next(g.size() + 1, 0);
    for (size_t k = 0; k < g.size(); ++k) {
      next[k + 1] ^= g[k];
      next[k] ^= f.Mul(g[k], f.Pow(r));
    }
    g = next;
  }
  // Long division of M(x)·x^6, highest coefficient first.
  std::vector<u32> w;
  for (int i = 0; i < 520; ++i) w.push_back(u32(eccref::Rev8(image520[i])) << 2);
  w.resize(w.size() + 6, 0);
  for (size_t p = 0; p + 6 < w.size(); ++p) {
    const u32 c = w[p];
    if (!c) continue;
    for (size_t k = 0; k <= 6; ++k) w[p + k] ^= f.Mul(c, g[6 - k]);
  }
  std::vector<u8> bits(4, 0);
  for (size_t k = 0; k < 6; ++k)
    for (int j = 0; j < 10; ++j) bits.push_back(u8((w[w.size() - 6 + k] >> j) & 1));
  std::array<u8, 8> out{};
  for (size_t b = 0; b < 64; ++b) out[b / 8] = u8(out[b / 8] | bits[b] << (7 - b % 8));
  return out;
}

}  // namespace efsref

#endif
