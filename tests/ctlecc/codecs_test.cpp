// The controller-ECC family's codecs: the known answers of each code, and each code against a
// bit-serial form of its own definition.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "AddressParity.h"

namespace {

using Bytes = std::vector<u8>;
using namespace ecc_parity;

Bytes Data(u32 n, u8 fill = 0, std::initializer_list<std::pair<u32, u8>> set = {}) {
  Bytes d(n, fill);
  for (auto [i, v] : set) d[i] = v;
  return d;
}

u32 Bit(u32 v, u32 k) { return (v >> k) & 1; }
u32 Odd(u32 v) {
  u32 p = 0;
  for (; v; v >>= 1) p ^= v & 1;
  return p;
}

// make_ecc_512byte and make_ecc_3byte as the boot-structure scheme defines them: six column and
// 2 x line_bits line parities started at 1, folded byte by byte.
u32 SmartLineReference(const Bytes& d, u32 line_bits) {
  u32 cp[6] = {1, 1, 1, 1, 1, 1};
  u32 lp[18];
  for (u32& v : lp) v = 1;
  for (u32 i = 0; i < d.size(); ++i) {
    const u32 x = d[i];
    const u32 b[8] = {Bit(x, 0), Bit(x, 1), Bit(x, 2), Bit(x, 3), Bit(x, 4), Bit(x, 5), Bit(x, 6), Bit(x, 7)};
    cp[0] ^= b[0] ^ b[2] ^ b[4] ^ b[6];
    cp[1] ^= b[1] ^ b[3] ^ b[5] ^ b[7];
    cp[2] ^= b[0] ^ b[1] ^ b[4] ^ b[5];
    cp[3] ^= b[2] ^ b[3] ^ b[6] ^ b[7];
    cp[4] ^= b[0] ^ b[1] ^ b[2] ^ b[3];
    cp[5] ^= b[4] ^ b[5] ^ b[6] ^ b[7];
    for (u32 t = 0; t < line_bits; ++t) lp[2 * t + Bit(i, t)] ^= Odd(x);
  }
  u32 code = 0, at = 0;
  for (u32 k = 2; k < 2 * line_bits; ++k) code |= lp[k] << at++;
  for (u32 k = 0; k < 6; ++k) code |= cp[k] << at++;
  code |= lp[0] << at++;
  code |= lp[1] << at++;
  return code;
}

// ComputeECC_V1 step by step: column byte, column and row parities, the two 12-bit words, and the
// four inverted bytes (byte j of the result in bits 8j .. 8j + 7).
u32 ComputeEccV1Reference(const Bytes& d) {
  u32 x = 0;
  for (u8 v : d) x ^= v;
  u32 even = Odd(x & 0x55) | Odd(x & 0x33) << 1 | Odd(x & 0x0F) << 2;
  u32 odd = Odd(x & 0xAA) | Odd(x & 0xCC) << 1 | Odd(x & 0xF0) << 2;
  for (u32 k = 0; k < 9; ++k)
    for (u32 i = 0; i < d.size(); ++i) {
      if (Bit(i, k))
        odd ^= Odd(d[i]) << (k + 3);
      else
        even ^= Odd(d[i]) << (k + 3);
    }
  const u32 bytes[4] = {~(odd >> 8) & 0xFF, ~odd & 0xFF, ~(even >> 8) & 0xFF, ~even & 0xFF};
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
}

// mphalnand_ECCCalculate from its definition.
u32 MphalnandReference(const Bytes& d) {
  u32 x = 0, p = 0;
  for (u32 i = 0; i < d.size(); ++i) {
    x ^= d[i];
    if (Odd(d[i])) p ^= i;
  }
  const auto X = [&](u32 k) { return Bit(x, k); };
  return (X(0) ^ X(1) ^ X(5) ^ X(6) ^ X(7)) | (X(1) ^ X(3) ^ X(4) ^ X(7)) << 1 |
         (X(0) ^ X(1) ^ X(2) ^ X(4) ^ X(6)) << 2 | (X(0) ^ X(2) ^ X(3) ^ X(5)) << 3 | p << 4;
}

struct KnownRow {
  const char* what;
  const ParityPacking* packing;
  Bytes data;
  u32 code;
};

TEST(CtlEccCodecs, HammingKnownAnswers) {
  const KnownRow rows[] = {
      {"make_ecc_512byte 512 x FF", &MAKE_ECC_512BYTE, Data(512, 0xFF), 0xFFFFFF},
      {"make_ecc_512byte 512 x 00", &MAKE_ECC_512BYTE, Data(512), 0xFFFFFF},
      // Bits 0 and 1 of byte 0 differ from blank: CP0 and CP1 (bits 16, 17) flip.
      {"make_ecc_512byte block 0 bad in a table body", &MAKE_ECC_512BYTE, Data(512, 0xFF, {{0, 0xFC}}), 0xFCFFFF},
      {"make_ecc_3byte FF FF FF", &MAKE_ECC_3BYTE, Data(3, 0xFF), 0x3FF},
      {"make_ecc_3byte 00 00 00", &MAKE_ECC_3BYTE, Data(3), 0x3FF},
      {"make_ecc_3byte Bbt", &MAKE_ECC_3BYTE, {0x42, 0x62, 0x74}, 0x1AA},
      {"ComputeECC_V1 512 x FF", &COMPUTE_ECC_V1, Data(512, 0xFF), 0xFFFFFFFF},
      {"ComputeECC_V1 512 x 00", &COMPUTE_ECC_V1, Data(512), 0xFFFFFFFF},
      // Stored bytes FF FF F0 00.
      {"ComputeECC_V1 byte 0 = 01", &COMPUTE_ECC_V1, Data(512, 0, {{0, 0x01}}), 0x00F0FFFF},
      // Stored bytes F6 9A F9 65.
      {"ComputeECC_V1 byte 300 bit 5", &COMPUTE_ECC_V1, Data(512, 0, {{300, 0x20}}), 0x65F99AF6},
      {"mphalnand 528 x FF", &MPHALNAND_ECC, Data(528, 0xFF), 0},
      {"mphalnand 01 then 527 x 00", &MPHALNAND_ECC, Data(528, 0, {{0, 0x01}}), 0x000D},
  };
  for (const KnownRow& row : rows)
    EXPECT_EQ(PackedCode(*row.packing, row.data.data(), u32(row.data.size())), row.code) << row.what;
}

TEST(CtlEccCodecs, HammingCodesMatchTheirDefinitions) {
  struct Row {
    const char* what;
    const ParityPacking* packing;
    u32 bytes;
    u32 (*reference)(const Bytes&);
  } rows[] = {
      {"make_ecc_512byte", &MAKE_ECC_512BYTE, 512, [](const Bytes& d) { return SmartLineReference(d, 9); }},
      {"make_ecc_3byte", &MAKE_ECC_3BYTE, 3, [](const Bytes& d) { return SmartLineReference(d, 2); }},
      {"ComputeECC_V1", &COMPUTE_ECC_V1, 512, ComputeEccV1Reference},
      {"mphalnand_ECCCalculate", &MPHALNAND_ECC, 528, MphalnandReference},
  };
  std::mt19937 rng(16);
  for (const Row& row : rows)
    for (int trial = 0; trial < 8; ++trial) {
      Bytes d(row.bytes);
      for (u8& b : d) b = u8(rng());
      // Sparse data too, so that odd and even counts of 1 bits both occur.
      if (trial >= 4)
        for (u8& b : d) b &= u8(rng() % 5 == 0 ? 0xFF : 0);
      EXPECT_EQ(PackedCode(*row.packing, d.data(), row.bytes), row.reference(d)) << row.what << " trial " << trial;
    }
}

}  // namespace
