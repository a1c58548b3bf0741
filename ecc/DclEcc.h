// The 1-bit-correcting Hamming code of the flash driver's header pages, as one 32-bit word.
//
// Over the bytes d[0 .. count - 1], with p(x) = 1 for an odd number of one bits in x, X = the XOR
// of all bytes, A = the XOR of the indexes i of the bytes with p(d[i]) = 1 and P = p(X):
//   bits 0..5     CP0..CP5 of X, complemented: p(X & 55h), p(X & AAh), p(X & 33h), p(X & CCh),
//                 p(X & 0Fh), p(X & F0h);
//   bit 6 + 2m    NOT (P XOR bit m of A): the parity of the odd bytes whose index bit m is 0;
//   bit 7 + 2m    NOT bit m of A: the parity of those whose index bit m is 1   (m = 0 .. 12).
// So 512 bytes of 00 or of FF give FFFFFFFFh, and a byte 01 followed by 511 zeros AAAAAAAAh. Over
// a 512-byte sector the three bytes a page keeps - bits 14..21, bits 6..13, bits 0..5 << 2 | 3 -
// are bytes 1, 0 and 2 | 3 of the complemented SmartMedia sector code (EccGen_S).
#ifndef ECC_DCLECC_H
#define ECC_DCLECC_H

#include "basetypes.h"

u32 DclEccGenerate(const u8* data, u32 count);

#endif
