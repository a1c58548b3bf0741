// The pages the MediaTek FDM schemes patch into copies of image pages, each field written byte by
// byte little-endian: the boot page's block slices, the partition map page, the FOTA header and
// partition list pages, and the block tables of code partitions.
#ifndef MTKPAGES_H
#define MTKPAGES_H

#include "basetypes.h"

inline void MtkLe16Put(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline void MtkLe32Put(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
inline u32 MtkLe32Get(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

namespace mtk_page {

// The boot page: eight 64-byte slices in the first 512 bytes, each with six u16 block numbers at
// bytes 50..61 of the slice and a u32 at bytes 24..27.
constexpr u32 BOOT_SLICES = 8;
constexpr u32 BOOT_SLICE_BYTES = 64;
constexpr u32 BOOT_BLOCKS = 6;
constexpr u32 BOOT_BLOCKS_AT = 50;
constexpr u32 BOOT_WORD_AT = 24;

// The partition map page: ten 16-byte entries, then the count at byte 160.
constexpr u32 MAP_ENTRIES = 10;
constexpr u32 MAP_ENTRY_BYTES = 16;
constexpr u32 MAP_COUNT_AT = 160;

// The partition list page: image bytes 0..3, the count, fourteen 12-byte entries with a 16-byte
// slot before the eleventh, 76 zero bytes and the sum of the 67 words before it.
constexpr u32 LIST_ENTRIES = 14;
constexpr u32 LIST_SLOT_BEFORE = 10;
constexpr u32 LIST_SLOT_BYTES = 16;
constexpr u32 LIST_COUNT_AT = 4;
constexpr u32 LIST_ENTRIES_AT = 8;
constexpr u32 LIST_ENTRY_BYTES = 12;
constexpr u32 LIST_ZERO_AT = 192;
constexpr u32 LIST_SUM_WORDS = 67;
constexpr u32 LIST_SUM_AT = 4 * LIST_SUM_WORDS;  // 268

extern const char* const TAG_ENFB;  // the partition carries a block table
extern const char* const TAG_RESB;
extern const char* const FOTA_HEADER;  // 31 characters, no terminator written

}  // namespace mtk_page

// Slice k's six block numbers (low 16 bits of each) into every slice.
void MtkBootSlicesPatch(u8* page, const u32 (&blocks)[mtk_page::BOOT_BLOCKS]);
// Each slice's u32 at bytes 24..27 XOR-ed with `x`.
void MtkBootSlicesXor(u8* page, u32 x);

struct MtkMapEntry {
  bool valued;      // bytes 8..11 receive `value`; else 0
  u32 value;
  bool untouched;   // the entry keeps the image's bytes (no value, no tag)
  const char* tag;  // bytes 12..15; null keeps the image's
};
// Ten entries, and the count in `count_bytes` (2 or 4) at byte 160.
void MtkMapPageWrite(u8* page, const MtkMapEntry (&entries)[mtk_page::MAP_ENTRIES], u32 count, u32 count_bytes);

void MtkFotaHeaderWrite(u8* page);

struct MtkListEntry {
  bool given;  // else twelve zero bytes
  u32 first;
  u32 last;
  u32 end;
};
// The count, the fourteen entries and the slot, the zero run and the sum; bytes 0..3 stay.
void MtkListPageWrite(u8* page, u32 count, const MtkListEntry (&entries)[mtk_page::LIST_ENTRIES],
                      const u8 (&slot)[mtk_page::LIST_SLOT_BYTES]);

// A block table: `size` u32 entries, `per_page` to a page; page `table_page` of the table holds
// entries table_page * per_page .. , from byte 0. The number of entries on that page: 0 when it
// lies at or past the table's end (the page stays the image's).
u32 MtkBlockTableEntries(u32 table_page, u32 per_page, u32 size);

#endif
