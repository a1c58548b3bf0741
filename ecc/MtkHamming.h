// Hamming codes of the MediaTek NAND layouts: 4 bytes per 512-byte sector, 3 bytes per 256-byte
// half sector, 2 bytes over the first 8 spare bytes.
//
// Bit address of bit k (0 = least significant) of byte p: 8p + k. S = XOR of the addresses of all
// 1 bits, N = parity of their number, S' = S with its address bits inverted when N is 1.
// GetECCVal (12-bit addresses), plain: S' bits 0..7, S' bits 8..11, S bits 0..7, S bits 8..11 (the
// upper nibbles 0). make_ecc_256_ECC2 (11-bit addresses), every bit complemented: byte 0 bits 0..6
// = S' bits 4..10; byte 1 bits 4..7 = S' bits 0..3, bits 0..2 = S bits 8..10; byte 2 = S bits 0..7;
// bits 7 and 3 of bytes 0 and 1 are 0. make_ecc_8_ECC2: column and row parities of 8 bytes as 8x8
// bits, complemented (see the source).
#ifndef ECC_MTKHAMMING_H
#define ECC_MTKHAMMING_H

#include <array>

#include "Parity.h"
#include "basetypes.h"

// XORTable[v] = 1 when v has an odd number of 1 bits.
inline constexpr const std::array<u8, 256>& XORTable = ecc_parity::PARITY;

void GetECCVal(const unsigned char* data, unsigned char* ecc);
void make_ecc_256_ECC2(unsigned char* ecc, const unsigned char* data);
void make_ecc_8_ECC2(unsigned char* ecc, const unsigned char* data);

#endif
