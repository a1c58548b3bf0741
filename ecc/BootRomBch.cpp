// Boot-ROM BCH code over GF(2^15); field, generator and bit order are described in BootRomBch.h.
#include "BootRomBch.h"

#include "BchFold.h"
#include "BchRemainder.h"
#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

// Bits 15, 1 and 0 are set; bit 15 is what lets the XOR clear the overflow after a doubling.
constexpr u32 FIELD_POLY = 0x8003;
constexpr unsigned COSETS = 16;  // s = 1, 3, ..., 31: t = 16

constexpr std::array<u32, BCH::FIELD_ORDER + 1> ExpTableMake() {
  std::array<u32, BCH::FIELD_ORDER + 1> e{};
  u32 a = 1;
  for (u32 i = 0; i < BCH::FIELD_ORDER; ++i) {
    e[i] = a;
    a <<= 1;
    // Bit 15 set means x^15 has appeared; the XOR replaces it by x + 1, so 0x4000 doubles to
    // 0x8000 and becomes 0x0003, which is entry 15.
    if (a & 0x8000) a ^= FIELD_POLY;
  }
  // This index equals LOG_ZERO, so add can look up a zero operand without a special case.
  e[BCH::FIELD_ORDER] = 0;
  return e;
}

// Doubling modulo 32767 returns to s after 15 steps, since 2^15 leaves 1. The 16 cosets mark 16 ×
// 15 = 240 exponents (1, 2, 4 up to 16384 for s = 1), and scanning the flags lists them in
// ascending order.
constexpr std::array<u32, BCH::PARITY_BITS> RootTableMake() {
  std::array<bool, BCH::FIELD_ORDER> in{};
  for (u32 s = 1; s < 2 * COSETS; s += 2) {
    u32 j = s;
    for (int i = 0; i < 15; ++i, j = (2 * j) % BCH::FIELD_ORDER) in[j] = true;
  }
  std::array<u32, BCH::PARITY_BITS> r{};
  unsigned n = 0;
  for (u32 j = 0; j < BCH::FIELD_ORDER; ++j)
    if (in[j] && n < r.size()) r[n++] = j;
  return r;
}

// Whole words of 64 data bits a step, folded where the host can, else in two chains; reflected
// state: the data enter least significant bit first.
using Div = bchdiv::Divider<8, true>;
using Fold = bchdiv::Folder<true>;
constexpr unsigned W = bchdiv::WordsFor(BCH::PARITY_BITS);

struct FastCode {
  alignas(64) u64 tab[Div::TableWords(W)];
  alignas(64) u64 shift[Div::ShiftTableWords(W)];
  u64 keys[Fold::KeyWords(W)];
  explicit FastCode(const BCH& code) {
    u64 bits[W] = {};
    // Packs the 240 low coefficients only; the leading x^240, which is 1, is left out.
    for (int k = 0; k < BCH::PARITY_BITS; ++k) bits[k / 64] |= u64(code.generator()[k] & 1) << (k % 64);
    u64 gen[W];
    bchdiv::MsbGenerator(bits, BCH::PARITY_BITS, gen, W);
    Div::TablesBuild(tab, W, gen);
    Div::ShiftTablesBuild(tab, shift, W, BCH::PARITY_BITS, Div::SplitTail(BCH::DATA_BYTES));
    Fold::KeysBuild(keys, W, gen);
  }
};

}  // namespace

const std::array<u32, BCH::FIELD_ORDER + 1> BCH::exp2IntConversionTable = ExpTableMake();
const std::array<u32, BCH::PARITY_BITS> BCH::root = RootTableMake();

// m_log has to be filled first, because polyMult adds through it. The product then grows by one
// root each round.
BCH::BCH() {
  for (u32 i = 0; i <= FIELD_ORDER; ++i) m_log[exp2IntConversionTable[i]] = i;
  u32 g[PARITY_BITS + 1];
  u32 next[PARITY_BITS + 1];
  g[0] = 0;  // the constant 1
  int deg = 0;
  for (int i = 0; i < PARITY_BITS; ++i) {
    const u32 factor[2] = {root[i], 0};  // x + α^r
    polyMult(g, deg, factor, 1, next);
    ++deg;
    for (int k = 0; k <= deg; ++k) g[k] = next[k];
  }
  for (int k = 0; k <= PARITY_BITS; ++k) {
    // In the log domain 0 stands for 1 and LOG_ZERO for 0. The roots form full conjugate sets, so
    // the finished product has no other coefficient.
    if (g[k] == 0) {
      m_generator[k] = 1;
    } else {
      m_generator[k] = 0;
      if (g[k] != LOG_ZERO) orra_printf("BCH constructor error!\n");
    }
  }
}

void BCH::polyMult(const u32* a, int degA, const u32* b, int degB, u32* out) const {
  if (!a || !b || !out || degA < 0 || degB < 0) return;
  for (int k = 0; k <= degA + degB; ++k) out[k] = LOG_ZERO;
  for (int i = 0; i <= degA; ++i)
    for (int j = 0; j <= degB; ++j) out[i + j] = add(out[i + j], multiply(a[i], b[j]));
}

// Shift-register division, highest dividend coefficient first. divisor[degDivisor] is not read but
// taken as 1, and the divisor words must be 0 or 1 because they are masked with top.
void BCH::findRemainderGF2(const u32* dividend, int degDividend, const u32* divisor, int degDivisor,
                           u32* remainder) {
  if (!dividend || !divisor || !remainder || degDividend < 0 || degDivisor < 1) return;
  for (int j = 0; j < degDivisor; ++j) remainder[j] = 0;
  for (int i = degDividend; i >= 0; --i) {
    u32 top = remainder[degDivisor - 1];
    // Runs downward so that remainder[j - 1] still holds its value from before the shift.
    for (int j = degDivisor - 1; j > 0; --j) remainder[j] = remainder[j - 1] ^ (top & divisor[j]);
    remainder[0] = (dividend[i] & 1) ^ (top & divisor[0]);
  }
}

// Zeroing the low 240 coefficients overwrites that part of the caller's array and makes the
// remainder that of the data times x^240.
void BCH::encode(u32* message, u32* parity) const {
  if (!message || !parity) return;
  for (int k = 0; k < PARITY_BITS; ++k) message[k] = 0;
  findRemainderGF2(message, MESSAGE_BITS - 1, m_generator, PARITY_BITS, parity);
}

void CalBootRomEcc(const u8* data, u8* ecc) {
  if (!data || !ecc) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "CalBootRomEcc: no buffer");
    return;
  }
  static const BCH code;
  // Takes its generator from code, so it has to be declared after it.
  static const FastCode fast(code);
  u64 st[W] = {};
  static_assert(Div::Splits(W, BCH::DATA_BYTES), "the block is divided as two chains");
  if (!Fold::Feed(fast.keys, fast.tab, st, W, data, BCH::DATA_BYTES))
    Div::FeedSplit(fast.tab, fast.shift, st, W, data, BCH::DATA_BYTES);
  // Coefficient c sits at bit 16 + c of the state's MSB form: its byte 29 - j holds 8j .. 8j + 7.
  for (int j = 0; j < BCH::ECC_BYTES; ++j) ecc[j] = bchdiv::ReflByte(st, unsigned(29 - j));
}
