// The BCH remainder by carry-less multiplication, for x86-64 hosts with PCLMULQDQ: the same bits
// as the table-driven division of BchRemainder.h, which stays the path of every other host (and
// of messages below FOLD_MIN and codes over four words).
//
// For g(x) of degree R, W = ceil(R / 64) words (one to four), s = 64·W - R and G(x) = g(x)·x^s
// of degree 64·W: an MSB-form state is r(x)·x^s, a residue mod G, and for any A(x)
// (A(x)·x^R mod g)·x^s = A(x)·x^(64·W) mod G. So the division runs mod G on whole words. Here a
// polynomial of n words is held "in order": word j the coefficients 64j .. 64j + 63, bit k of it
// x^(64j + k), what the multiply instruction takes and gives.
//
// The message is N = len / 8 data words u_0 .. u_(N-1) in MSB form (bit 63 of u_0 the first data
// bit), m(x) = Σ u_j·x^(64(N-1-j)). A state r entering the division is added to u_0 .. u_(W-1):
// r·x^(64N) = (r·x^s·x^(64(N-W)))·x^(64W), the state's MSB form in front of the message.
//
// Folding: an accumulator A(x) of L words, A ≡ the message so far (mod G). The next block B of L
// words makes A' = Σ_i a_i(x)·K_i(x) + B(x) with K_i = x^(64(i+L)) mod G, of at most W + 1 <= L
// words. Each product of a word a_i by a key word is one 64 × 64-bit multiply; the L·W products
// of a block are independent, so the time per block is their throughput, not a chain of
// look-ups. A message of N words starts with (L - N mod L) mod L zero words, so every block is
// whole. At the end T = Σ_i a_i·C_i, C_i = x^(64(i+W)) mod G, is A·x^(64W) reduced to W + 1
// words; its top word h goes by Barrett reduction: with μ = floor(x^(64W+64) / G) (65 bits),
// q = h + floor(h·(μ - x^64) / x^64) is floor(T / G), and T mod G the low W words of
// T + q·(G - x^(64W)).
//
// Two forms. 128-bit (PCLMULQDQ): the accumulator as L / 2 word pairs, one multiply a product.
// 512-bit (AVX-512 with VPCLMULQDQ): the accumulator in one register, one multiply gives the
// products of a word by all W key words at once; a fold then waits on the one before more than on
// the multiplier, so two accumulators take the even and the odd blocks, each folded over two
// blocks (keys K2_i = x^(64(i+2L)) mod G), and are joined as A·x^(64L) + A2 at the end.
//
// Keys (KeysBuild, once per code): the K_i, the K2_i and the C_i, each as pairs of words for
// each of the L / 2 accumulator pairs, then G below x^(64W) and μ below x^64.
//
// Loads: a load functor of BchRemainder.h tells its word in MSB form as FOLD_BYTES (the data byte
// of each byte of the word, the most significant first) and FOLD_REV (every byte bit-reversed);
// one byte shuffle of 16 bytes then gives two words, and a nibble look-up the bit reversal.
//
// The CPU is asked once (__builtin_cpu_supports) and the fastest form it has taken; without the
// instructions Feed returns false and the caller divides by the tables.
#ifndef ECC_BCHFOLD_H
#define ECC_BCHFOLD_H

#include <cstddef>
#include <cstdint>

#include "BchRemainder.h"
#include "basetypes.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BCHFOLD_CLMUL 1
#include <immintrin.h>
#define BCHFOLD_TARGET __attribute__((target("pclmul,ssse3")))
#define BCHFOLD_TARGET512 __attribute__((target("pclmul,avx512f,avx512bw,vpclmulqdq")))
#endif

namespace bchdiv {

// How a message is divided: by the tables, by 128-bit carry-less multiplies, or by 512-bit ones
// (four at once).
enum class FoldPath { TABLES, CLMUL, CLMUL512 };

// Whether this host can take the path (off x86-64 only the tables).
inline bool FoldHas(FoldPath path) {
#ifdef BCHFOLD_CLMUL
  static const bool clmul = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  }();
  static const bool clmul512 = clmul && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("vpclmulqdq");
  return path == FoldPath::TABLES || (path == FoldPath::CLMUL && clmul) || (path == FoldPath::CLMUL512 && clmul512);
#else
  return path == FoldPath::TABLES;
#endif
}

// The fastest path of this host, chosen once.
inline FoldPath FoldHost() {
  static const FoldPath best = FoldHas(FoldPath::CLMUL512) ? FoldPath::CLMUL512
                               : FoldHas(FoldPath::CLMUL)  ? FoldPath::CLMUL
                                                           : FoldPath::TABLES;
  return best;
}

template <bool REFL>
class Folder {
 public:
  static constexpr unsigned L = 8;  // accumulator words
  static constexpr unsigned WORDS_MAX = 4;
  // Messages from this length on are folded: the first two blocks hold the state.
  static constexpr size_t FOLD_MIN = 2 * 8 * L;

  static constexpr size_t KeyWords(unsigned w) { return 3 * size_t(L) * w + w + 1; }

  // gen: g(x) below x^R in MSB form (w words, w <= WORDS_MAX).
  static void KeysBuild(u64* keys, unsigned w, const u64* gen) {
    // pw = x^n mod G in MSB form; the bits leaving its top are those of floor(x^n / G).
    u64 pw[WORDS_MAX] = {};
    pw[w - 1] = 1;
    u64 mu = 0;
    for (unsigned n = 0; n < 64 * (3 * L); ++n) {
      if (n % 64 == 0) {
        const unsigned i = n / 64;
        if (i >= L && i < 2 * L) KeyPut(keys + FOLD * w, w, i - L, pw);
        if (i >= 2 * L) KeyPut(keys + FOLD2 * w, w, i - 2 * L, pw);
        if (i >= w && i < w + L) KeyPut(keys + END * w, w, i - w, pw);
      }
      const bool q = MsbMulX(pw, w, gen);
      if (n < 64 * w + 64) mu = (mu << 1) | u64(q);
    }
    for (unsigned j = 0; j < w; ++j) keys[GEN * w + j] = gen[w - 1 - j];
    keys[GEN * w + w] = mu;
  }

  static bool Folds(unsigned w, size_t len, FoldPath path = FoldHost()) {
    return w >= 1 && w <= WORDS_MAX && len >= FOLD_MIN && path != FoldPath::TABLES;
  }

  // Divider<8, REFL>::Feed by folding when Folds(w, len, path), the bytes past the last whole
  // word through the tables tab; else nothing is done and the result is false. The path must
  // be one the host has.
  template <class LOAD = PlainLoad<8, REFL>>
  static bool Feed(const u64* keys, const u64* tab, u64* st, unsigned w, const u8* p, size_t len, LOAD = LOAD(),
                   FoldPath path = FoldHost()) {
    if (!Folds(w, len, path)) return false;
#ifdef BCHFOLD_CLMUL
    const size_t words = len / 8;
    const bool wide = path == FoldPath::CLMUL512;
    switch (w) {
      case 1: (wide ? Run512<1, LOAD> : Run<1, LOAD>)(keys, st, p, words); break;
      case 2: (wide ? Run512<2, LOAD> : Run<2, LOAD>)(keys, st, p, words); break;
      case 3: (wide ? Run512<3, LOAD> : Run<3, LOAD>)(keys, st, p, words); break;
      default: (wide ? Run512<4, LOAD> : Run<4, LOAD>)(keys, st, p, words); break;
    }
    for (size_t i = 8 * words; i < len; ++i) Divider<8, REFL>::ByteFeed(tab, st, w, p[i], false);
#endif
    return true;
  }

 private:
  // Where the key sets start, in units of w words: the K_i, the keys of two blocks (the 512-bit
  // form), the C_i, G and μ.
  static constexpr unsigned FOLD = 0, FOLD2 = L, END = 2 * L, GEN = 3 * L;

  // Key i (of L) in order, as word j of pair i / 2, lane i % 2.
  static void KeyPut(u64* keys, unsigned w, unsigned i, const u64* msb) {
    for (unsigned j = 0; j < w; ++j) keys[2 * ((i / 2) * w + j) + i % 2] = msb[w - 1 - j];
  }

#ifdef BCHFOLD_CLMUL
  static constexpr unsigned PAIRS = L / 2;

  // Byte shuffle of 16 data bytes into the pair (word at p + 8, word at p) of LOAD's words.
  template <class LOAD>
  struct Shuffle {
    static constexpr u8 At(unsigned i) { return u8((i < 8 ? 8 : 0) + LOAD::FOLD_BYTES[7 - i % 8]); }
    alignas(16) static constexpr u8 MASK[16] = {At(0), At(1), At(2),  At(3),  At(4),  At(5),  At(6),  At(7),
                                                At(8), At(9), At(10), At(11), At(12), At(13), At(14), At(15)};
  };
  // The bit-reversed nibble n as the high and as the low nibble of a byte.
  static constexpr u8 RevHigh(unsigned n) { return Rev8(n); }
  static constexpr u8 RevLow(unsigned n) { return u8(Rev8(n) >> 4); }
  alignas(16) static constexpr u8 REV_HIGH[16] = {RevHigh(0),  RevHigh(1),  RevHigh(2),  RevHigh(3),
                                                  RevHigh(4),  RevHigh(5),  RevHigh(6),  RevHigh(7),
                                                  RevHigh(8),  RevHigh(9),  RevHigh(10), RevHigh(11),
                                                  RevHigh(12), RevHigh(13), RevHigh(14), RevHigh(15)};
  alignas(16) static constexpr u8 REV_LOW[16] = {RevLow(0),  RevLow(1),  RevLow(2),  RevLow(3),
                                                 RevLow(4),  RevLow(5),  RevLow(6),  RevLow(7),
                                                 RevLow(8),  RevLow(9),  RevLow(10), RevLow(11),
                                                 RevLow(12), RevLow(13), RevLow(14), RevLow(15)};

  BCHFOLD_TARGET static inline __m128i Vec128(const u8* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

  template <class LOAD>
  BCHFOLD_TARGET static inline __m128i PairLoad(const u8* p) {
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), Vec128(Shuffle<LOAD>::MASK));
    if (!LOAD::FOLD_REV) return v;
    const __m128i nib = _mm_set1_epi8(0x0F);
    const __m128i lo = _mm_shuffle_epi8(Vec128(REV_HIGH), _mm_and_si128(v, nib));
    const __m128i hi = _mm_shuffle_epi8(Vec128(REV_LOW), _mm_and_si128(_mm_srli_epi16(v, 4), nib));
    return _mm_or_si128(lo, hi);
  }

  BCHFOLD_TARGET static inline __m128i Word(u64 v) { return _mm_cvtsi64_si128(static_cast<long long>(v)); }
  BCHFOLD_TARGET static inline u64 High(__m128i v) { return u64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v))); }
  BCHFOLD_TARGET static inline u64 Low(__m128i v) { return u64(_mm_cvtsi128_si64(v)); }

  // out = Σ_i a_i·keys_i: W + 1 words in order, in (W + 2) / 2 pairs. A product by key word j
  // covers words j and j + 1: those of even j are summed in pairs as they fall, those of odd j a
  // word apart and moved into place once.
  template <unsigned W>
  BCHFOLD_TARGET static inline void KeysMul(const __m128i* a, const u64* keys, __m128i* out) {
    constexpr unsigned EVEN = (W + 1) / 2, ODD = W / 2, OUT = (W + 2) / 2;
    __m128i e[EVEN], o[EVEN];
    for (unsigned q = 0; q < EVEN; ++q) e[q] = o[q] = _mm_setzero_si128();
    // Loaded where they are used: held in registers across the loop, the keys spill.
    __asm__("" : "+r"(keys));
    for (unsigned pr = 0; pr < PAIRS; ++pr)
      for (unsigned j = 0; j < W; ++j) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 2 * (pr * W + j)));
        const __m128i x = _mm_xor_si128(_mm_clmulepi64_si128(a[pr], k, 0x00), _mm_clmulepi64_si128(a[pr], k, 0x11));
        __m128i& acc = j % 2 ? o[j / 2] : e[j / 2];
        acc = _mm_xor_si128(acc, x);
        __asm__("" : "+x"(acc));  // summed as the products come: all multiplies first, they spill
      }
    for (unsigned q = 0; q < OUT; ++q) {
      const __m128i below = q >= 1 && q - 1 < ODD ? o[q - 1] : _mm_setzero_si128();
      const __m128i above = q < ODD ? o[q] : _mm_setzero_si128();
      const __m128i even = q < EVEN ? e[q] : _mm_setzero_si128();
      out[q] = _mm_xor_si128(even, _mm_alignr_epi8(above, below, 8));
    }
  }

  // A = Σ_i a_i·K_i + b.
  template <unsigned W>
  BCHFOLD_TARGET static inline void Fold(__m128i* a, const __m128i* b, const u64* keys) {
    constexpr unsigned OUT = (W + 2) / 2;
    __m128i f[OUT];
    KeysMul<W>(a, keys, f);
    for (unsigned pr = 0; pr < PAIRS; ++pr) a[pr] = pr < OUT ? _mm_xor_si128(b[pr], f[pr]) : b[pr];
  }

  // The L words in message order at w as a block in order.
  BCHFOLD_TARGET static inline void BlockOf(const u64* w, __m128i* b) {
    for (unsigned pr = 0; pr < PAIRS; ++pr)
      b[pr] = _mm_unpacklo_epi64(Word(w[L - 1 - 2 * pr]), Word(w[L - 2 - 2 * pr]));
  }

  // The first two blocks from a copy: the leading zero words of the message, its first words,
  // the state added. Returns the number of data words they hold.
  template <unsigned W, class LOAD>
  BCHFOLD_TARGET static inline size_t Stage(const u64* st, const u8* p, size_t words, u64* head) {
    const size_t pad = (L - words % L) % L;
    for (size_t t = 0; t < pad; ++t) head[t] = 0;
    // In pairs: an odd last one reads the word after, which the message has (words >= 2L).
    for (size_t t = 0; t < 2 * L - pad; t += 2) {
      const __m128i v = PairLoad<LOAD>(p + 8 * t);
      head[pad + t] = High(v);
      head[pad + t + 1] = Low(v);
    }
    for (unsigned i = 0; i < W; ++i) head[pad + i] ^= REFL ? Rev64(st[i]) : st[i];
    return 2 * L - pad;
  }

  // st from T (W + 1 words in order): its top word by Barrett reduction.
  template <unsigned W>
  BCHFOLD_TARGET static inline void Finish(const u64* keys, u64* r, u64* st) {
    const u64* gen = keys + GEN * W;
    const u64 h = r[W];
    const u64 quot = h ^ High(_mm_clmulepi64_si128(Word(h), Word(gen[W]), 0x00));
    for (unsigned j = 0; j < W; ++j) {
      const __m128i x = _mm_clmulepi64_si128(Word(quot), Word(gen[j]), 0x00);
      r[j] ^= Low(x);
      if (j + 1 < W) r[j + 1] ^= High(x);
    }
    for (unsigned i = 0; i < W; ++i) st[i] = REFL ? Rev64(r[W - 1 - i]) : r[W - 1 - i];
  }

  template <unsigned W, class LOAD>
  BCHFOLD_TARGET __attribute__((noinline)) static void Run(const u64* keys, u64* st, const u8* p, size_t words) {
    u64 head[2 * L + 1];
    const u8* q = p + 8 * Stage<W, LOAD>(st, p, words, head);
    __m128i a[PAIRS], b[PAIRS];
    BlockOf(head, a);
    BlockOf(head + L, b);
    Fold<W>(a, b, keys + FOLD * W);
    for (; q < p + 8 * words; q += 8 * L) {
      for (unsigned pr = 0; pr < PAIRS; ++pr) b[pr] = PairLoad<LOAD>(q + 8 * (L - 2 - 2 * pr));
      Fold<W>(a, b, keys + FOLD * W);
    }
    // T = A·x^(64W).
    constexpr unsigned OUT = (W + 2) / 2;
    __m128i t[OUT];
    KeysMul<W>(a, keys + END * W, t);
    u64 r[2 * OUT];
    for (unsigned i = 0; i < OUT; ++i) {
      r[2 * i] = Low(t[i]);
      r[2 * i + 1] = High(t[i]);
    }
    Finish<W>(keys, r, st);
  }

  // The 512-bit form: the accumulator in one register, its word w at lane 3 - w / 2 (the order
  // of a block's 16-byte lanes in memory), word w % 2 of the lane; one multiply takes the pair
  // of every key word at once, lane j the products by key word j (words j and j + 1).
  // v in every lane (maskz: GCC 12 warns on the plain form).
  BCHFOLD_TARGET512 static inline __m512i Lanes(__m128i v) { return _mm512_maskz_broadcast_i32x4(0xFFFF, v); }

  template <class LOAD>
  BCHFOLD_TARGET512 static inline __m512i BlockLoad512(const u8* p) {
    const __m512i v = _mm512_shuffle_epi8(_mm512_loadu_si512(p), Lanes(Vec128(Shuffle<LOAD>::MASK)));
    if (!LOAD::FOLD_REV) return v;
    const __m512i nib = _mm512_set1_epi8(0x0F);
    const __m512i lo = _mm512_shuffle_epi8(Lanes(Vec128(REV_HIGH)), _mm512_and_si512(v, nib));
    const __m512i hi = _mm512_shuffle_epi8(Lanes(Vec128(REV_LOW)),
                                           _mm512_and_si512(_mm512_srli_epi16(v, 4), nib));
    return _mm512_or_si512(lo, hi);
  }

  // s + the products of pair PR of the accumulator by its key words.
  template <unsigned W, unsigned PR>
  BCHFOLD_TARGET512 static inline __m512i PairMul512(__m512i s, __m512i a, const u64* keys) {
    const __m512i k = _mm512_maskz_loadu_epi64(__mmask8((1u << (2 * W)) - 1), keys + 2 * PR * W);
    const __m512i x = _mm512_maskz_shuffle_i64x2(0xFF, a, a, (3 - PR) * 0x55);  // maskz: GCC 12 warns on the plain form
    return _mm512_ternarylogic_epi64(s, _mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), 0x96);
  }

  template <unsigned W>
  BCHFOLD_TARGET512 static inline __m512i KeysMul512(__m512i a, const u64* keys) {
    __asm__("" : "+r"(keys));
    __m512i s = PairMul512<W, 0>(_mm512_setzero_si512(), a, keys);
    s = PairMul512<W, 1>(s, a, keys);
    s = PairMul512<W, 2>(s, a, keys);
    return PairMul512<W, 3>(s, a, keys);
  }

  // A = Σ_i a_i·K_i + b: word w of the sum is qword 2w of the products plus qword 2w - 1.
  template <unsigned W>
  BCHFOLD_TARGET512 static inline __m512i Fold512(__m512i a, __m512i b, const u64* keys) {
    const __m512i s = KeysMul512<W>(a, keys);
    const __m512i even = _mm512_maskz_permutexvar_epi64(0xF0, _mm512_set_epi64(2, 0, 6, 4, 0, 0, 0, 0), s);
    const __m512i odd = _mm512_maskz_permutexvar_epi64(0xB4, _mm512_set_epi64(1, 0, 5, 3, 0, 7, 0, 0), s);
    return _mm512_ternarylogic_epi64(b, even, odd, 0x96);
  }

  // L words in message order as an accumulator.
  BCHFOLD_TARGET512 static inline __m512i BlockOf512(const u64* w) { return _mm512_maskz_permutex_epi64(0xFF, _mm512_loadu_si512(w), 0xB1); }

  template <unsigned W, class LOAD>
  BCHFOLD_TARGET512 __attribute__((noinline)) static void Run512(const u64* keys, u64* st, const u8* p, size_t words) {
    u64 head[2 * L + 1];
    const u8* q = p + 8 * Stage<W, LOAD>(st, p, words, head);
    const u8* const end = p + 8 * words;
    // Two accumulators, the even blocks and the odd ones, each folded over two blocks at a time:
    // one fold waits for the last, and this way two run at once. Then A·x^(64L) + A2, and the
    // block left over.
    __m512i a = BlockOf512(head), a2 = BlockOf512(head + L);
    for (; size_t(end - q) >= 2 * 8 * L; q += 2 * 8 * L) {
      a = Fold512<W>(a, BlockLoad512<LOAD>(q), keys + FOLD2 * W);
      a2 = Fold512<W>(a2, BlockLoad512<LOAD>(q + 8 * L), keys + FOLD2 * W);
    }
    a = Fold512<W>(a, a2, keys + FOLD * W);
    if (q < end) a = Fold512<W>(a, BlockLoad512<LOAD>(q), keys + FOLD * W);
    u64 z[L];
    _mm512_storeu_si512(z, KeysMul512<W>(a, keys + END * W));
    u64 r[W + 1];
    for (unsigned i = 0; i <= W; ++i) r[i] = (2 * i < L ? z[2 * i] : 0) ^ (i ? z[2 * i - 1] : 0);
    Finish<W>(keys, r, st);
  }
#endif
};

// len bytes divided as fast as the host allows: folded; else as two chains, the shift tables in
// shift rebuilt when shiftLen (the length they serve) differs (null shift: never split); else as
// one chain. R: the code's parity bits.
template <bool REFL, class LOAD = PlainLoad<8, REFL>, class LEN>
void Divide(const u64* keys, const u64* tab, u64* shift, LEN& shiftLen, u64* st, unsigned w, unsigned R, const u8* p,
            size_t len, LOAD load = LOAD()) {
  using Div = Divider<8, REFL>;
  if (Folder<REFL>::Feed(keys, tab, st, w, p, len, load)) return;
  if (shift && Div::Splits(w, len)) {
    if (shiftLen != len) {
      Div::ShiftTablesBuild(tab, shift, w, R, Div::SplitTail(len));
      shiftLen = LEN(len);
    }
    Div::FeedSplit(tab, shift, st, w, p, len, load);
  } else {
    Div::Feed(tab, st, w, p, len, load);
  }
}

}  // namespace bchdiv

#endif
