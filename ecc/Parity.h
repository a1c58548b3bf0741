// Byte parity and bit-address sums shared by the Hamming sector codes.
#ifndef ECC_PARITY_H
#define ECC_PARITY_H

#include <array>

#include "basetypes.h"

namespace ecc_parity {

// 1 when v has an odd number of 1 bits.
constexpr std::array<u8, 256> ParityTableMake() {
  std::array<u8, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned p = 0;
    for (unsigned b = 0; b < 8; ++b) p ^= (v >> b) & 1;
    t[v] = u8(p);
  }
  return t;
}
inline constexpr std::array<u8, 256> PARITY = ParityTableMake();

inline u32 Odd(u32 byte) { return PARITY[byte & 0xFF]; }

// XOR of the bit positions k (0 = least significant) of the 1 bits of a byte.
inline u32 BitAddressSum(u32 byte) {
  u32 s = 0;
  for (u32 k = 0; k < 8; ++k)
    if ((byte >> k) & 1) s ^= k;
  return s;
}

// Over a block: S = XOR of the bit addresses 8p + k of all 1 bits, N = parity of their count,
// X = the XOR of all bytes (the column byte). All are linear in the data, so
// S = 8 · (XOR of p over odd bytes) ^ BitAddressSum(X) and N = parity of X.
struct AddressSum {
  u32 S;
  u32 N;
  u32 X;
};
inline AddressSum AddressSumOf(const u8* data, u32 len) {
  u32 rows = 0;
  u32 x = 0;
  for (u32 p = 0; p < len; ++p) {
    x ^= data[p];
    rows ^= p & (0u - Odd(data[p]));
  }
  return {(rows << 3) ^ BitAddressSum(x), Odd(x), x};
}

}  // namespace ecc_parity

#endif
