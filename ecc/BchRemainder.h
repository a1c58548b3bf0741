// Table-driven remainder of a binary polynomial division: the engine under every BCH encoder here.
//
// For a generator g(x) of degree R over GF(2) it keeps r(x), degree < R, while message bits are
// shifted in: each bit b turns r into (r(x)·x + b·x^R) mod g(x), so after a whole message m(x)
// the state is m(x)·x^R mod g(x), the systematic parity.
//
// State: W = ceil(R / 64) words holding r(x) left-aligned, "MSB form": bit 63 of word 0 is the
// coefficient of x^(R-1), the 64·W - R lowest bits of the last word stay 0. Read as big-endian
// bytes this is the parity highest coefficient first. The "reflected form" (REFL) holds every word
// bit-reversed, so that bit 0 of word 0 is x^(R-1); it serves the codes whose bit stream takes each
// byte least significant bit first, which then needs no bit reversal of the data.
//
// Tables: S slices of 256 entries of W words. In MSB form slice s, entry b is
// b(x)·x^(R + 8(S-1-s)) mod g(x) (bit k of b the coefficient of x^k); the reflected form stores
// entry b' = rev8(b) with each word bit-reversed. One step takes S data bytes (8·S bits) at once:
// the top 8·S state bits plus the data give S table indexes; the rest of the state moves up by
// 8·S bits. The last slice doubles as the one-byte table for the odd bytes at the ends. For up to
// four words the state stays in registers; each step's time is then the chain from the state's top
// byte through one look-up and the XORs back to the state.
//
// Two chains: one chain's steps wait for each other, so a message of n >= SPLIT_MIN bytes is cut
// into a head A (ceil(n / 16) groups of 8 bytes) and a tail B (the rest, l bytes), both divided
// at once in one loop, their look-ups overlapping; then m(x)·x^R = (A(x)·x^(8l) + B(x))·x^R gives
// the parity rem(A)·x^(8l) mod g ⊕ rem(B). The product by x^(8l) is a fixed linear map of the
// state's bits, applied through "shift tables" built once per (code, l): for each of the 16·W
// nibbles of the stored state and each of its 16 values, the image of those bits, W words.
//
// Vector form (GNU vector extensions on SSE2, two or four words): the state is held as pairs of
// words in 16-byte vectors, the shift by a word is a shuffle, and each look-up is one 16-byte
// XOR a word pair, its address the data byte already scaled to the entry size (one shift and one
// mask). Tables at 16-byte aligned addresses (the codecs' static ones are) let each load fold into
// its XOR; others take separate loads. Without the extension, or for other word counts, the
// state is a word array as above; both give the same bits.
//
// On x86-64 hosts with a carry-less multiply, long messages of up to four words are divided by
// folding instead (BchFold.h); the tables then serve the bytes past the last word, short
// messages and wider codes.
//
// Multi-byte values are assembled byte by byte: nothing depends on the host's byte order.
#ifndef ECC_BCHREMAINDER_H
#define ECC_BCHREMAINDER_H

#include <cstddef>
#include <cstdint>

#include "basetypes.h"

#if defined(__GNUC__) && defined(__SSE2__)
#define BCHDIV_VECTOR 1
#endif

namespace bchdiv {

constexpr unsigned WordsFor(unsigned bits) { return (bits + 63) / 64; }

constexpr u8 Rev8(u32 v) {
  v = ((v & 0xF0) >> 4) | ((v & 0x0F) << 4);
  v = ((v & 0xCC) >> 2) | ((v & 0x33) << 2);
  v = ((v & 0xAA) >> 1) | ((v & 0x55) << 1);
  return u8(v);
}

constexpr u64 Rev64(u64 v) {
  v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
  v = ((v >> 8) & 0x00FF00FF00FF00FFull) | ((v & 0x00FF00FF00FF00FFull) << 8);
  v = ((v >> 16) & 0x0000FFFF0000FFFFull) | ((v & 0x0000FFFF0000FFFFull) << 16);
  return (v >> 32) | (v << 32);
}

// n bytes (n <= 8), the first in the most significant position.
inline u64 LoadBe(const u8* p, unsigned n) {
  u64 v = 0;
  for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// n bytes (n <= 8), the first in the least significant position.
inline u64 LoadLe(const u8* p, unsigned n) {
  u64 v = 0;
  for (unsigned i = 0; i < n; ++i) v |= u64(p[i]) << (8 * i);
  return v;
}

// g(x) below x^R in MSB form, from a bit array (bit k of words[k / 64] the coefficient of x^k).
inline void MsbGenerator(const u64* bits, unsigned R, u64* out, unsigned w) {
  for (unsigned i = 0; i < w; ++i) out[i] = 0;
  for (unsigned k = 0; k < R; ++k) {
    if (!((bits[k / 64] >> (k % 64)) & 1)) continue;
    unsigned pos = 64 * w - R + k;
    out[w - 1 - pos / 64] |= u64(1) << (pos % 64);
  }
}

// Byte j of an MSB-form state read big-endian: the parity highest coefficient first.
inline u8 MsbByte(const u64* st, unsigned j) { return u8(st[j / 8] >> (56 - 8 * (j % 8))); }

// Byte j of a reflected state's MSB form, bit-reversed: the state's own byte j from the low end.
inline u8 ReflByte(const u64* st, unsigned j) { return u8(st[j / 8] >> (8 * (j % 8))); }

// Coefficient k (k < R) of an MSB-form state.
inline unsigned MsbCoef(const u64* st, unsigned w, unsigned R, unsigned k) {
  unsigned pos = 64 * w - R + k;
  return unsigned(st[w - 1 - pos / 64] >> (pos % 64)) & 1;
}

// st = st(x)·x mod g(x), an MSB-form state and g below x^R in MSB form; returns the coefficient
// that left the top (the quotient bit).
inline bool MsbMulX(u64* st, unsigned w, const u64* g) {
  bool carry = st[0] >> 63;
  for (unsigned i = 0; i + 1 < w; ++i) st[i] = (st[i] << 1) | (st[i + 1] >> 63);
  st[w - 1] <<= 1;
  if (carry)
    for (unsigned i = 0; i < w; ++i) st[i] ^= g[i];
  return carry;
}

// Whole words spelled out, which the compiler turns into single loads.
inline u64 Load64Be(const u8* p) {
  return u64(p[0]) << 56 | u64(p[1]) << 48 | u64(p[2]) << 40 | u64(p[3]) << 32 | u64(p[4]) << 24 |
         u64(p[5]) << 16 | u64(p[6]) << 8 | u64(p[7]);
}
inline u64 Load64Le(const u8* p) {
  return u64(p[7]) << 56 | u64(p[6]) << 48 | u64(p[5]) << 40 | u64(p[4]) << 32 | u64(p[3]) << 24 |
         u64(p[2]) << 16 | u64(p[1]) << 8 | u64(p[0]);
}

// Default group loads: the first data bit at the state's high end (MSB form: byte MSB first;
// reflected form: byte LSB first).
template <unsigned S, bool REFL>
struct PlainLoad {
  u64 operator()(const u8* p) const {
    if (S == 8) return REFL ? Load64Le(p) : Load64Be(p);
    return REFL ? LoadLe(p, S) : LoadBe(p, S);
  }
  // The word as the folding (BchFold.h) reads it: in MSB form, the bytes in order, each
  // bit-reversed in the reflected form.
  static constexpr u8 FOLD_BYTES[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  static constexpr bool FOLD_REV = REFL;
};

template <unsigned S, bool REFL>
class Divider {
  static_assert(S == 1 || S == 2 || S == 4 || S == 8, "slices of 1, 2, 4 or 8 bytes");

 public:
  static constexpr size_t TableWords(unsigned w) { return size_t(S) * 256 * w; }

  // gen: the coefficients of g(x) below x^R in MSB form (w words).
  static void TablesBuild(u64* tab, unsigned w, const u64* gen) {
    u64* last = Entry(tab, w, S - 1, 0);
    for (unsigned i = 0; i < w; ++i) last[i] = 0;
    for (unsigned i = 0; i < w; ++i) last[w + i] = gen[i];
    for (unsigned b = 2; b < 256; b <<= 1) {
      u64* e = last + size_t(b) * w;
      const u64* h = last + size_t(b / 2) * w;
      for (unsigned i = 0; i < w; ++i) e[i] = h[i];
      MsbMulX(e, w, gen);
    }
    for (unsigned b = 3; b < 256; ++b) {
      if (!(b & (b - 1))) continue;
      u64* e = last + size_t(b) * w;
      const u64* lo = last + size_t(b & (0u - b)) * w;
      const u64* hi = last + size_t(b & (b - 1)) * w;
      for (unsigned i = 0; i < w; ++i) e[i] = lo[i] ^ hi[i];
    }
    for (int s = int(S) - 2; s >= 0; --s) {
      for (unsigned b = 0; b < 256; ++b) {
        u64* e = Entry(tab, w, unsigned(s), b);
        const u64* up = Entry(tab, w, unsigned(s) + 1, b);
        const u64* t = Entry(tab, w, S - 1, unsigned(up[0] >> 56));
        for (unsigned i = 0; i + 1 < w; ++i) e[i] = ((up[i] << 8) | (up[i + 1] >> 56)) ^ t[i];
        e[w - 1] = (up[w - 1] << 8) ^ t[w - 1];
      }
    }
    if (REFL) {
      for (unsigned s = 0; s < S; ++s) {
        for (unsigned b = 0; b < 256; ++b) {
          unsigned rb = Rev8(b);
          if (rb < b) continue;
          u64* e = Entry(tab, w, s, b);
          u64* f = Entry(tab, w, s, rb);
          for (unsigned i = 0; i < w; ++i) {
            u64 x = Rev64(e[i]);
            e[i] = Rev64(f[i]);
            f[i] = x;
          }
        }
      }
    }
  }

  // Shifts len bytes into the state; every whole group goes through load, the odd bytes at the
  // end one by one in the group's bit order.
  template <class LOAD = PlainLoad<S, REFL>>
  static void Feed(const u64* tab, u64* st, unsigned w, const u8* p, size_t len, LOAD load = LOAD()) {
    switch (w) {
      case 1: return Run<1>(tab, st, 1, p, len, load);
      case 2: return Run<2>(tab, st, 2, p, len, load);
      case 3: return Run<3>(tab, st, 3, p, len, load);
      case 4: return Run<4>(tab, st, 4, p, len, load);
      default: return Run<0>(tab, st, w, p, len, load);
    }
  }

  // Messages from this length on are divided as two chains (FeedSplit), for up to four words.
  static constexpr size_t SPLIT_MIN = 128;
  static constexpr unsigned SPLIT_WORDS_MAX = 4;
  static constexpr bool Splits(unsigned w, size_t len) { return S == 8 && w <= SPLIT_WORDS_MAX && len >= SPLIT_MIN; }
  // The tail B of a split message of len bytes: the shift tables needed are those of this length.
  static constexpr size_t SplitTail(size_t len) { return len - 8 * ((len / 8 + 1) / 2); }

  static constexpr size_t ShiftTableWords(unsigned w) { return size_t(16) * w * 16 * w; }
  // Shift tables of the product by x^(8·bytes) mod g(x) for a code of R bits, from its tables tab.
  static void ShiftTablesBuild(const u64* tab, u64* shift, unsigned w, unsigned R, size_t bytes) {
    // img: the image of coefficient c, from x^(8·bytes) mod g(x) up by one x a coefficient.
    u64 img[SPLIT_WORDS_MAX] = {};
    CoefSet(img, w, R, 0);
    for (size_t i = 0; i < bytes; ++i) ByteFeed(tab, img, w, 0, false);
    for (size_t i = 0; i < ShiftTableWords(w); ++i) shift[i] = 0;
    for (unsigned c = 0; c < R; ++c) {
      u64 one[SPLIT_WORDS_MAX] = {};
      CoefSet(one, w, R, c);
      unsigned word = 0;
      while (!one[word]) ++word;
      unsigned bit = 0;
      while (!((one[word] >> bit) & 1)) ++bit;
      unsigned nib = word * 16 + bit / 4;
      for (unsigned v = 0; v < 16; ++v) {
        if (!((v >> (bit % 4)) & 1)) continue;
        u64* e = shift + (size_t(nib) * 16 + v) * w;
        for (unsigned i = 0; i < w; ++i) e[i] ^= img[i];
      }
      ZeroBitFeed(tab, img, w);
    }
  }

  // Feed of len bytes as two chains (Splits(w, len) must hold); shift: the shift tables of
  // SplitTail(len).
  template <class LOAD = PlainLoad<S, REFL>>
  static void FeedSplit(const u64* tab, const u64* shift, u64* st, unsigned w, const u8* p, size_t len,
                        LOAD load = LOAD()) {
    switch (w) {
      case 1: return RunSplit<1>(tab, shift, st, p, len, load);
      case 2: return RunSplit<2>(tab, shift, st, p, len, load);
      case 3: return RunSplit<3>(tab, shift, st, p, len, load);
      default: return RunSplit<4>(tab, shift, st, p, len, load);
    }
  }

  // One byte; rev = the byte enters in the opposite bit order of the state's form.
  static void ByteFeed(const u64* tab, u64* st, unsigned w, u8 d, bool rev) {
    if (rev) d = Rev8(d);
    const u64* t;
    if (REFL) {
      t = Entry(tab, w, S - 1, unsigned((st[0] & 0xFF) ^ d));
      for (unsigned i = 0; i + 1 < w; ++i) st[i] = ((st[i] >> 8) | (st[i + 1] << 56)) ^ t[i];
      st[w - 1] = (st[w - 1] >> 8) ^ t[w - 1];
    } else {
      t = Entry(tab, w, S - 1, unsigned((st[0] >> 56) ^ d));
      for (unsigned i = 0; i + 1 < w; ++i) st[i] = ((st[i] << 8) | (st[i + 1] >> 56)) ^ t[i];
      st[w - 1] = (st[w - 1] << 8) ^ t[w - 1];
    }
  }

  // One zero message bit: r(x)·x mod g(x).
  static void ZeroBitFeed(const u64* tab, u64* st, unsigned w) {
    if (REFL) {
      const u64* g = Entry(tab, w, S - 1, 0x80);
      bool carry = st[0] & 1;
      for (unsigned i = 0; i + 1 < w; ++i) st[i] = (st[i] >> 1) | (st[i + 1] << 63);
      st[w - 1] >>= 1;
      if (carry)
        for (unsigned i = 0; i < w; ++i) st[i] ^= g[i];
    } else {
      MsbMulX(st, w, Entry(tab, w, S - 1, 1));
    }
  }

 private:
  static u64* Entry(u64* tab, unsigned w, unsigned s, unsigned b) { return tab + (size_t(s) * 256 + b) * w; }
  static const u64* Entry(const u64* tab, unsigned w, unsigned s, unsigned b) {
    return tab + (size_t(s) * 256 + b) * w;
  }

  // Sets coefficient c (c < R) of a state in this form.
  static void CoefSet(u64* st, unsigned w, unsigned R, unsigned c) {
    unsigned pos = 64 * w - R + c;
    st[w - 1 - pos / 64] |= u64(1) << (REFL ? 63 - pos % 64 : pos % 64);
  }

  template <unsigned WC, class LOAD>
  static void RunSplit(const u64* tab, const u64* shift, u64* st, const u8* p, size_t len, LOAD& load) {
#ifdef BCHDIV_VECTOR
    if constexpr (S == 8 && WC % 2 == 0) {
      if (Aligned16(tab) && Aligned16(shift)) return RunSplitVec<WC, true>(tab, shift, st, p, len, load);
      return RunSplitVec<WC, false>(tab, shift, st, p, len, load);
    }
#endif
    const size_t groups = len / 8;
    const size_t headGroups = (groups + 1) / 2;
    const size_t pairs = groups - headGroups;
    const u8* pb = p + 8 * headGroups;
    u64 a[WC], b[WC] = {};
    for (unsigned i = 0; i < WC; ++i) a[i] = st[i];
    const u8* pa = p;
    if (headGroups > pairs) {
      Step<WC>(tab, a, pa, load);
      pa += 8;
    }
    for (size_t j = 0; j < pairs; ++j) {
      Step<WC>(tab, a, pa + 8 * j, load);
      Step<WC>(tab, b, pb + 8 * j, load);
    }
    // The odd bytes end the tail.
    for (const u8* q = pb + 8 * pairs; q < p + len; ++q) ByteFeed(tab, b, WC, *q, false);
    // st = a·x^(8·tail) mod g ⊕ b.
    const u64* t[16 * WC];
    for (unsigned n = 0; n < 16 * WC; ++n) t[n] = shift + (size_t(n) * 16 + ((a[n / 16] >> (4 * (n % 16))) & 0xF)) * WC;
    for (unsigned i = 0; i < WC; ++i) {
      u64 x = b[i];
      for (unsigned n = 0; n < 16 * WC; ++n) x ^= t[n][i];
      st[i] = x;
    }
  }

  // One step of S bytes: the state's top 8·S bits and the data give S indexes, the rest of the
  // state moves up by 8·S bits.
  template <unsigned W, class LOAD>
  static inline void Step(const u64* tab, u64* r, const u8* p, LOAD& load) {
    constexpr unsigned BITS = 8 * S;
    u64 v;
    if (BITS == 64)
      v = r[0] ^ load(p);
    else if (REFL)
      v = (r[0] & ((u64(1) << (BITS % 64)) - 1)) ^ load(p);
    else
      v = (r[0] >> ((64 - BITS) % 64)) ^ load(p);
    if (BITS == 64) {
      for (unsigned i = 0; i + 1 < W; ++i) r[i] = r[i + 1];
      r[W - 1] = 0;
    } else if (REFL) {
      for (unsigned i = 0; i + 1 < W; ++i) r[i] = (r[i] >> (BITS % 64)) | (r[i + 1] << ((64 - BITS) % 64));
      r[W - 1] >>= BITS % 64;
    } else {
      for (unsigned i = 0; i + 1 < W; ++i) r[i] = (r[i] << (BITS % 64)) | (r[i + 1] >> ((64 - BITS) % 64));
      r[W - 1] <<= BITS % 64;
    }
    const u64* t[S];
    for (unsigned s = 0; s < S; ++s) t[s] = tab + (size_t(s) * 256 + (unsigned(v >> (8 * (REFL ? s : S - 1 - s))) & 0xFF)) * W;
    for (unsigned i = 0; i < W; ++i) r[i] ^= Tree<S>(t, i);
  }

  // Word i of the sum of N entries, written as a tree of XORs: as a loop over an array the
  // compiler vectorises the sum, and the moves between vector and integer registers then sit on
  // the path from one step's look-ups to the next (about twice the time a step).
  template <unsigned N>
  static inline u64 Tree(const u64* const* t, unsigned i) {
    if constexpr (N == 1)
      return t[0][i];
    else
      return Tree<N / 2>(t, i) ^ Tree<N / 2>(t + N / 2, i);
  }

#ifdef BCHDIV_VECTOR
  typedef u64 V2 __attribute__((vector_size(16)));
  // A word pair of a table, at a 16-byte aligned address (the load then folds into the XOR) or
  // at any 8-byte aligned one.
  typedef u64 V2Aligned __attribute__((vector_size(16), may_alias));
  typedef u64 V2Any __attribute__((vector_size(16), may_alias, aligned(8)));

  template <bool AL>
  static inline V2 PairLoad(const char* p) {
    if constexpr (AL)
      return *reinterpret_cast<const V2Aligned*>(p);
    else
      return *reinterpret_cast<const V2Any*>(p);
  }
  static bool Aligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

  // {a[1], b[0]}: one shuffle (built from elements, the compiler may go through memory).
  static inline V2 HighLow(V2 a, V2 b) {
#ifdef __clang__
    return __builtin_shufflevector(a, b, 1, 2);
#else
    return __builtin_shuffle(a, b, V2{1, 2});
#endif
  }

  // log2 of the entry size, 8·W bytes.
  template <unsigned W>
  static constexpr unsigned ENTRY_SHIFT = W == 2 ? 4 : 5;

  // (v >> sh) & (2^bits - 1), times 2^l: one shift and one mask.
  static inline size_t Scaled(u64 v, unsigned sh, unsigned bits, unsigned l) {
    u64 x = sh >= l ? v >> (sh - l) : v << (l - sh);
    return size_t(x & (((u64(1) << bits) - 1) << l));
  }

  template <unsigned W>
  static inline void VecLoad(V2* x, const u64* st) {
    for (unsigned i = 0; i < W / 2; ++i) x[i] = V2{st[2 * i], st[2 * i + 1]};
  }
  template <unsigned W>
  static inline void VecStore(u64* st, const V2* x) {
    for (unsigned i = 0; i < W; ++i) st[i] = x[i / 2][i % 2];
  }

  // Step of 8 bytes (S == 8), the state as W / 2 word pairs.
  template <unsigned W, bool AL, class LOAD>
  static inline void VecStep(const char* tb, V2* x, const u8* p, LOAD& load) {
    const u64 v = x[0][0] ^ load(p);
    for (unsigned i = 0; i < W / 2; ++i) x[i] = HighLow(x[i], i + 1 < W / 2 ? x[i + 1] : V2{0, 0});
    size_t o[S];
    for (unsigned s = 0; s < S; ++s) o[s] = Scaled(v, 8 * (REFL ? s : S - 1 - s), 8, ENTRY_SHIFT<W>);
    // Entries are summed one after the other, each load folded into its XOR (as a tree each
    // pair of leaves costs a separate load). The pair that gives the next indexes is on the
    // path from step to step: it takes two chains of half the depth.
    x[0] = Chain<W, AL>(tb, o, x[0], 0, S / 2, 0) ^ Chain<W, AL>(tb, o, PairLoad<AL>(tb + size_t(S / 2) * 256 * 8 * W + o[S / 2]), S / 2 + 1, S, 0);
    for (unsigned i = 1; i < W / 2; ++i) x[i] = Chain<W, AL>(tb, o, x[i], 0, S, i);
  }

  // acc plus the entries of slices from .. to - 1, word pair i.
  template <unsigned W, bool AL>
  static inline V2 Chain(const char* tb, const size_t* o, V2 acc, unsigned from, unsigned to, unsigned i) {
    for (unsigned s = from; s < to; ++s) {
      acc ^= PairLoad<AL>(tb + size_t(s) * 256 * 8 * W + o[s] + 16 * i);
      __asm__("" : "+x"(acc));  // kept a chain: re-associated into a tree, the loads no longer fold
    }
    return acc;
  }

  // Kept out of line: inlined next to a static table, the compiler spends a register on every
  // slice's address and the loop spills.
  template <unsigned W, bool AL, class LOAD>
  __attribute__((noinline)) static void RunVec(const u64* tab, u64* st, const u8* p, size_t len, LOAD& load) {
    const char* tb = reinterpret_cast<const char*>(tab);
    V2 x[W / 2];
    VecLoad<W>(x, st);
    for (; len >= S; len -= S, p += S) VecStep<W, AL>(tb, x, p, load);
    VecStore<W>(st, x);
    for (; len; --len, ++p) ByteFeed(tab, st, W, *p, false);
  }

  template <unsigned W, bool AL, class LOAD>
  __attribute__((noinline)) static void RunSplitVec(const u64* tab, const u64* shift, u64* st, const u8* p, size_t len, LOAD& load) {
    const char* tb = reinterpret_cast<const char*>(tab);
    const size_t groups = len / 8;
    const size_t headGroups = (groups + 1) / 2;
    const size_t pairs = groups - headGroups;
    const u8* pb = p + 8 * headGroups;
    V2 a[W / 2], b[W / 2] = {};
    VecLoad<W>(a, st);
    const u8* pa = p;
    if (headGroups > pairs) {
      VecStep<W, AL>(tb, a, pa, load);
      pa += 8;
    }
    for (size_t j = 0; j < pairs; ++j) {
      VecStep<W, AL>(tb, a, pa + 8 * j, load);
      VecStep<W, AL>(tb, b, pb + 8 * j, load);
    }
    const u8* q = pb + 8 * pairs;
    if (q < p + len) {
      u64 r[W];
      VecStore<W>(r, b);
      for (; q < p + len; ++q) ByteFeed(tab, r, W, *q, false);
      VecLoad<W>(b, r);
    }
    // st = a·x^(8·tail) mod g ⊕ b: nibble n of the state selects one of 16 entries of W words.
    const char* sb = reinterpret_cast<const char*>(shift);
    for (unsigned n = 0; n < 16 * W; ++n) {
      const size_t off = size_t(n) * 16 * 8 * W + Scaled(a[n / 32][(n / 16) % 2], 4 * (n % 16), 4, ENTRY_SHIFT<W>);
      for (unsigned i = 0; i < W / 2; ++i) b[i] ^= PairLoad<AL>(sb + off + 16 * i);
    }
    VecStore<W>(st, b);
  }
#endif

  // WC: the word count when known at compile time (the state then stays in registers), else 0
  // and w gives it.
  template <unsigned WC, class LOAD>
  static void Run(const u64* tab, u64* st, unsigned wr, const u8* p, size_t len, LOAD& load) {
    if constexpr (WC == 0) {
      RunAny(tab, st, wr, p, len, load);
    } else {
#ifdef BCHDIV_VECTOR
      if constexpr (S == 8 && WC % 2 == 0) {
        if (Aligned16(tab)) return RunVec<WC, true>(tab, st, p, len, load);
        return RunVec<WC, false>(tab, st, p, len, load);
      }
#endif
      u64 r[WC];
      for (unsigned i = 0; i < WC; ++i) r[i] = st[i];
      for (; len >= S; len -= S, p += S) Step<WC>(tab, r, p, load);
      for (unsigned i = 0; i < WC; ++i) st[i] = r[i];
      for (; len; --len, ++p) ByteFeed(tab, st, WC, *p, false);
    }
  }

  // Any word count, the state in memory.
  template <class LOAD>
  static void RunAny(const u64* tab, u64* st, unsigned w, const u8* p, size_t len, LOAD& load) {
    constexpr unsigned BITS = 8 * S;
    const u64* t[S];
    for (; len >= S; len -= S, p += S) {
      u64 v;
      if (REFL) {
        v = (BITS == 64 ? st[0] : st[0] & ((u64(1) << (BITS % 64)) - 1)) ^ load(p);
        for (unsigned i = 0; i + 1 < w; ++i)
          st[i] = BITS == 64 ? st[i + 1] : (st[i] >> (BITS % 64)) | (st[i + 1] << ((64 - BITS) % 64));
        st[w - 1] = BITS == 64 ? 0 : st[w - 1] >> (BITS % 64);
      } else {
        v = (st[0] >> ((64 - BITS) % 64)) ^ load(p);
        for (unsigned i = 0; i + 1 < w; ++i)
          st[i] = BITS == 64 ? st[i + 1] : (st[i] << (BITS % 64)) | (st[i + 1] >> ((64 - BITS) % 64));
        st[w - 1] = BITS == 64 ? 0 : st[w - 1] << (BITS % 64);
      }
      for (unsigned s = 0; s < S; ++s) {
        unsigned idx = unsigned(v >> (8 * (REFL ? s : S - 1 - s))) & 0xFF;
        t[s] = tab + (size_t(s) * 256 + idx) * w;
      }
      for (unsigned i = 0; i < w; ++i) {
        u64 x = 0;
        for (unsigned s = 0; s < S; ++s) x ^= t[s][i];
        st[i] ^= x;
      }
    }
    for (; len; --len, ++p) ByteFeed(tab, st, w, *p, false);
  }
};

}  // namespace bchdiv

#endif
