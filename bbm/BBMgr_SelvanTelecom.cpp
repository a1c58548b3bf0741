#include "BBMgr_SelvanTelecom.h"

#include <cstring>

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "ose.h"

BBMgrSELVAN::~BBMgrSELVAN() { dbgprintf("BBMgrSELVAN: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrSELVAN)

void BBMgrSELVAN::Calculate_ECC(const u8* data, u8* out) {
  const u32 code = ecc_parity::PackedCode(ecc_parity::CALCULATE_ECC, data, CODE_BYTES);
  out[0] = u8(code);
  out[1] = u8(code >> 8);
  out[2] = u8(code >> 16);
}

void BBMgrSELVAN::Initialize() {
  const u32 n = m_dev_blocks;
  const u32 reserved = n / 1024 * RBA_BLOCKS_PER_1024;
  const bool rba_fits = n >= reserved + TABLE_BLOCKS;
  m_usRBAStart = rba_fits ? n - reserved - TABLE_BLOCKS : 0;
  m_rba_blocks = rba_fits ? reserved : 0;
  m_uba_start = 0;
  m_map_blk[0] = n - 2;
  m_map_blk[1] = n - 1;
  EvtLogPrintf("Device Total Blocks=%u, Reserved Area Blocks = %u", n, m_rba_blocks);
  EvtLogPrintf("User Block Start=%u", m_uba_start);
  const char* refused = nullptr;
  u16 line = 0;
  if (n < m_img_blocks) {
    refused = "Image blks exceed device blks";
    line = __LINE__;
  } else if (m_uba_start >= n) {
    refused = "UBA area exceeds device size.";
    line = __LINE__;
  } else if (!rba_fits) {
    refused = "RBA area exceeds device size.";
    line = __LINE__;
  } else if (m_usRBAStart <= m_uba_start && m_uba_start <= m_usRBAStart + m_rba_blocks) {
    refused = "UBA start block is in RBA area.";
    line = __LINE__;
  } else if (ENTRIES_OFFSET + u64(ENTRY_BYTES) * (m_blk_bad_max < m_rba_blocks ? m_blk_bad_max : m_rba_blocks) >
             m_mainarea_sz_bytes) {
    // One entry per listed bad block must fit the main area of the table page.
    refused = "Bad block table page too small for the reserved area";
    line = __LINE__;
  }
  if (refused) {
    ExcErrorMsg(EXC_CONFIG, line, LM_SRC_FILE, refused);
    return;
  }
  if (m_blk_bad_max > m_rba_blocks) m_blk_bad_max = m_rba_blocks;
  BadBlockMgr::Initialize();

  dwBlockMap.Allocate(m_flashapi_p, n, n, BB_ERROR(EXC_CONFIG, "No enough memory for the block maps"));
  dwBlockMap.UnmappedFill();
  m_bmp_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the table pages"));
  m_bmp_pages.BuffersFill(0xFF);
  u8* pages[MAX_SOCKET_NUM];
  m_bmp_pages.BuffersGet(pages);
  m_bmp_pages.PlacesClear();
  for (u32 block : m_map_blk) m_bmp_pages.PlaceAdd(block, 0, pages);

  // The table blocks are always programmed, the reserved area never from the image.
  m_flashapi_p->SectorSelSet(1, n - 2, true);
  m_flashapi_p->SectorSelSet(1, n - 1, true);
  m_flashapi_p->SectorSelUpdate();
  SectorSelRangeSet(1, m_usRBAStart, n - TABLE_BLOCKS, false);
  m_flashapi_p->SectorSelUpdate();
}

int BBMgrSELVAN::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  result = MapBlocks();
  BMPBufferGenerate();
  return result;
}

u32 BBMgrSELVAN::TableBlockGet(u32 copy) const {
  const u32 first = m_dev_blocks == 2048 ? 2046 : m_dev_blocks == 4096 ? 4094 : 1022;
  return first + copy;
}

int BBMgrSELVAN::MapBlocks() {
  int result = 0;
  const u32 n = m_dev_blocks;
  // The user area's bad blocks, in list order, take the good blocks of the reserved area from its
  // top down; the walk never leaves the reserved area.
  ReplaceRule rba;
  rba.start = n - 3;
  rba.direction = SKIP_DOWN;
  rba.floor = m_usRBAStart + 1;
  rba.ceiling = n - 3;
  rba.upper = m_usRBAStart;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 dut = SocketNumChange(s + 1);
    BadBlkInfo& info = m_stBadBlkInfo[s];
    info.tag = TABLE_TAG;
    u32 given = 0;
    const bool complete = ReplacementsAssign(s, rba, &given);
    u32 lowest = n - 2;  // the lowest replacement taken
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const BadBlkTable& entry = m_BadBlkTable_p[s][i];
      if (entry.block <= m_usRBAStart && entry.reserved < lowest) lowest = entry.reserved;
    }
    if (!complete) lowest = rba.floor;
    info.dwBadBlkCnt = u16(given ? given + BadBlocksInRange(s, lowest, n - 3) : 0);
    if (m_blk_bad_max < m_BadBlkCnt[s] || !complete) {
      EvtLogPrintf("Not enough blocks for reserved %u on DUT%u \n", m_BadBlkCnt[s], dut);
      if (!SocketFail(s)) result = 1;
    }

    // Every block in place but the listed ones: a user block on its replacement (none: unmapped),
    // a block of the reserved area nowhere.
    dwBlockMap.IdentityFill(s);
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const BadBlkTable& entry = m_BadBlkTable_p[s][i];
      dwBlockMap.EntrySet(s, entry.block, entry.block <= m_usRBAStart ? entry.reserved : NO_BLOCK);
    }
    for (u32 copy = 0; copy < TABLE_BLOCKS; ++copy) {
      const u32 t = TableBlockGet(copy);
      if (BadBlocksInRange(s, t, t)) {
        EvtLogPrintf("Not enough blocks for bad block table area %u on DUT%u \n", t, dut);
        if (!SocketFail(s)) result = 1;
      }
      dwBlockMap.EntrySet(s, m_map_blk[copy], t);
    }
  }
  return result;
}

void BBMgrSELVAN::BMPBufferGenerate() {
  const u32 n = m_dev_blocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_bmp_pages.BufferGet(s);
    std::memset(page, 0xFF, m_page_sz_bytes);
    page[0] = u8(TABLE_TAG >> 8);
    page[1] = u8(TABLE_TAG);
    Le16Put(page + 2, m_stBadBlkInfo[s].dwBadBlkCnt);
    // One entry per listed block below the table blocks, packed; a block of the reserved area (or
    // one left without replacement) has replacement 0.
    u8* entry = page + ENTRIES_OFFSET;
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const BadBlkTable& bad = m_BadBlkTable_p[s][i];
      if (bad.block >= n - TABLE_BLOCKS) continue;
      const bool replaced = bad.block <= m_usRBAStart && bad.reserved != NO_BLOCK;
      Le16Put(entry, bad.block);
      Le16Put(entry + 2, replaced ? bad.reserved : 0);
      entry += ENTRY_BYTES;
    }
    Calculate_ECC(page, page + m_mainarea_sz_bytes + CODE_SPARE_OFFSET);
  }
}

BBM_REGISTER_SCHEME(BBMgrSELVAN::Construct, 218, "SELVAN", "bbm/BBMgr_SelvanTelecom.cpp")
