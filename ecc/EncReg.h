// The 53-bit parity of the PocketMory virtual flash layer's control pages.
//
// The parity of a message D is the remainder of D(x) · x^53 divided by G(x), the degree-53
// polynomial whose coefficients are the bits of 0x3CF650C4FC8BFD (bit k = coefficient of x^k).
// The message enters byte by byte, most significant bit first (the first byte's bit 7 is the
// highest coefficient); the register starts at 0 and nothing is inverted. The 53-bit remainder is
// stored left-aligned in 7 bytes: the coefficient of x^52 in bit 7 of byte 0, the three lowest bits
// of byte 6 are 0. "abc" gives 86 94 10 26 25 40 C0.
//
// The register advances a byte at a time through a table of the products v(x) · x^53 mod G(x) for
// every byte v, built at compile time from G.
#ifndef ECC_ENCREG_H
#define ECC_ENCREG_H

#include "basetypes.h"

constexpr u32 ENC_REG_PARITY_BYTES = 7;
constexpr u32 ENC_REG_DEGREE = 53;
constexpr u64 ENC_REG_GENERATOR = 0x3CF650C4FC8BFDull;

// The parity of `length` bytes of data into parity[0..6].
void enc_reg(u32 length, const u8* data, u8* parity);
// The multiply step: byte(x) · x^53 mod G(x), left-aligned in result[0..6] as the parity is.
void enc_mult(u8 byte, u8* result);

#endif
