// MediaTek Hamming codes; layouts in MtkHamming.h.
#include "MtkHamming.h"

#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

bool BuffersGiven(const void* a, const void* b, const char* message) {
  if (a && b) return true;
  ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, message);
  return false;
}

}  // namespace

void GetECCVal(const unsigned char* data, unsigned char* ecc) {
  if (!BuffersGiven(data, ecc, "GetECCVal: no buffer")) return;
  ecc_parity::AddressSum a = ecc_parity::AddressSumOf(data, 512);
  u32 sc = a.S ^ (0xFFFu & (0u - a.N));
  ecc[0] = u8(sc);
  ecc[1] = u8((sc >> 8) & 0x0F);
  ecc[2] = u8(a.S);
  ecc[3] = u8((a.S >> 8) & 0x0F);
}

void make_ecc_256_ECC2(unsigned char* ecc, const unsigned char* data) {
  if (!BuffersGiven(data, ecc, "make_ecc_256_ECC2: no buffer")) return;
  ecc_parity::AddressSum a = ecc_parity::AddressSumOf(data, 256);
  u32 sc = a.S ^ (0x7FFu & (0u - a.N));
  ecc[0] = u8(~(sc >> 4) & 0x7F);
  ecc[1] = u8((~sc & 0x0F) << 4 | (~(a.S >> 8) & 0x07));
  ecc[2] = u8(~a.S);
}

void make_ecc_8_ECC2(unsigned char* ecc, const unsigned char* data) {
  if (!BuffersGiven(data, ecc, "make_ecc_8_ECC2: no buffer")) return;
  u32 x = 0;
  u32 r[8];
  for (int i = 0; i < 8; ++i) {
    x ^= data[i];
    r[i] = XORTable[data[i]];
  }
  auto col = [x](u32 mask) { return u32(XORTable[x & mask]); };
  // Rows grouped by bit 0, 1, 2 of the row index: clear in the first byte, set in the second.
  u32 b0 = col(0x55) | col(0x33) << 1 | col(0x0F) << 2 | (r[0] ^ r[2] ^ r[4] ^ r[6]) << 3 |
           (r[0] ^ r[1] ^ r[4] ^ r[5]) << 4 | (r[0] ^ r[1] ^ r[2] ^ r[3]) << 5 |
           (r[0] ^ r[1] ^ r[2] ^ r[3] ^ r[4] ^ r[5] ^ r[6] ^ r[7]) << 6;
  u32 b1 = col(0xAA) | col(0xCC) << 1 | col(0xF0) << 2 | (r[1] ^ r[3] ^ r[5] ^ r[7]) << 3 |
           (r[2] ^ r[3] ^ r[6] ^ r[7]) << 4 | (r[4] ^ r[5] ^ r[6] ^ r[7]) << 5;
  // Bit 6 of the second byte: rows 8 to 15, none here; complemented like the others.
  ecc[0] = u8(~b0 & 0x7F);
  ecc[1] = u8(~b1 & 0x7F);
}
