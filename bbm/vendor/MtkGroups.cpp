// The FMD 5 group header, tag cursors and mapping-table fields.
#include "MtkGroups.h"

#include <cstring>

#include "MtkPages.h"

void MtkGroupHeader::Parse(const u8* bytes) {
  for (u32 i = 0; i < WORDS; ++i) w[i] = MtkLe32Get(bytes + 4 * i);
}

MtkTagCursors::MtkTagCursors(const u32* table, const MtkGroupHeader& header)
    : m_table(table), m_entries(header.PhysicalBlkNum()) {
  for (u32& c : m_next) c = header.RvdBlkStartAddr();
}

namespace {

constexpr u32 TAG_ROWS_BYTES = 16;

void FieldPut(u8* buf, u32 offset, u32 bytes, u64 at, u32 value, bool word16) {
  if (at < offset || at + 2 > u64(offset) + bytes) return;
  u8* p = buf + size_t(at - offset);
  if (word16) {
    const u16 v = u16(value);
    std::memcpy(p, &v, 2);
  } else {
    MtkLe16Put(p, value);
  }
}

}  // namespace

void MtkMapTableFieldsPut(u8* buf, u32 offset, u32 bytes, u32 table_bytes, u32 index, u32 tag, u32 row, bool word16) {
  FieldPut(buf, offset, bytes, 2 * u64(index), row, word16);
  if (table_bytes >= TAG_ROWS_BYTES) FieldPut(buf, offset, bytes, u64(table_bytes) - TAG_ROWS_BYTES + 2 * u64(tag), row + 1, word16);
}
