// The PocketMory 53-bit parity; definition and byte layout in EncReg.h.
#include "EncReg.h"

#include <array>

namespace {

constexpr u64 REG_MASK = (u64(1) << ENC_REG_DEGREE) - 1;
constexpr u32 TOP_SHIFT = ENC_REG_DEGREE - 8;  // the register's top byte
// Left-aligned in 56 bits: the remainder's top coefficient at bit 55.
constexpr u32 ALIGN_SHIFT = ENC_REG_PARITY_BYTES * 8 - ENC_REG_DEGREE;

// v(x) · x^53 mod G(x), one bit of v at a time from the top.
constexpr u64 Product(u32 v) {
  u64 reg = 0;
  for (int bit = 7; bit >= 0; --bit) {
    const u64 top = ((reg >> (ENC_REG_DEGREE - 1)) & 1) ^ ((v >> bit) & 1);
    reg = (reg << 1) & REG_MASK;
    if (top) reg ^= ENC_REG_GENERATOR & REG_MASK;
  }
  return reg;
}

constexpr std::array<u64, 256> ProductTableMake() {
  std::array<u64, 256> t{};
  for (u32 v = 0; v < 256; ++v) t[v] = Product(v);
  return t;
}
constexpr std::array<u64, 256> PRODUCT = ProductTableMake();

void Store(u64 reg, u8* out) {
  const u64 aligned = reg << ALIGN_SHIFT;
  for (u32 i = 0; i < ENC_REG_PARITY_BYTES; ++i) out[i] = u8(aligned >> (8 * (ENC_REG_PARITY_BYTES - 1 - i)));
}

}  // namespace

void enc_reg(u32 length, const u8* data, u8* parity) {
  u64 reg = 0;
  for (u32 i = 0; i < length; ++i) reg = ((reg << 8) & REG_MASK) ^ PRODUCT[u8(reg >> TOP_SHIFT) ^ data[i]];
  Store(reg, parity);
}

void enc_mult(u8 byte, u8* result) { Store(PRODUCT[byte], result); }
