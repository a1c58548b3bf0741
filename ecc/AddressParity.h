// Bit-address parity codes: the Hamming-style sector codes of the remap and table schemes, one
// engine with each code's layout as a packing table.
//
// Bit k (0 = least significant) of byte p of the data has the bit address a = 8p + k. For address
// bit i, P1(i) is the XOR of the data bits whose address has bit i set and P0(i) the XOR of those
// whose address has bit i clear. With S = the XOR of the addresses of all 1 bits and N = the
// parity of their number (ecc_parity::AddressSumOf), P1(i) = bit i of S and P0(i) = N ^ P1(i).
//
// A packing table names what each bit of the code holds: 0, P0(i), P1(i), the parity of the
// column byte X (the XOR of all data bytes) under a mask, or the XOR of code bits placed before
// it; then the code is XORed with an inversion mask. Byte j of a code is its
// bits 8j .. 8j + 7 unless the scheme stores it otherwise. With `group_bytes` g > 1 the data is
// taken in groups of g bytes, each group's bytes in reverse order (byte p counts as p XOR (g - 1)):
// the addresses of the 1 bits change by (g - 1) << 3 each, so S changes by that when N is 1.
//
// The tables below are generated from each code's definition by the functions beside them.
#ifndef ECC_ADDRESSPARITY_H
#define ECC_ADDRESSPARITY_H

#include "Parity.h"
#include "basetypes.h"

namespace ecc_parity {

enum PackSource : u8 {
  PACK_ZERO,
  PACK_P0,   // P0(address_bit)
  PACK_P1,   // P1(address_bit)
  PACK_XOR,  // XOR of the lower code bits set in code_bits
  PACK_X,    // parity of X AND code_bits
};

struct PackBit {
  PackSource source = PACK_ZERO;
  u8 address_bit = 0;
  u32 code_bits = 0;
};

struct ParityPacking {
  u32 bits = 0;         // code width
  u32 group_bytes = 1;  // 1, 2 or 4
  u32 invert = 0;       // XORed into the code
  PackBit bit[32] = {};
};

// The code of `len` bytes (a multiple of the packing's group).
u32 PackedCode(const ParityPacking& packing, const u8* data, u32 len);

namespace detail {
constexpr PackBit Pick(PackSource source, u32 address_bit) { return {source, u8(address_bit), 0}; }
// P0(a) then P1(a) at code bits at, at + 1.
constexpr void PairSet(ParityPacking& p, u32 at, u32 address_bit) {
  p.bit[at] = Pick(PACK_P0, address_bit);
  p.bit[at + 1] = Pick(PACK_P1, address_bit);
}
// The SmartMedia-style code of 2^(line_bits) bytes as the boot-structure and table schemes pack
// it: line parities LP(2t + v) = P_v(3 + t) of the byte-address bits t = 0 .. line_bits - 1,
// column parities CP0..CP5 = P0(0), P1(0), P0(1), P1(1), P0(2), P1(2) of the bit position, all
// started at 1 (the code inverted). From bit 0: LP2 .. LP(2 line_bits - 1), CP0..CP5, LP0, LP1.
constexpr ParityPacking SmartLinePacking(u32 line_bits) {
  ParityPacking p;
  u32 at = 0;
  for (u32 t = 1; t < line_bits; ++t, at += 2) PairSet(p, at, 3 + t);
  for (u32 k = 0; k < 3; ++k, at += 2) PairSet(p, at, k);
  PairSet(p, at, 3);
  p.bits = at + 2;
  p.invert = (1u << p.bits) - 1;
  return p;
}
}  // namespace detail

// The i.MX31 boot structure's sector codes: make_ecc_512byte over 512 bytes (24 bits; sector
// bytes 518, 519, 520 take bits 0-7, 8-15, 16-23) and make_ecc_3byte over the 3 spare bytes
// 512..514 (10 bits, line parities of address bits 3 and 4 only; bytes 521, 522). Blank data of
// either kind (all 00 or all FF) gives all ones: FF FF FF, FF 03.
inline constexpr ParityPacking MAKE_ECC_512BYTE = detail::SmartLinePacking(9);
inline constexpr ParityPacking MAKE_ECC_3BYTE = detail::SmartLinePacking(2);

// ComputeECC_V1, the 4-byte code of a 512-byte area of the Hamming table pages. The odd word is
// P1(0..11), the even word P0(0..11) (12 bits each); stored as NOT(odd >> 8), NOT(odd), NOT(even
// >> 8), NOT(even), code byte j = bits 8j .. 8j + 7. Blank areas give FF FF FF FF; a single bit at
// address a gives odd word a and even word its 12-bit complement.
constexpr ParityPacking ComputeEccV1Packing() {
  ParityPacking p;
  p.bits = 32;
  p.invert = 0xFFFFFFFFu;
  for (u32 i = 0; i < 4; ++i) {
    p.bit[i] = detail::Pick(PACK_P1, 8 + i);
    p.bit[16 + i] = detail::Pick(PACK_P0, 8 + i);
  }
  for (u32 i = 0; i < 8; ++i) {
    p.bit[8 + i] = detail::Pick(PACK_P1, i);
    p.bit[24 + i] = detail::Pick(PACK_P0, i);
  }
  return p;
}
inline constexpr ParityPacking COMPUTE_ECC_V1 = ComputeEccV1Packing();

// mphalnand_ECCCalculate, the ICERA loader's 14-bit code of a 528-byte stretch: bits 0-3 are
// parities of the column byte X (X0^X1^X5^X6^X7, X1^X3^X4^X7, X0^X1^X2^X4^X6, X0^X2^X3^X5), bits
// 4-13 the XOR of the indices of the bytes of odd parity, i.e. P1 of address bits 3..12. Not
// inverted: 528 bytes of FF give 0.
constexpr ParityPacking MphalnandEccPacking() {
  ParityPacking p;
  p.bits = 14;
  const u32 column[4] = {0xE3, 0x9A, 0x57, 0x2D};
  for (u32 k = 0; k < 4; ++k) p.bit[k] = {PACK_X, 0, column[k]};
  for (u32 j = 0; j < 10; ++j) p.bit[4 + j] = detail::Pick(PACK_P1, 3 + j);
  return p;
}
inline constexpr ParityPacking MPHALNAND_ECC = MphalnandEccPacking();

// The descriptor scheme's sector code over 256 16-bit words (word j = bytes 2j, 2j + 1 low byte
// first, so its bit addresses are those of the bytes): byte 0 = P0(4), P1(4) .. P0(7), P1(7) from
// bit 0; byte 1 the same for address bits 8 .. 11; byte 2 for 0 .. 3. Every bit inverted: blank
// sectors (all 00 or all FF) give FF FF FF.
constexpr ParityPacking MakeEcc256WordPacking() {
  ParityPacking p;
  p.bits = 24;
  p.invert = 0xFFFFFF;
  const u32 first[3] = {4, 8, 0};
  for (u32 byte = 0; byte < 3; ++byte)
    for (u32 m = 0; m < 4; ++m) detail::PairSet(p, 8 * byte + 2 * m, first[byte] + m);
  return p;
}

// The TQ table's 16-bit code of 256 bytes: bits 0-10 = P1(0..10), bit 12 = P0(0), bit 13 = P0(1),
// bits 11 and 14 = 0, bit 15 = the XOR of code bits 1-10 and 13. Not inverted: 0 for blank chunks.
constexpr ParityPacking NandEcc1Packing() {
  ParityPacking p;
  p.bits = 16;
  for (u32 i = 0; i <= 10; ++i) p.bit[i] = detail::Pick(PACK_P1, i);
  p.bit[12] = detail::Pick(PACK_P0, 0);
  p.bit[13] = detail::Pick(PACK_P0, 1);
  p.bit[15] = {PACK_XOR, 0, 0x7FEu | (1u << 13)};
  return p;
}

// The management page's 24-bit code of `bytes` bytes (a power of 2): for each byte-address bit j
// (address bit j + 3) bits 2j, 2j + 1 = P0, P1; bits 16 + 2k, 17 + 2k = P0(k), P1(k) for the
// bit-position bits k = 0..2; the other bits 0. Not inverted.
constexpr ParityPacking ToolsEccPacking(u32 bytes) {
  ParityPacking p;
  p.bits = 24;
  for (u32 j = 0; (1u << j) < bytes; ++j) detail::PairSet(p, 2 * j, j + 3);
  for (u32 k = 0; k < 3; ++k) detail::PairSet(p, 16 + 2 * k, k);
  return p;
}

// The Corvin tables' 3-byte code of 512 bytes: c0 = P0(0..7), c1 = P1(0..7), c2 bits 0-3 =
// P0(8..11), bits 4-7 = P1(8..11); not inverted. On a 16-bit bus the code is taken over the sector
// with the two bytes of each word exchanged (`group_bytes` 2).
constexpr ParityPacking EccHamming3BytePacking(u32 group_bytes) {
  ParityPacking p;
  p.bits = 24;
  p.group_bytes = group_bytes;
  for (u32 i = 0; i < 8; ++i) {
    p.bit[i] = detail::Pick(PACK_P0, i);
    p.bit[8 + i] = detail::Pick(PACK_P1, i);
  }
  for (u32 i = 0; i < 4; ++i) {
    p.bit[16 + i] = detail::Pick(PACK_P0, 8 + i);
    p.bit[20 + i] = detail::Pick(PACK_P1, 8 + i);
  }
  return p;
}

// The SELVAN table page's 3-byte code of 512 bytes, every bit inverted: byte 0 bits 2k, 2k + 1 =
// P0, P1 of address bit 3 + k and byte 1 of 7 + k (k = 0..3); byte 2 from bit 0: address bits 11,
// 0, 1, 2.
constexpr ParityPacking CalculateEccPacking() {
  ParityPacking p;
  p.bits = 24;
  p.invert = 0xFFFFFF;
  for (u32 k = 0; k < 4; ++k) {
    detail::PairSet(p, 2 * k, 3 + k);
    detail::PairSet(p, 8 + 2 * k, 7 + k);
  }
  const u32 low[4] = {11, 0, 1, 2};
  for (u32 k = 0; k < 4; ++k) detail::PairSet(p, 16 + 2 * k, low[k]);
  return p;
}

// The Zephine table pages' 32-bit code of 512 bytes: bits 0-11 = P1(0..11), bits 16-27 =
// P0(0..11), the others 0. Not inverted: 0 for blank data.
constexpr ParityPacking Zephine512Packing() {
  ParityPacking p;
  p.bits = 32;
  for (u32 i = 0; i < 12; ++i) {
    p.bit[i] = detail::Pick(PACK_P1, i);
    p.bit[16 + i] = detail::Pick(PACK_P0, i);
  }
  return p;
}

inline constexpr ParityPacking MAKE_ECC_256WORD = MakeEcc256WordPacking();
inline constexpr ParityPacking NAND_M_ECC1 = NandEcc1Packing();
inline constexpr ParityPacking TOOLS_ECC_128 = ToolsEccPacking(128);
inline constexpr ParityPacking TOOLS_ECC_4 = ToolsEccPacking(4);
inline constexpr ParityPacking ECC_HAMMING_3BYTE = EccHamming3BytePacking(1);
inline constexpr ParityPacking ECC_HAMMING_3BYTE_X16 = EccHamming3BytePacking(2);
inline constexpr ParityPacking CALCULATE_ECC = CalculateEccPacking();
inline constexpr ParityPacking ZEPHINE_512 = Zephine512Packing();

}  // namespace ecc_parity

#endif
