/*
 * Runs scheme 66's setup without a mark list, and overrides the map of partition 0 only, so that
 * its reserve counts as image.
 */
#include "BBMgr_Skip_Partition_NO_OMAP_boot.h"

#include "ose.h"

BBMgr_SkipMPF_No_OMAP::~BBMgr_SkipMPF_No_OMAP() { dbgprintf("BBMgr_SkipMPF_No_OMAP: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_SkipMPF_No_OMAP)

void BBMgr_SkipMPF_No_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  if (!PartitionsRead(BBPartition::SMP16_FORM)) return;
  SelectionReserves(1, false);
  MapsTake(BBPartition::MAPS_FAIL);
}

bool BBMgr_SkipMPF_No_OMAP::PartitionMap(u32 s, u32 n) {
  if (n != 0) return BBPartitionScheme::PartitionMap(s, n);
  // Partition 0's reserve is programmed too: its image part is the whole partition.
  Partition whole = m_parts[0];
  // Only the local copy changes, so m_parts keeps the operator's length. With size 10 and length
  // 6, the map now needs 10 good blocks.
  whole.length = whole.size;
  SkipRule rule;
  rule.start = whole.start;
  return PartitionSkipMap(s, n, whole, rule, whole.start, whole.start);
}

BBM_REGISTER_SCHEME(BBMgr_SkipMPF_No_OMAP::Construct, 149, "Skip with Partition style",
                    "bbm/partition/BBMgr_Skip_Partition_NO_OMAP_boot.cpp")
