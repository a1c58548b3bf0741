// Systematic binary BCH encoder with fixed generators over GF(2^13) and GF(2^14), t = 1..40.
//
// Fields: GF(2^13) on x^13 + x^4 + x^3 + x + 1 (0x201B), GF(2^14) on x^14 + x^12 + x^11 + x + 1
// (0x5803), α = x. gtx13_t / gtx14_t: the generator of the t-error-correcting primitive code of
// length 2^m - 1, the product of the minimal polynomials of α^1, α^3, ..., α^(2t-1), degree m·t,
// one 32-bit 0/1 word per coefficient, lowest degree first; computed at compile time.
//
// Bit order: the message fills the top of the k message coefficients, bit 7 of data[0] the
// coefficient x^(k-1) of m(x), every byte most significant bit first; parity p(x) = m(x)·x^(n-k)
// mod g(x). Output: the codeword's low 8·eccLen coefficients (parity below x^(n-k), message above),
// the highest first, bit 7 of ecc[0] first. Nothing is inverted.
#ifndef ECC_BRCMBCH_H
#define ECC_BRCMBCH_H

#include <array>

#include "basetypes.h"

#define BRCM_GTX_LIST(X) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35) X(36) X(37) X(38) X(39) X(40)
#define BRCM_GTX_DECLARE(T)                          \
  extern const std::array<u32, 13 * T + 1> gtx13_##T; \
  extern const std::array<u32, 14 * T + 1> gtx14_##T;
BRCM_GTX_LIST(BRCM_GTX_DECLARE)
#undef BRCM_GTX_DECLARE

constexpr int BRCM_T_MAX = 40;
// The largest codeword the encoder takes, in bits.
constexpr int BRCM_FRAME_BITS = 16384;

// Parity of dataLen bytes into eccLen bytes for the (n, k) code of m (13 or 14) and t (1..40).
// 0 on success; inconsistent arguments (n - k other than m·t, data or output larger than the
// codeword) are error 39 and give -1 with nothing written.
int BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int dataLen, int eccLen);

// The 528-byte codeword over GF(2^14): k = 4224 - 14t, dataLen = k / 8; *eccLen = 528 - dataLen.
int BCH_ECC_General(const u8* data, u8* ecc, int t, u8* eccLen);

// Reverses the byte order of every 4-byte group (of out, after copying buf there, when out is
// given, else of buf). 1 when len is a multiple of 4, else 0 and nothing reversed.
int Swap4Byte(u8* buf, u32 len, u8* out);

#endif
