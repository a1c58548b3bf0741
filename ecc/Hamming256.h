// 3-byte Hamming code of a 256-byte block (line and column parities), and the Monahans 6-byte
// form of a 512-byte sector built from it.
//
// Compute256: A = XOR of the indexes i of the bytes with odd parity, B = the same of 255 - i;
// E = XOR of the bit positions k set in the XOR X of all bytes, F = the same of 7 - k. Output, most
// significant bit first, every bit complemented: NOT(A7 B7 A6 B6 A5 B5 A4 B4), NOT(A3 B3 .. A0 B0),
// NOT(E2 F2 E1 F1 E0 F0 0 0) (so the two low bits of the third byte are always 1).
// ECC_Monahans_2_3BByte: each 256-byte half with the bytes of every 16-bit pair exchanged, through
// Compute256; bytes 0..2 for data bytes 0..255, 3..5 for 256..511.
#ifndef ECC_HAMMING256_H
#define ECC_HAMMING256_H

#include "basetypes.h"

void Compute256(const unsigned char* data, unsigned char* ecc);
void ECC_Monahans_2_3BByte(const unsigned char* data, unsigned char* ecc);

#endif
