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

BBM_REGISTER_SCHEME(BBMgr_SkipMPF_No_OMAP::Construct, 149, "Skip with Partition style",
                    "bbm/partition/BBMgr_Skip_Partition_NO_OMAP_boot.cpp")
