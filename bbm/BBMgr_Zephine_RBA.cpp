#include "BBMgr_Zephine_RBA.h"

#include <cstring>

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "Crc.h"
#include "ose.h"

namespace {

const char* const MANUFACTURER_ID = "Zph: Manufactory ID";
const char* const DEVICE_ID = "Zph: Device ID";
const char* const RESERVED_BLOCKS = "Zph: Number of Reserved blocks";
const char* const NEXT_RESERVED = "Zph: Next Block of Reserved Area";
const char* const SWAP_MODE = "Zph: Data Swap Mode";
const char* const MAX_ERROR_BITS = "Max Error Bits Per Block";
const char* const NO_ERROR_START = "No Error Bits Area: Start Block";
const char* const NO_ERROR_COUNT = "No Error Bits Area: Num Blocks";
const char* const NO_MEMORY = "No Enough memory allocated\n";

}  // namespace

// 2,048-byte pages: table page 63, the list from main byte 1024 (block offset 63 x 2,048 + 1,024),
// its code at spare bytes 32..47; 512-byte pages: page 30, the list from byte 0, spare 0..15.
const BBMgrZephineRBA::Layout BBMgrZephineRBA::LAYOUTS[2] = {{2048, 63, 1024, 32}, {512, 30, 0, 0}};

BBMgrZephineRBA::~BBMgrZephineRBA() { dbgprintf("BBMgrZephineRBA: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrZephineRBA)

void BBMgrZephineRBA::GenerateECCandCRC_512(const u8* data, u32* code, u8* crc) {
  *code = ecc_parity::PackedCode(ecc_parity::ZEPHINE_512, data, WINDOW_BYTES);
  *crc = u8(ecc_crc::CRC16_REMAP.Compute(data, WINDOW_BYTES));
}

u32 BBMgrZephineRBA::NumBlocksProgGet() {
  const u32 user = m_dev_blocks - m_reserved_blocks;
  return m_img_blocks < user ? m_img_blocks : user;
}

void BBMgrZephineRBA::Initialize() {
  BadBlockMgr::Initialize();
  const u32 n = m_dev_blocks;
  m_layout = nullptr;
  for (const Layout& layout : LAYOUTS)
    if (layout.main_bytes == m_mainarea_sz_bytes) m_layout = &layout;
  if (!m_layout) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only 512 and 2048 byte pages supported by this BBM");
    return;
  }
  // Pairs the table page holds from its list column, and the page image from its pair offset.
  const u32 in_list = (m_mainarea_sz_bytes - m_layout->list_column) / PAIR_BYTES;
  const u32 in_image = (m_page_sz_bytes - PAIRS_OFFSET) / PAIR_BYTES;
  m_pairs_max = in_list < in_image ? in_list : in_image;
  m_list_offset = m_layout->table_page * m_mainarea_sz_bytes + m_layout->list_column;

  if (!BBM_REQUIRED_FEATURE(MANUFACTURER_ID, &m_manufacturer_id)) return;
  if (!BBM_REQUIRED_FEATURE(DEVICE_ID, &m_device_id)) return;
  m_reserved_blocks = m_blk_bad_max;
  if (!BBM_REQUIRED_FEATURE(RESERVED_BLOCKS, &m_reserved_blocks)) return;
  // More reserved blocks than pairs the table page holds would lose pairs beyond the page.
  if (m_reserved_blocks > n || m_reserved_blocks > m_pairs_max) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "the value of 'Zph: Number of Reserved blocks' is over range!");
    return;
  }
  m_next_reserved = SFValueGetOptional(NEXT_RESERVED, n);
  // X - 1 is the first replacement: it must lie in the reserved area.
  if (m_next_reserved > n || m_next_reserved <= n - m_reserved_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE,
                "the value of 'Zph: Next Block of Reserved Area' is over range!");
    return;
  }
  m_swap_mode = SFValueGetOptional(SWAP_MODE, SWAP_LITTLE);
  m_max_error_bits = NO_LIMIT;
  if (m_flashapi_p->SFValueGet(MAX_ERROR_BITS, &m_max_error_bits))
    EvtLogPrintf("Only #%u error-bits allowed at maximum per block\n", m_max_error_bits);
  m_no_error_start = SFValueGetOptional(NO_ERROR_START, 0);
  m_no_error_count = 0;
  if (m_flashapi_p->SFValueGet(NO_ERROR_COUNT, &m_no_error_count))
    EvtLogPrintf("#%u Block(s) from #%u DO NOT allow error-bits\n", m_no_error_count, m_no_error_start);

  // The reserved area is never programmed from the image.
  SectorSelRangeSet(1, n - m_reserved_blocks, n, false);
  m_flashapi_p->SectorSelUpdate();

  m_table_pages.Take(m_flashapi_p, MAX_SOCKET_NUM * m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_table_pages.Fill(0xFF);
  m_out_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_BadBlockInfo_p.Take(m_flashapi_p, n, BB_ERROR(EXC_ASSERT, "assert failed: m_BadBlockInfo_p"));
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_pairs[s] = 0;
    m_failed[s] = false;
  }
}

void BBMgrZephineRBA::FieldPut(u8* at, u32 v) const {
  if (m_swap_mode == SWAP_LITTLE) {
    Le32Put(at, v);
  } else if (m_swap_mode == SWAP_HALVES) {
    Le16Put(at, v >> 16);
    Le16Put(at + 2, v);
  } else {
    Be32Put(at, v);
  }
}

int BBMgrZephineRBA::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  // The replacements X - 1 .. X - c stay inside the reserved area.
  const u32 allowed = m_next_reserved - (m_dev_blocks - m_reserved_blocks);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 c = m_BadBlkCnt[s];
    m_failed[s] = c > allowed;
    m_pairs[s] = m_failed[s] ? 0 : c;
    if (m_failed[s]) {
      EvtLogPrintf("Found too many bad blocks: %u, on DUT%u, max allowed is %u \n", c, SocketNumChange(s + 1), allowed);
      if (!SocketFail(s)) result = 1;
      continue;
    }
    // The k-th lowest listed block gets X - k, whether or not that block is listed itself.
    for (u32 i = 0; i < c; ++i) {
      BadBlkTable& entry = m_BadBlkTable_p[s][i];
      entry.reserved = m_next_reserved - BadBlocksInRange(s, 0, entry.block);
    }
    TablePageBuild(s);
  }
  return result;
}

void BBMgrZephineRBA::TablePageBuild(u32 s) {
  u8* t = TablePageGet(s);
  std::memset(t, 0xFF, m_page_sz_bytes);
  const u32 block_words = m_page_size * m_pages_per_blk;
  FieldPut(t + ID_OFFSET, (m_manufacturer_id & 0xFF) | (m_device_id & 0xFF) << 8);
  FieldPut(t + BLOCK_WORDS_OFFSET, block_words);
  FieldPut(t + DEVICE_WORDS_OFFSET, m_dev_blocks * block_words);
  FieldPut(t + BAD_MAX_OFFSET, m_blk_bad_max);
  FieldPut(t + LIST_OFFSET_OFFSET, m_list_offset);
  FieldPut(t + PAGE_BYTES_OFFSET, m_mainarea_sz_bytes);
  for (u32 i = 0; i < m_pairs[s]; ++i) {
    const BadBlkTable& entry = m_BadBlkTable_p[s][i];
    FieldPut(t + PAIRS_OFFSET + PAIR_BYTES * i, (entry.block & 0xFFFF) << 16 | (entry.reserved & 0xFFFF));
  }
}

void BBMgrZephineRBA::BlockNumTranslate(u32 block, u32* phys, u32 start) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_failed[s]) {
      phys[s] = NO_BLOCK;
      continue;
    }
    phys[s] = ReplacementChainGet(s, block, m_BadBlkCnt[s]);
    if (phys[s] == NO_BLOCK) {
      // Replacements that lead back to listed blocks: no good block stands for this one.
      m_failed[s] = true;
      EvtLogPrintf("Replacement chain of block %u does not end on DUT%u", block, SocketNumChange(s + 1));
      SocketFail(s);
      continue;
    }
    if (phys[s] >= m_dev_blocks) {
      ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
      return;
    }
  }
}

void BBMgrZephineRBA::PageCodeSet(u8* page, u32 window, u32 spare) const {
  u8 reversed[WINDOW_BYTES];
  for (u32 i = 0; i < WINDOW_BYTES; ++i) reversed[i] = page[window + (i ^ (GROUP_BYTES - 1))];
  u32 code = 0;
  u8 crc = 0;
  GenerateECCandCRC_512(reversed, &code, &crc);
  u8* at = page + m_mainarea_sz_bytes + spare;
  at[0] = 0x00;
  for (u32 k = 1; k <= 3; ++k) at[k] = crc;
  for (u32 k = 0; k < 3; ++k) Le32Put(at + 4 + 4 * k, code);
}

void BBMgrZephineRBA::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  const bool table = block == 0 && m_layout && (page == 0 || page == m_layout->table_page);
  if (!table) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_IMAGE;
    return;
  }
  if (!m_out_pages.BuffersReady()) m_out_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  PageDataGetCopy(block, page, mode, data, info, m_out_pages);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* out = data[s];
    const u8* t = TablePageGet(s);
    if (page == 0) {
      // The header: ids and sizes (68..79), maximum and list offset (104..111), page bytes.
      std::memcpy(out + ID_OFFSET, t + ID_OFFSET, 12);
      std::memcpy(out + BAD_MAX_OFFSET, t + BAD_MAX_OFFSET, 8);
      std::memcpy(out + PAGE_BYTES_OFFSET, t + PAGE_BYTES_OFFSET, 4);
      PageCodeSet(out, 0, 0);
    } else {
      std::memcpy(out + m_layout->list_column, t + PAIRS_OFFSET, PAIR_BYTES * m_pairs[s]);
      PageCodeSet(out, m_layout->list_column, m_layout->table_spare);
    }
  }
}

// --- Reading the table back at power-up.

int BBMgrZephineRBA::BB_InitialHandleBBMark() {
  for (u32& state : m_table_state) state = TABLE_STATE_UNREAD;
  // The table is read from block 0 of the new devices: nothing of the last ones' failures holds.
  for (bool& failed : m_failed) failed = false;
  if (m_BadBlockInfo_p.Get()) m_BadBlockInfo_p.Fill(0);
  return 1;
}

int BBMgrZephineRBA::BB_TableQueryPage(int index, int& block, int& page) {
  if (index != 0 || !m_layout) return 0;
  block = 0;
  page = int(m_layout->table_page);
  return 1;
}

int BBMgrZephineRBA::BB_TableAnalyzeResult(int index, u16** data) {
  if (index != 0 || !m_layout || !m_BadBlockInfo_p.Get()) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    u8* t = TablePageGet(s);
    BBTable_Flexmemcpy(t, reinterpret_cast<u8*>(data[s]), 0, 0);
    // Every pair the page holds; an empty pair reads FF in its block's bytes, and a block beyond
    // the device is no block of this table.
    for (u32 i = 0; i < m_pairs_max; ++i) {
      const u8* pair = t + m_layout->list_column + PAIR_BYTES * i;
      if (pair[2] == 0xFF && pair[3] == 0xFF) continue;
      const u32 bad = pair[2] | u32(pair[3]) << 8;
      if (bad < m_dev_blocks) m_BadBlockInfo_p[bad] |= u8(1u << s);
    }
    m_table_state[s] = 0;
  }
  return 1;
}

int BBMgrZephineRBA::BB_GetBadBlockInfo(u8* map) {
  if (!map || !m_BadBlockInfo_p.Get()) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_table_state[s] != 0) return 0;
  std::memcpy(map, m_BadBlockInfo_p.Get(), m_dev_blocks);
  return 1;
}

u32 BBMgrZephineRBA::ErrorBitsAllowedPerSector(int block) {
  const bool inside =
      block >= 0 && u32(block) >= m_no_error_start && u64(u32(block)) < u64(m_no_error_start) + m_no_error_count;
  return inside ? 0 : ErrorBitsAllowedPerPage(block);
}

BBM_REGISTER_SCHEME(BBMgrZephineRBA::Construct, 222, "Zephine RBA style", "bbm/BBMgr_Zephine_RBA.cpp")
