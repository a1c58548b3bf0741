// Binary Galois field and the 10-bit Reed-Solomon sector code; definitions in BinaryGaloisField.h.
#include "BinaryGaloisField.h"

#include <cstring>

#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

// By degree 0..16; degrees 0 and 1 have none.
constexpr u32 DEFAULT_POLY[17] = {0,   0,   7,    11,   19,   37,   67,    137,  285,
                                  529, 1033, 2053, 4179, 8219, 17475, 32771, 69643};

}  // namespace

BinaryGaloisField::ul BinaryGaloisField::DefaultPolynomial(int m) {
  return m >= DEGREE_MIN && m <= 16 ? DEFAULT_POLY[m] : 0;
}

BinaryGaloisField::BinaryGaloisField(int m) : polynomial(0), generator(2), count(0) {
  std::memset(elements, 0, sizeof elements);
  std::memset(antilog, 0, sizeof antilog);
  std::memset(log, 0, sizeof log);
  if (m < DEGREE_MIN || m > DEGREE_MAX) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "BinaryGaloisField: field degree out of range");
    return;
  }
  polynomial = DefaultPolynomial(m);
  count = 1u << m;
  for (ul i = 0; i < count; ++i) elements[i] = u16(i);
  antilog[0] = 1;
  for (ul i = 1; i < count; ++i) {
    antilog[i] = u16(Multiply(antilog[i - 1], generator));
    log[antilog[i]] = u16(i);
  }
  log[0] = 1;
}

int BinaryGaloisField::Order(ul x) {
  int o = 0;
  for (int b = 31; b > 0; --b)
    if ((x >> b) & 1) {
      o = b;
      break;
    }
  return o;
}

BinaryGaloisField::ul BinaryGaloisField::Multiply(ul a, ul b) const {
  // The product of two 16-bit masks needs up to 31 bits; b is not limited, so keep 64.
  u64 p = 0;
  for (int i = 0; i < 16; ++i)
    if ((a >> i) & 1) p ^= u64(b) << i;
  const int deg = Order(polynomial);
  if (deg > 0) {
    for (int j = 63; j >= deg; --j)
      if ((p >> j) & 1) p ^= u64(polynomial) << (j - deg);
  }
  return ul(p);
}

BinaryGaloisField::ul BinaryGaloisField::AlphaFromIndex(int i) const {
  if (count < 2) return 0;
  const int n = int(count - 1);
  int r = i % n;
  if (r < 0) r += n;
  return antilog[r];
}

void RsGeneratorBuild(const BinaryGaloisField& gf, u32 gen[RS_PARITY_SYMBOLS + 1]) {
  RsGeneratorBuild(gf, 1, RS_PARITY_SYMBOLS, gen);
}

void RsGeneratorBuild(const BinaryGaloisField& gf, int first, int roots, u32* gen) {
  if (!gen || roots < 0) return;
  for (int j = 0; j <= roots; ++j) gen[j] = 0;
  gen[0] = 1;
  // Multiply by (x + a) for each root a in turn: the new top coefficient is 1, each inner one
  // g[j-1] + a·g[j], the constant a·g[0].
  for (int i = 1; i <= roots; ++i) {
    const u32 a = gf.AlphaFromIndex(first + i - 1);
    gen[i] = 1;
    for (int j = i - 1; j >= 1; --j) gen[j] = gen[j - 1] ^ (gen[j] ? gf.Multiply(a, gen[j]) : 0);
    gen[0] = gf.Multiply(a, gen[0]);
  }
}

void RsRemainder(const BinaryGaloisField& gf, const u32* gen, int roots, const u16* symbols, u32 count, u32* parity) {
  if (!gen || !parity || roots <= 0 || (!symbols && count) || gf.count < 2) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "RsRemainder: no buffer or no field");
    return;
  }
  const u32 mask = gf.count - 1;
  const u32 order = gf.count - 1;  // the multiplicative group's order
  const auto product = [&](u32 log_f, u32 g) -> u32 {
    return g ? gf.antilog[(log_f + gf.log[g & mask]) % order] : 0;
  };
  for (int i = 0; i < roots; ++i) parity[i] = 0;
  // parity[roots - 1] is the register's top: it meets each symbol as it enters.
  for (u32 k = 0; k < count; ++k) {
    const u32 f = (symbols[k] ^ parity[roots - 1]) & mask;
    for (int i = roots - 1; i > 0; --i) parity[i] = parity[i - 1];
    parity[0] = 0;
    if (!f) continue;
    const u32 log_f = gf.log[f];
    for (int i = 0; i < roots; ++i) parity[i] ^= product(log_f, gen[i]);
  }
}

namespace {

constexpr u32 SYMBOL_MASK = 0x3FF;
constexpr u64 LO_MASK = (u64(1) << 60) - 1;  // r0..r5

// For each feedback symbol f: f·g0 .. f·g5 packed 10 bits apart (lo) and f·g6, f·g7 (hi).
struct SectorTables {
  u64 lo[1 << RS_FIELD_DEGREE];
  u32 hi[1 << RS_FIELD_DEGREE];
  SectorTables() {
    const BinaryGaloisField gf(RS_FIELD_DEGREE);
    u32 g[RS_PARITY_SYMBOLS + 1];
    RsGeneratorBuild(gf, g);
    for (u32 f = 0; f < (1u << RS_FIELD_DEGREE); ++f) {
      lo[f] = 0;
      for (int i = 0; i < 6; ++i) lo[f] |= u64(gf.Multiply(f, g[i])) << (10 * i);
      hi[f] = gf.Multiply(f, g[6]) | (gf.Multiply(f, g[7]) << 10);
    }
  }
};

}  // namespace

void RsSectorEncode(const u8* data, u8* parity) {
  if (!data || !parity) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "RsSectorEncode: no buffer");
    return;
  }
  static const SectorTables tab;
  // Register: r0..r5 in lo (r_i at bit 10i), r6 and r7 in hi.
  u64 lo = 0;
  u32 hi = 0;
  for (int j = 0; j < RS_SECTOR_BYTES; ++j) {
    u32 f = (data[j] ^ (hi >> 10)) & SYMBOL_MASK;
    hi = ((u32(lo >> 50) & SYMBOL_MASK) | ((hi & SYMBOL_MASK) << 10)) ^ tab.hi[f];
    lo = ((lo << 10) & LO_MASK) ^ tab.lo[f];
  }
  // P0..P7 as one 80-bit stream.
  u64 first = lo | (u64(hi) << 60);
  for (int k = 0; k < 8; ++k) parity[k] = u8(first >> (8 * k));
  parity[8] = u8(hi >> 4);
  parity[9] = u8(hi >> 12);
}
