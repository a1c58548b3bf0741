// Boot-ROM BCH code of a 2,080-byte block: 30 parity bytes that correct 16 bit errors.
//
// Field: GF(2^15) on x^15 + x + 1 (0x8003), α = x. Generator: the 16-error-correcting primitive
// BCH code of length 32,767, g(x) = the product of (x + α^r) over the 240 exponents r of the
// cyclotomic cosets of 1, 3, ..., 31 (degree 240), built once in the log domain. The code is used
// shortened to 16,880 bits: 16,640 data bits and 240 parity bits.
//
// Bit order: data bytes in order, each least significant bit first; data[0] bit 0 is the
// coefficient of x^16879, data[2079] bit 7 that of x^240. Parity r(x) = data(x)·x^240 mod g(x);
// ecc[j] bit k = coefficient 8j + 7 - k of r(x) (ecc[0] bit 7 is x^0, ecc[29] bit 0 is x^239). So
// the codeword as one least-significant-bit-first stream is the data followed by ecc[29] down to
// ecc[0]. Nothing is inverted.
#ifndef ECC_BOOTROMBCH_H
#define ECC_BOOTROMBCH_H

#include <array>

#include "basetypes.h"

class BCH {
 public:
  static constexpr u32 FIELD_ORDER = 32767;   // non-zero elements of GF(2^15)
  static constexpr u32 LOG_ZERO = 0x7FFF;     // the field's zero in the log representation
  static constexpr int PARITY_BITS = 240;
  static constexpr int MESSAGE_BITS = 16880;  // shortened codeword, parity included
  static constexpr int DATA_BYTES = 2080;
  static constexpr int ECC_BYTES = 30;

  // Entry i = α^i as a 15-bit integer for i < 32,767; entry 32,767 = 0.
  static const std::array<u32, FIELD_ORDER + 1> exp2IntConversionTable;
  // The generator's root exponents, ascending.
  static const std::array<u32, PARITY_BITS> root;

  BCH();

  // Log-domain arithmetic (exponents, LOG_ZERO for zero).
  static u32 multiply(u32 a, u32 b) { return a == LOG_ZERO || b == LOG_ZERO ? LOG_ZERO : (a + b) % LOG_ZERO; }
  u32 add(u32 a, u32 b) const { return m_log[exp2IntConversionTable[a] ^ exp2IntConversionTable[b]]; }

  // out[0 .. degA + degB] = a·b, coefficients in the log representation, lowest degree first.
  void polyMult(const u32* a, int degA, const u32* b, int degB, u32* out) const;
  // Remainder (degDivisor words) of a binary division, one word per coefficient, lowest first.
  static void findRemainderGF2(const u32* dividend, int degDividend, const u32* divisor, int degDivisor,
                               u32* remainder);
  // Clears coefficients 0..239 of a MESSAGE_BITS-coefficient message; parity = its remainder.
  void encode(u32* message, u32* parity) const;

  // g(x): PARITY_BITS + 1 coefficients, 0 or 1, lowest degree first.
  const u32* generator() const { return m_generator; }

 private:
  u32 m_log[FIELD_ORDER + 1];
  u32 m_generator[PARITY_BITS + 1];
};

// 30 parity bytes of 2,080 data bytes; the code is built on the first call.
void CalBootRomEcc(const u8* data, u8* ecc);

#endif
