// Bit-address parity codes: the known answers of each code, and the engine against the parities
// computed bit by bit from their definition.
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

struct KnownRow {
  const char* what;
  const ParityPacking* packing;
  Bytes data;
  u32 code;
};

TEST(AddressParity, KnownAnswers) {
  const KnownRow rows[] = {
      {"256word zeros", &MAKE_ECC_256WORD, Data(512), 0xFFFFFF},
      {"256word FF", &MAKE_ECC_256WORD, Data(512, 0xFF), 0xFFFFFF},
      {"256word bit 0 of byte 0", &MAKE_ECC_256WORD, Data(512, 0, {{0, 0x01}}), 0xAAAAAA},
      {"256word bit 7 of byte 511", &MAKE_ECC_256WORD, Data(512, 0, {{511, 0x80}}), 0x555555},
      {"256word bit 0 of byte 1", &MAKE_ECC_256WORD, Data(512, 0, {{1, 0x01}}), 0x6AAAAA},
      {"ecc1 zeros", &NAND_M_ECC1, Data(256), 0},
      {"ecc1 FF", &NAND_M_ECC1, Data(256, 0xFF), 0},
      // Only bit 0: P0 of every address bit is 1, so bits 12 and 13, and bit 15 through bit 13.
      {"ecc1 bit 0", &NAND_M_ECC1, Data(256, 0, {{0, 0x01}}), 0xB000},
      // The highest address 2047: bits 0-10; bit 15 = parity of bits 1-10 (ten ones) = 0.
      {"ecc1 bit 7 of byte 255", &NAND_M_ECC1, Data(256, 0, {{255, 0x80}}), 0x07FF},
      {"tools FF FF FF FF", &TOOLS_ECC_4, Data(4, 0xFF), 0},
      {"tools 00 00 00 01", &TOOLS_ECC_4, {0x00, 0x00, 0x00, 0x01}, 0x15000A},
      {"tools 12 34 56 78", &TOOLS_ECC_4, {0x12, 0x34, 0x56, 0x78}, 0x1A0006},
      {"tools 128 FF", &TOOLS_ECC_128, Data(128, 0xFF), 0},
      {"hamming3 FF", &ECC_HAMMING_3BYTE, Data(512, 0xFF), 0},
      {"hamming3 bit 0", &ECC_HAMMING_3BYTE, Data(512, 0, {{0, 0x01}}), 0x0F00FF},
      // On a 16-bit bus byte 1 holds what the x8 code takes as byte 0.
      {"hamming3 x16 bit 0 of byte 1", &ECC_HAMMING_3BYTE_X16, Data(512, 0, {{1, 0x01}}), 0x0F00FF},
      {"calculate zeros", &CALCULATE_ECC, Data(512), 0xFFFFFF},
      {"calculate FF", &CALCULATE_ECC, Data(512, 0xFF), 0xFFFFFF},
      {"zephine zeros", &ZEPHINE_512, Data(512), 0},
      {"zephine FF", &ZEPHINE_512, Data(512, 0xFF), 0},
  };
  for (const KnownRow& row : rows)
    EXPECT_EQ(PackedCode(*row.packing, row.data.data(), u32(row.data.size())), row.code) << row.what;
}

// P(i, v): the XOR of the data bits whose address (byte p counted as p ^ (group - 1)) has bit i
// equal to v, one bit at a time.
u32 Parity(const Bytes& d, u32 group, u32 i, u32 v) {
  u32 x = 0;
  for (u32 p = 0; p < d.size(); ++p)
    for (u32 k = 0; k < 8; ++k) {
      const u32 a = 8 * (p ^ (group - 1)) + k;
      if (((a >> i) & 1) == v) x ^= (d[p] >> k) & 1;
    }
  return x;
}

u32 ReferenceCode(const ParityPacking& packing, const Bytes& d) {
  u32 code = 0;
  for (u32 b = 0; b < packing.bits; ++b) {
    const PackBit& bit = packing.bit[b];
    u32 v = 0;
    if (bit.source == PACK_P0 || bit.source == PACK_P1)
      v = Parity(d, packing.group_bytes, bit.address_bit, bit.source == PACK_P1);
    if (bit.source == PACK_XOR)
      for (u32 c = 0; c < b; ++c) v ^= (bit.code_bits >> c) & (code >> c) & 1;
    code |= v << b;
  }
  return code ^ packing.invert;
}

TEST(AddressParity, EngineMatchesTheBitByBitDefinition) {
  struct Row {
    const ParityPacking* packing;
    u32 bytes;
  } rows[] = {{&MAKE_ECC_256WORD, 512}, {&NAND_M_ECC1, 256},       {&TOOLS_ECC_128, 128},
              {&TOOLS_ECC_4, 4},        {&ECC_HAMMING_3BYTE, 512}, {&ECC_HAMMING_3BYTE_X16, 512},
              {&CALCULATE_ECC, 512},    {&ZEPHINE_512, 512}};
  std::mt19937 rng(15);
  for (const Row& row : rows)
    for (int trial = 0; trial < 6; ++trial) {
      Bytes d(row.bytes);
      for (u8& b : d) b = u8(rng());
      // Sparse data too, so that odd and even counts of 1 bits both occur.
      if (trial >= 3)
        for (u8& b : d) b &= u8(rng() % 7 == 0 ? 0xFF : 0);
      EXPECT_EQ(PackedCode(*row.packing, d.data(), row.bytes), ReferenceCode(*row.packing, d))
          << "bytes " << row.bytes << " trial " << trial;
    }
}

}  // namespace
