/*
 * Extends scheme 66 with a block range that is mapped in pairs. Initialize reads the range before
 * the partitions, and PartitionMap uses the pair walk only in a partition that contains the whole
 * range; the others keep the base class's map.
 */
#include "BBMgr_Skip_Partition_V21.h"

#include "ose.h"

BBMgr_SkipMPF_V21::~BBMgr_SkipMPF_V21() { dbgprintf("BBMgr_SkipMPF_V21: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_SkipMPF_V21)

void BBMgr_SkipMPF_V21::Initialize() {
  BadBlockMgr::Initialize();
  m_sp_range_start = SFValueGetOptional("SWP: Special Range Start Block", RANGE_START_DEFAULT);
  m_sp_range_end = SFValueGetOptional("SWP: Special Range End Block", RANGE_END_DEFAULT);
  // Both ends are inclusive: 509 to 3708 is 3200 blocks. An odd count would let the last pair run
  // beyond the range.
  if ((m_sp_range_end - m_sp_range_start + 1) % 2) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "The special Range must have even number of blocks!");
    return;
  }
  if (!PartitionsRead(BBPartition::SMP_FORM)) return;
  SelectionReserves(0, true);
  MapsTake(BBPartition::MAPS_FAIL);
  QmpMarkListBuild(MARK_LIST_ENTRIES, false, ErrMsgDataWidth);
}

bool BBMgr_SkipMPF_V21::PartitionMap(u32 s, u32 n) {
  const Partition& p = m_parts[n];
  if (m_sp_range_start < p.start || m_sp_range_end > p.end) return BBPartitionScheme::PartitionMap(s, n);
  // The count is of bad blocks, not of the good partners lost with them; a socket whose pairs push
  // its image part past End is short all the same (ImagePartCheck).
  bool failed = false;
  const bool go = ShortageCheck(s, n, p, BadBlocksInRange(s, p.start, p.end), failed);
  if (!PartitionAssert(p)) return false;
  const auto entry = [&](u32 logical, u64 phys) {
    m_map.EntrySet(s, logical, phys <= 0xFFFFFFFFu ? u32(phys) : BBBlockMap::UNMAPPED);
  };
  u64 phys = p.start;
  for (u32 log = p.start; log <= p.end;) {
    // The last pair starts at the range's end - 1, hence the strict comparison.
    if (log >= m_sp_range_start && log < m_sp_range_end) {
      while (Listed(s, phys) || Listed(s, phys + 1)) phys += 2;
      // If the walk stands at 510 and block 511 is listed, logical 509 and 510 take 512 and 513.
      entry(log, phys);
      entry(log + 1, phys + 1);
      log += 2;
      phys += 2;
    } else {
      while (Listed(s, phys)) ++phys;
      entry(log++, phys++);
    }
  }
  // ImagePartCheck comes first in the expression so that it runs even when go is already false.
  return ImagePartCheck(s, n, p, p.start, failed) && go;
}

BBM_REGISTER_SCHEME(BBMgr_SkipMPF_V21::Construct, 215, "Skip with Partition V21 style",
                    "bbm/partition/BBMgr_Skip_Partition_V21.cpp")
