// Systematic binary BCH encoder with fixed generators over GF(2^13) and GF(2^14); the field,
// generator and bit order are described in BrcmBch.h.
#include "BrcmBch.h"

#include <cstring>

#include "BchFold.h"
#include "BchGenerator.h"
#include "BchRemainder.h"
#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

constexpr u32 POLY13 = 0x201B;
constexpr u32 POLY14 = 0x5803;
constexpr auto GEN13 = bchgen::AllGenerators<13, POLY13, BRCM_T_MAX>();
constexpr auto GEN14 = bchgen::AllGenerators<14, POLY14, BRCM_T_MAX>();

template <unsigned M, unsigned T>
constexpr std::array<u32, M * T + 1> GtxTable() {
  constexpr const auto& all = M == 13 ? GEN13 : GEN14;
  static_assert(bchgen::Degree(all[T]) == M * T, "every minimal polynomial has degree m");
  std::array<u32, M * T + 1> out{};
  for (unsigned k = 0; k <= M * T; ++k) out[k] = u32(all[T][k / 64] >> (k % 64)) & 1;
  return out;
}

// A whole codeword is processed 64 bits a step, folded where the host can, else as two chains up
// to four words; the tables and keys of the last code used are kept, and the shift tables of the
// last data length.
using Div = bchdiv::Divider<8, false>;
using Fold = bchdiv::Folder<false>;
constexpr unsigned WMAX = bchdiv::WordsFor(14 * BRCM_T_MAX);

struct TableCache {
  int m = 0;
  int t = 0;
  alignas(64) u64 tab[Div::TableWords(WMAX)];
  u64 keys[Fold::KeyWords(Fold::WORDS_MAX)];
  size_t shiftLen = 0;  // 0: no shift tables
  alignas(64) u64 shift[Div::ShiftTableWords(Div::SPLIT_WORDS_MAX)];
};
TableCache g_cache;

const u64* TablesFor(int m, int t, unsigned w) {
  if (g_cache.m != m || g_cache.t != t) {
    u64 gen[WMAX];
    const u64* bits = m == 13 ? GEN13[t].data() : GEN14[t].data();
    bchdiv::MsbGenerator(bits, unsigned(m * t), gen, w);
    Div::TablesBuild(g_cache.tab, w, gen);
    if (w <= Fold::WORDS_MAX) Fold::KeysBuild(g_cache.keys, w, gen);
    g_cache.m = m;
    g_cache.t = t;
    g_cache.shiftLen = 0;
  }
  return g_cache.tab;
}

}  // namespace

#define BRCM_GTX_DEFINE(T)                                                \
  const std::array<u32, 13 * T + 1> gtx13_##T = GtxTable<13, T>(); \
  const std::array<u32, 14 * T + 1> gtx14_##T = GtxTable<14, T>();
BRCM_GTX_LIST(BRCM_GTX_DEFINE)
#undef BRCM_GTX_DEFINE

int BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int dataLen, int eccLen) {
  bool ok = (m == 13 || m == 14) && t >= 1 && t <= BRCM_T_MAX && k >= 1 && n <= BRCM_FRAME_BITS &&
            n - k == m * t && dataLen >= 0 && dataLen <= k / 8 && eccLen >= 0 && eccLen <= n / 8 &&
            (data || !dataLen) && (ecc || !eccLen);
  if (!ok) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "BRCM_bch: inconsistent code parameters");
    return -1;
  }
  const unsigned R = unsigned(m * t);
  const unsigned w = bchdiv::WordsFor(R);
  const u64* tab = TablesFor(m, t, w);
  u64 st[WMAX] = {};
  bchdiv::Divide<false>(g_cache.keys, tab, g_cache.shift, g_cache.shiftLen, st, w, R, data, size_t(dataLen));
  // The message coefficients below the data are zero.
  int zeros = k - 8 * dataLen;
  for (; zeros >= 8; zeros -= 8) Div::ByteFeed(tab, st, w, 0, false);
  for (; zeros > 0; --zeros) Div::ZeroBitFeed(tab, st, w);

  // Codeword coefficient c: parity below R, else message data bit n - 1 - c (MSB-first stream).
  auto coef = [&](int c) -> unsigned {
    if (c < int(R)) return bchdiv::MsbCoef(st, w, R, unsigned(c));
    int q = n - 1 - c;
    if (q >= 8 * dataLen) return 0;
    return (data[q / 8] >> (7 - q % 8)) & 1;
  };
  if (8 * eccLen == int(R)) {
    for (int i = 0; i < eccLen; ++i) ecc[i] = bchdiv::MsbByte(st, unsigned(i));
  } else {
    for (int i = 0; i < eccLen; ++i) {
      u32 v = 0;
      for (int b = 0; b < 8; ++b) v = (v << 1) | coef(8 * eccLen - 1 - 8 * i - b);
      ecc[i] = u8(v);
    }
  }
  return 0;
}

int BCH_ECC_General(const u8* data, u8* ecc, int t, u8* eccLen) {
  constexpr int M = 14;
  constexpr int N = 528 * 8;
  if (t < 1 || t > BRCM_T_MAX || !eccLen) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "BCH_ECC_General: t out of range");
    return -1;
  }
  int k = N - M * t;
  int dataLen = k / 8;
  *eccLen = u8(528 - dataLen);
  return BRCM_bch(data, ecc, M, N, k, t, dataLen, *eccLen);
}

int Swap4Byte(u8* buf, u32 len, u8* out) {
  if (!buf && len) return 0;
  if (out) {
    if (len) std::memmove(out, buf, len);
    buf = out;
  }
  if (len % 4) return 0;
  for (u32 g = 0; g < len; g += 4) {
    u8 a = buf[g], b = buf[g + 1];
    buf[g] = buf[g + 3];
    buf[g + 1] = buf[g + 2];
    buf[g + 2] = b;
    buf[g + 3] = a;
  }
  return 1;
}
