// The codecs of the Samsung schemes: the PocketMory parity (enc_reg), the XSR main-area code
// (ECC_GenM) and the two GetECC codes of schemes 77 and 172, by their known answers and against
// their definitions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BBMgr_ADI_XSR.h"
#include "BBMgr_GBBM2_PIA_RFS121.h"
#include "EccGenM.h"
#include "EncReg.h"
#include "SamsungFixture.h"

namespace {

using Bytes = std::vector<u8>;

// Checks the codes against fixed answers for simple inputs and, for enc_reg and ECC_GenM, also
// against a slow bit-by-bit model run on repeatable random data. Small wrappers such as Parity and
// GenM turn the pointer interfaces into byte vectors that can be compared. The GetECC codes are
// checked by fixed answers alone, and the one of scheme 172 needs a built scheme since its result
// depends on the bus width.
Bytes Sector(std::initializer_list<std::pair<u32, u8>> set, u8 fill = 0x00) {
  Bytes s(512, fill);
  for (auto& [at, v] : set) s[at] = v;
  return s;
}

Bytes Abc() { return Sector({{0, 'a'}, {1, 'b'}, {2, 'c'}}); }

Bytes RandomBytes(u32 n, u32 seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (u8& x : b) x = u8(rng());
  return b;
}

// The remainder of D(x) · x^53 by G(x), one bit at a time: the definition.
u64 Remainder53(const Bytes& data) {
  const u64 mask = (u64(1) << 53) - 1;
  u64 reg = 0;
  for (u8 byte : data)
    for (int bit = 7; bit >= 0; --bit) {
      // The incoming bit meets the top of the register instead of entering at the bottom, which
      // multiplies by x^53 without feeding 53 zero bits.
      const u64 top = ((reg >> 52) & 1) ^ ((byte >> bit) & 1);
      reg = (reg << 1) & mask;
      if (top) reg ^= ENC_REG_GENERATOR & mask;
    }
  return reg;
}

Bytes Parity(const Bytes& data) {
  Bytes p(ENC_REG_PARITY_BYTES);
  enc_reg(u32(data.size()), data.data(), p.data());
  return p;
}

TEST(EncReg, KnownAnswerAndTheDefinition) {
  const Bytes abc = {'a', 'b', 'c'};
  EXPECT_EQ(Parity(abc), (Bytes{0x86, 0x94, 0x10, 0x26, 0x25, 0x40, 0xC0}));
  EXPECT_EQ(Parity({}), Bytes(7, 0x00));
  for (u32 seed : {1u, 2u, 3u}) {
    const Bytes data = RandomBytes(512, seed);
    // The 53-bit remainder moves up by 3 to fill 56 bits, so the 7 bytes go out high byte first
    // with the last three bits 0.
    const u64 left = Remainder53(data) << 3;
    Bytes want(7);
    for (u32 i = 0; i < 7; ++i) want[i] = u8(left >> (8 * (6 - i)));
    EXPECT_EQ(Parity(data), want) << "seed " << seed;
  }
}

TEST(EncReg, MultiplyStepIsTheParityOfOneByte) {
  for (u32 v : {0x00u, 0x01u, 0x80u, 0xA5u, 0xFFu}) {
    Bytes step(7);
    enc_mult(u8(v), step.data());
    EXPECT_EQ(step, Parity({u8(v)})) << v;
  }
}

Bytes GenM(const Bytes& sector) {
  Bytes e(3);
  ECC_GenM(e.data(), sector.data());
  return e;
}

// P(k, v) of the definition, bit by bit.
u32 P(const Bytes& d, u32 k, u32 v) {
  // Bit a is bit a % 8 of byte a / 8, so k from 0 to 2 selects within a byte and k from 3 to 11
  // selects the byte.
  u32 x = 0;
  for (u32 a = 0; a < 4096; ++a)
    if (((a >> k) & 1) == v) x ^= (d[a / 8] >> (a % 8)) & 1;
  return x;
}

TEST(EccGenM, KnownAnswers) {
  Bytes twice(512);
  for (u32 i = 0; i < 512; ++i) twice[i] = u8(i);
  struct Row {
    const char* name;
    Bytes sector;
    Bytes code;
  } rows[] = {
      {"all FF", Sector({}, 0xFF), {0xFF, 0xFF, 0xFF}},
      {"all 00", Sector({}), {0xFF, 0xFF, 0xFF}},
      {"0..255 twice", twice, {0xFF, 0xFF, 0xFF}},
      {"byte 2 = 01", Sector({{2, 0x01}}), {0xAA, 0xAA, 0x6A}},
  };
  for (const Row& row : rows) EXPECT_EQ(GenM(row.sector), row.code) << row.name;

  const Bytes d = RandomBytes(512, 7);
  // Pairs of address bit and value for code bits 0 to 23. With byte 2 = 01 only bit 16 is set: its
  // parities give 0x55, 0x55, 0x95 and the complement gives AA AA 6A.
  const u32 order[24][2] = {{4, 1},  {4, 0},  {5, 0},  {5, 1},  {6, 0}, {6, 1}, {7, 0}, {7, 1},
                            {8, 0},  {8, 1},  {9, 0},  {9, 1},  {10, 0}, {10, 1}, {11, 0}, {11, 1},
                            {0, 0},  {0, 1},  {1, 0},  {1, 1},  {2, 0}, {2, 1}, {3, 1}, {3, 0}};
  u32 v = 0;
  for (u32 i = 0; i < 24; ++i) v |= P(d, order[i][0], order[i][1]) << i;
  EXPECT_EQ(GenM(d), (Bytes{u8(~v), u8(~(v >> 8)), u8(~(v >> 16))}));
}

TEST(GetEcc, Scheme77KnownAnswers) {
  struct Row {
    const char* name;
    Bytes sector;
    Bytes code;
  } rows[] = {
      {"all 00", Sector({}), {0xFF, 0xFF, 0xFF, 0xF0}},
      {"all FF", Sector({}, 0xFF), {0xFF, 0xFF, 0xFF, 0xF0}},
      {"byte 0 = 01", Sector({{0, 0x01}}), {0xAA, 0xAA, 0xAA, 0xA0}},
      {"abc", Abc(), {0xFC, 0xFF, 0xC3, 0xF0}},
  };
  for (const Row& row : rows) {
    Bytes code(4);
    BBMgr_GBBM2_PIA_RFS121::GetECC(row.sector.data(), code.data());
    EXPECT_EQ(code, row.code) << row.name;
  }
}

class AdiGetEcc : public SamsungTest {};

TEST_F(AdiGetEcc, RotatedByTheBusWidth) {
  struct Row {
    const char* name;
    u8 width;
    Bytes sector;
    Bytes code;
  } rows[] = {
      {"abc x8", 8, Abc(), {0xFF, 0x3F, 0xCC}},
      {"byte 0 = 01 x8", 8, Sector({{0, 0x01}}), {0xAA, 0xAA, 0xAA}},
      {"byte 0 = 01 x16", 16, Sector({{0, 0x01}}), {0xAA, 0xAA, 0xAA}},
      // "abc" plain is 0x3C0003 as 24 bits: rotated right by 6, 0x0CF000, complemented.
      {"abc x16", 16, Abc(), {0xFF, 0x0F, 0xF3}},
  };
  // On x8, abc rotates 0x3C0003 right by 4 to 0x33C000, whose complement is FF 3F CC. The byte 0 =
  // 01 rows give 55 55 55 before the complement, which an even rotation leaves alone, so only abc
  // tells the widths apart.
  for (const Row& row : rows) {
    params.data_width = row.width;
    params.main_words = row.width == 8 ? 2048 : 1024;
    params.spare_words = row.width == 8 ? 64 : 32;
    auto* adi = static_cast<BBMgr_ADI_XSR*>(Build(172));
    Bytes code(3);
    adi->GetECC(row.sector.data(), code.data());
    EXPECT_EQ(code, row.code) << row.name;
    Destroy();
  }
}

}  // namespace
