// Word checksums; the definition is in WordSum.h.
#include "WordSum.h"

#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace ecc_sum {

namespace {

// A null buffer passes when words is 0, since nothing will be read from it. Both sums return 0
// straight after a failed check.
bool BufferGiven(const u8* data, u32 words) {
  if (data || words == 0) return true;
  ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "WordSum: no buffer");
  return false;
}

}  // namespace

u16 WordSum16(const u8* data, u32 words, WordOrder order) {
  if (!BufferGiven(data, words)) return 0;
  const bool little = order == WordOrder::LITTLE;
  u32 sum = 0;
  // The 32-bit total may wrap without harm, because 2^16 divides 2^32 and the cast keeps the right
  // low half. Bytes 01 02 add 0x0201 little-endian, 0x0102 big-endian.
  for (u32 i = 0; i < words; ++i, data += 2) sum += little ? u32(data[0] | data[1] << 8) : u32(data[0] << 8 | data[1]);
  return u16(sum);
}

u32 WordSum32(const u8* data, u32 words, WordOrder order) {
  if (!BufferGiven(data, words)) return 0;
  const bool little = order == WordOrder::LITTLE;
  u32 sum = 0;
  for (u32 i = 0; i < words; ++i, data += 4) {
    // Each byte is widened to u32 first; as a signed int, a top byte of 80h or more would be
    // shifted into the sign bit.
    const u32 v = little ? u32(data[0]) | u32(data[1]) << 8 | u32(data[2]) << 16 | u32(data[3]) << 24
                         : u32(data[0]) << 24 | u32(data[1]) << 16 | u32(data[2]) << 8 | u32(data[3]);
    sum += v;
  }
  return sum;
}

}  // namespace ecc_sum
