#include "BBMgr_Skip_TQ_BBT_MPF.h"

#include "ose.h"

namespace {

using PS = PartitionSettings;
// An End at or past the device is refused for every slot that gives one, in use or not. A Length
// larger than End - Start + 1 would map image blocks past the partition's end.
const PS::Check TQ_MPF_READ[] = {{PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN}};
const PS::Check TQ_MPF_TABLE[] = {{PS::CHECK_START_INVALID},
                                  {PS::CHECK_START_LENGTH_INVALID},
                                  {PS::CHECK_END_BELOW_START, PS::SCOPE_USED, "Partition Length is invalid value."},
                                  {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_USED, "Partition Length is invalid value."}};
const PS::Form TQ_MPF = {"QMP Partition ", 1, BBMgr_TQ_BBT_MPF::PARTITIONS, PS::QMP_ATTRIBUTE_FIELDS, TQ_MPF_READ,
                         TQ_MPF_TABLE};

}  // namespace

BBMgr_TQ_BBT_MPF::BBMgr_TQ_BBT_MPF(BBM_CTOR_PARAMS)
    : BBMgr_TQ_Table(BBM_CTOR_ARGS, BB_ERROR(EXC_CONFIG, "Not supported NAND GEOMETRY ")) {}

BBMgr_TQ_BBT_MPF::~BBMgr_TQ_BBT_MPF() { dbgprintf("BBMgr_TQ_BBT_MPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_TQ_BBT_MPF)

void BBMgr_TQ_BBT_MPF::Initialize() {
  BadBlockMgr::Initialize();
  m_hw_ecc = 0;
  if (!BBM_REQUIRED_SETTING("Hardware ECC", &m_hw_ecc)) return;
  TableInitialize(m_text, sizeof m_text);
  if (!BBM_PARTITIONS_READ(m_parts, TQ_MPF)) return;
  const u32 n = m_dev_blocks;
  SectorSelRangeSet(1, 0, n, false);
  for (u32 i = 0; i < m_parts.Count(); ++i) {
    if (!IsPartitionUsed(i)) continue;
    const PS::Partition& p = m_parts[i];
    SectorSelRangeSet(1, p.start, p.start + p.length, true);
  }
  m_flashapi_p->SectorSelSet(1, n - 1, true);
  m_flashapi_p->SectorSelSet(1, n - 2, true);
  m_flashapi_p->SectorSelUpdate();
  WorkSpaceTake(m_text, sizeof m_text, __LINE__, LM_SRC_FILE);
}

int BBMgr_TQ_BBT_MPF::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  int failed = 0;
  m_log2phys.UnmappedFill();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < PARTITIONS; ++i) {
      m_part_bad[s][i] = 0;
      if (!IsPartitionUsed(i)) continue;
      const PS::Partition& p = m_parts[i];
      const u32 count = BadBlocksInRange(s, p.start, p.end);
      m_part_bad[s][i] = count;
      if (count > p.size - p.length) {
        EvtLogPrintf("Not enough blocks in partition %u on DUT%u \n", i, SocketNumChange(s + 1));
        if (!SocketFail(s)) failed = 1;
      }
      // Every logical block of the partition from its own good blocks on, the image's and the
      // rest (those may lie past the partition's end; they are not programmed).
      SkipRule rule;
      rule.start = p.start;
      BlockMapSkipSet(m_log2phys, s, p.start, p.size, p.start, rule);
    }
  }
  TableBlocksPlace();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 i = 0; i < PARTITIONS; ++i)
      if (IsPartitionUsed(i) && !TableBlocksCheck(s, m_parts[i].start, m_parts[i].length)) failed = 1;
  TablePagesBuild();
  return failed;
}

BBM_REGISTER_SCHEME(BBMgr_TQ_BBT_MPF::Construct, 244, "Skip_TQ_BBT_MPF", "bbm/partition/BBMgr_Skip_TQ_BBT_MPF.cpp")
