// CRC engine and word sums: check values and the pages' known answers, the table engine against
// the bit-serial shift register of the definition, the list-page form against its own steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Crc.h"
#include "EccReference.h"
#include "FrameFixture.h"
#include "WordSum.h"

namespace {

using Bytes = std::vector<u8>;
using ecc_crc::CrcEngine;
using ecc_crc::CrcParams;

Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(u8(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

Bytes Ascii(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

u32 Compute(const CrcEngine& e, const Bytes& d) { return e.Compute(d.data(), u32(d.size())); }

// The definition, one message bit per step: the bit XORed into the register's top bit, the
// register shifted left and the generator added when the bit that left was 1.
u32 BitSerial(const CrcParams& p, const Bytes& d) {
  const u64 mask = (u64(1) << p.width) - 1;
  u64 reg = p.init & mask;
  for (u8 byte : d) {
    for (int i = 0; i < 8; ++i) {
      const u32 bit = p.reflectIn ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
      const u32 feedback = u32(reg >> (p.width - 1)) & 1;
      reg = (reg << 1) & mask;
      if (feedback ^ bit) reg ^= p.poly & mask;
    }
  }
  if (p.reflectOut) {
    u64 r = 0;
    for (u32 i = 0; i < p.width; ++i) r |= ((reg >> i) & 1) << (p.width - 1 - i);
    reg = r;
  }
  return u32((reg ^ p.xorOut) & mask);
}

// The instances with their definitions (width, polynomial, preset, reflections, final XOR) and
// check values.
struct Named {
  const char* name;
  const CrcEngine& crc;
  CrcParams def;
  u32 check;
};
const Named NAMED[] = {
    {"CRC32", ecc_crc::CRC32, {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xCBF43926},
    {"CRC32_UBI", ecc_crc::CRC32_UBI, {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0}, 0x340BC6D9},
    {"CRC32_MSB", ecc_crc::CRC32_MSB, {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}, 0xFC891918},
    {"CRC32_EFFS", ecc_crc::CRC32_EFFS, {32, 0x00011021, 0x80000000, true, true, 0}, 0x04FC6C0A},
    {"CRC16_BBLIST", ecc_crc::CRC16_BBLIST, {16, 0x8005, 0x4F4E, false, false, 0}, 0x2771},
    {"CRC16_REMAP", ecc_crc::CRC16_REMAP, {16, 0x1021, 0xFFFF, true, true, 0}, 0x6F91},
};

TEST(Crc, CheckValuesOfTheInstances) {
  const Bytes check = Ascii("123456789");
  for (const Named& r : NAMED) {
    EXPECT_EQ(Compute(r.crc, check), r.check) << r.name;
    EXPECT_EQ(BitSerial(r.def, check), r.check) << r.name << " (definition)";
  }
  EXPECT_EQ(ecc_crc::ListPageCrc32(check.data(), u32(check.size())), 0x74527081u);
}

// The pages' own examples.
TEST(Crc, KnownAnswersOfThePages) {
  // The UBI erase-counter header as the device holds it (every 32-bit word reversed), CRC
  // 0xF0EF3182 stored low byte first; the CRC runs over bytes 0..59 in the UBI order.
  Bytes device = Join(Hex("23494255 00000001 00000000 00000000 00080000 00100000 78563412"), Bytes(32, 0));
  device = Join(device, Hex("8231eff0"));
  ASSERT_EQ(device.size(), 64u);
  Bytes ubi(device);
  for (size_t w = 0; w < ubi.size(); w += 4) std::reverse(ubi.begin() + long(w), ubi.begin() + long(w + 4));
  EXPECT_EQ(ecc_crc::CRC32_UBI.Compute(ubi.data(), 60), 0xF0EF3182u);
  const u32 stored = u32(device[60]) | u32(device[61]) << 8 | u32(device[62]) << 16 | u32(device[63]) << 24;
  EXPECT_EQ(stored, 0xF0EF3182u);

  // Table page of a socket without bad blocks: the CRC of bytes 8..2047 (count 0, then 0xFF).
  const Bytes effsEmpty = Join(Bytes(2, 0x00), Bytes(2038, 0xFF));
  const Bytes listPageEmpty = Join(Hex("CEFAADBA 00000000 AFDEFECA"), Bytes(2036, 0xFF));

  const struct {
    const char* name;
    const CrcEngine& crc;
    Bytes data;
    u32 expected;
    u32 mask;
  } rows[] = {
      {"list page head", ecc_crc::CRC16_BBLIST, Hex("BADDB10C0000"), 0xF734, 0xFFFF},
      {"remap sector of zeros (low byte)", ecc_crc::CRC16_REMAP, Bytes(512, 0), 0x68, 0xFF},
      {"abc", ecc_crc::CRC32_EFFS, Ascii("abc"), 0x03794644, 0xFFFFFFFF},
      {"EFFS empty list", ecc_crc::CRC32_EFFS, effsEmpty, 0x81688C7C, 0xFFFFFFFF},
  };
  for (const auto& r : rows) EXPECT_EQ(Compute(r.crc, r.data) & r.mask, r.expected) << r.name;

  const struct {
    const char* name;
    Bytes data;
    u32 expected;
  } lists[] = {
      {"2,048 bytes FF", Bytes(2048, 0xFF), 0xB5A697F9},
      {"list page without bad blocks", listPageEmpty, 0xC56225A0},
      {"four bytes", Hex("12345678"), 0x12345678},
  };
  for (const auto& r : lists) EXPECT_EQ(ecc_crc::ListPageCrc32(r.data.data(), u32(r.data.size())), r.expected) << r.name;
}

// The standard CRC-32 table, generated: entries 1, 128 and 255 of the published table (one byte
// b into a register of 0 leaves entry b).
TEST(Crc, Crc32TableIsTheStandardOne) {
  const auto t = [](u8 b) { return ecc_crc::CRC32.Update(0, &b, 1); };
  EXPECT_EQ(t(0), 0u);
  EXPECT_EQ(t(1), 0x77073096u);
  EXPECT_EQ(t(128), 0xEDB88320u);
  EXPECT_EQ(t(255), 0x2D02EF8Du);
}

// Random parameter sets of every width class, the four bit-order combinations, random messages
// (fixed seed): the table engine equals the shift register, whole and in two pieces.
TEST(Crc, TableEngineEqualsTheDefinition) {
  std::mt19937 rng(20240612);
  const u32 widths[] = {8, 12, 16, 24, 31, 32};
  const bool orders[4][2] = {{false, false}, {true, true}, {true, false}, {false, true}};
  for (u32 w : widths) {
    for (const auto& o : orders) {
      const u32 mask = ecc_crc::WidthMask(w);
      const u32 poly = u32(rng()) & mask, init = u32(rng()) & mask, xorOut = u32(rng()) & mask;
      const CrcParams p{w, poly, init, o[0], o[1], xorOut};
      const CrcEngine crc(p);
      for (int m = 0; m < 40; ++m) {
        const Bytes d = eccref::RandomBytes(rng() % 300, rng());
        const std::string row = "width " + std::to_string(w) + " in " + std::to_string(o[0]) + " out " +
                                std::to_string(o[1]) + " length " + std::to_string(d.size());
        const u32 expected = BitSerial(p, d);
        ASSERT_EQ(Compute(crc, d), expected) << row;
        const u32 cut = d.empty() ? 0 : u32(rng() % d.size());
        const u32 reg = crc.Update(crc.Start(), d.data(), cut);
        ASSERT_EQ(crc.Finish(crc.Update(reg, d.data() + cut, u32(d.size()) - cut)), expected) << row << " cut " << cut;
      }
    }
  }
  for (const Named& named : NAMED) {
    const Bytes d = eccref::RandomBytes(2112, 5);
    EXPECT_EQ(Compute(named.crc, d), BitSerial(named.def, d)) << named.name;
  }
}

// The list-page CRC as its steps state it: a table of the generator, the first four bytes loaded
// inverted, each further byte shifted in at the bottom, the result inverted.
u32 ListPageSteps(const Bytes& d) {
  u32 tab[256];
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    tab[i] = r;
  }
  u32 r = ~(u32(d[0]) << 24 | u32(d[1]) << 16 | u32(d[2]) << 8 | d[3]);
  for (size_t i = 4; i < d.size(); ++i) r = ((r << 8) | d[i]) ^ tab[r >> 24];
  return ~r;
}

TEST(Crc, ListPageFormEqualsItsSteps) {
  std::mt19937 rng(39);
  for (u32 len : {4u, 5u, 7u, 8u, 9u, 63u, 512u, 2048u}) {
    const Bytes d = eccref::RandomBytes(len, rng());
    EXPECT_EQ(ecc_crc::ListPageCrc32(d.data(), len), ListPageSteps(d)) << "length " << len;
  }
}

class CrcArgs : public FrameTest {};

TEST_F(CrcArgs, RefusedArguments) {
  const Bytes d = Hex("010203");
  try {
    ecc_crc::ListPageCrc32(d.data(), 3);
    FAIL() << "three bytes accepted";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, 39u);
  }
  for (u32 w : {7u, 33u}) {
    EXPECT_THROW(CrcEngine(CrcParams{w, 0x7, 0, false, false, 0}), sim::FirmwareError) << "width " << w;
  }
  EXPECT_THROW(ecc_crc::CRC32.Compute(nullptr, 1), sim::FirmwareError);
  EXPECT_EQ(ecc_crc::CRC32.Compute(nullptr, 0), 0u) << "an empty message needs no buffer";
  EXPECT_THROW(ecc_sum::WordSum32(nullptr, 1), sim::FirmwareError);
}

TEST(WordSum, SumsInBothByteOrders) {
  using ecc_sum::WordOrder;
  const struct {
    const char* name;
    u32 bits;
    Bytes data;
    u32 words, le, be;
  } rows[] = {
      {"two words", 16, Hex("01020304"), 2, 0x0604, 0x0406},
      {"wraps at 2^16", 16, Hex("FFFF0100"), 2, 0x0000, 0x00FF},
      {"none", 16, Hex("FFFF"), 0, 0, 0},
      {"two words", 32, Hex("01020304 10203040"), 2, 0x44332211, 0x11223344},
      {"wraps at 2^32", 32, Hex("FFFFFFFF 02000000"), 2, 0x00000001, 0x01FFFFFF},
  };
  for (const auto& r : rows) {
    auto sum = [&](WordOrder o) {
      return r.bits == 16 ? u32(ecc_sum::WordSum16(r.data.data(), r.words, o)) : ecc_sum::WordSum32(r.data.data(), r.words, o);
    };
    EXPECT_EQ(sum(WordOrder::LITTLE), r.le) << r.bits << " bits, " << r.name;
    EXPECT_EQ(sum(WordOrder::BIG), r.be) << r.bits << " bits, " << r.name;
  }
}

}  // namespace
