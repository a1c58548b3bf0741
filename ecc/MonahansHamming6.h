// 6-byte Hamming code of a 512-byte sector as a Monahans NAND controller keeps it.
//
// The sector is 256 16-bit words (word_size 1: bytes 2i, 2i + 1 a little-endian word, as on an
// 8-bit bus; word_size 2: big-endian, as on a 16-bit bus). Two interleaved single-error-correcting
// codes: code P takes the word bits 2c + P (column c = 0..7) of every word (row i = 0..255). Each
// has 22 parity bits m: 0..2 = column bit m clear, 3..10 = row bit m - 3 clear, 11..13 = column bit
// m - 11 set, 14..21 = row bit m - 14 set. Parity bit m of code P is output bit 2m + P, bit n of
// ecc at byte n / 8, bit n % 8 (least significant first); bits 44..47 are 0. Nothing is inverted.
#ifndef ECC_MONAHANSHAMMING6_H
#define ECC_MONAHANSHAMMING6_H

#include "basetypes.h"

// data: 512 bytes; ecc: 6 bytes; word_size 1 or 2 (other values: error 39, nothing written).
void ECC_Monahans_6BYTE(const unsigned char* data, unsigned char* ecc, unsigned char word_size);

#endif
