#include "BBMgr_Skip_DPS.h"

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "ose.h"

namespace {

// The factory mark is looked for in spare bytes 0 and 53 (low byte of the word, x8 only).
const BadBlockMgr::SpecialBBMarkCode DPS_MARK_X8[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {53, BadBlockMgr::BBMARK_LOW}, {54, BadBlockMgr::BBMARK_END}};
const BadBlockMgr::SpecialBBMarkLayout DPS_MARK = {
    BBMgr_Skip_DPS::MARK_LIST_ENTRIES, DPS_MARK_X8, 3, nullptr, 0, "device data width specified niether 16 nor 8!?",
    false};

}  // namespace

BBMgr_Skip_DPS::~BBMgr_Skip_DPS() {
  dbgprintf("BBMgr_Skip_DPS: dtor\n");
  SpecialBBMarkListFree(m_bb_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_DPS)

void BBMgr_Skip_DPS::Initialize() {
  BadBlockMgr::Initialize();
  // The descriptor page is four 528-byte sectors: a smaller page cannot hold it.
  if (m_page_sz_bytes < SECTORS * SECTOR_BYTES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  SpecialBBMarkListBuild(m_bb_mark_list_p, DPS_MARK);
  m_dps_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "Allocation of DPS Failed."));
}

u32 BBMgr_Skip_DPS::DescriptorFirstGet() {
  const u32 n = NumBlocksProgGet();
  return n > DESCRIPTOR_BLOCKS ? n - DESCRIPTOR_BLOCKS : 0;
}

void BBMgr_Skip_DPS::BlockNumTranslate(u32 block, u32* phys, u32 start) {
  if (block < DescriptorFirstGet()) {
    SkipTranslateFrom(block, phys, start);
    return;
  }
  // Logical n - 1 starts at the last block, n - 2 one below, and so on, each pushed down past the
  // bad blocks at or above it.
  SkipRule down;
  down.start = m_dev_blocks - 1;
  down.direction = SKIP_DOWN;
  const u32 top = m_dev_blocks - NumBlocksProgGet() + block;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = SkipBlockGet(s, top, down);
}

u32 BBMgr_Skip_DPS::make_ecc_256word(const u8* sector) {
  return ecc_parity::PackedCode(ecc_parity::MAKE_ECC_256WORD, sector, SECTOR_DATA_BYTES);
}

void BBMgr_Skip_DPS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block < DescriptorFirstGet() || page != 0) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    mode = DATA_MODE_IMAGE;
    return;
  }
  PageDataGetCopy(block, page, mode, data, info, m_dps_pages);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) DescriptorPatch(s, data[s]);
}

void BBMgr_Skip_DPS::DescriptorPatch(u32 s, u8* page) const {
  SkipRule up;
  SkipRule down;
  down.start = 0xFFFFFFFFu;
  down.direction = SKIP_DOWN;
  Le32Put(page + X_OFFSET, SkipBlockGet(s, Le32Get(page + X_OFFSET), up));
  Le32Put(page + COUNT_OFFSET, m_BadBlkCnt[s]);

  // V[0..m-1], the rising run at the start of the list (at most 14 long), moves up past the
  // socket's bad blocks; V[15] moves down past those at or above it; the others stay.
  u32 v[V_FIELDS];
  for (u32 k = 0; k < V_FIELDS; ++k) v[k] = Le32Get(page + VOffsetGet(k));
  u32 m = 1;
  while (m < V_FIELDS - 2 && v[m] > v[m - 1]) ++m;
  for (u32 j = 0; j < m; ++j) Le32Put(page + VOffsetGet(j), SkipBlockGet(s, v[j], up));
  Le32Put(page + VOffsetGet(V_FIELDS - 1), SkipBlockGet(s, v[V_FIELDS - 1], down));

  for (u32 q = 0; q < SECTORS; ++q) {
    const u32 code = make_ecc_256word(page + q * SECTOR_BYTES);
    u8* at = page + q * SECTOR_BYTES + SECTOR_CODE_OFFSET;
    at[0] = u8(code);
    at[1] = u8(code >> 8);
    at[2] = u8(code >> 16);
  }
}

BBM_REGISTER_SCHEME(BBMgr_Skip_DPS::Construct, 84, "Skip with DPS", "bbm/BBMgr_Skip_DPS.cpp")
