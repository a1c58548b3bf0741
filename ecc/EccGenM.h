// The XSR flash driver's main-area Hamming code: 24 bits over a 512-byte sector, in its 16-bit
// form.
//
// Input bit a = 8 × byte index + bit number (bit 0 = least significant), so address bits 0..2
// are the bit number and bits 3..11 the byte index. P(k, v) is the XOR of the input bits whose
// address bit k equals v. The 24-bit value V takes, from bit 0 up:
//   P(4,1) P(4,0) P(5,0) P(5,1) | P(6,0) P(6,1) .. P(11,0) P(11,1) | P(0,0) P(0,1) P(1,0) P(1,1)
//   P(2,0) P(2,1) P(3,1) P(3,0)
// and ecc[0], ecc[1], ecc[2] are V's bits 0..7, 8..15 and 16..23, each complemented (an all-FF or
// all-00 sector gives FF FF FF). The driver feeds the sector with the two 16-bit halves of every
// 32-bit group exchanged; that is the caller's step.
#ifndef ECC_ECCGENM_H
#define ECC_ECCGENM_H

#include "basetypes.h"

constexpr u32 ECC_GENM_SECTOR_BYTES = 512;
constexpr u32 ECC_GENM_BYTES = 3;

// The code of the 512 bytes at data into ecc[0..2].
void ECC_GenM(u8* ecc, const u8* data);

#endif
