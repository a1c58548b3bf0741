#include "BBMgr_QEV_No_Map.h"

#include "ose.h"

const BBMgrQEV_No_Map::BootGeometry BBMgrQEV_No_Map::findNumBootBlocks[3] = {
    {512, 32, 1024, 32},
    {2048, 64, 512, 32},
    {4096, 64, 256, 16},
};

const BBMgrQEV_No_Map::LimitRule BBMgrQEV_No_Map::NO_MAP_LIMIT = {
    nullptr, false, "Too many bad blocks in SKT%u (%u bad blks)", "BBMgrQEV_No_Map: dtor\n"};

BBMgrQEV_No_Map::BBMgrQEV_No_Map(BBM_CTOR_PARAMS, const LimitRule& rule) : BadBlockMgr(BBM_CTOR_ARGS), m_rule(rule) {
  for (const BootGeometry& g : findNumBootBlocks) {
    if (g.main_words != m_page_size || g.pages_per_blk != m_pages_per_blk) continue;
    m_boot_blocks = g.boot_blocks;
    m_reserve_blocks = g.reserve_blocks;
    return;
  }
  ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, "Device with these parameters is not found in table");
}

BBMgrQEV_No_Map::~BBMgrQEV_No_Map() { dbgprintf("%s", m_rule.dtor); }

BBM_SCHEME_CONSTRUCT(BBMgrQEV_No_Map)

u32 BBMgrQEV_No_Map::NumBlocksProgGet() {
  const u32 data_blocks = m_boot_blocks - m_reserve_blocks;
  return m_img_blocks < data_blocks ? m_img_blocks : data_blocks;
}

void BBMgrQEV_No_Map::Initialize() {
  BadBlockMgr::Initialize();
  m_allowed_bad = m_rule.setting ? SFValueGetOptional(m_rule.setting, m_reserve_blocks) : m_reserve_blocks;
  m_map.Allocate(m_flashapi_p, m_boot_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, "No enough memory for the block maps"));
  // The reserve and everything above the boot area are never programmed from the image.
  SectorSelRangeSet(1, m_boot_blocks - m_reserve_blocks, m_dev_blocks, false);
  m_flashapi_p->SectorSelUpdate();
}

int BBMgrQEV_No_Map::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  const u32 data_blocks = m_boot_blocks - m_reserve_blocks;
  // The k-th listed block of the data part (by list position) takes the (k + 1)-th good block
  // counting down from the top of the boot area, never one below the reserve.
  ReplaceRule reserve;
  reserve.start = m_boot_blocks - 1;
  reserve.direction = SKIP_DOWN;
  reserve.floor = data_blocks;
  reserve.ceiling = m_boot_blocks - 1;
  reserve.upper = data_blocks - 1;
  reserve.by_position = true;
  m_map.UnmappedFill();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = SocketNumChange(s + 1);
    const u32 count = m_rule.boot_area_only ? BadBlocksInRange(s, 0, m_boot_blocks - 1) : m_BadBlkCnt[s];
    // A socket that fails here gets no map: nothing of the job is placed on it.
    if (count > m_allowed_bad) {
      EvtLogPrintf(m_rule.text, n, count);
      if (!SocketFail(s)) result = 1;
      continue;
    }
    if (!ReplacementsAssign(s, reserve)) {
      EvtLogPrintf("Too many bad blocks in Device");
      if (!SocketFail(s)) result = 1;
      continue;
    }
    m_map.IdentityFill(s);
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const BadBlkTable& entry = m_BadBlkTable_p[s][i];
      if (entry.block < data_blocks) m_map.EntrySet(s, entry.block, entry.reserved);
    }
  }
  return result;
}

BBM_REGISTER_SCHEME(BBMgrQEV_No_Map::Construct, 127, "QEV No Map style", "bbm/BBMgr_QEV_No_Map.cpp")
