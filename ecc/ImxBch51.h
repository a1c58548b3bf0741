// The i.MX51 NAND controller's BCH codes of the boot structure and the table pages: 8 errors
// corrected in 524 data bytes (14 ECC bytes, ECC_Skip_MX51_14BYTE) and 4 errors in 520 bytes (8
// ECC bytes, ECC_Skip_iMX51_8BYTE).
//
// Field GF(2^13) on x^13 + x^4 + x^3 + x + 1 (0x201B), α = x, code length 8,191. Generator: the
// product of the minimal polynomials of α, α^3, .., α^(2t-1), degree 13t (104 or 52 bits).
// Message: each group of four data bytes B0 B1 B2 B3 enters as B1, B0, B3, B2 (the bytes of each
// 16-bit word exchanged), each most significant bit first, every bit inverted; r(x) = m(x)·x^13t
// mod g(x), the first message bit the highest coefficient.
// Output: a bit array a of 32·W bits: the low 32·W - 13t bits a pad (t = 8: a[0..15] = 0,
// a[16..23] = 1; t = 4: a[0..11] = 1), then a[pad + i] = NOT coefficient i of r. Word Wk = a[32k
// .. 32k + 31] (a[32k] its least significant bit); the words are emitted from the highest down,
// each as its bits 16..23, 24..31, 0..7, 8..15, and the first ECC bytes of that stream are the
// code. Blank data (all FF) gives all FF.
#ifndef ECC_IMXBCH51_H
#define ECC_IMXBCH51_H

#include "basetypes.h"

constexpr u32 IMX51_BCH8_DATA_BYTES = 524;
constexpr u32 IMX51_BCH8_ECC_BYTES = 14;
constexpr u32 IMX51_BCH4_DATA_BYTES = 520;
constexpr u32 IMX51_BCH4_ECC_BYTES = 8;

// The 14 ECC bytes of 524 data bytes.
void ECC_Skip_MX51_14BYTE(const u8* data, u8* ecc);
// The 8 ECC bytes of 520 data bytes.
void ECC_Skip_iMX51_8BYTE(const u8* data, u8* ecc);

#endif
