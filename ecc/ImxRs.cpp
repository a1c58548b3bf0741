// i.MX NFC Reed-Solomon encoder; field, generator and bit order in ImxRs.h.
#include "ImxRs.h"

#include "BchRemainder.h"
#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

constexpr u32 FIELD_POLY = 0x211;
constexpr u32 ORDER = 511;
constexpr u32 GEN_LOG[NFC_RS_SYMBOLS] = {36, 427, 227, 130, 112, 121, 209, 400};
constexpr u32 SYMBOL_MASK = 0x1FF;

constexpr std::array<u32, 512> Dec2GfMake() {
  std::array<u32, 512> e{};
  u32 a = 1;
  for (u32 i = 0; i < ORDER; ++i) {
    e[i] = a;
    a <<= 1;
    if (a & 0x200) a ^= FIELD_POLY;
  }
  e[ORDER] = 1;
  return e;
}

constexpr std::array<u32, 512> Gf2DecMake() {
  std::array<u32, 512> l{};
  auto e = Dec2GfMake();
  for (u32 i = 1; i < ORDER; ++i) l[e[i]] = i;
  l[1] = ORDER;
  return l;
}

// For each feedback symbol f: f·g0 .. f·g6 packed 9 bits apart (LO) and f·g7 (HI), so that one
// step of the register is two look-ups.
struct Feedback {
  std::array<u64, 512> lo{};
  std::array<u16, 512> hi{};
};
constexpr Feedback FeedbackMake() {
  Feedback fb{};
  auto e = Dec2GfMake();
  auto l = Gf2DecMake();
  for (u32 f = 1; f < 512; ++f) {
    for (int i = 0; i < 7; ++i) fb.lo[f] |= u64(e[(l[f] + GEN_LOG[i]) % ORDER]) << (9 * i);
    fb.hi[f] = u16(e[(l[f] + GEN_LOG[7]) % ORDER]);
  }
  return fb;
}
constexpr Feedback FB = FeedbackMake();
constexpr u64 LO_MASK = (u64(1) << 63) - 1;  // r0..r6

// The register: r0..r6 in lo (r_i at bit 9i), r7 in hi.
struct Register {
  u64 lo = 0;
  u32 hi = 0;
  void Shift(u32 d) {
    u32 f = (d ^ hi) & SYMBOL_MASK;
    hi = (u32(lo >> 54) & SYMBOL_MASK) ^ FB.hi[f];
    lo = ((lo << 9) & LO_MASK) ^ FB.lo[f];
  }
  u32 Symbol(int i) const { return i == 7 ? hi : u32(lo >> (9 * i)) & SYMBOL_MASK; }
};

// count symbols sym(count - 1) .. sym(0), 9 bits each, least significant bit first, into bytes.
template <class SYM>
int Pack(int count, SYM sym, u8* out) {
  u32 acc = 0;
  int bits = 0;
  int n = 0;
  for (int i = count - 1; i >= 0; --i) {
    acc |= sym(i) << bits;
    bits += 9;
    for (; bits >= 8; bits -= 8, acc >>= 8) out[n++] = u8(acc);
  }
  if (bits) out[n++] = u8(acc);
  return n;
}

}  // namespace

const std::array<u32, 512> dec2gf = Dec2GfMake();
const std::array<u32, 512> gf2dec = Gf2DecMake();

void ComputeNFC_ECC(const unsigned char* segment, unsigned char* parity) {
  if (!segment || !parity) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "ComputeNFC_ECC: no buffer");
    return;
  }
  constexpr int GROUP = 9;  // 9 bytes = 8 symbols
  Register r;
  const u8* p = segment;
  for (int g = 0; g < NFC_RS_DATA_BYTES / GROUP; ++g, p += GROUP) {
    u64 v = ~bchdiv::LoadLe(p, 8);
    for (int s = 0; s < 7; ++s) r.Shift(u32(v >> (9 * s)));
    r.Shift(u32(v >> 63) | (u32(u8(~p[8])) << 1));
  }
  // Bytes 513..518: five symbols and the 3-bit last one.
  u64 v = ~bchdiv::LoadLe(p, NFC_RS_DATA_BYTES % GROUP);
  for (int s = 0; s < 5; ++s) r.Shift(u32(v >> (9 * s)));
  r.Shift(u32(v >> 45) & 0x7);
  u8 packed[NFC_RS_PARITY_BYTES];
  Pack(NFC_RS_SYMBOLS, [&r](int i) { return r.Symbol(i); }, packed);
  for (int k = 0; k < NFC_RS_PARITY_BYTES; ++k) parity[k] = u8(~packed[k]);
}

int calc_ecc(const unsigned char* data, unsigned char* spare) {
  constexpr int PARITY_SPARE = 7;
  if (!data || !spare) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "calc_ecc: no buffer");
    return -1;
  }
  ComputeNFC_ECC(data, spare + PARITY_SPARE);
  return 0;
}

int calc_spare(char noStore, int pairs, unsigned int* reg, unsigned char* segment) {
  if (pairs < 1 || pairs > NFC_RS_SYMBOLS / 2 || !reg || (!noStore && !segment)) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "calc_spare: pair count out of range");
    return -1;
  }
  u8 packed[NFC_RS_PARITY_BYTES];
  int n = Pack(2 * pairs, [reg](int i) { return reg[i] & SYMBOL_MASK; }, packed);
  if (!noStore)
    for (int k = 0; k < n; ++k) segment[NFC_RS_DATA_BYTES + k] = u8(~packed[k]);
  return 0;
}
