// The Reed-Solomon code of the flash file system's system-block sectors: six 10-bit parity
// symbols over a 520-byte work sector (512 data bytes and 8 spare bytes), written as a 528-byte
// image sector.
//
// Field: GF(2^10) on x^10 + x^3 + 1 (BinaryGaloisField(10)), α = x. Generator: the six roots from
// α^0, g(x) = (x + α^0)(x + α^1)..(x + α^5) = x^6 + α^966 x^5 + α^303 x^4 + α^603 x^3 + α^308 x^2
// + α^976 x + α^15.
// Byte order: the file system reads the sector as little-endian 32-bit words, so the image
// sector's bytes 0..519 are the work sector's with every aligned group of four reversed (3, 2, 1,
// 0, 7, 6, 5, 4, ..); these 520 bytes, in image order, are the message.
// Symbols: each message byte bit-reversed into bits 9..2 of its symbol (bits 1 and 0 zero); the
// first symbol is the highest coefficient.
// Parity: R0..R5, the coefficients of x^5..x^0 of M(x)·x^6 mod g(x), packed as four zero bits,
// then R0 bit 0, R0 bit 1, .., R0 bit 9, R1 bit 0, .., R5 bit 9 (64 bits), most significant bit
// first into the image sector's bytes 520..527. Nothing is inverted: an all-zero work sector has
// zero parity; an all-FFh one has 0A DD C5 F4 61 41 F2 CB.
#ifndef ECC_SYSBLOCKRS_H
#define ECC_SYSBLOCKRS_H

#include "basetypes.h"

constexpr u32 SYS_RS_WORK_BYTES = 520;
constexpr u32 SYS_RS_SECTOR_BYTES = 528;
constexpr u32 SYS_RS_PARITY_BYTES = 8;
constexpr int SYS_RS_FIRST_ROOT = 0;
constexpr int SYS_RS_SYMBOLS = 6;

// The image sector (528 bytes) of a work sector (520 bytes); the two must not overlap.
void SysBlockSectorEncode(const u8* work, u8* sector);

#endif
