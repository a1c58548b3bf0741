// The spare-area check word of an HCC EFFS bad-block table page.
//
// A 32-bit XOR accumulator over the set bits of the data: bit number k = 8 × byte offset + bit
// (bit 0 the least significant of its byte) contributes (k + 1) × 0xFFFF, modulo 2^32. For k below
// 65,536 that term is k in the high half and 0xFFFF - k in the low half, so the word names the
// position of a single flipped bit twice, once complemented. Nothing is inverted at the end; the
// table stores the word least significant byte first.
#ifndef ECC_EFFSSPARECHECK_H
#define ECC_EFFSSPARECHECK_H

#include "basetypes.h"

u32 EffsSpareCheckWord(const u8* data, u32 length);

#endif
