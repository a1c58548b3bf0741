// The header pages' 32-bit Hamming word; definition in DclEcc.h.
#include "DclEcc.h"

#include "Parity.h"

u32 DclEccGenerate(const u8* data, u32 count) {
  const ecc_parity::AddressSum sum = ecc_parity::AddressSumOf(data, count);
  const u32 a = sum.S >> 3;
  const u32 parity = sum.N;
  // The bit-address sum of X gives p(X & AAh), p(X & CCh), p(X & F0h) in its bits 0..2; with the
  // parity of X they give the other three column parities.
  const u32 odd_columns = sum.S & 7;
  const u32 even_columns = odd_columns ^ (parity ? 7u : 0u);
  u32 columns = 0;
  for (u32 k = 0; k < 3; ++k) columns |= ((even_columns >> k) & 1) << (2 * k) | ((odd_columns >> k) & 1) << (2 * k + 1);
  u32 lines = 0;
  for (u32 m = 0; m <= 12; ++m) {
    const u32 high = (a >> m) & 1;
    lines |= (high ^ parity) << (2 * m) | high << (2 * m + 1);
  }
  return ~(lines << 6 | columns);
}
