// The 3-byte software Hamming code of a 512-byte sector that a boot loader's NAND driver checks in
// the header pages' spare area.
//
// Over the bytes d[i], the index i taken modulo 512 (bits i0..i8), with p(x) the parity of x,
// X = the XOR of all bytes, A = the XOR of the indexes of the bytes with p(d[i]) = 1 and P = p(X),
// the 24-bit value e is
//   bits 0..2    p(X & AAh), p(X & CCh), p(X & F0h)
//   bits 3..11   bits 0..8 of A            (the odd bytes whose index bit is 1)
//   bits 12..14  p(X & 55h), p(X & 33h), p(X & 0Fh)
//   bits 15..23  bits 0..8 of A XOR P      (the odd bytes whose index bit is 0).
// The page keeps ~e low byte first: 512 bytes of 00 or FF give e = 0 (FF FF FF); a byte 01 and 511
// zeros give e = FFF000h (FF 0F 00).
#ifndef ECC_NANDSWECC_H
#define ECC_NANDSWECC_H

#include "basetypes.h"

u32 NANDCalcSwEcc(const u8* data, u32 length);

#endif
