// The system-block sector code; definitions in SysBlockRs.h.
#include "SysBlockRs.h"

#include "BchRemainder.h"
#include "BinaryGaloisField.h"
#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace {

constexpr int FIELD_DEGREE = 10;
constexpr u32 WORD_BYTES = 4;
constexpr u32 PAD_BITS = 4;  // the zero bits before R0 in the packed parity

struct SysBlockCode {
  BinaryGaloisField gf{FIELD_DEGREE};
  u32 gen[SYS_RS_SYMBOLS + 1];
  SysBlockCode() { RsGeneratorBuild(gf, SYS_RS_FIRST_ROOT, SYS_RS_SYMBOLS, gen); }
};

}  // namespace

void SysBlockSectorEncode(const u8* work, u8* sector) {
  if (!work || !sector) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "SysBlockSectorEncode: no buffer");
    return;
  }
  static const SysBlockCode code;
  u16 symbols[SYS_RS_WORK_BYTES];
  for (u32 i = 0; i < SYS_RS_WORK_BYTES; ++i) {
    const u32 group = i - i % WORD_BYTES;
    sector[i] = work[group + WORD_BYTES - 1 - i % WORD_BYTES];
    symbols[i] = u16(bchdiv::Rev8(sector[i]) << 2);
  }
  u32 parity[SYS_RS_SYMBOLS];
  RsRemainder(code.gf, code.gen, SYS_RS_SYMBOLS, symbols, SYS_RS_WORK_BYTES, parity);
  u8* out = sector + SYS_RS_WORK_BYTES;
  for (u32 i = 0; i < SYS_RS_PARITY_BYTES; ++i) out[i] = 0;
  // R_k = parity[5 - k]; bit j of R_k is stream bit PAD_BITS + 10k + j, stream bit b the bit
  // 7 - b % 8 of byte b / 8.
  for (int k = 0; k < SYS_RS_SYMBOLS; ++k)
    for (int j = 0; j < FIELD_DEGREE; ++j) {
      const u32 b = PAD_BITS + u32(FIELD_DEGREE * k + j);
      if ((parity[SYS_RS_SYMBOLS - 1 - k] >> j) & 1) out[b / 8] |= u8(0x80 >> (b % 8));
    }
}
