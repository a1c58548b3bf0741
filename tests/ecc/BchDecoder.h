// A decode entry point over the codec's decoder steps (the codec itself encodes only): the errors
// of a received word from its parity or syndromes, and their correction.
#ifndef TESTS_ECC_BCHDECODER_H
#define TESTS_ECC_BCHDECODER_H

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "BchCodec.h"

namespace bchdecode {

// Parity bytes (ecc_bytes, MSB first) as a remainder in ecc_buf's form.
inline void RemainderLoad(const bch_control* bch, u64* dst, const u8* src) {
  const unsigned int w = bch->ecc_words;
  std::memset(dst, 0, w * sizeof(u64));
  for (unsigned int i = 0; i < bch->ecc_bytes && i / 8 < w; ++i) dst[i / 8] |= u64(src[i]) << (56 - 8 * (i % 8));
  const unsigned int pad = 64 * w - bch->ecc_bits;
  if (pad) dst[w - 1] &= ~((u64(1) << pad) - 1);
}

// Errors in len data bytes and their parity: from data and recv_ecc (the parity is recomputed),
// from recv_ecc and calc_ecc (both ecc_bytes), or from the 2t syndromes syn when given. Returns
// the number of errors with their bit offsets in errloc (t entries): below 8·len the error is
// data[e / 8] bit e % 8 (the byte order of the aligned words as data's address gives it, an
// aligned buffer when data is null), from 8·len on it is parity byte e / 8 - len, bit e % 8.
// -EBADMSG: more errors than the code corrects (as far as they can be told); -EINVAL: missing
// buffers or a message longer than the code.
inline int Decode(BCH_ECC_IMX& codec, bch_control* bch, const u8* data, u32 len, const u8* recv_ecc,
                  const u8* calc_ecc, const unsigned int* syn, unsigned int* errloc) {
  if (!bch || !errloc) return -EINVAL;
  const u64 nbits = u64(len) * 8 + bch->ecc_bits;
  if (nbits > bch->n) return -EINVAL;
  if (!syn) {
    if (!recv_ecc || (!calc_ecc && !data && len)) return -EINVAL;
    if (calc_ecc)
      RemainderLoad(bch, bch->ecc_buf, calc_ecc);
    else
      codec.encode_bch(bch, data, len, nullptr);
    RemainderLoad(bch, bch->ecc_buf2, recv_ecc);
    u64 any = 0;
    for (unsigned int i = 0; i < bch->ecc_words; ++i) any |= bch->ecc_buf[i] ^= bch->ecc_buf2[i];
    if (!any) return 0;
    codec.compute_syndromes(bch, bch->ecc_buf, bch->syn);
    syn = bch->syn;
  }
  int err = codec.compute_error_locator_polynomial(bch, syn);
  if (err > 0 && codec.find_poly_roots(bch, 1, bch->elp, errloc) != err) err = -1;
  if (err <= 0) return err < 0 ? -EBADMSG : 0;

  // Stream byte j of the data to its memory byte: encode_bch's word order.
  const u32 addr = u32(reinterpret_cast<std::uintptr_t>(data) & 3);
  const u32 head = addr ? (4 - addr < len ? 4 - addr : len) : 0;
  const u32 wordEnd = head + (len - head) / 4 * 4;
  const unsigned int R = bch->ecc_bits;
  for (int i = 0; i < err; ++i) {
    const unsigned int e = errloc[i];
    if (e >= nbits) return -EBADMSG;  // beyond the shortened codeword
    if (e < R) {
      const unsigned int q = R - 1 - e;  // parity stream bit
      errloc[i] = 8 * len + (q & ~7u) + (7 - q % 8);
    } else {
      const u32 q = u32(8 * u64(len) - 1 - (e - R));  // data stream bit
      u32 j = q / 8;
      if (j >= head && j < wordEnd) j = head + ((j - head) & ~3u) + 3 - (j - head) % 4;
      errloc[i] = 8 * j + (7 - q % 8);
    }
  }
  return err;
}

// Flips the nerr bits of errloc (Decode's offsets) in data and ecc.
inline void Correct(const bch_control* bch, u8* data, u32 len, u8* ecc, const unsigned int* errloc, int nerr) {
  if (!bch || !errloc) return;
  for (int i = 0; i < nerr; ++i) {
    const unsigned int e = errloc[i];
    if (e < 8 * len) {
      if (data) data[e / 8] ^= u8(1u << (e % 8));
    } else if (ecc && e / 8 - len < bch->ecc_bytes) {
      ecc[e / 8 - len] ^= u8(1u << (e % 8));
    }
  }
}

}  // namespace bchdecode

#endif
