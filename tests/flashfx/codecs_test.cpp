// The two Hamming codes of the header pages and the BMP parity bit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DclEcc.h"
#include "FlashFxBmp.h"
#include "FlashFxFixture.h"
#include "HammingEcc.h"
#include "NandSwEcc.h"

namespace {

struct EccRow {
  const char* name;
  std::vector<u8> data;
  u32 dcl;     // DclEccGenerate
  u32 nand;    // NANDCalcSwEcc
};

std::vector<u8> Sector(u8 fill, u32 at = 0, u8 byte = 0, u32 bytes = 512) {
  std::vector<u8> v(bytes, fill);
  v.at(at) = byte ? byte : fill;
  return v;
}

TEST(HeaderCodes, KnownAnswers) {
  const EccRow rows[] = {
      {"zeros", Sector(0x00), 0xFFFFFFFF, 0x000000},
      {"ones", Sector(0xFF), 0xFFFFFFFF, 0x000000},
      {"byte 01 first", Sector(0x00, 0, 0x01), 0xAAAAAAAA, 0xFFF000},
      // The index counts modulo 512 in the software code, up to 8,191 in the 32-bit word.
      {"byte 01 at 512", Sector(0x00, 512, 0x01, 1024), 0xA9AAAAAA, 0xFFF000},
      // One bit less: the column parities alone change.
      {"byte 80 first", Sector(0x00, 0, 0x80), 0xAAAAAA95, 0xFF8007},
  };
  for (const EccRow& row : rows) {
    EXPECT_EQ(DclEccGenerate(row.data.data(), u32(row.data.size())), row.dcl) << row.name;
    EXPECT_EQ(NANDCalcSwEcc(row.data.data(), u32(row.data.size())), row.nand) << row.name;
  }
}

// Over a sector, the three bytes the 4.1 header keeps are bytes 1, 0 and 2 | 3 of the complemented
// SmartMedia code, and the software code is the same code in another bit order.
TEST(HeaderCodes, AgreeWithTheSectorCodeOnRandomSectors) {
  std::mt19937 rng(0x5EC7);
  for (int n = 0; n < 200; ++n) {
    std::vector<u8> d(512);
    for (u8& b : d) b = u8(rng());
    if (n % 3 == 0) d[rng() % 512] ^= u8(1u << (rng() % 8));
    u8 ref[3];
    EccGen_S(d.data(), ref);
    const u32 e = DclEccGenerate(d.data(), 512);
    EXPECT_EQ(u8(e >> 14), ref[1]) << n;
    EXPECT_EQ(u8(e >> 6), ref[0]) << n;
    EXPECT_EQ(u8((e & 0x3F) << 2 | 3), u8(ref[2] | 3)) << n;

    // ~e: LP0..LP17 and the column parities regrouped.
    const u32 s = ~NANDCalcSwEcc(d.data(), 512) & 0xFFFFFF;
    const u32 lp = u32(ref[0]) | u32(ref[1]) << 8 | u32(ref[2] & 3) << 16;  // complemented LP0..LP17
    const u32 cp = ref[2] >> 2;                                               // complemented CP0..CP5
    for (u32 k = 0; k < 9; ++k) {
      EXPECT_EQ((s >> (3 + k)) & 1, (lp >> (2 * k + 1)) & 1) << n << " odd line " << k;
      EXPECT_EQ((s >> (15 + k)) & 1, (lp >> (2 * k)) & 1) << n << " even line " << k;
    }
    for (u32 c = 0; c < 3; ++c) {
      EXPECT_EQ((s >> c) & 1, (cp >> (2 * c + 1)) & 1) << n;
      EXPECT_EQ((s >> (12 + c)) & 1, (cp >> (2 * c)) & 1) << n;
    }
  }
}

struct ParityRow {
  u32 value;
  int odd;
  int bit;
  u32 want;
};

TEST(BmpParity, OddAndEvenInBothWidths) {
  const ParityRow wide[] = {
      {4000, 1, 31, 0x80000FA0}, {3839, 1, 31, 0x00000EFF}, {35, 1, 31, 35}, {36, 1, 31, 0x80000024},
      {0x80000023, 1, 31, 0x23}, {0x23, 0, 31, 0x80000023}, {0, 1, 0, 1},
  };
  for (const ParityRow& r : wide) {
    u32 v = r.value;
    FlashFxBmp::InsertParityBit(v, r.odd, r.bit);
    EXPECT_EQ(v, r.want) << r.value;
  }
  const ParityRow narrow[] = {{96, 1, 15, 0x8060}, {92, 1, 15, 0x805C}, {0, 1, 15, 0x8000}, {17, 1, 15, 0x8011},
                              {0x8011, 0, 15, 0x0011}};
  for (const ParityRow& r : narrow) {
    u16 v = u16(r.value);
    FlashFxBmp::InsertParityBit(v, r.odd, r.bit);
    EXPECT_EQ(v, r.want) << r.value;
  }
}

class BmpParityErrors : public FlashFxTest {};

TEST_F(BmpParityErrors, BitBeyondTheWord) {
  for (int bit : {16, -1}) {
    u16 v = 7;
    const sim::FirmwareError e = ErrorOf([&] { FlashFxBmp::InsertParityBit(v, 1, bit); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, "parity bit location invalid");
    EXPECT_EQ(v, 7);
  }
  u32 w = 7;
  EXPECT_EQ(ErrorOf([&] { FlashFxBmp::InsertParityBit(w, 1, 32); }).message, "parity bit location invalid");
}

}  // namespace
