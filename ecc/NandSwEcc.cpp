// The header pages' 3-byte software Hamming code; definition in NandSwEcc.h.
#include "NandSwEcc.h"

#include "Parity.h"

namespace {

constexpr u32 INDEX_MASK = 0x1FF;  // byte indexes count modulo 512

}  // namespace

u32 NANDCalcSwEcc(const u8* data, u32 length) {
  const ecc_parity::AddressSum sum = ecc_parity::AddressSumOf(data, length);
  // Masking the XOR of the indexes is the XOR of the indexes modulo 512.
  const u32 a = (sum.S >> 3) & INDEX_MASK;
  const u32 parity = sum.N;
  const u32 odd_columns = sum.S & 7;  // p(X & AAh), p(X & CCh), p(X & F0h)
  const u32 even_columns = odd_columns ^ (parity ? 7u : 0u);
  return odd_columns | a << 3 | even_columns << 12 | (a ^ (parity ? INDEX_MASK : 0u)) << 15;
}
