// The ICERA loader's 4-bit ECC of a 528-byte stretch (the 52-bit code of scheme 240).
//
// A 52-bit shift register r = 0 takes every bit of the stretch, the bytes in order and each byte
// least significant bit first: f = (r XOR bit) AND 1; r = r >> 1; when f is 1, r = r XOR
// 0x974798D860000 (bits 32..51 = 0x00097479, bits 0..31 = 0x8D860000). The 8 ECC bytes are r's bits
// 0..31 as a little-endian u32 followed by bits 32..51 as a little-endian u32 (the top 12 bits 0).
// Nothing is inverted; a stretch of 528 FF bytes gives F8 1F 48 9E F8 77 0C 00.
//
// The register advances a byte at a time through a 256-entry table generated from the rule.
#ifndef ECC_ICERAECC4_H
#define ECC_ICERAECC4_H

#include "basetypes.h"

constexpr u32 ICERA_ECC4_BYTES = 8;
constexpr u64 ICERA_ECC4_FEEDBACK = 0x974798D860000ull;

// The register after `len` bytes.
u64 IceraEcc4Register(const u8* data, u32 len);
// The 8 ECC bytes of `len` bytes into ecc.
void IceraEcc4(const u8* data, u32 len, u8* ecc);

#endif
