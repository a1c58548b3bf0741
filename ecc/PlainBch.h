// Plain-order binary BCH remainder over a given generator: the parity of the codes whose message
// enters byte by byte in order, each byte most significant bit first, nothing reflected.
//
// For a generator g(x) of degree R (up to 128) over GF(2): r(x) = m(x)·x^R mod g(x), where the
// first message bit (bit 7 of data[0]) is the highest coefficient of m(x). The state is held in
// MSB form (BchRemainder.h): bit 63 of word 0 the coefficient of x^(R-1), the 64·W - R lowest
// bits of the last word 0, so that byte j of the state read big-endian is the parity's j-th byte
// highest coefficient first, R shifted up to whole bytes.
//
// The table of one code (two bytes a step) is built from the generator when the code is made;
// codes live as function statics of the codecs that use them.
#ifndef ECC_PLAINBCH_H
#define ECC_PLAINBCH_H

#include <cstddef>

#include "BchRemainder.h"
#include "basetypes.h"

class PlainBchCode {
 public:
  static constexpr unsigned MAX_WORDS = 2;

  // gen: bit k of gen[k / 64] the coefficient of x^k of g(x), degree R (bits at or above R are
  // not looked at).
  PlainBchCode(const u64* gen, unsigned R);

  unsigned BitsGet() const { return m_R; }
  unsigned WordsGet() const { return m_W; }

  // The remainder of len message bytes into state[0 .. WordsGet() - 1], MSB form.
  void Remainder(const u8* data, size_t len, u64* state) const;
  // Coefficient k (k < R) of a remainder.
  unsigned CoefGet(const u64* state, unsigned k) const { return bchdiv::MsbCoef(state, m_W, m_R, k); }
  // Byte j of a remainder, the highest coefficients first.
  static u8 ByteGet(const u64* state, unsigned j) { return bchdiv::MsbByte(state, j); }

 private:
  using Div = bchdiv::Divider<2, false>;
  unsigned m_R;
  unsigned m_W;
  alignas(16) u64 m_tab[Div::TableWords(MAX_WORDS)];
};

#endif
