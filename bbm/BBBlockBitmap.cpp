// The 2-bit bad-block table body.
#include "BBBlockBitmap.h"

#include <cstring>

u32 BBBlockBitmap::ByteOf(u32 block, u32* shift) const {
  if (block < m_first) return m_bytes;
  const u32 b = block - m_first;
  *shift = 2 * (b % BLOCKS_PER_BYTE);
  const u32 byte = b / BLOCKS_PER_BYTE;
  // x16: the pair of bytes of one bus word go out high byte first.
  const u32 index = m_x16 ? byte ^ 1u : byte;
  return index < m_bytes ? index : m_bytes;
}

void BBBlockBitmap::Clear() { std::memset(m_body, 0xFF, m_bytes); }

bool BBBlockBitmap::BadSet(u32 block) {
  u32 shift = 0;
  const u32 byte = ByteOf(block, &shift);
  if (byte >= m_bytes) return false;
  m_body[byte] &= u8(~(PAIR_GOOD << shift));
  return true;
}

bool BBBlockBitmap::BadGet(u32 block) const {
  u32 shift = 0;
  const u32 byte = ByteOf(block, &shift);
  return byte < m_bytes && ((m_body[byte] >> shift) & PAIR_GOOD) != PAIR_GOOD;
}

u32 BBBlockBitmap::Encode(const u32* blocks, u32 count) {
  Clear();
  u32 outside = 0;
  for (u32 i = 0; i < count; ++i)
    if (!BadSet(blocks[i])) ++outside;
  return outside;
}

u32 BBBlockBitmap::Encode(const BadBlockMgr::BadBlkTable* list, u32 count) {
  Clear();
  u32 outside = 0;
  for (u32 i = 0; i < count; ++i)
    if (!BadSet(list[i].block)) ++outside;
  return outside;
}

u32 BBBlockBitmap::Parse(u32 blocks, u32* out, u32 max) const {
  u32 found = 0;
  // In 64 bits: a body whose first block lies near the top of 32 bits ends there.
  const u64 end = u64(m_first) + blocks;
  for (u64 block = m_first; block < end && block <= 0xFFFFFFFFu; ++block) {
    if (!BadGet(u32(block))) continue;
    if (found < max) out[found] = u32(block);
    ++found;
  }
  return found;
}
