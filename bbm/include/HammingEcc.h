// Hamming sector codes that NAND boot loaders and flash drivers expect in the spare area.
//
// The 3-byte sector code corrects one bit in 512 bytes: 18 line parities over the byte addresses
// and 6 column parities over the bit positions. With a = the 9-bit byte address and p(x) = 1 for
// an odd number of one bits in x:
//   LP(2k) = XOR of p(d[a]) over the a whose address bit k is 0, LP(2k+1) over those where it is 1;
//   with X = the XOR of all bytes: CP0..CP5 = p(X & 55h), p(X & AAh), p(X & 33h), p(X & CCh),
//   p(X & 0Fh), p(X & F0h).
//   byte 0 = LP7..LP0, byte 1 = LP15..LP8, byte 2 = CP5..CP0, LP17, LP16 (bit 7 first).
// Complemented, an erased (all FF) sector's code reads FF FF FF.
//
// The 16-byte family interleaves two 256-byte codes into a spare image; nothing in the module
// calls it, it is offered with the 3-byte helpers.
#ifndef HAMMINGECC_H
#define HAMMINGECC_H

#include "basetypes.h"

constexpr u32 HAMMING_SECTOR_BYTES = 512;
constexpr u32 HAMMING_ECC_BYTES = 3;
constexpr u32 HAMMING_HALF_BYTES = 256;  // one half of the 16-byte family
constexpr u32 HAMMING_SPARE16_BYTES = 16;

// The result of EccGen3 and make_ecc_512; each call overwrites it, so callers copy it out at once.
extern u8 ecc_gen[HAMMING_ECC_BYTES];

// The sector code of the 512 bytes at data into ecc_gen, every bit complemented when inverted.
void EccGen3(const u8* data, bool inverted);
// The complemented sector code of 512 bytes into out[0..2]; ecc_gen is not touched.
void EccGen_S(const u8* data, u8* out);
// Into ecc_gen, plain: the sector code of 512 bytes held as 128 little-endian 32-bit words, i.e.
// byte 4j + 3 - i of the buffer counts as address 4j + i.
void make_ecc_512(const u8* data);

// The column-parity table of the 16-byte family: entry v = parity of v in bit 0, CP0..CP5 of v
// in bits 2..7.
u8 HammingColumnParity(u8 v);
// For i = 0..255, v = 16-bit word i read low byte first (byte 2i is bits 0..7): a[i] = bits 15,
// 13, .., 1 of v, b[i] = bits 14, 12, .., 0 (bit 7 first).
void stream_split(const u16* words, u8* a, u8* b);
// A 16-byte spare image from two 256-byte halves: bytes 8..13 carry the interleaved codes, the
// others are FF.
void yaffs_ECCCalculate(const u8* d1, const u8* d2, u8* out);
// stream_split of 256 words, then yaffs_ECCCalculate of the two streams.
void EccGen_QRN6B(const u16* words, u8* out);

#endif
