#include "BBMgr_Skip_BBT.h"

#include <cstring>

#include "ose.h"

namespace {

const char* const SP_END = "Special partition end block";

}  // namespace

// The scheme's own destructor text is the skip scheme's.
BBMgr_Skip_BBT::~BBMgr_Skip_BBT() { dbgprintf("BBMgr_Skip: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_BBT)

void BBMgr_Skip_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_map_cnt = m_dev_blocks - m_blk_bad_max;
  // Kept at 32 bits, so that a value above 16 bits does not wrap into the device.
  m_sp_end_block = SFValueGetOptional(SP_END, m_dev_blocks);
  SectorSelRangeSet(1, m_sp_end_block, m_dev_blocks, false);
  m_flashapi_p->SectorSelSet(1, TABLE_BLOCK, true);
  m_flashapi_p->SectorSelUpdate();
  m_bbt_map.Allocate(m_flashapi_p, m_map_cnt, m_dev_blocks, BB_ERROR(EXC_CONFIG, "No enough memory for the block maps"));
  m_bbt_map.UnmappedFill();
  m_bbt_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the block maps"));
  m_bbt_pages.BuffersFill(0xFF);
}

int BBMgr_Skip_BBT::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  mapblock();
  return result;
}

int BBMgr_Skip_BBT::mapblock() {
  // Every socket, failed or not. The base check has cut each list to the maximum, so that all N
  // logical blocks have a block on the device.
  SkipRule rule;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) BlockMapSkipSet(m_bbt_map, s, 0, m_map_cnt, 0, rule);
  return 1;
}

void BBMgr_Skip_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  if (block != TABLE_BLOCK) return;
  mode = DATA_MODE_SCHEME;
  const u32 per_page = m_mainarea_sz_bytes / ENTRY_BYTES;
  const u64 first = u64(page) * per_page;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buffer = m_bbt_pages.BufferGet(s);
    std::memset(buffer, 0xFF, m_page_sz_bytes);
    const u32 entries = m_BadBlkCnt[s] < m_map_cnt ? m_map_cnt - m_BadBlkCnt[s] : 0;
    const u32* map = m_bbt_map.MapGet(s);
    for (u64 l = first; l < first + per_page && l < entries; ++l) {
      u8* at = buffer + size_t(l - first) * ENTRY_BYTES;
      at[0] = u8(map[l] >> 8);
      at[1] = u8(map[l]);
    }
  }
  m_bbt_pages.BuffersGet(data);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_BBT::Construct, 247, "Skip BBT", "bbm/BBMgr_Skip_BBT.cpp")
