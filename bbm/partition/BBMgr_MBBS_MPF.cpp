#include "BBMgr_MBBS_MPF.h"

#include <cstdio>

#include "ose.h"

namespace {

using PS = PartitionSettings;

// Slot 1 may overlap slot 0; from slot 2 on, each starts at or after the previous one's end.
const PS::Check MBBS_CHECKS[] = {
    {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_USED, "Partition size too small for data."},
    {PS::CHECK_OVERLAP_SIZE, PS::SCOPE_END_GIVEN, nullptr, 2},
};
// Groups 1 and 2 address the blocks themselves: the last block must lie in the device.
const PS::Check MBBS_TABLE_CHECKS[] = {
    {PS::CHECK_END_AT_DEVICE},
    {PS::CHECK_USED_AFTER_UNUSED},
};
const PS::Form MBBS_FORM = {"ALG_MBBS: Partition ", 0, 16, PS::ALG_MBBS_FIELDS, MBBS_CHECKS, MBBS_TABLE_CHECKS};

const char* const BBS_INDEX_ERROR = "BBS Partition index error.";
const u32 PAIR = 2;

}  // namespace

BBMgr_MBBS_MPF::~BBMgr_MBBS_MPF() { dbgprintf("BBMgr_MBBS_MPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MBBS_MPF)

void BBMgr_MBBS_MPF::Initialize() {
  BadBlockMgr::Initialize();
  if (!PartitionsRead(MBBS_FORM)) return;
  for (u32 i = 0; i < 2; ++i) {
    char key[SETTING_NAME_CHARS];
    std::snprintf(key, sizeof key, "ALG_MBBS: BBS %u partition", i);
    m_bbs_last[i] = SFValueGetOptional(key, i);
    m_flashapi_p->SectorSelUpdate();
  }
  if (m_bbs_last[0] >= SLOTS || m_bbs_last[1] >= SLOTS || m_bbs_last[1] < m_bbs_last[0]) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, BBS_INDEX_ERROR);
    return;
  }
  for (u32 n = m_bbs_last[0] + 1; n <= m_bbs_last[1]; ++n) {
    if (m_parts.IsPartitionUsed(n) && m_parts[n].size % PAIR) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BBS 2 must be aligned to 2.");
      return;
    }
  }
  SelectionGaps();
  MapsTake(BBPartition::MAPS_FAIL);
  // One entry per spare byte on the page sizes the list knows; other pages have none.
  if (m_mainarea_sz_bytes == 512 || m_mainarea_sz_bytes == 2048 || m_mainarea_sz_bytes == 4096)
    QmpMarkListBuild(m_spare_sz_bytes, false, ErrMsgDataWidth);
}

bool BBMgr_MBBS_MPF::MapBlocks() {
  bool go = true;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_map.UnmappedFill(s);
    go = MapBlocks_Branch1(s, 0, m_bbs_last[0]) && go;
    go = MapBlocks_Branch2(s, m_bbs_last[0] + 1, m_bbs_last[1]) && go;
    go = MapBlocks_Branch3(s, m_bbs_last[1] + 1) && go;
  }
  return go;
}

bool BBMgr_MBBS_MPF::MapBlocks_Branch1(u32 s, u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n) {
    if (!m_parts.IsPartitionUsed(n)) continue;
    const Partition& p = m_parts[n];
    bool any = false;
    for (u32 b = p.start; p.end >= p.start && b <= p.end; ++b) {
      if (Listed(s, b)) continue;
      m_map.EntrySet(s, b, b);
      any = true;
    }
    // A partition without a good block ends the group on this socket.
    if (!any) return ShortageReport(s, n);
  }
  return true;
}

bool BBMgr_MBBS_MPF::MapBlocks_Branch2(u32 s, u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n) {
    if (!m_parts.IsPartitionUsed(n)) continue;
    const Partition& p = m_parts[n];
    bool any = false;
    for (u32 b = p.start; p.end >= p.start && b < p.end; b += PAIR) {
      if (Listed(s, b) || Listed(s, b + 1)) continue;
      m_map.EntrySet(s, b, b);
      m_map.EntrySet(s, b + 1, b + 1);
      any = true;
    }
    if (!any) return ShortageReport(s, n);
  }
  return true;
}

bool BBMgr_MBBS_MPF::MapBlocks_Branch3(u32 s, u32 first) {
  bool go = true;
  for (u32 n = first; n < m_parts.Count(); ++n)
    if (m_parts.IsPartitionUsed(n)) go = PartitionMap(s, n) && go;
  return go;
}

void BBMgr_MBBS_MPF::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BBPartitionScheme::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_SCHEME;
}

BBM_REGISTER_SCHEME(BBMgr_MBBS_MPF::Construct, 243, "Multi bad block scheme multi partition style",
                    "bbm/partition/BBMgr_MBBS_MPF.cpp")
