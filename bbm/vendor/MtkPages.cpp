// The MediaTek page builders.
#include "MtkPages.h"

#include <cstring>

#include "WordSum.h"

namespace mtk_page {

const char* const TAG_ENFB = "ENFB";
const char* const TAG_RESB = "RESB";
const char* const FOTA_HEADER = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";

}  // namespace mtk_page

using namespace mtk_page;

void MtkBootSlicesPatch(u8* page, const u32 (&blocks)[BOOT_BLOCKS]) {
  for (u32 k = 0; k < BOOT_SLICES; ++k)
    for (u32 u = 0; u < BOOT_BLOCKS; ++u) MtkLe16Put(page + BOOT_SLICE_BYTES * k + BOOT_BLOCKS_AT + 2 * u, blocks[u] & 0xFFFF);
}

void MtkBootSlicesXor(u8* page, u32 x) {
  for (u32 k = 0; k < BOOT_SLICES; ++k) {
    u8* word = page + BOOT_SLICE_BYTES * k + BOOT_WORD_AT;
    MtkLe32Put(word, MtkLe32Get(word) ^ x);
  }
}

void MtkMapPageWrite(u8* page, const MtkMapEntry (&entries)[MAP_ENTRIES], u32 count, u32 count_bytes) {
  for (u32 u = 0; u < MAP_ENTRIES; ++u) {
    const MtkMapEntry& e = entries[u];
    if (e.untouched) continue;
    u8* entry = page + MAP_ENTRY_BYTES * u;
    MtkLe32Put(entry + 8, e.valued ? e.value : 0);
    if (e.tag) std::memcpy(entry + 12, e.tag, 4);
  }
  if (count_bytes == 2)
    MtkLe16Put(page + MAP_COUNT_AT, count);
  else
    MtkLe32Put(page + MAP_COUNT_AT, count);
}

void MtkFotaHeaderWrite(u8* page) { std::memcpy(page, FOTA_HEADER, std::strlen(FOTA_HEADER)); }

void MtkListPageWrite(u8* page, u32 count, const MtkListEntry (&entries)[LIST_ENTRIES], const u8 (&slot)[LIST_SLOT_BYTES]) {
  MtkLe32Put(page + LIST_COUNT_AT, count);
  u8* at = page + LIST_ENTRIES_AT;
  for (u32 i = 0; i < LIST_ENTRIES; ++i) {
    if (i == LIST_SLOT_BEFORE) {
      std::memcpy(at, slot, LIST_SLOT_BYTES);
      at += LIST_SLOT_BYTES;
    }
    const MtkListEntry& e = entries[i];
    MtkLe32Put(at, e.given ? e.first : 0);
    MtkLe32Put(at + 4, e.given ? e.last : 0);
    MtkLe32Put(at + 8, e.given ? e.end : 0);
    at += LIST_ENTRY_BYTES;
  }
  std::memset(page + LIST_ZERO_AT, 0, LIST_SUM_AT - LIST_ZERO_AT);
  MtkLe32Put(page + LIST_SUM_AT, ecc_sum::WordSum32(page, LIST_SUM_WORDS, ecc_sum::WordOrder::LITTLE));
}

u32 MtkBlockTableEntries(u32 table_page, u32 per_page, u32 size) {
  const u64 first = u64(table_page) * per_page;
  if (first >= size) return 0;
  const u64 left = size - first;
  return left < per_page ? u32(left) : per_page;
}
