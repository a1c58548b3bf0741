// The CRC engine's byte loop and the list-page form; the definition is in Crc.h.
#include "Crc.h"

#include "ExcCodes.h"
#include "LM_Phapi.h"

namespace ecc_crc {

void CrcWidthRefuse(u32 width) { ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "CRC width outside 8..32"); }

u32 CrcEngine::Update(u32 reg, const u8* data, u32 len) const {
  // Tested before the pointer, so a null buffer of length 0 raises no error.
  if (len == 0) return reg;
  if (!data) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "CRC: no buffer");
    return reg;
  }
  if (m_p.reflectIn) {
    u32 r = reg;
    for (u32 i = 0; i < len; ++i) r = (r >> 8) ^ m_table[(r ^ data[i]) & 0xFF];
    return r;
  }
  // Aligning left puts the register's top byte at bits 24..31 for every width; at width 16 the
  // shift is 16 and the low half stays zero.
  const u32 shift = 32 - m_p.width;
  u32 r = reg << shift;
  for (u32 i = 0; i < len; ++i) r = (r << 8) ^ m_table[(r >> 24) ^ data[i]];
  return r >> shift;
}

u32 ListPageCrc32(const u8* data, u32 len) {
  if (!data || len < 4) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "ListPageCrc32: fewer than 4 bytes");
    return 0;
  }
  const u8* tail = data + len - 4;
  const u32 last = u32(tail[0]) << 24 | u32(tail[1]) << 16 | u32(tail[2]) << 8 | tail[3];
  // With len = 4 Compute gets no bytes and returns FFFFFFFFh ^ FFFFFFFFh = 0, which leaves last
  // unchanged.
  return CRC32_MSB.Compute(data, len - 4) ^ last;
}

}  // namespace ecc_crc
