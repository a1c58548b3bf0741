#include "BBMgr_MPF_IECC.h"

#include "ose.h"

namespace {

using PS = PartitionSettings;

// Keyed on End: a slot whose End is given is checked, in use or not, against the slot before it
// whatever that holds.
const PS::Check IECC_CHECKS[] = {
    {PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_END_BELOW_START, PS::SCOPE_END_GIVEN},
    {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_OVERLAP_END, PS::SCOPE_END_GIVEN},
};
const PS::Form IECC_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, IECC_CHECKS};

const char* const WIDTH_ERROR = "device data width specified nither 16 nor 8!?";

}  // namespace

BBM_SCHEME_CONSTRUCT(BBMgr_MPF_IECC)

void BBMgr_MPF_IECC::Initialize() {
  m_debug_level = SFValueGetOptional("Debug Messages in Eventlog", 1);
  m_iecc_start = SFValueGetOptional("Internal ECC Starting Block #", 0);
  EvtLogPrintf("BBMgr_MPF_IECC was built on %s %s  Int. ECC Block# :%d dbg:%d", __DATE__, __TIME__, int(m_iecc_start),
               int(m_debug_level));
  BadBlockMgr::Initialize();
  if (!PartitionsRead(IECC_FORM)) return;
  m_part_used_num = m_parts.UsedNumGet();
  SelectionImageParts(m_part_used_num);
  MapsTake("Malloc is not successful.");
  QmpMarkListBuild(MARK_LIST_ENTRIES, true, WIDTH_ERROR);
}

void BBMgr_MPF_IECC::BlockNumTranslate(u32 block, u32* phys) {
  if (block > m_dev_blocks - 1) {
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Wrong Block # Passed In");
    return;
  }
  BBPartitionScheme::BlockNumTranslate(block, phys);
}

int BBMgr_MPF_IECC::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  const bool go = MapBlocks();
  PartitionReport();
  return go ? 0 : 1;
}

void BBMgr_MPF_IECC::PartitionReport() {
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = MAX_SOCKET_NUM; s-- > 0;) {
    if (!(active & (1u << s))) continue;
    for (u32 n = 0; n < m_part_used_num; ++n) {
      if (n == 0) EvtLogPrintf("Skt P StartB EndB Size BB");
      if (!m_parts.IsPartitionUsed(n)) continue;
      const Partition& p = m_parts[n];
      EvtLogPrintf("%3X %1X %4d %4d %4d %4d", unsigned(SocketNumChange(s + 1)), unsigned(n), int(p.start), int(p.end),
                   int(p.length), int(BadBlocksInRange(s, p.start, p.end)));
    }
  }
  for (u32 s = MAX_SOCKET_NUM; s-- > 0;)
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 b = m_BadBlkTable_p[s][i].block;
      EvtLogPrintf("SKT:%d, Blocks mapped %d --> %d", int(SocketNumChange(s + 1)), int(b), int(m_map.EntryGet(s, b)));
    }
}

int BBMgr_MPF_IECC::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || u32(index) >= TABLE_PAGES) return 0;
  block = int(m_dev_blocks - TABLE_PAGES + u32(index));
  page = 0;
  return 1;
}

BBM_REGISTER_SCHEME(BBMgr_MPF_IECC::Construct, 257, "MPF IECC", "bbm/partition/BBMgr_MPF_IECC.cpp")
