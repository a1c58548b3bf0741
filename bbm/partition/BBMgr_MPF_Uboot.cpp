#include "BBMgr_MPF_Uboot.h"

#include "BBError.h"
#include "ose.h"

namespace {

const char* const MEMORY_FAIL = "Not Enough Available memory.";
const char* const TABLE_TOO_LARGE = "Bad block manager does not support creating tables larger than 1 page.";
const char* const PAGE_REFUSED = "Multiple Partition Uboot supports only pages of 2048 + 64 bytes on an 8-bit bus.";

// The page the controller's layout is made for.
constexpr u32 MAIN_BYTES = 2048;
constexpr u32 SPARE_BYTES = 64;

// The page check compares the low byte of each bus read with FFh (the high byte is masked out);
// the three bytes it decides on are compared whole.
constexpr u16 EXPECT_BYTE = 0x00FF;
constexpr u16 MASK_HIGH = 0x00FF;
constexpr u16 MASK_NONE = 0x0000;

}  // namespace

BBMgr_MPF_Uboot::BBMgr_MPF_Uboot(BBM_CTOR_PARAMS) : BBMgr_GenericMPF(BBM_CTOR_ARGS) {
  const BBError fail = BB_ERROR(EXC_CONFIG, MEMORY_FAIL);
  if (!m_mark_expect.Take(m_flashapi_p, m_page_sz_bytes, fail) || !m_mark_mask.Take(m_flashapi_p, m_page_sz_bytes, fail))
    return;
  m_mark_expect.Fill(EXPECT_BYTE);
  m_mark_mask.Fill(MASK_HIGH);
  for (u32 at : CHECK_BYTES)
    if (at < m_page_sz_bytes) m_mark_mask[at] = MASK_NONE;
  m_bad_map.Take(m_flashapi_p, m_dev_blocks, fail);
}

BBMgr_MPF_Uboot::~BBMgr_MPF_Uboot() { dbgprintf("BBMgr_MPF_Uboot: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MPF_Uboot)

void BBMgr_MPF_Uboot::Initialize() {
  BBMgr_GenericMPF::Initialize();
  if (m_mainarea_sz_bytes != MAIN_BYTES || m_spare_sz_bytes != SPARE_BYTES || m_dev_word_size != 1) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, PAGE_REFUSED);
    return;
  }
  if (m_mainarea_sz_bytes < m_dev_blocks / BBBlockBitmap::BLOCKS_PER_BYTE) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, TABLE_TOO_LARGE);
    return;
  }
  const BBError fail = BB_ERROR(EXC_CONFIG, MEMORY_FAIL);
  if (m_blank_page.Take(m_flashapi_p, m_page_sz_bytes, fail)) m_blank_page.Fill(0xFF);
  m_tables.BuffersTake(m_flashapi_p, m_page_sz_bytes, fail);
  for (u32 b = m_dev_blocks - TABLE_BLOCKS; b < m_dev_blocks; ++b) {
    m_flashapi_p->SectorSelSet(1, b, true);
    m_flashapi_p->SectorSelUpdate();
  }
}

void BBMgr_MPF_Uboot::BlockNumTranslate(u32 block, u32* phys) {
  if (u64(block) + TABLE_BLOCKS < m_dev_blocks) {
    BBMgr_GenericMPF::BlockNumTranslate(block, phys);
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = block;
}

void BBMgr_MPF_Uboot::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (u64(block) + TABLE_BLOCKS < m_dev_blocks) {
    BBMgr_GenericMPF::PageDataGet(block, page, mode, data, info);
    return;
  }
  if (block >= m_dev_blocks || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  if (page != 0) {
    GetBlankPage(mode, data);
    return;
  }
  GetBBTable(int(m_dev_blocks - block), mode, data);
}

void BBMgr_MPF_Uboot::GetBlankPage(DATA_MODE_E& mode, u8** ptrs) {
  mode = DATA_MODE_IMAGE;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) ptrs[s] = m_blank_page.Get();
}

// The tables are rebuilt from the current lists at every request.
void BBMgr_MPF_Uboot::GetBBTable(int type, DATA_MODE_E& mode, u8** ptrs) {
  mode = DATA_MODE_SCHEME;
  m_tables.BuffersGet(ptrs);
  if (!m_tables.BuffersReady()) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    BBTablePage table(BBTablePage::NFC_LAYOUT, ptrs[s], m_page_sz_bytes);
    table.Build(m_BadBlkTable_p[s], m_BadBlkTable_p[s] ? m_BadBlkCnt[s] : 0,
                type == 2 ? BBTablePage::TABLE_MIRROR : BBTablePage::TABLE_MAIN, m_dev_blocks);
  }
}

int BBMgr_MPF_Uboot::BadBlocksReadNotify() {
  int result = BBMgr_GenericMPF::BadBlocksReadNotify();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 block = m_BadBlkTable_p[s][i].block;
      if (u64(block) + TABLE_AREA_BLOCKS < m_dev_blocks) continue;
      EvtLogPrintf("Device failed due to bad block in table area: skt:%d blkNum:%d", int(s), int(block));
      // A false answer ends the job as the other socket failures do.
      if (!m_flashapi_p->MisCompare(AlgorithmTypes::BBMARK_STYLE, u8(1u << s), 0, 0)) result = 1;
      break;
    }
  }
  return result;
}

int BBMgr_MPF_Uboot::BB_InitialHandleBBMark() {
  m_bad_map.Reset();
  return 1;
}

int BBMgr_MPF_Uboot::BB_MarkQueryPage(int index, int block, int& page, u16* expect, u16* mask) {
  page = index;
  if (m_mark_expect.Get() && m_mark_mask.Get()) {
    for (u32 i = 0; i < m_page_sz_bytes; ++i) {
      expect[i] = m_mark_expect[i];
      mask[i] = m_mark_mask[i];
    }
  }
  return 1;
}

int BBMgr_MPF_Uboot::BB_MarkAnalyzePageResult(int index, int block, u16* result) {
  u32 v = 0xFFFF;
  for (u32 at : CHECK_BYTES) v &= at < m_page_sz_bytes ? result[at] : 0;
  if (v & 0xFFFF) m_bad_map.SocketsSet(u32(block), u8(v));
  return 0;
}

BBM_REGISTER_SCHEME(BBMgr_MPF_Uboot::Construct, 184, "Multiple Partition Uboot", "bbm/partition/BBMgr_MPF_Uboot.cpp")
