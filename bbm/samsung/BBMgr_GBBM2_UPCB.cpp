#include "BBMgr_GBBM2_UPCB.h"

#include <cstring>

#include "BBMgr_GBBM2.h"

BBM_SCHEME_CONSTRUCT(BBMgr_GBBM2_UPCB)

const BBMgr_GBBM_Base::Layout& BBMgr_GBBM2_UPCB::LayoutGet() {
  static const u8 STEPS[] = {STEP_RBA_START, STEP_RBA_SIZE,      STEP_UBA_START, STEP_OS_START,      STEP_OS_SIZE,
                             STEP_LPCB_LOCATION, STEP_POST_RBA, STEP_POST_UBA, STEP_POST_UNLOCKED};
  // Large pages: each header over the image's first page of its block (sectors 2 and 3 and their
  // slots stay the image's), UPCB#2's naming UPCB#1; the maps as scheme 33 places them.
  static const Place LARGE_ROWS[] = {
      {ROLE_UPCB1, 0, 0, FORM_SECTORS, SRC_IMAGE, {CellOf(KIND_ULOCKPCH), CellOf(KIND_ULOCKPCH), CELL_KEEP, CELL_KEEP},
       PATCH_NONE},
      {ROLE_UPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_UNLOCKED_MAP), CellOf(KIND_UNLOCKED_MAP), HeaderOf(KIND_UNLOCKED_MAP), HeaderOf(KIND_UNLOCKED_MAP)},
       PATCH_NONE},
      {ROLE_UPCB1, 2, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_UPCB2, 0, 0, FORM_SECTORS, SRC_IMAGE, {CellOf(KIND_ULOCKPCH), CellOf(KIND_ULOCKPCH), CELL_KEEP, CELL_KEEP},
       PATCH_UPCB1},
      {ROLE_UPCB2, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_UNLOCKED_MAP), CellOf(KIND_UNLOCKED_MAP), HeaderOf(KIND_UNLOCKED_MAP), HeaderOf(KIND_UNLOCKED_MAP)},
       PATCH_NONE},
      {ROLE_UPCB2, 2, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_LPCB1, 0, 0, FORM_SECTORS, SRC_IMAGE_LPCB,
       {CellOf(KIND_LOCKPCHD), CellOf(KIND_LOCKPCHD), CELL_KEEP, CELL_KEEP}, PATCH_NONE},
      {ROLE_LPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKED_MAP), CellOf(KIND_LOCKED_MAP), HeaderOf(KIND_LOCKED_MAP), HeaderOf(KIND_LOCKED_MAP)},
       PATCH_NONE},
      {ROLE_LPCB1, 2, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
  };
  static const Placement LARGE = {LARGE_ROWS, CODE_NONE};
  // Scheme 33 with the read covering the special blocks, the small-page spare on both buses and
  // the large pages on the image.
  static const Layout LAYOUT = [] {
    Layout l = BBMgr_GBBM2::LayoutGet();
    l.read_specials = true;
    l.area_steps = STEPS;
    l.small16_spare = SMALL16_ADDRESS;
    l.placements[GEO_LARGE16] = &LARGE;
    l.placements[GEO_LARGE8] = &LARGE;
    return l;
  }();
  return LAYOUT;
}

void BBMgr_GBBM2_UPCB::PageDataGetExtra(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  mode = DATA_MODE_IMAGE;
  const u64 offset = (u64(block) * m_pages_per_blk + page) * m_page_sz_bytes;
  if (offset >= u64(m_img_blocks) * m_pages_per_blk * m_page_sz_bytes || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  const u64 window = ImageWindowOffset(info);
  const u64 window_bytes = info.end_data_p >= info.beg_data_p ? u64(info.end_data_p - info.beg_data_p) + 1 : 0;
  u8* p = nullptr;
  if (info.beg_data_p && offset >= window && offset - window + m_page_sz_bytes <= window_bytes) {
    p = info.beg_data_p + size_t(offset - window);
  } else {
    p = m_WorkPageBuf;
    u8* dest = p;
    const u32 got = m_flashapi_p->ImageDataGet(offset, &dest, m_page_sz_bytes);
    if (got == 0) {
      ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
      return;
    }
    // A page the host has only in part: the rest reads erased, not what the buffer held before.
    if (got < m_page_sz_bytes) std::memset(p + got, 0xFF, m_page_sz_bytes - got);
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
}

void BBMgr_GBBM2_UPCB::LpcbImageGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (m_LPCB_Location == 1)
    PageDataGetExtra(m_dev_blocks - 1, page, mode, data, info);
  else
    BBMgr_GBBM_Base::LpcbImageGet(block, page, mode, data, info);
}

void BBMgr_GBBM2_UPCB::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) {
  DATA_MODE_E mode;
  u8* pages[MAX_SOCKET_NUM] = {};
  if (m_LPCB_Location == 1 && block == m_LogicalBlkAmount + 2)
    PageDataGetExtra(m_dev_blocks - 1, page, mode, pages, info);
  else
    BadBlockMgr::PageDataGet(block, page, mode, pages, info);
  data = pages[0];
}

BBM_REGISTER_SCHEME(BBMgr_GBBM2_UPCB::Construct, 28, "Samsung GBBM2_UPCB", "bbm/samsung/BBMgr_GBBM2_UPCB.cpp")
