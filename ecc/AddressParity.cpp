// The bit-address parity engine: one pass for S and N, then the packing table.
#include "AddressParity.h"

namespace ecc_parity {

namespace {
u32 OddWord(u32 v) {
  v ^= v >> 16;
  v ^= v >> 8;
  return Odd(v);
}
}  // namespace

u32 PackedCode(const ParityPacking& packing, const u8* data, u32 len) {
  const AddressSum sum = AddressSumOf(data, len);
  u32 s = sum.S;
  if (packing.group_bytes > 1 && sum.N) s ^= (packing.group_bytes - 1) << 3;
  u32 code = 0;
  for (u32 b = 0; b < packing.bits; ++b) {
    const PackBit& bit = packing.bit[b];
    const u32 p1 = (s >> bit.address_bit) & 1;
    u32 v = 0;
    switch (bit.source) {
      case PACK_ZERO: break;
      case PACK_P1: v = p1; break;
      case PACK_P0: v = sum.N ^ p1; break;
      case PACK_XOR: v = OddWord(code & bit.code_bits); break;
      case PACK_X: v = OddWord(sum.X & bit.code_bits); break;
    }
    code |= v << b;
  }
  return code ^ packing.invert;
}

}  // namespace ecc_parity
