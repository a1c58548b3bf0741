// The i.MX51 BCH codes on the plain-order remainder; field, generators, bit order and packing in
// ImxBch51.h.
#include "ImxBch51.h"

#include "BchGenerator.h"
#include "PlainBch.h"

namespace {

constexpr unsigned M = 13;
constexpr u32 FIELD = 0x201B;
constexpr unsigned T_MAX = 8;
constexpr auto GEN = bchgen::AllGenerators<M, FIELD, T_MAX>();

// One code: its t, data and ECC bytes, its words and the ones of its pad bits.
struct Layout {
  unsigned t;
  u32 data_bytes;
  u32 ecc_bytes;
  unsigned words;
  u32 pad_ones;  // the set bits of a[0..31] below the parity
};
constexpr Layout BCH8 = {8, IMX51_BCH8_DATA_BYTES, IMX51_BCH8_ECC_BYTES, 4, 0x00FF0000u};
constexpr Layout BCH4 = {4, IMX51_BCH4_DATA_BYTES, IMX51_BCH4_ECC_BYTES, 2, 0x00000FFFu};
constexpr u32 MAX_DATA_BYTES = IMX51_BCH8_DATA_BYTES;
constexpr unsigned MAX_WORDS = 4;

void Encode(const PlainBchCode& code, const Layout& layout, const u8* data, u8* ecc) {
  // The message as the controller shifts it: word bytes exchanged, inverted.
  u8 message[MAX_DATA_BYTES];
  for (u32 i = 0; i < layout.data_bytes; ++i) message[i] = u8(~data[i ^ 1]);
  u64 r[PlainBchCode::MAX_WORDS];
  code.Remainder(message, layout.data_bytes, r);

  const unsigned R = code.BitsGet();
  const unsigned pad = 32 * layout.words - R;
  u32 w[MAX_WORDS] = {layout.pad_ones};
  for (unsigned i = 0; i < R; ++i) {
    const unsigned a = pad + i;
    if (!code.CoefGet(r, i)) w[a / 32] |= u32(1) << (a % 32);
  }
  u32 n = 0;
  for (unsigned k = layout.words; k-- > 0 && n < layout.ecc_bytes;) {
    const u8 bytes[4] = {u8(w[k] >> 16), u8(w[k] >> 24), u8(w[k]), u8(w[k] >> 8)};
    for (u32 j = 0; j < 4 && n < layout.ecc_bytes; ++j) ecc[n++] = bytes[j];
  }
}

}  // namespace

void ECC_Skip_MX51_14BYTE(const u8* data, u8* ecc) {
  static const PlainBchCode code(GEN[BCH8.t].data(), M * BCH8.t);
  Encode(code, BCH8, data, ecc);
}

void ECC_Skip_iMX51_8BYTE(const u8* data, u8* ecc) {
  static const PlainBchCode code(GEN[BCH4.t].data(), M * BCH4.t);
  Encode(code, BCH4, data, ecc);
}
