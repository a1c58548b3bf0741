// 6-byte Hamming code of a 512-byte sector; code layout in MonahansHamming6.h.
#include "MonahansHamming6.h"

#include <array>

#include "ExcCodes.h"
#include "LM_Phapi.h"
#include "Parity.h"

namespace {

constexpr int WORDS = 256;

// Bits 0, 2, 4, 6 of a byte in bits 0..3 (EVEN) and bits 1, 3, 5, 7 in bits 0..3 (ODD).
constexpr std::array<u8, 256> HalfTable(unsigned phase) {
  std::array<u8, 256> t{};
  for (unsigned v = 0; v < 256; ++v)
    for (unsigned c = 0; c < 4; ++c) t[v] |= u8(((v >> (2 * c + phase)) & 1) << c);
  return t;
}
constexpr auto EVEN = HalfTable(0);
constexpr auto ODD = HalfTable(1);

// The 22 parity bits of one code from its column XOR x, the XOR of the row indexes with odd row
// parity, and the total parity.
u32 CodeBits(u32 x, u32 rows, u32 total) {
  static constexpr u8 COL_CLEAR[3] = {0x55, 0x33, 0x0F};
  u32 bits = 0;
  for (int m = 0; m < 3; ++m) {
    bits |= u32(ecc_parity::Odd(x & COL_CLEAR[m])) << m;
    bits |= u32(ecc_parity::Odd(x & u8(~COL_CLEAR[m]))) << (11 + m);
  }
  for (int b = 0; b < 8; ++b) {
    u32 set = (rows >> b) & 1;
    bits |= (total ^ set) << (3 + b);
    bits |= set << (14 + b);
  }
  return bits;
}

}  // namespace

void ECC_Monahans_6BYTE(const unsigned char* data, unsigned char* ecc, unsigned char word_size) {
  if (!data || !ecc || (word_size != 1 && word_size != 2)) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "ECC_Monahans_6BYTE: word size must be 1 or 2");
    return;
  }
  const int lo = word_size == 1 ? 0 : 1;  // offset of the word's low byte in its pair
  u32 x[2] = {0, 0};
  u32 rows[2] = {0, 0};
  for (int i = 0; i < WORDS; ++i) {
    u32 l = data[2 * i + lo];
    u32 h = data[2 * i + 1 - lo];
    u32 half0 = EVEN[l] | (EVEN[h] << 4);
    u32 half1 = ODD[l] | (ODD[h] << 4);
    x[0] ^= half0;
    x[1] ^= half1;
    rows[0] ^= u32(i) & (0u - ecc_parity::Odd(half0));
    rows[1] ^= u32(i) & (0u - ecc_parity::Odd(half1));
  }
  u64 out = 0;
  for (int p = 0; p < 2; ++p) {
    u32 bits = CodeBits(x[p], rows[p], ecc_parity::Odd(x[p]));
    for (int m = 0; m < 22; ++m) out |= u64((bits >> m) & 1) << (2 * m + p);
  }
  for (int j = 0; j < 6; ++j) ecc[j] = u8(out >> (8 * j));
}
