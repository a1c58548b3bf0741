// The multi-strategy scheme's BCH-4 code; field, generator and bit order in MbbsBch4.h.
#include "MbbsBch4.h"

#include "BchGenerator.h"
#include "ExcCodes.h"
#include "LM_Phapi.h"
#include "PlainBch.h"

namespace {

constexpr unsigned M = 13;
constexpr u32 FIELD = 0x2E91;
constexpr unsigned T = 4;
constexpr auto GEN = bchgen::AllGenerators<M, FIELD, T>();

const PlainBchCode& Code() {
  static const PlainBchCode code(GEN[T].data(), M * T);
  return code;
}

}  // namespace

void BCH_4bits_m13(const u8* data, u8* check, u32 dataLen, u32 checkLen) {
  if (!data || !check) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "BCH_4bits_m13: no buffer");
    return;
  }
  u64 state[PlainBchCode::MAX_WORDS];
  Code().Remainder(data, dataLen, state);
  // 52 bits in MSB form: the top 6.5 bytes of word 0, the rest 0.
  for (u32 j = 0; j < checkLen; ++j) check[j] = j < MBBS_BCH4_CHECK_BYTES ? PlainBchCode::ByteGet(state, j) : 0;
}
