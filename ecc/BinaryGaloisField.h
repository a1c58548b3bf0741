// GF(2^m), m = 2..10, from a default primitive polynomial per degree, and the 10-bit Reed-Solomon
// code of a 512-byte sector built on it.
//
// Field: elements are bit masks (bit i = coefficient of x^i), products carry-less and reduced by
// the field polynomial; α = x (generator 2). antilog[i] = α^i for i = 0..q-1 (antilog[q-1] = 1);
// log[α^i] = i for i = 1..q-1, so log[1] = q-1; log[0] = 1 means nothing.
//
// Sector code (m = 10, polynomial x^10 + x^3 + 1): n = 520 symbols, k = 512, 8 parity symbols;
// g(x) = (x + α^1)..(x + α^8), held as field elements. Data byte j is the symbol of x^(519 - j);
// parity P[i] = coefficient of x^i of D(x)·x^8 mod g(x). P[0]..P[7] are packed 10 bits each, least
// significant bit first, into 10 bytes. Nothing is inverted.
//
// Other Reed-Solomon codes over the same field differ in their roots and in how bytes become
// symbols: RsGeneratorBuild with a first root and a root count gives their generator, and
// RsRemainder divides any symbol sequence by it (the sector code's own encoder is the fast form
// of the two for roots α^1..α^8).
#ifndef ECC_BINARYGALOISFIELD_H
#define ECC_BINARYGALOISFIELD_H

#include "basetypes.h"

class BinaryGaloisField {
 public:
  using ul = u32;
  static constexpr int TABLE_SIZE = 1024;
  static constexpr int DEGREE_MIN = 2;
  static constexpr int DEGREE_MAX = 10;  // 2^m elements must fit the tables

  // A degree outside 2..10 is error 39 and leaves an empty field (count 0, every product 0).
  explicit BinaryGaloisField(int m);
  BinaryGaloisField(const BinaryGaloisField&) = default;
  BinaryGaloisField& operator=(const BinaryGaloisField&) = default;

  ul Multiply(ul a, ul b) const;
  // α^i for any i, negative exponents included (α^-1 = α^(q-2)).
  ul AlphaFromIndex(int i) const;
  static int Order(ul x);

  // The default field polynomial of degree m (0 for m < 2 or m > 16).
  static ul DefaultPolynomial(int m);

  ul polynomial;
  ul generator;
  ul count;
  u16 elements[TABLE_SIZE];
  u16 antilog[TABLE_SIZE];
  u16 log[TABLE_SIZE];
};

constexpr int RS_SECTOR_BYTES = 512;
constexpr int RS_PARITY_SYMBOLS = 8;
constexpr int RS_PARITY_BYTES = 10;
constexpr int RS_FIELD_DEGREE = 10;

// g[0..8] of the sector code over gf (g[8] = 1).
void RsGeneratorBuild(const BinaryGaloisField& gf, u32 gen[RS_PARITY_SYMBOLS + 1]);
// g(x) = (x + α^first)(x + α^(first+1))..(x + α^(first+roots-1)) over gf, lowest degree first:
// gen[0..roots], gen[roots] = 1, as field elements.
void RsGeneratorBuild(const BinaryGaloisField& gf, int first, int roots, u32* gen);
// S(x)·x^roots mod g(x) for the `count` symbols of S (symbols[0] the highest coefficient), g =
// gen[0..roots] with gen[roots] = 1: parity[i] = the coefficient of x^i. Symbols are elements of
// gf (their bits above the field's degree are ignored). The products go through the field's
// logarithm tables.
void RsRemainder(const BinaryGaloisField& gf, const u32* gen, int roots, const u16* symbols, u32 count, u32* parity);
// The ten parity bytes of a 512-byte sector.
void RsSectorEncode(const u8* data, u8* parity);

#endif
