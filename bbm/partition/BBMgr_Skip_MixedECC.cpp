#include "BBMgr_Skip_MixedECC.h"

#include "ose.h"

BBMgr_Skip_MixedECC::~BBMgr_Skip_MixedECC() { dbgprintf("BBMgr_Skip_MixedECC: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MixedECC)

int BBMgr_Skip_MixedECC::QueryExpOnChipECCState(int block) {
  // Partition 2's Start, 0xFFFFFFFF when unused: no block reaches it.
  const u32 first = m_parts.Count() > 1 ? m_parts[1].start : PartitionSettings::UNUSED;
  return OnChipEccFrom(u32(block), first);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_MixedECC::Construct, 259, "Skip with mixed ECC", "bbm/partition/BBMgr_Skip_MixedECC.cpp")
