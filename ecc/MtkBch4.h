// MediaTek 4-bit BCH parity of a 528-byte sector (512 data bytes, 16 spare bytes).
//
// Field: GF(2^13) on x^13 + x^4 + x^3 + x + 1, α = x. Generator: the product of the minimal
// polynomials of α, α^3, α^5, α^7, degree 52: g = 0x14523043AB86AB (coefficient of x^k at bit k).
// Message: bytes 0..519 (the sector and spare bytes 0..7), 4160 bits; parity 52 bits.
// Bit order: the codeword is the bit stream of bytes 0..526 taken least significant bit first, its
// first bit (byte 0 bit 0) the coefficient of x^4211, its last (byte 526 bit 3) that of x^0; parity
// r(x) = m(x)·x^52 mod g(x) fills bytes 520..525 and bits 0..3 of byte 526. Bits 4..7 of byte 526
// and byte 527 keep their values. Nothing is inverted.
//
// The bit-array interface (BCHECC_Init, BCHECC_Encode) encodes the same codes for other t, data
// and spare sizes, one bit per array entry; make_ecc_512_4bit_v31 works on the bytes directly and
// needs no set-up and no memory from the host.
#ifndef ECC_MTKBCH4_H
#define ECC_MTKBCH4_H

#include "basetypes.h"

class MtkBch4Codec {
 public:
  static constexpr int SECTOR_BYTES = 528;
  static constexpr int T_MAX = 40;

  // The sector in place: bytes 520..525 and the low nibble of byte 526 receive the parity.
  static void make_ecc_512_4bit_v31(unsigned char* sector);

  // Sets up the bit-array code: parity 13·t bits, message (data_bytes + ecc_bytes) · 8 bits, which
  // starts after the first (spare_bytes - ecc_bytes) · 8 entries. 0, or -1 after error 39 when the
  // parity does not fit before the message or the codeword exceeds the code length 8191.
  int BCHECC_Init(int t, int data_bytes, int spare_bytes, int ecc_bytes);
  // A bit array of (data_bytes + spare_bytes) · 8 entries in place: entry s + d is the coefficient
  // of x^d of the message (s = (spare_bytes - ecc_bytes) · 8); entries s - 13t + k receive
  // coefficient k of the parity; the entries below are untouched.
  void BCHECC_Encode(char* bits);
  void BCHECC_DeInit();

 private:
  int m_t = 0;
  int m_bits = 0;       // entries of the bit array
  int m_msg_start = 0;  // first message entry
};

#endif
