// General binary BCH codec over GF(2^m), 5 <= m <= 15, and the i.MX NAND controller's 13- and
// 26-byte codes (m = 13, t = 8 or 16).
//
// Field: GF(2^m) on the given primitive polynomial (default by m below), α = x. Generator: the
// product of the minimal polynomials of α^1, α^3, ..., α^(2t-1); ecc_bits is its degree (m·t
// whenever every cyclotomic coset is full, as for m = 13). Parity r(x) = data(x)·x^ecc_bits mod g(x).
//
// Bit order of encode_bch: data bytes most significant bit first, in memory order, except that
// every aligned 4-byte word enters with its four bytes reversed (the controller reads the data as
// little-endian words); the unaligned bytes before the first 4-byte boundary and after the last go
// in memory order. encode_bch_imx reverses all 32 bits of each aligned word instead. The parity is
// stored highest coefficient first, most significant bit first, ecc_bytes bytes, the unused low
// bits of the last byte 0. Nothing is inverted.
//
// BCHx_ECCx (the i.MX form): every data byte in order, least significant bit first; each stored
// parity byte bit-reversed.
#ifndef ECC_BCHCODEC_H
#define ECC_BCHCODEC_H

#include "FlashProgAPI.h"
#include "basetypes.h"

struct bch_control {
  unsigned int m;
  unsigned int n;          // 2^m - 1
  unsigned int t;
  unsigned int ecc_bits;   // degree of the generator
  unsigned int ecc_bytes;  // ceil(m·t / 8)
  u16* a_pow_tab;          // α^i, 2^m entries
  u16* a_log_tab;          // log of each non-zero element, 2^m entries
  u64* mod8_tab;           // remainder tables, 8 slices of 256 entries of ecc_words words
  u64* ecc_buf;            // the running remainder, ecc_words words
  u64* ecc_buf2;
  unsigned int* syn;       // 2t syndromes
  unsigned int ecc_words;  // 64-bit words of a remainder
};

class BCH_ECC_IMX {
 public:
  static constexpr int M_MIN = 5;
  static constexpr int M_MAX = 15;

  explicit BCH_ECC_IMX(FlashProgAPI* api) : m_api(api) {}

  // Null unless 5 <= m <= 15, t > 0 and m·t < 2^m - 1, or when an allocation fails or prim_poly is
  // not a primitive polynomial of degree m; prim_poly 0 takes the default for m.
  bch_control* init_bch(int m, int t, unsigned int prim_poly);
  void free_bch(bch_control* bch);

  // Parity of len bytes; with ecc given its contents are the starting remainder and it receives
  // the result (ecc_bytes), else the remainder starts at zero. The remainder stays in ecc_buf.
  void encode_bch(bch_control* bch, const u8* data, u32 len, u8* ecc);
  void encode_bch_imx(bch_control* bch, const u8* data, u32 len, u8* ecc);

  // syn[0 .. 2t-1] = r(α^1) .. r(α^2t) of a remainder in ecc_buf's form.
  void compute_syndromes(bch_control* bch, const u64* ecc, unsigned int* syn);

  // The i.MX code of len bytes into eccLen (13: t = 8, 26: t = 16) bytes; other eccLen are error
  // 553 "init_bch failed!.".
  void BCHx_ECCx(const u8* data, u32 len, u32 eccLen, u8* ecc);

 private:
  void* bch_alloc(u32 size, int* err);
  void bch_free(void* p);
  bool build_gf_tables(bch_control* bch, unsigned int poly);
  bool compute_generator_polynomial(bch_control* bch, u64* bits);
  template <bool IMX>
  void encode(bch_control* bch, const u8* data, u32 len, u8* ecc);

  FlashProgAPI* m_api;
};

#endif
