// YLK chunk parities; definition in YlkHamming.h.
#include "YlkHamming.h"

#include "Parity.h"

namespace {

constexpr u32 ADDRESS_BITS = 11;
constexpr u32 ADDRESS_MASK = (1u << ADDRESS_BITS) - 1;

}  // namespace

YlkParity YlkChunkParity(const u8* chunk) {
  const ecc_parity::AddressSum a = ecc_parity::AddressSumOf(chunk, YLK_CHUNK_BYTES);
  // 0u - N is all ones for N = 1 and zero for N = 0. A lone 1 bit at address 8 gives p1 = 0x008,
  // p2 = 0x7F7.
  return {u16(a.S & ADDRESS_MASK), u16((a.S ^ (ADDRESS_MASK & (0u - a.N))) & ADDRESS_MASK)};
}
