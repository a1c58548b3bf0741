// Reed-Solomon parity of the i.MX NAND controller (NFC): 9 bytes per 528-byte segment.
//
// Field: GF(2^9) on x^9 + x^4 + 1 (0x211), α = x. Generator g(x) = (x + α^1)..(x + α^8); its
// coefficients of x^0..x^7 as logarithms: 36, 427, 227, 130, 112, 121, 209, 400.
// Input: segment bytes 0..518 (512 data bytes and spare bytes 0..6), each inverted, read as one
// bit stream least significant bit first and cut into 9-bit symbols (symbol s = stream bits
// 9s..9s+8, bit 9s its bit 0): 461 full symbols and a last one of 3 bits (bits 5..7 of byte 518).
// Symbol 0 is the highest coefficient. The remainder r7..r0 (r7 = coefficient of x^7) is packed
// r7 first, 9 bits each, least significant bit first, into 9 bytes, which are stored inverted at
// segment bytes 519..527 (spare bytes 7..15). An erased segment (all 0xFF) is a codeword.
#ifndef ECC_IMXRS_H
#define ECC_IMXRS_H

#include <array>

#include "basetypes.h"

constexpr int NFC_RS_SYMBOLS = 8;
constexpr int NFC_RS_DATA_BYTES = 519;
constexpr int NFC_RS_PARITY_BYTES = 9;

// dec2gf[i] = α^i (i = 0..510), dec2gf[511] = 1; gf2dec[x] = log x, gf2dec[1] = 511, gf2dec[0] = 0.
extern const std::array<u32, 512> dec2gf;
extern const std::array<u32, 512> gf2dec;

// The 9 stored parity bytes of segment bytes 0..518 into parity[0..8]; reads exactly 519 bytes.
void ComputeNFC_ECC(const unsigned char* segment, unsigned char* parity);

// data: the 519 bytes to protect; spare: the segment's 16-byte spare slot, bytes 7..15 receive
// the parity, bytes 0..6 are left as they are. 0 (-1 after error 39 for a missing buffer).
int calc_ecc(const unsigned char* data, unsigned char* spare);

// Packs reg[2·pairs - 1] down to reg[0] (pairs 1..4), 9 bits each, least significant bit first,
// and, when noStore is 0, stores the bytes inverted at segment byte 519 onward. 0 (-1 after error
// 39 for a pair count outside 1..4 or a missing buffer).
int calc_spare(char noStore, int pairs, unsigned int* reg, unsigned char* segment);

#endif
