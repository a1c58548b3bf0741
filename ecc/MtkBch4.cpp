// MediaTek 4-bit BCH sector encoder; field, generator and bit order in MtkBch4.h.
#include "MtkBch4.h"

#include "BchFold.h"
#include "BchGenerator.h"
#include "BchRemainder.h"
#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

constexpr unsigned M = 13;
constexpr auto GEN = bchgen::AllGenerators<M, 0x201B, MtkBch4Codec::T_MAX>();
constexpr unsigned SECTOR_T = 4;
constexpr unsigned SECTOR_R = M * SECTOR_T;  // 52: the remainder fits one word
constexpr int MESSAGE_BYTES = 520;
constexpr int PARITY_BYTE = 520;
constexpr unsigned CODE_LENGTH = (1u << M) - 1;

// The message enters least significant bit first: reflected state, 64 bits a step, folded where
// the host can, else in two chains.
using Div = bchdiv::Divider<8, true>;
using Fold = bchdiv::Folder<true>;

struct SectorCode {
  u64 tab[Div::TableWords(1)];
  u64 shift[Div::ShiftTableWords(1)];
  u64 keys[Fold::KeyWords(1)];
  SectorCode() {
    u64 gen[1];
    bchdiv::MsbGenerator(GEN[SECTOR_T].data(), SECTOR_R, gen, 1);
    Div::TablesBuild(tab, 1, gen);
    Div::ShiftTablesBuild(tab, shift, 1, SECTOR_R, Div::SplitTail(MESSAGE_BYTES));
    Fold::KeysBuild(keys, 1, gen);
  }
};

}  // namespace

void MtkBch4Codec::make_ecc_512_4bit_v31(unsigned char* sector) {
  if (!sector) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "make_ecc_512_4bit_v31: no sector");
    return;
  }
  static const SectorCode code;
  u64 st = 0;
  static_assert(Div::Splits(1, MESSAGE_BYTES), "the sector is divided as two chains");
  if (!Fold::Feed(code.keys, code.tab, &st, 1, sector, MESSAGE_BYTES))
    Div::FeedSplit(code.tab, code.shift, &st, 1, sector, MESSAGE_BYTES);
  // Reflected: bit j of the state is the coefficient of x^(51 - j), the stream order of the parity.
  for (int i = 0; i < 6; ++i) sector[PARITY_BYTE + i] = u8(st >> (8 * i));
  sector[PARITY_BYTE + 6] = u8((sector[PARITY_BYTE + 6] & 0xF0) | ((st >> 48) & 0x0F));
}

int MtkBch4Codec::BCHECC_Init(int t, int data_bytes, int spare_bytes, int ecc_bytes) {
  m_t = 0;
  bool ok = t >= 1 && t <= T_MAX && data_bytes >= 0 && ecc_bytes >= 0 && spare_bytes >= ecc_bytes &&
            (spare_bytes - ecc_bytes) * 8 >= int(M) * t && data_bytes + spare_bytes <= int(CODE_LENGTH / 8);
  if (!ok) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "BCHECC_Init: code does not fit the sector");
    return -1;
  }
  m_t = t;
  m_bits = (data_bytes + spare_bytes) * 8;
  m_msg_start = (spare_bytes - ecc_bytes) * 8;
  return 0;
}

void MtkBch4Codec::BCHECC_Encode(char* bits) {
  if (!bits || !m_t) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: BCHECC_Encode without BCHECC_Init");
    return;
  }
  // Bit-serial division, highest message coefficient first; state in MSB form.
  const unsigned R = M * unsigned(m_t);
  const unsigned w = bchdiv::WordsFor(R);
  u64 gen[bchdiv::WordsFor(M * T_MAX)];
  u64 st[bchdiv::WordsFor(M * T_MAX)] = {};
  bchdiv::MsbGenerator(GEN[m_t].data(), R, gen, w);
  for (int e = m_bits - 1; e >= m_msg_start; --e) {
    bool fb = (st[0] >> 63) ^ (bits[e] & 1);
    for (unsigned i = 0; i + 1 < w; ++i) st[i] = (st[i] << 1) | (st[i + 1] >> 63);
    st[w - 1] <<= 1;
    if (fb)
      for (unsigned i = 0; i < w; ++i) st[i] ^= gen[i];
  }
  for (unsigned k = 0; k < R; ++k) bits[m_msg_start - int(R) + int(k)] = char(bchdiv::MsbCoef(st, w, R, k));
}

void MtkBch4Codec::BCHECC_DeInit() { m_t = 0; }
