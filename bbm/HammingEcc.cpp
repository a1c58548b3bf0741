// Hamming sector codes (see HammingEcc.h for the code's definition and byte layout).
//
// Line parities are folded from the byte parities: with P = the parity of the whole sector and
// A = the XOR of the addresses of the bytes of odd parity, LP(2k+1) = bit k of A and
// LP(2k) = P XOR bit k of A. The column parities come from X, the XOR of all bytes.
#include "HammingEcc.h"

u8 ecc_gen[HAMMING_ECC_BYTES];

namespace {

constexpr u32 LINE_PARITY_BITS = 9;  // address bits of a 512-byte sector

constexpr u8 Parity(u32 x) {
  x ^= x >> 16;
  x ^= x >> 8;
  x ^= x >> 4;
  x ^= x >> 2;
  x ^= x >> 1;
  return u8(x & 1);
}

// CP0..CP5 of a byte in bits 0..5.
constexpr u8 ColumnParities(u8 x) {
  return u8(Parity(x & 0x55) | Parity(x & 0xAA) << 1 | Parity(x & 0x33) << 2 | Parity(x & 0xCC) << 3 |
            Parity(x & 0x0F) << 4 | Parity(x & 0xF0) << 5);
}

// The sector code of 512 bytes, where the byte at buffer index i counts as address i ^ swizzle.
void SectorCode(const u8* data, u32 swizzle, u8* out) {
  u32 odd_addresses = 0;
  u8 parity = 0;
  u8 column = 0;
  for (u32 i = 0; i < HAMMING_SECTOR_BYTES; ++i) {
    const u8 d = data[i];
    column ^= d;
    if (Parity(d)) {
      odd_addresses ^= i ^ swizzle;
      parity ^= 1;
    }
  }
  u32 lp = 0;  // LP0..LP17 in bits 0..17
  for (u32 k = 0; k < LINE_PARITY_BITS; ++k) {
    const u32 bit = (odd_addresses >> k) & 1;
    lp |= (bit ^ parity) << (2 * k) | bit << (2 * k + 1);
  }
  out[0] = u8(lp);
  out[1] = u8(lp >> 8);
  out[2] = u8(ColumnParities(column) << 2 | (lp >> 16));
}

// Bytes 8..13 of the 16-byte image: each bit names a source value and its bit.
enum Source : u8 { M1, M2, P1, P2, L1, L2, ZERO };
struct BitSource {
  Source source;
  u8 bit;
};
constexpr BitSource SPARE16_LAYOUT[6][8] = {
    // bit 7 first
    {{M1, 4}, {M2, 4}, {M1, 3}, {M2, 3}, {M1, 2}, {M2, 2}, {M1, 1}, {M2, 1}},
    {{M1, 0}, {M2, 0}, {P1, 6}, {P2, 6}, {P1, 4}, {P2, 4}, {P1, 2}, {P2, 2}},
    {{L1, 1}, {L2, 1}, {L1, 0}, {L2, 0}, {P1, 7}, {P2, 7}, {P1, 5}, {P2, 5}},
    {{P1, 3}, {P2, 3}, {M1, 7}, {M2, 7}, {M1, 6}, {M2, 6}, {M1, 5}, {M2, 5}},
    {{ZERO, 0}, {ZERO, 0}, {ZERO, 0}, {ZERO, 0}, {L1, 7}, {L2, 7}, {L1, 6}, {L2, 6}},
    {{L1, 5}, {L2, 5}, {L1, 4}, {L2, 4}, {L1, 3}, {L2, 3}, {L1, 2}, {L2, 2}},
};
constexpr u32 SPARE16_CODE_START = 8;

// P, L and M of one 256-byte half.
void HalfCode(const u8* d, u8& p, u8& l, u8& m) {
  p = l = m = 0;
  for (u32 i = 0; i < HAMMING_HALF_BYTES; ++i) {
    const u8 entry = HammingColumnParity(d[i]);
    p ^= entry;
    if (entry & 1) {
      l ^= u8(i);
      m ^= u8(HAMMING_HALF_BYTES - 1 - i);
    }
  }
}

}  // namespace

u8 HammingColumnParity(u8 v) { return u8(Parity(v) | ColumnParities(v) << 2); }

void EccGen3(const u8* data, bool inverted) {
  SectorCode(data, 0, ecc_gen);
  if (inverted)
    for (u8& b : ecc_gen) b = u8(~b);
}

void EccGen_S(const u8* data, u8* out) {
  SectorCode(data, 0, out);
  for (u32 i = 0; i < HAMMING_ECC_BYTES; ++i) out[i] = u8(~out[i]);
}

void make_ecc_512(const u8* data) { SectorCode(data, 3, ecc_gen); }

void stream_split(const u16* words, u8* a, u8* b) {
  // Read byte by byte: the word's value is defined by its byte order in memory, not the host's.
  const u8* bytes = reinterpret_cast<const u8*>(words);
  for (u32 i = 0; i < HAMMING_HALF_BYTES; ++i) {
    const u32 v = u32(bytes[2 * i]) | u32(bytes[2 * i + 1]) << 8;
    u8 odd = 0, even = 0;
    for (int k = 7; k >= 0; --k) {
      odd = u8(odd << 1 | ((v >> (2 * k + 1)) & 1));
      even = u8(even << 1 | ((v >> (2 * k)) & 1));
    }
    a[i] = odd;
    b[i] = even;
  }
}

void yaffs_ECCCalculate(const u8* d1, const u8* d2, u8* out) {
  u8 values[7] = {};
  HalfCode(d1, values[P1], values[L1], values[M1]);
  HalfCode(d2, values[P2], values[L2], values[M2]);
  for (u32 i = 0; i < HAMMING_SPARE16_BYTES; ++i) out[i] = 0xFF;
  for (u32 row = 0; row < 6; ++row) {
    u8 byte = 0;
    for (const BitSource& src : SPARE16_LAYOUT[row]) byte = u8(byte << 1 | ((values[src.source] >> src.bit) & 1));
    out[SPARE16_CODE_START + row] = byte;
  }
}

void EccGen_QRN6B(const u16* words, u8* out) {
  u8 a[HAMMING_HALF_BYTES], b[HAMMING_HALF_BYTES];
  stream_split(words, a, b);
  yaffs_ECCCalculate(a, b, out);
}
