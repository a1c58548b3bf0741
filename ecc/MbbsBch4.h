// The 4-bit BCH code of the multi-strategy partition scheme's table quarters (BCH_4bits_m13).
//
// Field GF(2^13) on x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1 (0x2E91), α = x; the code corrects
// 4 errors: g(x) = the product of the minimal polynomials of α, α^3, α^5, α^7, degree 52,
// x^52 + 0x381A10BDA2D8F. Parity r(x) = m(x)·x^52 mod g(x) with the data bytes in order, each most
// significant bit first (the first bit the highest coefficient). The 52 bits are written highest
// first into the first 6.5 check bytes (r shifted left by 4 as a 7-byte big-endian number); the
// low nibble of byte 6 and byte 7 are 0. Nothing is inverted: 512 zero bytes give 8 zero bytes.
#ifndef ECC_MBBSBCH4_H
#define ECC_MBBSBCH4_H

#include "basetypes.h"

constexpr u32 MBBS_BCH4_DATA_BYTES = 512;
constexpr u32 MBBS_BCH4_CHECK_BYTES = 8;

// The check bytes of data[0 .. dataLen - 1] into check[0 .. checkLen - 1] (8 bytes hold the
// whole parity; further bytes are 0). A null buffer is error 39.
void BCH_4bits_m13(const u8* data, u8* check, u32 dataLen, u32 checkLen);

#endif
