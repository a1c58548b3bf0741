#include "BBMgr_MTK_Android_NAND_6516.h"

#include <cstring>

#include "ose.h"

namespace {

// Each list entry is a u32 of the page.
constexpr u32 LIST_ENTRY_BYTES = 4;

}  // namespace

const char BBMgr_MTK6516::MARK[] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";
static_assert(sizeof BBMgr_MTK6516::MARK == BBMgr_MTK6516::MARK_BYTES, "the mark text and its NUL");

BBMgr_MTK6516::~BBMgr_MTK6516() { dbgprintf("BBMgr_MTK6516: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MTK6516)

void BBMgr_MTK6516::Initialize() {
  BadBlockMgr::Initialize();

  u32 pos = MARK_POS_DEFAULT;
  u32 value = 0;
  if (m_flashapi_p->SFValueGet(MARK_POS_SETTING, &value)) pos = value == MARK_POS_HOST_DEFAULT ? MARK_POS_DEFAULT : value;
  // The zero byte must fall into the spare area (positions 0..31 on this part).
  if (pos >= m_spare_sz_bytes / 2) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid setting for \"BB: mark position\"");
    return;
  }
  // The list page holds a u32 for each block the socket's list can hold.
  if (u64(m_blk_bad_max) * LIST_ENTRY_BYTES > m_page_sz_bytes) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Too many bad blocks allowed for the bad block list page");
    return;
  }
  m_markPos = pos;

  m_listPages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the list pages"));
  m_listPages.BuffersFill(0);
  m_pages.Take(m_flashapi_p, 2 * m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the mark pages"));
  m_pages.Fill(0xFF);
  u8* text = TextPageGet();
  std::memcpy(text, MARK, MARK_BYTES);
  // The device holds the text in order on a 16-bit bus too.
  if (m_dev_word_size == 2) SwapBuff(text, MARK_BYTES);
  text[m_mainarea_sz_bytes + 2 * m_markPos] = 0x00;

  m_markBlock = NumBlocksProgGet() - 1;
  m_flashapi_p->SectorSelSet(1, m_markBlock, true);
  m_flashapi_p->SectorSelUpdate();
  dbgprintf("BBMgr_MTK6516::Initialize\n");
}

void BBMgr_MTK6516::BlockNumTranslate(u32 block, u32* phys, u32 start) {
  const u32 mark = m_dev_blocks - 1;
  if (block == m_markBlock) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_markOut[s] ? NO_BLOCK : mark;
    return;
  }
  SkipTranslateFrom(block, phys, start);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] == mark) phys[s] = NO_BLOCK;
}

int BBMgr_MTK6516::BadBlocksReadNotify() {
  m_bSetBBTable = false;
  int result = BadBlockMgr::BadBlocksReadNotify();
  const u32 mark = m_dev_blocks - 1;
  SkipRule skip;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The whole page afresh, so that a device with fewer bad blocks shows no entry of the last one.
    u8* list = m_listPages.BufferGet(s);
    std::memset(list, 0, m_page_sz_bytes);
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 b = m_BadBlkTable_p[s][i].block;
      u8* entry = list + LIST_ENTRY_BYTES * i;
      entry[0] = u8(b >> 24);
      entry[1] = u8(b >> 16);
      entry[2] = u8(b >> 8);
      entry[3] = u8(b);
    }

    m_markOut[s] = false;
    const u32 n = SocketNumChange(s + 1);
    if (BadBlocksInRange(s, mark, mark)) {
      EvtLogPrintf("Mark block #%u is bad on Skt%u", mark, n);
      m_markOut[s] = true;
    } else if (m_markBlock > 0 && SkipBlockGet(s, m_markBlock - 1, skip) >= mark) {
      EvtLogPrintf("Image blocks reach the mark block #%u on Skt%u", mark, n);
      m_markOut[s] = true;
    }
    if (m_markOut[s] && !SocketFail(s)) result = 1;
  }
  dbgprintf("MARK = %s\n", MARK);
  m_bSetBBTable = true;
  dbgprintf("m_bSetBBTable = %d\n", int(m_bSetBBTable));
  return result;
}

void BBMgr_MTK6516::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  if (block != m_markBlock) return;
  const u32 pages = m_pages_per_blk;
  const bool text = page == 0 || page == 1 || (pages >= 4 && page == pages - 4) || (pages >= 2 && page == pages - 2);
  const bool list = !text && page == pages - 1 && m_bSetBBTable;
  // Built pages only, never the image window; per socket, so that a failed socket gets none.
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_markOut[s])
      data[s] = nullptr;
    else
      data[s] = text ? TextPageGet() : list ? m_listPages.BufferGet(s) : BlankPageGet();
  }
}

void BBMgr_MTK6516::SwapBuff(u8* buf, u32 n) { BytePairsSwap(buf, n + (n & 1)); }

BBM_REGISTER_SCHEME(BBMgr_MTK6516::Construct, 238, "MTK Android Nand Writer 6516",
                    "bbm/vendor/BBMgr_MTK_Android_NAND_6516.cpp")
