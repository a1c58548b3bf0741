// The 1-bit Hamming parities of the YLK training layout: two 11-bit values over a 256-byte chunk.
//
// Bit address of bit k (0 = least significant) of byte p: a = 8p + k, 11 bits for 256 bytes.
// P1 bit j = XOR of the data bits whose address has bit j set; P2 bit j = XOR of the data bits
// whose address has bit j clear (j = 0..10). With S = XOR of the addresses of all 1 bits and N the
// parity of their number, P1 = S and P2 = S XOR (N ? 0x7FF : 0): a bit's address either has bit j
// or not, so P1 bit j XOR P2 bit j is N. Nothing is inverted; the upper five bits of each u16 are 0.
#ifndef ECC_YLKHAMMING_H
#define ECC_YLKHAMMING_H

#include "basetypes.h"

constexpr u32 YLK_CHUNK_BYTES = 256;

struct YlkParity {
  u16 p1;
  u16 p2;
};

// The parities of the 256 bytes at chunk.
YlkParity YlkChunkParity(const u8* chunk);

#endif
