// General binary BCH codec and the i.MX wrapper; field, generator and bit orders are described in
// BchCodec.h.
#include "BchCodec.h"

#include <cstdint>
#include <cstring>

#include "BchFold.h"
#include "BchGenerator.h"
#include "BchRemainder.h"
#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

// Default primitive polynomials for m = 5 .. 15.
constexpr unsigned int PRIM_POLY[] = {0x25, 0x43, 0x83, 0x11D, 0x211, 0x409, 0x805, 0x1053, 0x201B, 0x402B, 0x8003};

// 64 data bits a step, long messages folded where the host can, else as two chains; in the
// codec's bit order (MSB form) and for the i.MX form (reflected).
using Div = bchdiv::Divider<8, false>;
using DivImx = bchdiv::Divider<8, true>;
using Fold = bchdiv::Folder<false>;
using FoldImx = bchdiv::Folder<true>;

u32 Be32(const u8* p) { return u32(bchdiv::LoadBe(p, 4)); }
u32 Le32(const u8* p) { return u32(bchdiv::LoadLe(p, 4)); }

// Two aligned words, each with its bytes reversed (encode_bch).
struct SwappedWords {
  // The first word fills the high half because the top bits are divided first: bytes 01 02 03 04
  // 05 06 07 08 become 0x0403020108070605, the order FOLD_BYTES lists.
  u64 operator()(const u8* p) const { return (u64(Le32(p)) << 32) | Le32(p + 4); }
  static constexpr u8 FOLD_BYTES[8] = {3, 2, 1, 0, 7, 6, 5, 4};
  static constexpr bool FOLD_REV = false;
};
// Two aligned words, each with all 32 bits reversed (encode_bch_imx).
struct ReversedWords {
  // Reversing 64 bits also exchanges the two halves, so the second word is loaded high to come out
  // low and the first still enters the division first.
  u64 operator()(const u8* p) const { return bchdiv::Rev64((u64(Be32(p + 4)) << 32) | Be32(p)); }
  static constexpr u8 FOLD_BYTES[8] = {3, 2, 1, 0, 7, 6, 5, 4};
  static constexpr bool FOLD_REV = true;
};

// The i.MX codes, m = 13 on 0x201B: t = 8 (13 bytes) and t = 16 (26 bytes), built on first use.
constexpr unsigned IMX_M = 13;
constexpr unsigned IMX_T_MAX = 16;
constexpr auto IMX_GEN = bchgen::AllGenerators<IMX_M, 0x201B, IMX_T_MAX>();

template <unsigned T>
struct ImxCode {
  static constexpr unsigned R = IMX_M * T;
  static constexpr unsigned W = bchdiv::WordsFor(R);
  alignas(64) u64 tab[DivImx::TableWords(W)];
  u64 keys[FoldImx::KeyWords(W)];
  // The shift tables of the last length encoded.
  mutable u32 shiftLen = 0;
  alignas(64) mutable u64 shift[DivImx::ShiftTableWords(W)];
  ImxCode() {
    u64 gen[W];
    bchdiv::MsbGenerator(IMX_GEN[T].data(), R, gen, W);
    DivImx::TablesBuild(tab, W, gen);
    FoldImx::KeysBuild(keys, W, gen);
  }
  // Starts from a zero remainder on each call, so a message cannot be continued over several
  // calls; writes 13 or 26 bytes. Though const, it hands Divide the mutable shift tables, which
  // stay in the object between calls.
  void Encode(const u8* data, u32 len, u8* ecc) const {
    u64 st[W] = {};
    bchdiv::Divide<true>(keys, tab, shift, shiftLen, st, W, R, data, len);
    for (unsigned i = 0; i < (R + 7) / 8; ++i) ecc[i] = bchdiv::ReflByte(st, i);
  }
};

}  // namespace

// *err is set on failure and otherwise left alone, so a caller clears it once, makes a run of
// allocations and tests it at the end. A null m_api counts as a failure.
void* BCH_ECC_IMX::bch_alloc(u32 size, int* err) {
  void* p = m_api ? m_api->MemAlloc(size) : nullptr;
  if (!p) *err = 1;
  return p;
}

void BCH_ECC_IMX::bch_free(void* p) {
  if (p && m_api) m_api->MemFree(p);
}

// Walks the powers of α by doubling: x holds α^i, is filed in both tables, then shifted and
// reduced. For m = 5 and 0x25, α^4 = 16 shifts to 32, which has bit m set, and 32 ^ 37 = 5 becomes
// α^5.
bool BCH_ECC_IMX::build_gf_tables(bch_control* bch, unsigned int poly) {
  const unsigned int k = 1u << bch->m;
  // Only a polynomial of degree m can build the field.
  if (poly < k || poly >= 2 * k) return false;
  unsigned int x = 1;
  for (unsigned int i = 0; i < bch->n; ++i) {
    bch->a_pow_tab[i] = u16(x);
    bch->a_log_tab[x] = u16(i);
    // α^i = 1 with 0 < i < 2^m - 1: the polynomial is not primitive.
    if (i && x == 1) return false;
    x <<= 1;
    if (x & k) x ^= poly;
  }
  bch->a_pow_tab[bch->n] = 1;
  // Zero has no logarithm; its entry equals that of 1, so users of the table must test for zero
  // first.
  bch->a_log_tab[0] = 0;
  return true;
}

// bits: the generator as a bit array (bit j of word j / 64 = coefficient of x^j), m·t + 1 bits.
bool BCH_ECC_IMX::compute_generator_polynomial(bch_control* bch, u64* bits) {
  const unsigned int n = bch->n;
  const unsigned int maxdeg = bch->m * bch->t;
  int err = 0;
  u8* roots = static_cast<u8*>(bch_alloc(n, &err));
  u32* g = static_cast<u32*>(bch_alloc((maxdeg + 1) * sizeof(u32), &err));
  if (err) {
    bch_free(roots);
    bch_free(g);
    return false;
  }
  std::memset(roots, 0, n);
  // Marks the exponents of α^1, α^3, ... and their conjugates, reached by doubling mod n. For m =
  // 5, i = 1 gives 3, 6, 12, 24, 17. Flags keep an exponent met twice from becoming a double root.
  for (unsigned int i = 0; i < bch->t; ++i) {
    unsigned int r = 2 * i + 1;
    for (unsigned int j = 0; j < bch->m; ++j, r = (2 * r) % n) roots[r] = 1;
  }
  auto mul = [bch](u32 a, u32 b) -> u32 {
    return a && b ? bch->a_pow_tab[(bch->a_log_tab[a] + bch->a_log_tab[b]) % bch->n] : 0;
  };
  unsigned int deg = 0;
  g[0] = 1;
  for (unsigned int i = 0; i < n; ++i) {
    if (!roots[i]) continue;
    u32 r = bch->a_pow_tab[i];
    g[deg + 1] = 1;
    // Multiplies g by (x + α^i) in place; j runs downwards so that g[j - 1] is still the old
    // coefficient when it is used.
    for (unsigned int j = deg; j > 0; --j) g[j] = mul(g[j], r) ^ g[j - 1];
    g[0] = mul(g[0], r);
    ++deg;
  }
  std::memset(bits, 0, bchdiv::WordsFor(maxdeg + 1) * sizeof(u64));
  // The roots come in whole conjugate classes, so the finished coefficients are 0 or 1 and bit 0
  // holds each in full.
  for (unsigned int j = 0; j <= deg; ++j) bits[j / 64] |= u64(g[j] & 1) << (j % 64);
  // Can be below m·t: for m = 6, t = 5 the class of 9 is only 9, 18, 36, giving 27 bits instead of
  // 30, while ecc_bytes still follows m·t.
  bch->ecc_bits = deg;
  bch_free(roots);
  bch_free(g);
  return true;
}

bch_control* BCH_ECC_IMX::init_bch(int m, int t, unsigned int prim_poly) {
  if (m < M_MIN || m > M_MAX || t < 1) return nullptr;
  const unsigned int n = (1u << m) - 1;
  if (u64(m) * u64(t) >= n) return nullptr;
  if (!prim_poly) prim_poly = PRIM_POLY[m - M_MIN];

  int err = 0;
  bch_control* bch = static_cast<bch_control*>(bch_alloc(sizeof(bch_control), &err));
  if (!bch) return nullptr;
  // Must come before the other allocations: on a failed path free_bch frees each pointer, and
  // those not reached yet have to be null.
  std::memset(bch, 0, sizeof *bch);
  bch->m = unsigned(m);
  bch->n = n;
  bch->t = unsigned(t);
  bch->ecc_bytes = (bch->m * bch->t + 7) / 8;
  bch->a_pow_tab = static_cast<u16*>(bch_alloc((n + 1) * sizeof(u16), &err));
  bch->a_log_tab = static_cast<u16*>(bch_alloc((n + 1) * sizeof(u16), &err));
  bch->syn = static_cast<unsigned int*>(bch_alloc(2 * bch->t * sizeof(unsigned int), &err));
  bch->xi_tab = static_cast<unsigned int*>(bch_alloc(bch->m * sizeof(unsigned int), &err));
  bch->cache = static_cast<int*>(bch_alloc(2 * bch->t * sizeof(int), &err));
  bch->elp = poly_alloc(2 * bch->t + 1, &err);
  for (gf_poly*& p : bch->poly_2t) p = poly_alloc(2 * bch->t + 1, &err);
  u64* bits = static_cast<u64*>(bch_alloc(bchdiv::WordsFor(bch->m * bch->t + 1) * sizeof(u64), &err));
  // One test of err covers the allocations above. The field tables come first because both later
  // steps calculate with them.
  bool ok = !err && build_gf_tables(bch, prim_poly) && compute_generator_polynomial(bch, bits) &&
            build_deg2_base(bch);
  if (ok) {
    const unsigned int w = bchdiv::WordsFor(bch->ecc_bits);
    bch->ecc_words = w;
    bch->mod8_tab = static_cast<u64*>(bch_alloc(u32(Div::TableWords(w) * sizeof(u64)), &err));
    bch->ecc_buf = static_cast<u64*>(bch_alloc(w * sizeof(u64), &err));
    bch->ecc_buf2 = static_cast<u64*>(bch_alloc(w * sizeof(u64), &err));
    // Above the word limit the pointer stays null without err being set, which is how an omitted
    // table differs from a failed allocation.
    if (w <= Div::SPLIT_WORDS_MAX)
      bch->shift_tab = static_cast<u64*>(bch_alloc(u32(Div::ShiftTableWords(w) * sizeof(u64)), &err));
    if (w <= Fold::WORDS_MAX)
      bch->fold_keys = static_cast<u64*>(bch_alloc(u32(Fold::KeyWords(w) * sizeof(u64)), &err));
    ok = !err;
    if (ok) {
      // ecc_buf2 holds the generator while the tables are built.
      bchdiv::MsbGenerator(bits, bch->ecc_bits, bch->ecc_buf2, w);
      Div::TablesBuild(bch->mod8_tab, w, bch->ecc_buf2);
      if (bch->fold_keys) Fold::KeysBuild(bch->fold_keys, w, bch->ecc_buf2);
      std::memset(bch->ecc_buf, 0, w * sizeof(u64));
      std::memset(bch->ecc_buf2, 0, w * sizeof(u64));
    }
  }
  bch_free(bits);
  if (!ok) {
    free_bch(bch);
    return nullptr;
  }
  return bch;
}

void BCH_ECC_IMX::free_bch(bch_control* bch) {
  if (!bch) return;
  bch_free(bch->a_pow_tab);
  bch_free(bch->a_log_tab);
  bch_free(bch->mod8_tab);
  bch_free(bch->ecc_buf);
  bch_free(bch->ecc_buf2);
  bch_free(bch->shift_tab);
  bch_free(bch->fold_keys);
  bch_free(bch->syn);
  bch_free(bch->xi_tab);
  bch_free(bch->cache);
  bch_free(bch->elp);
  for (gf_poly* p : bch->poly_2t) bch_free(p);
  bch_free(bch);
}

// The remainder in ecc_buf passes through four stages: unaligned head bytes, word pairs, an odd
// word, tail bytes. Of 23 aligned bytes the pairs take 16, the odd word 4 and the tail 3.
template <bool IMX>
void BCH_ECC_IMX::encode(bch_control* bch, const u8* data, u32 len, u8* ecc) {
  if (!bch || (!data && len)) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "encode_bch: no code or no data");
    return;
  }
  const unsigned int w = bch->ecc_words;
  const u64* tab = bch->mod8_tab;
  u64* st = bch->ecc_buf;
  if (ecc)
    load_ecc8(bch, st, ecc);
  else
    std::memset(st, 0, w * sizeof(u64));

  u32 head = u32(reinterpret_cast<std::uintptr_t>(data) & 3);
  if (head && len) {
    orra_printf("encode_bch_unaligned\n");
    // An address of 3 mod 4 needs one byte to reach the boundary, one of 1 mod 4 three; a message
    // shorter than that is used up here.
    head = 4 - head < len ? 4 - head : len;
    for (u32 i = 0; i < head; ++i) Div::ByteFeed(tab, st, w, data[i], false);
    data += head;
    len -= head;
  }
  const u32 words = len / 4;
  const u32 pairBytes = words / 2 * 8;
  if (IMX)
    bchdiv::Divide<false>(bch->fold_keys, tab, bch->shift_tab, bch->shift_len, st, w, bch->ecc_bits, data, pairBytes,
                          ReversedWords());
  else
    bchdiv::Divide<false>(bch->fold_keys, tab, bch->shift_tab, bch->shift_len, st, w, bch->ecc_bits, data, pairBytes,
                          SwappedWords());
  data += pairBytes;
  if (words % 2) {
    for (int i = 3; i >= 0; --i) Div::ByteFeed(tab, st, w, data[i], IMX);
    data += 4;
  }
  for (u32 i = 0; i < len % 4; ++i) Div::ByteFeed(tab, st, w, data[i], false);

  if (ecc) store_ecc8(bch, ecc, st);
}

void BCH_ECC_IMX::load_ecc8(bch_control* bch, u64* dst, const u8* src) {
  const unsigned int w = bch->ecc_words;
  std::memset(dst, 0, w * sizeof(u64));
  // Byte 0 goes to the top of word 0, byte 9 into word 1 shifted by 48. The test against w is
  // needed because ecc_bytes comes from m·t and the word count from the generator's actual degree.
  for (unsigned int i = 0; i < bch->ecc_bytes && i / 8 < w; ++i) dst[i / 8] |= u64(src[i]) << (56 - 8 * (i % 8));
  // Bits below x^0 are no part of a remainder.
  unsigned int pad = 64 * w - bch->ecc_bits;
  if (pad) dst[w - 1] &= ~((u64(1) << pad) - 1);
}

void BCH_ECC_IMX::store_ecc8(bch_control* bch, u8* dst, const u64* src) {
  for (unsigned int i = 0; i < bch->ecc_bytes; ++i) dst[i] = i / 8 < bch->ecc_words ? bchdiv::MsbByte(src, i) : 0;
}

void BCH_ECC_IMX::encode_bch(bch_control* bch, const u8* data, u32 len, u8* ecc) { encode<false>(bch, data, len, ecc); }

void BCH_ECC_IMX::encode_bch_imx(bch_control* bch, const u8* data, u32 len, u8* ecc) {
  encode<true>(bch, data, len, ecc);
}

// A set coefficient of x^k adds α^(jk) to S_j, kept in syn[j - 1]. Only odd j are summed bit by
// bit; the even ones follow by squaring. Null arguments leave syn untouched.
void BCH_ECC_IMX::compute_syndromes(bch_control* bch, const u64* ecc, unsigned int* syn) {
  if (!bch || !ecc || !syn) return;
  const unsigned int n = bch->n;
  const unsigned int t = bch->t;
  for (unsigned int i = 0; i < 2 * t; ++i) syn[i] = 0;
  for (unsigned int k = 0; k < bch->ecc_bits; ++k) {
    if (!bchdiv::MsbCoef(ecc, bch->ecc_words, bch->ecc_bits, k)) continue;
    for (unsigned int j = 0; j < t; ++j) syn[2 * j] ^= bch->a_pow_tab[(u64(2 * j + 1) * k) % n];
  }
  // S(2i) = S(i)^2.
  for (unsigned int i = 1; i <= t; ++i) {
    // Ascending i matters: i = 2 reads S2 from syn[1], which step i = 1 has just written, to make
    // S4 in syn[3].
    u32 s = syn[i - 1];
    syn[2 * i - 1] = s ? bch->a_pow_tab[(2u * bch->a_log_tab[s]) % n] : 0;
  }
}

void BCH_ECC_IMX::BCHx_ECCx(const u8* data, u32 len, u32 eccLen, u8* ecc) {
  if (eccLen != 13 && eccLen != 26) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "init_bch failed!.");
    return;
  }
  if ((!data && len) || !ecc) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "BCHx_ECCx: no buffer");
    return;
  }
  if (eccLen == 13) {
    // Built on the first call that asks for this length and then reused, its shift tables carried
    // from call to call.
    static const ImxCode<8> code8;
    code8.Encode(data, len, ecc);
  } else {
    static const ImxCode<16> code16;
    code16.Encode(data, len, ecc);
  }
}
