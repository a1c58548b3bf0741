// 3-byte Hamming code of a 256-byte block; layout in Hamming256.h.
#include "Hamming256.h"

#include "ExcCodes.h"
#include "LM_Phapi.h"
#include "Parity.h"

namespace {

constexpr int BLOCK = 256;

// a's bits from bit hi down to bit lo, each followed by the same bit of b.
u32 Interleave(u32 a, u32 b, int hi, int lo) {
  u32 v = 0;
  for (int k = hi; k >= lo; --k) v = (v << 2) | (((a >> k) & 1) << 1) | ((b >> k) & 1);
  return v;
}

// swap: take the block with the bytes of every pair exchanged (index i reads byte i ^ 1).
void Code(const unsigned char* data, unsigned char* ecc, u32 swap) {
  u32 a = 0;
  u32 x = 0;
  for (u32 i = 0; i < BLOCK; ++i) {
    u32 v = data[i ^ swap];
    x ^= v;
    a ^= i & (0u - ecc_parity::Odd(v));
  }
  u32 n = ecc_parity::Odd(x);
  u32 b = a ^ (0xFFu & (0u - n));
  u32 e = ecc_parity::BitAddressSum(x);
  u32 f = e ^ (7u & (0u - n));
  ecc[0] = u8(~Interleave(a, b, 7, 4));
  ecc[1] = u8(~Interleave(a, b, 3, 0));
  ecc[2] = u8(~(Interleave(e, f, 2, 0) << 2));
}

}  // namespace

void Compute256(const unsigned char* data, unsigned char* ecc) {
  if (!data || !ecc) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "Compute256: no buffer");
    return;
  }
  Code(data, ecc, 0);
}

void ECC_Monahans_2_3BByte(const unsigned char* data, unsigned char* ecc) {
  if (!data || !ecc) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "ECC_Monahans_2_3BByte: no buffer");
    return;
  }
  Code(data, ecc, 1);
  Code(data + BLOCK, ecc + 3, 1);
}
