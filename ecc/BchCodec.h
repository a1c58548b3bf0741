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
//
// Decoding (encode_bch's bit order): the syndromes S_j = r(α^j) of the remainder of the received
// word, the error locator σ(x) by Berlekamp–Massey, and its roots: degrees 1 to 4 in closed form
// (degree 2 through a base of solutions of y² + y = α^i, degrees 3 and 4 as affine polynomials
// x⁴ + a·x² + b·x + c, which are linear maps over GF(2) plus a constant), higher degrees split by
// gcd(σ, Tr(α^k·x) mod σ) until the factors are that small. A root α^(-e) is an error at x^e of
// the codeword data(x)·x^ecc_bits + parity(x).
#ifndef ECC_BCHCODEC_H
#define ECC_BCHCODEC_H

#include "FlashProgAPI.h"
#include "basetypes.h"

// A polynomial over GF(2^m), c[0 .. deg] lowest degree first; c points into the same allocation.
struct gf_poly {
  unsigned int deg;
  unsigned int* c;
};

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
  unsigned int* xi_tab;    // m solutions: xi² + xi = α^i, or α^i + α^k for the α^k of trace 1
  unsigned int* syn;       // 2t syndromes
  int* cache;              // 2t words: the divisor's logarithms while a polynomial is reduced
  gf_poly* elp;            // error locator, 2t + 1 coefficients
  gf_poly* poly_2t[4];     // work polynomials, 2t + 1 coefficients each
  unsigned int ecc_words;  // 64-bit words of a remainder
  u64* shift_tab;          // shift tables of the two-chain division (up to four words), else null
  u32 shift_len;           // the message length shift_tab serves, 0 before the first
  u64* fold_keys;          // keys of the carry-less multiply division (up to four words), else null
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

  // The decoder's steps. The error locator goes to bch->elp; its degree is returned, -1 when it
  // exceeds t.
  int compute_error_locator_polynomial(bch_control* bch, const unsigned int* syn);
  // Roots of poly (distinct, non-zero constant term) as error positions e (root α^(-e)); k: the
  // first trace α^k tried for splitting. The polynomial's storage is used up (2·deg coefficients).
  int find_poly_roots(bch_control* bch, unsigned int k, gf_poly* poly, unsigned int* roots);
  int find_poly_deg1_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots);
  int find_poly_deg2_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots);
  int find_poly_deg3_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots);
  int find_poly_deg4_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots);
  // Roots of x⁴ + a·x² + b·x + c (field elements, not positions), at most 4.
  int find_affine4_roots(bch_control* bch, unsigned int a, unsigned int b, unsigned int c, unsigned int* roots);
  // rows[0 .. m-1]: bit m of row i the constant, bits 0 .. m-1 the coefficients of an m×m system
  // over GF(2), destroyed; up to nsol solutions (the free variables enumerated) into sol. Returns
  // their number, 0 when the system is inconsistent or has more than nsol solutions.
  int solve_linear_system(bch_control* bch, unsigned int* rows, unsigned int* sol, int nsol);
  // Splits f by g = gcd(f, Tr(α^k·x) mod f): on a split f becomes g and h the cofactor f / g,
  // both in f's storage (h from coefficient 2·deg g on); false when the trace does not split f.
  bool factor_polynomial(bch_control* bch, unsigned int k, gf_poly* f, gf_poly* h);
  // out = Σ (α^k·x)^(2^i), i = 0 .. m-1, mod f; z is scratch.
  void compute_trace_bk_mod(bch_control* bch, unsigned int k, const gf_poly* f, gf_poly* z, gf_poly* out);
  // The gcd of a and b, both destroyed; returns whichever holds it.
  gf_poly* gf_poly_gcd(bch_control* bch, gf_poly* a, gf_poly* b);
  // a = q·b + r: q gets the quotient, a the remainder.
  void gf_poly_div(bch_control* bch, gf_poly* a, const gf_poly* b, gf_poly* q);
  // a = a mod b; rep: b's coefficients as logarithms (gf_poly_logrep), computed when null.
  void gf_poly_mod(bch_control* bch, gf_poly* a, const gf_poly* b, const int* rep);
  void gf_poly_logrep(bch_control* bch, const gf_poly* a, int* rep);
  void gf_poly_copy(gf_poly* dst, const gf_poly* src);
  unsigned int a_log(bch_control* bch, unsigned int x) { return bch->a_log_tab[x]; }

  // The i.MX code of len bytes into eccLen (13: t = 8, 26: t = 16) bytes; other eccLen are error
  // 553 "init_bch failed!.".
  void BCHx_ECCx(const u8* data, u32 len, u32 eccLen, u8* ecc);

 private:
  void* bch_alloc(u32 size, int* err);
  void bch_free(void* p);
  bool build_gf_tables(bch_control* bch, unsigned int poly);
  bool compute_generator_polynomial(bch_control* bch, u64* bits);
  bool build_deg2_base(bch_control* bch);
  gf_poly* poly_alloc(unsigned int coefs, int* err);
  // ecc_bytes parity bytes to and from a remainder in ecc_buf's form.
  void load_ecc8(bch_control* bch, u64* dst, const u8* src);
  void store_ecc8(bch_control* bch, u8* dst, const u64* src);
  template <bool IMX>
  void encode(bch_control* bch, const u8* data, u32 len, u8* ecc);

  FlashProgAPI* m_api;
};

#endif
