// The list-page skip schemes' master.
#include "BBMgr_ListPageSkip.h"

#include <cstring>

void BBMgr_ListPageSkip::Initialize() {
  BadBlockMgr::Initialize();
  m_blk_offset = SFValueGetOptional(m_layout->offset_setting, 0);
  // An offset that leaves no room for the maximum of bad blocks would wrap the capacity and
  // place the image beyond the device.
  if (m_blk_offset != 0 && u64(m_blk_offset) + m_blk_bad_max >= m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid setting for \"device blocks offset\"");
    return;
  }
  // The page holds at most the maximum of bad blocks after the power-up check.
  if (m_layout->first_entry + 2 * u64(m_blk_bad_max) > m_page_sz_bytes) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Maximum number of bad blocks too large for the list page");
    return;
  }
  m_list_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the list pages"));
  m_list_pages.BuffersFill(0xFF);
  const u32 count = NumBlocksProgGet();
  if (m_layout->list_block_selected && count > 0) {
    m_flashapi_p->SectorSelSet(1, count - 1, true);
    m_flashapi_p->SectorSelSet(0, count - 1, true);
    m_flashapi_p->SectorSelUpdate();
  }
}

u32 BBMgr_ListPageSkip::NumBlocksProgGet() {
  const u32 cap = CapacityGet();
  const u32 list_block = m_blk_offset == 0 ? 1 : 0;
  if (m_layout->list_in_image) return m_img_blocks < cap ? m_img_blocks : cap + list_block;
  return (m_img_blocks < cap ? m_img_blocks : cap) + list_block;
}

u32 BBMgr_ListPageSkip::NumBlocksReadGet() {
  const u32 cap = CapacityGet();
  return m_img_blocks < cap ? m_img_blocks : cap;
}

void BBMgr_ListPageSkip::BlockNumTranslate(u32 block, u32* phys) {
  if (IsListBlock(block))
    SkipTranslateFrom(0, phys, 0);
  else
    SkipTranslateFrom(u64(block) + m_blk_offset + 1, phys, 0);
}

void BBMgr_ListPageSkip::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (NumBlocksProgGet() < block || m_pages_per_blk < page) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  if (!IsListBlock(block)) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  mode = DATA_MODE_SCHEME;
  m_list_pages.BuffersGet(data);
}

int BBMgr_ListPageSkip::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  ListPagesBuild();
  return 0;
}

void BBMgr_ListPageSkip::ListPagesBuild() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_list_pages.BufferGet(s);
    std::memset(page, 0xFF, m_page_sz_bytes);
    std::memcpy(page, m_layout->text, TEXT_BYTES);
    page[TEXT_BYTES] = 0x00;
    std::memset(page + COUNT_AT, 0x00, m_layout->first_entry - COUNT_AT);
    const u32 n = m_BadBlkCnt[s];
    for (u32 i = 0; i < m_layout->count_bytes; ++i) page[COUNT_AT + i] = u8((n + 1) >> (8 * i));
    u8* entry = page + m_layout->first_entry;
    for (u32 i = 0; i < n; ++i, entry += 2) {
      const u32 block = m_BadBlkTable_p[s][i].block;
      entry[0] = u8(block);
      entry[1] = u8(block >> 8);
    }
  }
}
