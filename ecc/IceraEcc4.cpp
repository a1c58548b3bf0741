// The ICERA 4-bit ECC; register rule and byte order in IceraEcc4.h.
#include "IceraEcc4.h"

#include <array>

namespace {

// Entry v: the register's change when the byte that meets its low 8 bits is v (eight shifts).
constexpr std::array<u64, 256> TableMake() {
  std::array<u64, 256> t{};
  for (u32 v = 0; v < 256; ++v) {
    u64 r = v;
    for (int k = 0; k < 8; ++k) r = (r >> 1) ^ ((r & 1) ? ICERA_ECC4_FEEDBACK : 0);
    t[v] = r;
  }
  return t;
}
constexpr std::array<u64, 256> TABLE = TableMake();

}  // namespace

u64 IceraEcc4Register(const u8* data, u32 len) {
  u64 r = 0;
  for (u32 i = 0; i < len; ++i) r = (r >> 8) ^ TABLE[(r ^ data[i]) & 0xFF];
  return r;
}

void IceraEcc4(const u8* data, u32 len, u8* ecc) {
  const u64 r = IceraEcc4Register(data, len);
  for (u32 j = 0; j < 4; ++j) {
    ecc[j] = u8(r >> (8 * j));
    ecc[4 + j] = u8(r >> (32 + 8 * j));
  }
}
