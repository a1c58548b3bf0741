// The GBBM master's pages: the page kinds built at every power-up (headers, maps, the partition
// page, the EPIA record, the empty map), their spare layouts, and the placement of the special
// blocks' pages as the scheme's tables name them.
//
// Multi-byte fields are little-endian, written byte by byte. On a 16-bit bus whose image words
// are in the other order (FlashProgAPI::OptionGet(8) false) every built page has the two bytes of
// each 16-bit word exchanged, spare included.
#include <cstring>

#include "BBMgr_GBBM_Base.h"
#include "EccGenM.h"
#include "ose.h"

namespace {

const char* const TABLE_FORMAT = "Partition Table Format start size";
constexpr u32 OPTION_BYTE_ORDER = 8;
constexpr u8 HEADER_VERSION[] = {0x01, 0x00};
constexpr u32 HEADER_BYTES = 20;  // signature, version, block, 8 × 00
constexpr u8 MAP_MAGIC[] = {0xFE, 0xFC};
constexpr u8 PARTI_VERSION[] = {0x00, 0x10, 0x01, 0x00};
constexpr u32 PARTI_ENTRY_BYTES = 16;
constexpr u32 PARTI_FIRST_ENTRY = 16;
// The large-page spare of every kind: the flash manager's mark at byte 5.
constexpr u8 LARGE_SPARE[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
constexpr u32 SMALL16_MARK_BYTES[] = {5, 21};
constexpr u32 SMALL16_MARKED_BYTES = 22;
// The 16-bit XSR pages' spare code sits in slot bytes 8..11.
constexpr u32 SLOT_CODE_BYTE = 8;

void Le16Put(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}

void Le32Put(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

}  // namespace

// --- Geometry.

BBMgr_GBBM_Base::GEOMETRY_E BBMgr_GBBM_Base::GeometryGet() const {
  const u32 spare = m_spare_sz * m_dev_word_size;
  if (m_page_size == 256) return GEO_UNDER_DEVELOPMENT;
  // Each form needs the spare bytes its layout writes: 16 or 32 on small pages, four 16-byte slots
  // on large ones.
  if (m_page_size == 512 && m_dev_word_size == 1 && spare >= SLOT_BYTES) return GEO_SMALL8;
  if (m_page_size == 512 && m_dev_word_size == 2 && spare >= 2 * SLOT_BYTES) return GEO_SMALL16;
  if (m_page_size == 1024 && m_dev_word_size == 2 && spare >= PAGE_SECTORS * SLOT_BYTES) return GEO_LARGE16;
  if (m_page_size == 2048 && m_dev_word_size == 1 && spare >= PAGE_SECTORS * SLOT_BYTES) return GEO_LARGE8;
  return GEO_UNDEFINED;
}

bool BBMgr_GBBM_Base::GeometryCheck(GEOMETRY_E geometry) const {
  if (geometry == GEO_UNDER_DEVELOPMENT) {
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Under development.");
    return false;
  }
  if (geometry == GEO_UNDEFINED) {
    dbgprintf("m_page_size = %d\n", int(m_page_size));
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Not defined spare area.");
    return false;
  }
  return true;
}

bool BBMgr_GBBM_Base::PairSwapGet() const {
  return m_dev_word_size == 2 && !m_flashapi_p->OptionGet(OPTION_BYTE_ORDER);
}

// --- Generation.

int BBMgr_GBBM_Base::PCBBufferGenerate() {
  PartitionTableBuild();
  const int replaced = CalculateReplacementBlks();
  if (replaced) return replaced;

  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u8 kind : {KIND_UNLOCKED_MAP, KIND_LOCKED_MAP, KIND_PARTI, KIND_EPIA})
      if (m_KindBuf[kind][s]) std::memset(m_KindBuf[kind][s], 0xFF, m_PageBufBytes);
    if (m_layout.parti == PARTI_ZERO && m_KindBuf[KIND_PARTI][s])
      std::memset(m_KindBuf[KIND_PARTI][s], 0x00, m_mainarea_sz_bytes);
    if (m_BadBlkCnt[s] > m_layout.map_limit) {
      EvtLogPrintf("Map table is too small for %d blocks on DUT%d \n", int(m_BadBlkCnt[s]), int(s + 1));
      if (!SocketFail(s)) result = 1;
      continue;
    }
    const GEOMETRY_E geometry = GeometryGet();
    if (!GeometryCheck(geometry)) return 1;
    for (u32 i = 0; i < m_layout.kinds.count; ++i) {
      const u8 kind = m_layout.kinds.items[i];
      KindBuild(kind, s);
      u8* page = m_KindBuf[kind][s];
      SpareWrite(page, kind, geometry);
      if (PairSwapGet()) BytePairsSwap(page, m_PageBufBytes);
    }
  }
  return result;
}

void BBMgr_GBBM_Base::PartitionTableBuild() {
  if (m_layout.partitions == PARTS_NONE) return;
  u64 unit = 1;
  if (m_layout.partitions != PARTS_COUNTED && m_partition_num > 0) {
    // Non-zero: starts and lengths are bytes of main area.
    u32 bytes = 0;
    if (!BBM_REQUIRED_SETTING(TABLE_FORMAT, &bytes)) return;
    if (bytes) unit = u64(m_pages_per_blk) * m_page_size * m_dev_word_size;
  }
  for (u32 j = 0; j < m_partition_num; ++j) {
    u32* entry = &m_PartTable[4 * j];
    entry[0] = m_dwDevicePartitionID[j];
    entry[1] = m_dwDevicePartitionAttribute[j];
    entry[2] = u32(m_dwDevicePartitionStart[j] / unit);
    entry[3] = u32(m_dwDevicePartitionLength[j] / unit);
  }
}

void BBMgr_GBBM_Base::KindBuild(u8 kind, u32 s) {
  u8* page = m_KindBuf[kind][s];
  const char* signature = nullptr;
  u32 named = 0;
  switch (kind) {
    case KIND_ULOCKPCH:
      signature = "ULOCKPCH";
      named = m_SpecialBlk[ROLE_UPCB2][s];
      break;
    case KIND_ULOCKPCH2:
      signature = "ULOCKPCH";
      named = m_SpecialBlk[ROLE_UPCB1][s];
      break;
    case KIND_LOCKPCHD:
      signature = "LOCKPCHD";
      named = m_SpecialBlk[m_layout.lockpchd_names][s];
      break;
    case KIND_UNLOCKED_MAP:
    case KIND_LOCKED_MAP:
      MapBuild(page, s, kind == KIND_UNLOCKED_MAP);
      return;
    case KIND_PARTI: {
      std::memcpy(page, m_layout.parti == PARTI_ZERO ? "PARTI\0\0\0" : "XSRPARTI", 8);
      std::memcpy(page + 8, PARTI_VERSION, sizeof PARTI_VERSION);
      Le32Put(page + 12, m_partition_num);
      for (u32 j = 0; j < m_partition_num; ++j)
        for (u32 f = 0; f < 4; ++f) Le32Put(page + PARTI_FIRST_ENTRY + PARTI_ENTRY_BYTES * j + 4 * f, m_PartTable[4 * j + f]);
      return;
    }
    case KIND_EPIA:
      Le32Put(page, m_EPIAId);
      Le32Put(page + 4, m_EPIASize);
      std::memcpy(page + 8, m_EPIAInf, SECTOR_BYTES - 8);
      return;
    case KIND_EMPTY_MAP:
      std::memset(page, 0xFF, m_PageBufBytes);
      std::memcpy(page, MAP_MAGIC, 2);
      page[2] = 0x01;
      page[3] = 0x00;
      return;
  }
  // A header page: the rest of the page stays 0xFF.
  std::memset(page, 0xFF, m_PageBufBytes);
  std::memcpy(page, signature, 8);
  std::memcpy(page + 8, HEADER_VERSION, sizeof HEADER_VERSION);
  Le16Put(page + 10, named);
  std::memset(page + 12, 0x00, HEADER_BYTES - 12);
}

void BBMgr_GBBM_Base::MapBuild(u8* page, u32 s, bool unlocked) {
  // One 512-byte sector of up to 127 records, or (map_sectors) as many as the main area holds,
  // filled one after the other. Each record: the bad block and its replacement's offset in the RBA.
  const u32 sectors = m_layout.map_sectors ? m_mainarea_sz_bytes / SECTOR_BYTES : 1;
  const u32 considered = m_layout.map_sectors || m_BadBlkCnt[s] < MAP_RECORDS ? m_BadBlkCnt[s] : MAP_RECORDS;
  const u32 lower = unlocked ? m_UnlockedAreaStartBlk : (m_layout.boot_area ? BOOT_AREA_BLOCKS : 0);
  const u32 upper = unlocked ? m_usRBAStartNo : m_UnlockedAreaStartBlk;  // exclusive
  for (u32 n = 0; n < sectors; ++n) {
    u8* header = page + n * SECTOR_BYTES;
    std::memcpy(header, MAP_MAGIC, 2);
    header[2] = unlocked ? 0x01 : m_layout.locked_map_word;
    header[3] = 0x00;
  }
  u32 records = 0;
  for (u32 i = 0; i < considered && records < sectors * MAP_RECORDS; ++i) {
    const BadBlkTable& e = m_BadBlkTable_p[s][i];
    if (e.block < lower || e.block >= upper) continue;
    u8* record = page + (records / MAP_RECORDS) * SECTOR_BYTES + 4 + 4 * (records % MAP_RECORDS);
    Le16Put(record, e.block);
    Le16Put(record + 2, e.reserved - m_usRBAStartNo);
    ++records;
  }
}

void BBMgr_GBBM_Base::SpareWrite(u8* page, u8 kind, GEOMETRY_E geometry) {
  u8* spare = page + m_mainarea_sz_bytes;
  switch (geometry) {
    case GEO_SMALL8: SetSpareAreaValues(page, spare, kind); break;
    case GEO_SMALL16:
      if (m_layout.small16_spare == SMALL16_ADDRESS) {
        SetSpareAreaValues(page, spare, kind);
      } else if (m_layout.small16_spare == SMALL16_FF) {
        std::memset(spare, 0xFF, m_spare_sz_bytes);
      } else {
        std::memset(spare, 0xFF, SMALL16_MARKED_BYTES);
        for (u32 b : SMALL16_MARK_BYTES) spare[b] = 0xFE;
      }
      break;
    default: SetSpareAreaValuesLargeDW(page, spare, kind); break;
  }
}

void BBMgr_GBBM_Base::SetSpareAreaValues(u8* page, u8* spare, u8 kind) {
  if (kind == KIND_PARTI) return;
  EccGen3(page, false);
  const bool addressed = kind == KIND_ULOCKPCH || kind == KIND_LOCKPCHD || kind == KIND_UNLOCKED_MAP;
  u32 at = 0;
  if (addressed) {
    // The page the flash manager expects the page at, whatever block it is written to.
    u32 address = m_usRBAStartNo * m_pages_per_blk;
    if (kind == KIND_LOCKPCHD) address = (m_dev_blocks - 1) * m_pages_per_blk;
    if (kind == KIND_UNLOCKED_MAP) address += 2;
    for (; at < 3; ++at) spare[at] = u8(address >> (8 * at));
  }
  const u8 fields[] = {0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(spare + at, fields, sizeof fields);
}

void BBMgr_GBBM_Base::SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) {
  if (kind >= KINDS) {
    spare[0] = spare[1] = 0xFF;
    dbgprintf("special_block = %d\n", int(kind));
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Not a special block.");
    return;
  }
  std::memcpy(spare, LARGE_SPARE, sizeof LARGE_SPARE);
}

// --- Placement.

void BBMgr_GBBM_Base::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block > NumBlocksProgGet() || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  if (block < m_LogicalBlkAmount) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  const u32 k = block - m_LogicalBlkAmount;
  if (k >= SpecialsGet()) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  if (m_layout.block511_line && block == 511) dbgprintf("block_num = 511, blk_num = %d\n", int(k));
  const GEOMETRY_E geometry = GeometryGet();
  if (!GeometryCheck(geometry)) return;
  const Placement* table = m_layout.placements[geometry];
  if (!table) {
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Under development.");
    return;
  }
  const u8 role = RoleOf(k);
  for (const Placement* rows = table; rows; rows = rows->rest) {
    for (u32 i = 0; i < rows->places.count; ++i) {
      const Place& row = rows->places.items[i];
      if (row.role == role && page >= row.first && page <= row.last) {
        PlaceRender(row, *table, block, page, mode, data, info);
        return;
      }
    }
  }
  ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: a placement row for every special page");
}

u8* BBMgr_GBBM_Base::SourceGet(u8 source, u32 s) const {
  return source < KINDS ? m_KindBuf[source][s] : m_BlankPageBuf;
}

void BBMgr_GBBM_Base::LpcbImageGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

void BBMgr_GBBM_Base::PlaceRender(const Place& row, const Placement& table, u32 block, u32 page, DATA_MODE_E& mode,
                                  u8** data, ImagePageInfo& info) {
  switch (row.form) {
    case FORM_PAGE:
      mode = DATA_MODE_SCHEME;
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = SourceGet(row.source, s);
      return;
    case FORM_PAGE_IMAGE:
      if (row.source == SRC_IMAGE) {
        BadBlockMgr::PageDataGet(block, page, mode, data, info);
        return;
      }
      mode = DATA_MODE_IMAGE;
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = SourceGet(row.source, s);
      return;
    case FORM_DOUBLED:
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* dst = m_large.BufferGet(s);
        std::memcpy(dst, SourceGet(row.source, s), m_PageBufBytes);
        std::memcpy(dst + SECTOR_BYTES, dst, SECTOR_BYTES);
        data[s] = dst;
      }
      mode = DATA_MODE_SCHEME;
      return;
    default: break;
  }

  // Four sectors over the blank page or an image page.
  if (row.source == SRC_IMAGE) {
    PageDataGetCopy(block, page, mode, data, info, m_large);
  } else if (row.source == SRC_IMAGE_LPCB) {
    LpcbImageGet(block, page, mode, data, info);
    const u8* image = data[0];
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) std::memcpy(m_large.BufferGet(s), image, m_PageBufBytes);
  } else {
    m_large.BuffersFill(0xFF);
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* dst = m_large.BufferGet(s);
    for (u32 n = 0; n < PAGE_SECTORS; ++n) CellApply(dst, n, row.cells[n], s, table.code);
    if (row.patch == PATCH_UPCB1) {
      // Both header copies name UPCB#1, in the byte order of the built pages.
      const u32 upcb1 = m_SpecialBlk[ROLE_UPCB1][s];
      const bool swap = PairSwapGet();
      for (u32 at : {10u, SECTOR_BYTES + 10}) {
        dst[at] = u8(swap ? upcb1 >> 8 : upcb1);
        dst[at + 1] = u8(swap ? upcb1 : upcb1 >> 8);
      }
    }
    if (table.code == CODE_GENM) GenMSlotsWrite(dst);
    data[s] = dst;
  }
  mode = DATA_MODE_SCHEME;
}

void BBMgr_GBBM_Base::CellApply(u8* page, u32 n, const Cell& cell, u32 s, SLOT_CODE_E code) {
  u8* sector = page + n * SECTOR_BYTES;
  u8* slot = page + m_mainarea_sz_bytes + n * SLOT_BYTES;
  if (cell.source == SRC_KEEP) return;
  if (cell.source >= KINDS) {
    std::memset(sector, 0xFF, SECTOR_BYTES);
    std::memset(slot, 0xFF, SLOT_BYTES);
    if (cell.source == SRC_XSR_MARK) {
      static const u8 MARK[] = {0x01, 0xF8, 0x00, 0x00};
      std::memcpy(sector + 4, MARK, sizeof MARK);
      slot[4] = 0xFE;
    }
    return;
  }
  const u8* src = m_KindBuf[cell.source][s];
  if (cell.header_only) {
    std::memset(sector, 0xFF, SECTOR_BYTES);
    std::memcpy(sector, src, 4);
  } else {
    std::memcpy(sector, src + size_t(cell.sector) * SECTOR_BYTES, SECTOR_BYTES);
  }
  std::memcpy(slot, src + m_mainarea_sz_bytes, SLOT_BYTES);
  if (code == CODE_ECCGEN3_INVERTED && !cell.header_only) {
    EccGen3(sector, true);
    std::memcpy(slot + SLOT_CODE_BYTE, ecc_gen, HAMMING_ECC_BYTES);
  }
}

void BBMgr_GBBM_Base::GenMSlotsWrite(u8* page) {
  // The driver computes the code over the page with the 16-bit halves of each 32-bit group
  // exchanged, and stores it with the bytes of each slot word 8..9 and 10..11 exchanged too.
  u8* copy = m_WorkPageBuf;
  for (u32 g = 0; g < PAGE_SECTORS * SECTOR_BYTES; g += 4) {
    copy[g] = page[g + 2];
    copy[g + 1] = page[g + 3];
    copy[g + 2] = page[g];
    copy[g + 3] = page[g + 1];
  }
  for (u32 n = 0; n < PAGE_SECTORS; ++n) {
    u8 e[ECC_GENM_BYTES];
    ECC_GenM(e, copy + n * SECTOR_BYTES);
    u8* slot = page + m_mainarea_sz_bytes + n * SLOT_BYTES + SLOT_CODE_BYTE;
    slot[0] = e[1];
    slot[1] = e[0];
    slot[2] = slot[3];
    slot[3] = e[2];
  }
}

// --- Placement tables shared by the family.

// Small pages: the kind buffers whole, a map repeated on every page to the block's end.
const BBMgr_GBBM_Base::Place BBMgr_GBBM_Base::SMALL_GBBM2_ROWS[] = {
    {ROLE_UPCB1, 0, 1, FORM_PAGE, KIND_ULOCKPCH, {}, PATCH_NONE},
    {ROLE_UPCB1, 2, 3, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_UPCB1, 4, PAGE_END, FORM_PAGE, KIND_UNLOCKED_MAP, {}, PATCH_NONE},
    {ROLE_UPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_LPCB1, 0, 1, FORM_PAGE, KIND_LOCKPCHD, {}, PATCH_NONE},
    {ROLE_LPCB1, 2, 3, FORM_PAGE_IMAGE, SRC_IMAGE, {}, PATCH_NONE},
    {ROLE_LPCB1, 4, PAGE_END, FORM_PAGE, KIND_LOCKED_MAP, {}, PATCH_NONE},
};
const BBMgr_GBBM_Base::Placement BBMgr_GBBM_Base::SMALL_GBBM2 = {SMALL_GBBM2_ROWS, CODE_NONE};

// The same with the partition page in the LPCB's pages 2 and 3; the v2.2 head blocks and second
// LPCB blank.
const BBMgr_GBBM_Base::Place BBMgr_GBBM_Base::SMALL_PARTI_ROWS[] = {
    {ROLE_HEAD1, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_HEAD2, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_LPCB1, 2, 3, FORM_PAGE, KIND_PARTI, {}, PATCH_NONE},
    {ROLE_LPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
};
const BBMgr_GBBM_Base::Placement BBMgr_GBBM_Base::SMALL_PARTI = {SMALL_PARTI_ROWS, CODE_NONE, &SMALL_GBBM2};

// 16-bit 512-word pages: each built page with both halves of its 1,024-byte main area alike.
const BBMgr_GBBM_Base::Place BBMgr_GBBM_Base::SMALL_DOUBLED_ROWS[] = {
    {ROLE_HEAD1, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_HEAD2, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_UPCB1, 0, 0, FORM_DOUBLED, KIND_ULOCKPCH, {}, PATCH_NONE},
    {ROLE_UPCB1, 1, 1, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_UPCB1, 2, 3, FORM_DOUBLED, KIND_UNLOCKED_MAP, {}, PATCH_NONE},
    {ROLE_UPCB1, 4, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_UPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_LPCB1, 0, 0, FORM_DOUBLED, KIND_LOCKPCHD, {}, PATCH_NONE},
    {ROLE_LPCB1, 1, 1, FORM_DOUBLED, KIND_PARTI, {}, PATCH_NONE},
    {ROLE_LPCB1, 2, 3, FORM_DOUBLED, KIND_LOCKED_MAP, {}, PATCH_NONE},
    {ROLE_LPCB1, 4, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
    {ROLE_LPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
};
const BBMgr_GBBM_Base::Placement BBMgr_GBBM_Base::SMALL_DOUBLED = {SMALL_DOUBLED_ROWS, CODE_NONE};
