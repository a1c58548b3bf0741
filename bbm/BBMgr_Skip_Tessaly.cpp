#include "BBMgr_Skip_Tessaly.h"

#include <cstring>

#include "Crc.h"
#include "ose.h"

namespace {

// Marker offset of parts whose pages do not have 2,048 main bytes; it also moves the CRC field.
constexpr u32 SMALL_PAGE_MARKER_OFFSET = 5;
constexpr u32 WORD_BYTES = 4;
constexpr u32 LIST_FRAME_BYTES = 3 * WORD_BYTES;  // head, count and tail

void WordBigEndianPut(u8* p, u32 v) {
  for (u32 i = 0; i < WORD_BYTES; ++i) p[i] = u8(v >> (24 - 8 * i));
}

void WordLittleEndianPut(u8* p, u32 v) {
  for (u32 i = 0; i < WORD_BYTES; ++i) p[i] = u8(v >> (8 * i));
}

}  // namespace

BBMgr_Skip_Tessaly::~BBMgr_Skip_Tessaly() {
  dbgprintf("BBMgr_Skip_Tessaly: dtor\n");
  for (u32& count : m_list_cnt) count = 0;
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_Tessaly)

void BBMgr_Skip_Tessaly::Initialize() {
  m_list_head = LIST_HEAD;
  m_list_tail = LIST_TAIL;
  for (u32& count : m_list_cnt) count = 0;
  // The list ends before the spare area (the sizes count bus words as bytes, as on this part).
  if (LIST_FRAME_BYTES + u64(WORD_BYTES) * m_blk_bad_max > m_page_size) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Maximum number of bad blocks too large for the list page");
    return;
  }
  m_list_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the list pages"));
  m_list_pages.BuffersFill(0xFF);
  // The algorithm asked for the marker offset before this, and keeps its own: this one only
  // places the CRC field.
  m_bbmark_offset = m_page_size == 2048 ? 0 : SMALL_PAGE_MARKER_OFFSET;
  BadBlockMgr::Initialize();
}

int BBMgr_Skip_Tessaly::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  MapBlocks();
  return result;
}

void BBMgr_Skip_Tessaly::MapBlocks() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The base check has cut an overlong list to the maximum; the list is in block order.
    u32 early = 0;
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      if (m_BadBlkTable_p[s][i].block >= EARLY_BLOCKS || ++early < EARLY_BAD_LIMIT) continue;
      EvtLogPrintf("Too many early bad blocks on Skt%u", s);
      SocketFail(s);
    }
    m_list_cnt[s] = m_BadBlkCnt[s];
  }
}

void BBMgr_Skip_Tessaly::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block != LIST_BLOCK || page != LIST_PAGE) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) ListPageBuild(s);
  m_list_pages.BuffersGet(data);
}

void BBMgr_Skip_Tessaly::ListPageBuild(u32 s) {
  u8* page = m_list_pages.BufferGet(s);
  std::memset(page, 0xFF, m_page_sz_bytes);
  const u32 n = m_list_cnt[s];
  WordBigEndianPut(page, m_list_head);
  WordLittleEndianPut(page + WORD_BYTES, n);
  u8* entry = page + 2 * WORD_BYTES;
  for (u32 i = 0; i < n; ++i, entry += WORD_BYTES) WordLittleEndianPut(entry, m_BadBlkTable_p[s][i].block & 0xFFFF);
  WordBigEndianPut(entry, m_list_tail);
  const u32 crc_at = m_bbmark_offset == 0 ? m_page_size + 1 : m_page_size / WORD_BYTES * WORD_BYTES;
  WordLittleEndianPut(page + crc_at, ecc_crc::ListPageCrc32(page, m_page_size));
}

BBM_REGISTER_SCHEME(BBMgr_Skip_Tessaly::Construct, 39, "Skip Tessaly", "bbm/BBMgr_Skip_Tessaly.cpp")
