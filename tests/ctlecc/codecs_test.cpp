// The controller-ECC family's codecs: the known answers of each code, and each code against a
// bit-serial form of its own definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "AddressParity.h"
#include "BBIceraScheme.h"
#include "BrcmBch.h"
#include "Crc.h"
#include "EccReference.h"
#include "IceraEcc4.h"
#include "ImxBch51.h"
#include "ImxRs.h"
#include "MbbsBch4.h"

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

// Each codec's known answers in one table: the bytes it stores for the given input.
struct KnownRow {
  const char* what;
  Bytes data;
  Bytes code;
  Bytes (*encode)(const Bytes&);
};

// The packed Hamming codes as the schemes store them.
Bytes Ecc512(const Bytes& d) {  // sector bytes 518..520
  const u32 c = PackedCode(MAKE_ECC_512BYTE, d.data(), u32(d.size()));
  return {u8(c), u8(c >> 8), u8(c >> 16)};
}
Bytes Ecc3(const Bytes& d) {  // sector bytes 521..522
  const u32 c = PackedCode(MAKE_ECC_3BYTE, d.data(), u32(d.size()));
  return {u8(c), u8(c >> 8)};
}
Bytes EccV1(const Bytes& d) {  // byte j of the result first
  const u32 c = PackedCode(COMPUTE_ECC_V1, d.data(), u32(d.size()));
  return {u8(c), u8(c >> 8), u8(c >> 16), u8(c >> 24)};
}
Bytes Mphalnand(const Bytes& d) {  // low byte first
  const u32 c = PackedCode(MPHALNAND_ECC, d.data(), u32(d.size()));
  return {u8(c), u8(c >> 8)};
}
Bytes ChecksumI4(const Bytes& d) {  // the header's u32, little-endian
  const u32 c = BBIceraScheme::CalculateChecksumI4(d.data(), u32(d.size()));
  return {u8(c), u8(c >> 8), u8(c >> 16), u8(c >> 24)};
}
Bytes NfcRs(const Bytes& d) {
  Bytes c(NFC_RS_PARITY_BYTES);
  ComputeNFC_ECC(d.data(), c.data());
  return c;
}
Bytes Bch4(const Bytes& d) {
  Bytes c(MBBS_BCH4_CHECK_BYTES);
  BCH_4bits_m13(d.data(), c.data(), u32(d.size()), u32(c.size()));
  return c;
}
Bytes Imx51Bch8(const Bytes& d) {
  Bytes c(IMX51_BCH8_ECC_BYTES);
  ECC_Skip_MX51_14BYTE(d.data(), c.data());
  return c;
}
Bytes Imx51Bch4(const Bytes& d) {
  Bytes c(IMX51_BCH4_ECC_BYTES);
  ECC_Skip_iMX51_8BYTE(d.data(), c.data());
  return c;
}
Bytes Brcm8(const Bytes& d) {
  Bytes c(13);
  EXPECT_EQ(BRCM_bch(d.data(), c.data(), 13, 4096 + 104, 4096, 8, 512, 13), 0);
  return c;
}
Bytes Icera4(const Bytes& d) {
  Bytes c(ICERA_ECC4_BYTES);
  IceraEcc4(d.data(), u32(d.size()), c.data());
  return c;
}
Bytes BbListCrc(const Bytes& d) {
  const u32 crc = ecc_crc::CRC16_BBLIST.Compute(d.data(), d.size());
  return {u8(crc), u8(crc >> 8)};
}

// A blank table sector: FF but the signature and version at 512..516.
Bytes TableSector(const char* signature) {
  Bytes s(528, 0xFF);
  std::copy(signature, signature + 4, s.begin() + 512);
  s[516] = 0x01;
  return s;
}

TEST(CtlEccCodecs, KnownAnswers) {
  Bytes zeros_01 = Data(512);
  zeros_01[511] = 0x01;
  // The last stretch of an erased page with the 4-bit codes of stretches 0..2 in its spare groups
  // (page bytes 1,584..2,103).
  Bytes last_stretch = Data(520, 0xFF);
  const Bytes ff_stretch_code = {0xF8, 0x1F, 0x48, 0x9E, 0xF8, 0x77, 0x0C, 0x00};
  for (u32 j = 0; j < 3; ++j) std::copy(ff_stretch_code.begin(), ff_stretch_code.end(), last_stretch.begin() + 472 + 16 * j);
  const KnownRow rows[] = {
      {"NFC RS blank Bbt0 sector", TableSector("Bbt0"), {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}, NfcRs},
      {"NFC RS blank 1tbB sector", TableSector("1tbB"), {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}, NfcRs},
      {"NFC RS erased sector", Data(528, 0xFF), Data(9, 0xFF), NfcRs},
      {"make_ecc_512byte 512 x FF", Data(512, 0xFF), {0xFF, 0xFF, 0xFF}, Ecc512},
      {"make_ecc_512byte 512 x 00", Data(512), {0xFF, 0xFF, 0xFF}, Ecc512},
      // Bits 0 and 1 of byte 0 differ from blank: CP0 and CP1 (bits 16, 17) flip.
      {"make_ecc_512byte block 0 bad in a table body", Data(512, 0xFF, {{0, 0xFC}}), {0xFF, 0xFF, 0xFC}, Ecc512},
      {"make_ecc_3byte FF FF FF", Data(3, 0xFF), {0xFF, 0x03}, Ecc3},
      {"make_ecc_3byte 00 00 00", Data(3), {0xFF, 0x03}, Ecc3},
      {"make_ecc_3byte Bbt", {0x42, 0x62, 0x74}, {0xAA, 0x01}, Ecc3},
      {"ComputeECC_V1 512 x FF", Data(512, 0xFF), {0xFF, 0xFF, 0xFF, 0xFF}, EccV1},
      {"ComputeECC_V1 512 x 00", Data(512), {0xFF, 0xFF, 0xFF, 0xFF}, EccV1},
      {"ComputeECC_V1 byte 0 = 01", Data(512, 0, {{0, 0x01}}), {0xFF, 0xFF, 0xF0, 0x00}, EccV1},
      {"ComputeECC_V1 byte 300 bit 5", Data(512, 0, {{300, 0x20}}), {0xF6, 0x9A, 0xF9, 0x65}, EccV1},
      {"CalculateChecksumI4 56 x 00", Data(56), {0xFF, 0xFF, 0xFF, 0xFF}, ChecksumI4},
      {"CalculateChecksumI4 56 x FF", Data(56, 0xFF), {0x00, 0x00, 0xFF, 0xFF}, ChecksumI4},
      {"mphalnand 528 x FF", Data(528, 0xFF), {0x00, 0x00}, Mphalnand},
      {"mphalnand 01 then 527 x 00", Data(528, 0, {{0, 0x01}}), {0x0D, 0x00}, Mphalnand},
      {"ICERA 4-bit FF page, stretches 0..2", Data(528, 0xFF), ff_stretch_code, Icera4},
      {"ICERA 4-bit FF page, stretch 3", last_stretch, {0xD0, 0x02, 0x91, 0x37, 0x15, 0x20, 0x08, 0x00}, Icera4},
      {"BCH-8 list page 512 x 00", Data(512), Data(13), Brcm8},
      {"BCH-8 list page 512 x FF", Data(512, 0xFF),
       {0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A}, Brcm8},
      {"CRC-16 of an empty list page head", {0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x00}, {0x34, 0xF7}, BbListCrc},
      {"BCH-4 512 x 00", Data(512), Data(8), Bch4},
      {"BCH-4 512 x FF", Data(512, 0xFF), {0xE6, 0xAB, 0xA8, 0xAE, 0x6F, 0x98, 0x90, 0x00}, Bch4},
      // The remainder of x^52 is the generator below x^52.
      {"BCH-4 511 x 00, 01", zeros_01, {0x38, 0x1A, 0x10, 0xBD, 0xA2, 0xD8, 0xF0, 0x00}, Bch4},
      {"i.MX51 14-byte 524 x FF", Data(524, 0xFF), Data(14, 0xFF), Imx51Bch8},
      {"i.MX51 8-byte 520 x 00", Data(520), {0xFB, 0x9B, 0x27, 0xE6, 0x89, 0x1E, 0xFF, 0xCF}, Imx51Bch4},
      {"i.MX51 8-byte 520 x FF", Data(520, 0xFF), Data(8, 0xFF), Imx51Bch4},
  };
  for (const KnownRow& row : rows) EXPECT_EQ(row.encode(row.data), row.code) << row.what;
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

// The i.MX51 codes from their definition: the generator as the controller's text gives it, the
// message bits (B1 B0 B3 B2, most significant first, inverted) divided bit by bit, and the words
// packed as the controller stores them.
Bytes Imx51Reference(const Bytes& d, const char* generator, u32 ecc_bytes, u32 words, u32 pad_ones) {
  std::vector<u32> g;
  for (const char* c = generator; *c; ++c) g.push_back(u32(*c - '0'));
  eccref::Bits stream;
  for (u32 i = 0; i < d.size(); ++i)
    for (int k = 7; k >= 0; --k) stream.push_back(u8(((d[i ^ 1] >> k) & 1) ^ 1));
  const eccref::Bits r = eccref::Remainder(stream, g);
  std::vector<u32> a(32 * words, 0);
  for (u32 i = 0; i < 32; ++i) a[i] = (pad_ones >> i) & 1;
  const u32 pad = 32 * words - u32(r.size());
  for (u32 i = 0; i < r.size(); ++i) a[pad + i] = r[i] ^ 1u;
  Bytes out;
  for (u32 k = words; k-- > 0;)
    for (u32 first : {16u, 24u, 0u, 8u}) {
      u32 v = 0;
      for (u32 b = 0; b < 8; ++b) v |= a[32 * k + first + b] << b;
      out.push_back(u8(v));
    }
  out.resize(ecc_bytes);
  return out;
}

TEST(CtlEccCodecs, Imx51CodesMatchTheirDefinition) {
  const char* g8 =
      "110001001101111100100011101000111000001011100001110010000011000011011110000001110010100010011111101010001";
  const char* g4 = "11010101011000011101010111000010000011000100101000101";
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const Bytes d524 = eccref::RandomBytes(524, seed);
    EXPECT_EQ(Imx51Bch8(d524), Imx51Reference(d524, g8, 14, 4, 0x00FF0000)) << "seed " << seed;
    const Bytes d520 = eccref::RandomBytes(520, seed);
    EXPECT_EQ(Imx51Bch4(d520), Imx51Reference(d520, g4, 8, 2, 0x00000FFF)) << "seed " << seed;
  }
}

// The list page's table-driven BCH-8 (one look-up a data byte, entry t = t(x)·x^104 mod g(x)
// built from the 13 low generator bytes) gives what the shared encoder gives.
TEST(CtlEccCodecs, ListPageLookUpTableEncoderEqualsTheSharedEncoder) {
  const u8 gen[13] = {0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13, 0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23};
  // 104-bit values as 13 bytes, the highest first; times x with the reduction by g.
  using R13 = std::array<u8, 13>;
  const auto times_x = [&](R13 v) {
    const bool top = v[0] & 0x80;
    for (u32 i = 0; i < 13; ++i) v[i] = u8(v[i] << 1 | (i + 1 < 13 ? v[i + 1] >> 7 : 0));
    if (top)
      for (u32 i = 0; i < 13; ++i) v[i] ^= gen[i];
    return v;
  };
  std::vector<R13> lut(256);
  for (u32 t = 0; t < 256; ++t) {
    R13 v{};  // t(x)·x^104: bit 7 of t the highest coefficient
    for (int k = 7; k >= 0; --k) {
      v = times_x(v);
      if ((t >> k) & 1)
        for (u32 i = 0; i < 13; ++i) v[i] ^= gen[i];
    }
    lut[t] = v;
  }
  EXPECT_EQ(Bytes(lut[1].begin(), lut[1].end()), Bytes(gen, gen + 13));
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const Bytes d = eccref::RandomBytes(512, seed);
    R13 r{};
    for (u8 byte : d) {
      const u8 t = u8(r[0] ^ byte);
      for (u32 i = 0; i + 1 < 13; ++i) r[i] = r[i + 1];
      r[12] = 0;
      for (u32 i = 0; i < 13; ++i) r[i] ^= lut[t][i];
    }
    EXPECT_EQ(Bytes(r.begin(), r.end()), Brcm8(d)) << "seed " << seed;
  }
}

}  // namespace
