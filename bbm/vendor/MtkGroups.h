// The FMD 5 file-system groups of the MediaTek images. A group starts with a 48-byte header of
// twelve little-endian u32 words, followed by its physical table: PhysicalBlkNum u32 entries, each
// (physical block << 8) | group tag. The first DataBlknum entries place the group's data blocks;
// from RvdBlkStartAddr on lie reserved blocks, each serving the tag it carries. A bad data block
// takes the next usable reserved entry of its tag (one cursor per tag); the group's remap or
// mapping-table blocks are taken from the table's end among the entries of tag 0. A replacement
// is recorded in the group's mapping table: one u16 per data block (the row of its replacement,
// entry index / GroupNum) and, in the table's last 16 bytes, one u16 per tag (the tag's next row).
#ifndef MTKGROUPS_H
#define MTKGROUPS_H

#include "basetypes.h"

struct MtkGroupHeader {
  static constexpr u32 BYTES = 48;
  static constexpr u32 WORDS = 12;
  u32 w[WORDS];

  u32 BlocksBefore() const { return w[0]; }  // header and table blocks, not programmed
  u32 GroupNum() const { return w[1]; }      // tags 0 .. GroupNum - 1
  u32 PhysicalBlkNum() const { return w[2]; }
  u32 DataBlknum() const { return w[3]; }
  u32 RvdBlkStartAddr() const { return w[5]; }
  u32 RvdBlkStartLogAddr() const { return w[6]; }
  u32 MapTableBytes() const { return w[7]; }

  void Parse(const u8* bytes);
};

inline u32 MtkEntryBlock(u32 entry) { return entry >> 8; }
inline u32 MtkEntryTag(u32 entry) { return entry & 0xFF; }

// The per-tag cursors of one group's replacement search.
class MtkTagCursors {
 public:
  static constexpr u32 TAGS = 256;
  static constexpr u32 NO_ENTRY = 0xFFFFFFFFu;

  // Every tag's cursor at RvdBlkStartAddr.
  MtkTagCursors(const u32* table, const MtkGroupHeader& header);
  // The next entry at or after tag t's cursor that carries tag t and whose block `usable`
  // accepts; the cursor moves past it. NO_ENTRY when the table ends first.
  template <class Usable>
  u32 Take(u32 t, Usable usable) {
    u32& c = m_next[t & 0xFF];
    for (; c < m_entries; ++c) {
      const u32 e = m_table[c];
      if (MtkEntryTag(e) == t && usable(MtkEntryBlock(e))) return c++;
    }
    return NO_ENTRY;
  }
  u32 Next(u32 t) const { return m_next[t & 0xFF]; }
  // The highest entry below `below` and at or above `floor` with tag 0 whose block `usable`
  // accepts; NO_ENTRY when none is.
  template <class Usable>
  u32 FromEnd(u32 below, u32 floor, Usable usable) const {
    for (u32 i = below < m_entries ? below : m_entries; i > floor;) {
      --i;
      const u32 e = m_table[i];
      if (MtkEntryTag(e) == 0 && usable(MtkEntryBlock(e))) return i;
    }
    return NO_ENTRY;
  }

 private:
  const u32* m_table;
  u32 m_entries;
  u32 m_next[TAGS];
};

// The mapping-table fields of the replacement of data block `index` (tag `tag`, reserved entry
// row `row`) that fall into the `bytes` bytes at `buf`, which hold the table's bytes from `offset`
// on: the u16 row at 2 * index, the u16 row + 1 at table_bytes - 16 + 2 * tag. `word16`: each
// u16 is one bus word in the processor's order (16-bit devices), else little-endian.
void MtkMapTableFieldsPut(u8* buf, u32 offset, u32 bytes, u32 table_bytes, u32 index, u32 tag, u32 row, bool word16);

#endif
