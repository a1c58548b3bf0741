// Cyclic redundancy checks of 8 to 32 bits: one table-driven engine for every parameter set, and
// the instances the schemes' pages use.
//
// Definition (the usual parameter model). The generator is P(x) = x^w + `poly`, `poly` holding the
// coefficients of x^(w-1) .. x^0 (bit i = x^i), always in this most-significant-first form; a
// reflected CRC quoted with its reversed polynomial (0xEDB88320) has `poly` = its bit reversal
// (0x04C11DB7). The message bytes enter in order, each most significant bit first, or least
// significant bit first when `reflectIn`. With the register preset to `init`, the remainder of n
// bytes is R(x) = (init·x^(8n) + M(x)·x^w) mod P(x): the bit-serial shift register that XORs each
// message bit into its top bit, with no augmenting zero bytes. The check value is R reversed over
// its w bits when `reflectOut`, XOR `xorOut`. The engine stores and returns w-bit values; the
// caller writes them into a page byte by byte in the byte order the page needs.
//
// Implementation: a 256-entry table per parameter set, built at compile time for the instances
// (no allocation, nothing at run time), one lookup per byte. Most-significant-first forms keep
// the register left-aligned in 32 bits; reflected forms keep it reversed and right-aligned, so
// that the table is indexed by the low byte.
#ifndef ECC_CRC_H
#define ECC_CRC_H

#include <array>

#include "basetypes.h"

namespace ecc_crc {

struct CrcParams {
  u32 width;        // 8 .. 32
  u32 poly;         // P(x) without x^width, most significant bit first
  u32 init;         // the register before the first byte
  bool reflectIn;   // each byte least significant bit first
  bool reflectOut;  // the remainder reversed over its width bits
  u32 xorOut;
};

// v reversed over its low `width` bits (the higher bits dropped).
constexpr u32 Reflect(u32 v, u32 width) {
  u32 r = 0;
  for (u32 i = 0; i < width; ++i)
    if ((v >> i) & 1) r |= 1u << (width - 1 - i);
  return r;
}

constexpr u32 WidthMask(u32 width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

// Raises error 39 for a width outside 8 .. 32 (not constexpr: a constant instance with such a
// width does not compile).
void CrcWidthRefuse(u32 width);

class CrcEngine {
 public:
  constexpr explicit CrcEngine(const CrcParams& p) : m_p(p), m_table() {
    if (p.width < 8 || p.width > 32) {
      CrcWidthRefuse(p.width);
      m_p = CrcParams{32, 0, 0, false, false, 0};
    }
    const u32 w = m_p.width;
    const u32 mask = WidthMask(w);
    m_p.poly &= mask;
    m_p.init &= mask;
    m_p.xorOut &= mask;
    if (m_p.reflectIn) {
      const u32 rpoly = Reflect(m_p.poly, w);
      for (u32 i = 0; i < 256; ++i) {
        u32 r = i;
        for (int b = 0; b < 8; ++b) r = (r & 1) ? (r >> 1) ^ rpoly : r >> 1;
        m_table[i] = r;
      }
    } else {
      const u32 lpoly = m_p.poly << (32 - w);
      for (u32 i = 0; i < 256; ++i) {
        u32 r = i << 24;
        for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ lpoly : r << 1;
        m_table[i] = r;
      }
    }
  }

  // The register as the algorithm holds it (reflected forms: reversed), w bits: before the first
  // byte, after `len` more bytes, and the check value it gives.
  constexpr u32 Start() const { return m_p.reflectIn ? Reflect(m_p.init, m_p.width) : m_p.init; }
  u32 Update(u32 reg, const u8* data, u32 len) const;
  constexpr u32 Finish(u32 reg) const {
    const u32 r = m_p.reflectIn != m_p.reflectOut ? Reflect(reg, m_p.width) : reg;
    return (r ^ m_p.xorOut) & WidthMask(m_p.width);
  }
  // The check value of a whole message.
  u32 Compute(const u8* data, u32 len) const { return Finish(Update(Start(), data, len)); }


 private:
  CrcParams m_p;
  std::array<u32, 256> m_table;
};

// The instances. Check value: the nine ASCII bytes "123456789".

// The standard CRC-32 (reversed polynomial 0xEDB88320, preset and final complement); its 256-entry
// table is the rgulCrc32Table of the flash-driver headers. Check 0xCBF43926.
inline constexpr CrcEngine CRC32{{32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF}};
// The UBI header CRC: the same register and table, no final complement. Check 0x340BC6D9.
inline constexpr CrcEngine CRC32_UBI{{32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0}};
// CRC-32 most significant bit first, preset and final complement. Check 0xFC891918.
inline constexpr CrcEngine CRC32_MSB{{32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}};
// The HCC EFFS table-page CRC: a reflected register that starts at 1 and shifts right with the
// constant 0x84088000 (the reversal of x^32 + x^16 + x^12 + x^5 + 1); the model's preset is the
// reversal of that 1. No final XOR. Check 0x04FC6C0A; "abc" gives 0x03794644.
inline constexpr CrcEngine CRC32_EFFS{{32, 0x00011021, 0x80000000, true, true, 0}};
// The block-0 bad-block list's CRC-16: x^16 + x^15 + x^2 + 1, most significant bit first, preset
// 0x4F4E, no final inversion; stored low byte first. Check 0x2771.
inline constexpr CrcEngine CRC16_BBLIST{{16, 0x8005, 0x4F4E, false, false, 0}};
// The reserved-area remap table's spare CRC: the reflected CCITT polynomial (0x8408 reversed,
// x^16 + x^12 + x^5 + 1), preset 0xFFFF, no final inversion; the spare byte is its low byte.
// Check 0x6F91.
inline constexpr CrcEngine CRC16_REMAP{{16, 0x1021, 0xFFFF, true, true, 0}};

// The list-page CRC-32 of the skip scheme with a CRC list page: generator 0x04C11DB7 most
// significant bit first, the first four bytes loaded inverted as the register, each further byte
// shifted in at the bottom with no augmenting zero bytes, the result complemented. Because the
// last four bytes shifted in never reach the table, this is CRC32_MSB over all but the last four
// bytes, XOR those four as a big-endian word (four bytes give themselves back). "123456789" gives
// 0x74527081 and 2,048 bytes 0xFF give 0xB5A697F9. A length below 4 is error 39 (result 0).
u32 ListPageCrc32(const u8* data, u32 len);

}  // namespace ecc_crc

#endif
