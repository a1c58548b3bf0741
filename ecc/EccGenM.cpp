// The XSR main-area code; definition in EccGenM.h.
//
// P(k, 1) is bit k of S, the XOR of the addresses of all 1 bits, and P(k, 0) = P(k, 1) XOR the
// parity of all bits, so one pass over the sector gives every P.
#include "EccGenM.h"

#include "Parity.h"

namespace {

struct BitSource {
  u8 address_bit;
  u8 value;
};

// V bit i = P(address_bit, value) of row i.
constexpr BitSource V_BITS[24] = {
    {4, 1},  {4, 0},  {5, 0}, {5, 1}, {6, 0}, {6, 1}, {7, 0}, {7, 1}, {8, 0}, {8, 1}, {9, 0}, {9, 1},
    {10, 0}, {10, 1}, {11, 0}, {11, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 0},
};

}  // namespace

void ECC_GenM(u8* ecc, const u8* data) {
  const ecc_parity::AddressSum sum = ecc_parity::AddressSumOf(data, ECC_GENM_SECTOR_BYTES);
  u32 v = 0;
  for (u32 i = 0; i < 24; ++i) {
    const u32 p1 = (sum.S >> V_BITS[i].address_bit) & 1;
    const u32 p = V_BITS[i].value ? p1 : p1 ^ sum.N;
    v |= p << i;
  }
  for (u32 i = 0; i < ECC_GENM_BYTES; ++i) ecc[i] = u8(~(v >> (8 * i)));
}
