// The general BCH codec's decoder steps: syndromes, error locator and its roots; the
// method is outlined in BchCodec.h. Field elements are integers (bit i the coefficient of α^i).
#include <cstring>
#include <utility>

#include "BchCodec.h"
#include "LM_Phapi.h"

namespace {

unsigned int Mod(const bch_control* bch, unsigned int v) { return v % bch->n; }
unsigned int Pow(const bch_control* bch, unsigned int i) { return bch->a_pow_tab[Mod(bch, i)]; }
unsigned int Log(const bch_control* bch, unsigned int x) { return bch->a_log_tab[x]; }

unsigned int Mul(const bch_control* bch, unsigned int a, unsigned int b) {
  return a && b ? Pow(bch, Log(bch, a) + Log(bch, b)) : 0;
}
unsigned int Div(const bch_control* bch, unsigned int a, unsigned int b) {
  return a ? Pow(bch, Log(bch, a) + bch->n - Log(bch, b)) : 0;
}
unsigned int Inv(const bch_control* bch, unsigned int a) { return Pow(bch, bch->n - Log(bch, a)); }
unsigned int Sqr(const bch_control* bch, unsigned int a) { return a ? Pow(bch, 2 * Log(bch, a)) : 0; }
// n is odd: α^l = α^(l + n), one of the two exponents even.
unsigned int Sqrt(const bch_control* bch, unsigned int a) {
  if (!a) return 0;
  unsigned int l = Log(bch, a);
  return Pow(bch, (l % 2 ? l + bch->n : l) / 2);
}
// The error position e of a root α^(-e).
unsigned int Position(const bch_control* bch, unsigned int root) { return Mod(bch, bch->n - Log(bch, root)); }

unsigned int Trace(const bch_control* bch, unsigned int x) {
  unsigned int sum = 0;
  for (unsigned int i = 0; i < bch->m; ++i, x = Sqr(bch, x)) sum ^= x;
  return sum;
}

void Trim(gf_poly* p) {
  while (p->deg && !p->c[p->deg]) --p->deg;
}

}  // namespace

gf_poly* BCH_ECC_IMX::poly_alloc(unsigned int coefs, int* err) {
  gf_poly* p = static_cast<gf_poly*>(bch_alloc(u32(sizeof(gf_poly) + coefs * sizeof(unsigned int)), err));
  if (p) {
    p->deg = 0;
    p->c = reinterpret_cast<unsigned int*>(p + 1);
    std::memset(p->c, 0, coefs * sizeof(unsigned int));
  }
  return p;
}

bool BCH_ECC_IMX::build_deg2_base(bch_control* bch) {
  const unsigned int m = bch->m;
  unsigned int k = 0;
  while (k < m && !Trace(bch, Pow(bch, k))) ++k;
  int err = 0;
  unsigned int* target = static_cast<unsigned int*>(bch_alloc(m * sizeof(unsigned int), &err));
  if (err) {
    orra_printf("build_deg2_base(): memory allocation failed.\n");
    return false;
  }
  // Every target has trace 0, so y² + y takes it (twice); the first y found is kept.
  for (unsigned int i = 0; i < m; ++i) {
    unsigned int a = Pow(bch, i);
    target[i] = Trace(bch, a) ? a ^ Pow(bch, k) : a;
  }
  u32 missing = (u32(1) << m) - 1;
  for (unsigned int y = 0; y <= bch->n && missing; ++y) {
    unsigned int v = Sqr(bch, y) ^ y;
    for (unsigned int i = 0; i < m; ++i) {
      if ((missing >> i & 1) && v == target[i]) {
        bch->xi_tab[i] = y;
        missing &= ~(u32(1) << i);
      }
    }
  }
  bch_free(target);
  return k < m && !missing;
}

void BCH_ECC_IMX::gf_poly_copy(gf_poly* dst, const gf_poly* src) {
  dst->deg = src->deg;
  std::memmove(dst->c, src->c, (src->deg + 1) * sizeof(unsigned int));
}

void BCH_ECC_IMX::gf_poly_logrep(bch_control* bch, const gf_poly* a, int* rep) {
  const unsigned int lead = Log(bch, a->c[a->deg]);
  for (unsigned int i = 0; i < a->deg; ++i)
    rep[i] = a->c[i] ? int(Mod(bch, Log(bch, a->c[i]) + bch->n - lead)) : -1;
}

void BCH_ECC_IMX::gf_poly_mod(bch_control* bch, gf_poly* a, const gf_poly* b, const int* rep) {
  const unsigned int d = b->deg;
  if (a->deg < d) return;
  if (!d) {
    a->deg = 0;
    a->c[0] = 0;
    return;
  }
  if (!rep) {
    gf_poly_logrep(bch, b, bch->cache);
    rep = bch->cache;
  }
  // rep is b made monic: each leading term of a cancels against its multiple.
  for (unsigned int j = a->deg; j >= d; --j) {
    if (!a->c[j]) continue;
    const unsigned int la = Log(bch, a->c[j]);
    unsigned int* c = a->c + (j - d);
    for (unsigned int i = 0; i < d; ++i)
      if (rep[i] >= 0) c[i] ^= Pow(bch, unsigned(rep[i]) + la);
    a->c[j] = 0;
  }
  a->deg = d - 1;
  Trim(a);
}

void BCH_ECC_IMX::gf_poly_div(bch_control* bch, gf_poly* a, const gf_poly* b, gf_poly* q) {
  const unsigned int d = b->deg;
  if (a->deg < d) {
    q->deg = 0;
    q->c[0] = 0;
    return;
  }
  q->deg = a->deg - d;
  for (unsigned int j = a->deg + 1; j-- > d;) {
    const unsigned int qc = Div(bch, a->c[j], b->c[d]);
    q->c[j - d] = qc;
    if (qc)
      for (unsigned int i = 0; i <= d; ++i) a->c[j - d + i] ^= Mul(bch, qc, b->c[i]);
  }
  a->deg = d ? d - 1 : 0;
  Trim(a);
}

gf_poly* BCH_ECC_IMX::gf_poly_gcd(bch_control* bch, gf_poly* a, gf_poly* b) {
  if (a->deg < b->deg) std::swap(a, b);
  while (b->deg > 0) {
    gf_poly_mod(bch, a, b, nullptr);
    std::swap(a, b);
  }
  // A non-zero constant remainder: the two are coprime.
  return b->c[0] ? b : a;
}

void BCH_ECC_IMX::compute_trace_bk_mod(bch_control* bch, unsigned int k, const gf_poly* f, gf_poly* z, gf_poly* out) {
  // f has degree 5 or more here, so α^k·x needs no reduction.
  z->deg = 1;
  z->c[0] = 0;
  z->c[1] = Pow(bch, k);
  out->deg = f->deg - 1;
  std::memset(out->c, 0, f->deg * sizeof(unsigned int));
  gf_poly_logrep(bch, f, bch->cache);
  for (unsigned int i = 0; i < bch->m; ++i) {
    for (unsigned int j = 0; j <= z->deg; ++j) out->c[j] ^= z->c[j];
    if (i + 1 == bch->m) break;
    // z = z² mod f; squaring over GF(2^m) squares each coefficient and doubles its degree.
    for (unsigned int j = z->deg + 1; j-- > 0;) {
      z->c[2 * j] = Sqr(bch, z->c[j]);
      if (j) z->c[2 * j - 1] = 0;
    }
    z->deg *= 2;
    gf_poly_mod(bch, z, f, bch->cache);
  }
  Trim(out);
}

bool BCH_ECC_IMX::factor_polynomial(bch_control* bch, unsigned int k, gf_poly* f, gf_poly* h) {
  gf_poly* f2 = bch->poly_2t[0];
  gf_poly* q = bch->poly_2t[1];
  gf_poly* tk = bch->poly_2t[2];
  gf_poly* z = bch->poly_2t[3];
  compute_trace_bk_mod(bch, k, f, z, tk);
  if (!tk->deg) return false;
  gf_poly_copy(f2, f);
  gf_poly* g = gf_poly_gcd(bch, f2, tk);
  if (!g->deg || g->deg >= f->deg) return false;
  gf_poly_div(bch, f, g, q);
  // g where f was, h behind room for g's own factors (2·deg g coefficients).
  gf_poly_copy(f, g);
  h->c = f->c + 2 * g->deg;
  gf_poly_copy(h, q);
  return true;
}

int BCH_ECC_IMX::solve_linear_system(bch_control* bch, unsigned int* rows, unsigned int* sol, int nsol) {
  const unsigned int m = bch->m;
  int err = 0;
  unsigned int* pivot = static_cast<unsigned int*>(bch_alloc(m * sizeof(unsigned int), &err));
  if (err) {
    orra_printf("solve_linear_system(): memory allocation failed.\n");
    return 0;
  }
  // Reduced row echelon form; pivot[r] = the variable row r determines.
  unsigned int rank = 0, pivots = 0;
  for (unsigned int col = 0; col < m && rank < m; ++col) {
    unsigned int p = rank;
    while (p < m && !(rows[p] >> col & 1)) ++p;
    if (p == m) continue;
    std::swap(rows[p], rows[rank]);
    for (unsigned int i = 0; i < m; ++i)
      if (i != rank && (rows[i] >> col & 1)) rows[i] ^= rows[rank];
    pivot[rank++] = col;
    pivots |= 1u << col;
  }
  int count = 0;
  bool consistent = true;
  for (unsigned int i = rank; i < m; ++i)
    if (rows[i] >> m & 1) consistent = false;
  const unsigned int freeVars = m - rank;
  if (consistent && freeVars < 31 && (1u << freeVars) <= unsigned(nsol)) {
    unsigned int freeCols[32];
    unsigned int nf = 0;
    for (unsigned int col = 0; col < m; ++col)
      if (!(pivots >> col & 1)) freeCols[nf++] = col;
    for (unsigned int s = 0; s < (1u << freeVars); ++s) {
      unsigned int x = 0;
      for (unsigned int j = 0; j < nf; ++j)
        if (s >> j & 1) x |= 1u << freeCols[j];
      unsigned int fixed = x;
      for (unsigned int r = 0; r < rank; ++r) {
        unsigned int v = rows[r] >> m & 1;
        unsigned int dep = rows[r] & fixed;
        while (dep) {
          v ^= 1;
          dep &= dep - 1;
        }
        x |= v << pivot[r];
      }
      sol[count++] = x;
    }
  }
  bch_free(pivot);
  return count;
}

int BCH_ECC_IMX::find_affine4_roots(bch_control* bch, unsigned int a, unsigned int b, unsigned int c,
                                    unsigned int* roots) {
  // x ↦ x⁴ + a·x² + b·x is linear over GF(2): column i is its value at α^i.
  const unsigned int m = bch->m;
  unsigned int rows[16] = {};
  for (unsigned int i = 0; i < m; ++i) {
    unsigned int x = Pow(bch, i);
    unsigned int x2 = Sqr(bch, x);
    unsigned int v = Sqr(bch, x2) ^ Mul(bch, a, x2) ^ Mul(bch, b, x);
    for (unsigned int r = 0; r < m; ++r) rows[r] |= (v >> r & 1) << i;
  }
  for (unsigned int r = 0; r < m; ++r) rows[r] |= (c >> r & 1) << m;
  return solve_linear_system(bch, rows, roots, 4);
}

int BCH_ECC_IMX::find_poly_deg1_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots) {
  if (!poly->c[0]) return 0;
  roots[0] = Position(bch, Div(bch, poly->c[0], poly->c[1]));
  return 1;
}

int BCH_ECC_IMX::find_poly_deg2_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots) {
  const unsigned int c0 = poly->c[0], c1 = poly->c[1], c2 = poly->c[2];
  // c1 = 0 is a double root.
  if (!c0 || !c1) return 0;
  // x = (c1 / c2)·y turns the equation into y² + y = u.
  const unsigned int u = Div(bch, Mul(bch, c0, c2), Sqr(bch, c1));
  unsigned int y = 0;
  for (unsigned int i = 0; i < bch->m; ++i)
    if (u >> i & 1) y ^= bch->xi_tab[i];
  if ((Sqr(bch, y) ^ y) != u) return 0;  // trace 1: no root in the field
  const unsigned int s = Div(bch, c1, c2);
  const unsigned int x = Mul(bch, s, y);
  roots[0] = Position(bch, x);
  roots[1] = Position(bch, x ^ s);
  return 2;
}

int BCH_ECC_IMX::find_poly_deg3_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots) {
  if (!poly->c[0]) return 0;
  const unsigned int a = Div(bch, poly->c[2], poly->c[3]);
  const unsigned int b = Div(bch, poly->c[1], poly->c[3]);
  const unsigned int c = Div(bch, poly->c[0], poly->c[3]);
  // (x + a)(x³ + a·x² + b·x + c) = x⁴ + (a² + b)·x² + (a·b + c)·x + a·c; the extra root a is
  // no root of the cubic when its three roots are distinct.
  unsigned int tmp[4];
  if (find_affine4_roots(bch, Sqr(bch, a) ^ b, Mul(bch, a, b) ^ c, Mul(bch, a, c), tmp) != 4) return 0;
  int n = 0;
  for (unsigned int x : tmp)
    if (x != a && n < 3) roots[n++] = Position(bch, x);
  return n == 3 ? 3 : 0;
}

int BCH_ECC_IMX::find_poly_deg4_roots(bch_control* bch, const gf_poly* poly, unsigned int* roots) {
  if (!poly->c[0]) return 0;
  const unsigned int e4 = poly->c[4];
  const unsigned int a = Div(bch, poly->c[3], e4);
  const unsigned int b = Div(bch, poly->c[2], e4);
  const unsigned int c = Div(bch, poly->c[1], e4);
  const unsigned int d = Div(bch, poly->c[0], e4);
  unsigned int tmp[4];
  if (!a) {
    if (find_affine4_roots(bch, b, c, d, tmp) != 4) return 0;
    for (int i = 0; i < 4; ++i) roots[i] = Position(bch, tmp[i]);
    return 4;
  }
  // x = y + e with a·e² = c removes the linear term: y⁴ + a·y³ + b'·y² + d'. Then y = 1/z:
  // z⁴ + (b'/d')·z² + (a/d')·z + 1/d', affine.
  const unsigned int e = Sqrt(bch, Div(bch, c, a));
  const unsigned int e2 = Sqr(bch, e);
  const unsigned int b1 = Mul(bch, a, e) ^ b;
  const unsigned int d1 = Sqr(bch, e2) ^ Mul(bch, a, Mul(bch, e2, e)) ^ Mul(bch, b, e2) ^ Mul(bch, c, e) ^ d;
  if (!d1) return 0;  // y = 0 a double root
  if (find_affine4_roots(bch, Div(bch, b1, d1), Div(bch, a, d1), Inv(bch, d1), tmp) != 4) return 0;
  for (int i = 0; i < 4; ++i) roots[i] = Position(bch, Inv(bch, tmp[i]) ^ e);
  return 4;
}

int BCH_ECC_IMX::find_poly_roots(bch_control* bch, unsigned int k, gf_poly* poly, unsigned int* roots) {
  switch (poly->deg) {
    case 0: return 0;
    case 1: return find_poly_deg1_roots(bch, poly, roots);
    case 2: return find_poly_deg2_roots(bch, poly, roots);
    case 3: return find_poly_deg3_roots(bch, poly, roots);
    case 4: return find_poly_deg4_roots(bch, poly, roots);
    default: break;
  }
  // α^1 .. α^m are a base: distinct roots differ in the trace of one of them.
  if (k > bch->m) return 0;
  gf_poly h;
  if (!factor_polynomial(bch, k, poly, &h)) return find_poly_roots(bch, k + 1, poly, roots);
  int cnt = find_poly_roots(bch, k + 1, poly, roots);
  gf_poly_copy(poly, &h);
  return cnt + find_poly_roots(bch, k + 1, poly, roots + cnt);
}

int BCH_ECC_IMX::compute_error_locator_polynomial(bch_control* bch, const unsigned int* syn) {
  const unsigned int t = bch->t, n = bch->n;
  gf_poly* elp = bch->elp;
  gf_poly* pelp = bch->poly_2t[0];
  gf_poly* copy = bch->poly_2t[1];
  std::memset(elp->c, 0, (2 * t + 1) * sizeof(unsigned int));
  std::memset(pelp->c, 0, (2 * t + 1) * sizeof(unsigned int));
  elp->deg = pelp->deg = 0;
  elp->c[0] = pelp->c[0] = 1;
  // Binary Berlekamp–Massey: the discrepancy of every even step is zero, so only the odd
  // syndromes S1, S3, ... are visited. pp: the step of the last length change, pd: its discrepancy.
  int pp = -1;
  unsigned int pd = 1;
  unsigned int d = syn[0];
  for (unsigned int i = 0; i < t && elp->deg <= t; ++i) {
    if (d) {
      const unsigned int k = 2 * i - unsigned(pp);
      gf_poly_copy(copy, elp);
      const unsigned int scale = Log(bch, d) + n - Log(bch, pd);
      for (unsigned int j = 0; j <= pelp->deg; ++j)
        if (pelp->c[j]) elp->c[j + k] ^= Pow(bch, scale + Log(bch, pelp->c[j]));
      const unsigned int deg = pelp->deg + k;
      if (deg > elp->deg) {
        elp->deg = deg;
        gf_poly_copy(pelp, copy);
        pd = d;
        pp = int(2 * i);
      }
    }
    if (i + 1 < t) {
      d = syn[2 * i + 2];
      for (unsigned int j = 1; j <= elp->deg && j <= 2 * i + 2; ++j) d ^= Mul(bch, elp->c[j], syn[2 * i + 2 - j]);
    }
  }
  return elp->deg > t ? -1 : int(elp->deg);
}
