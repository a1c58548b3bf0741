/*
 * Sets scheme 66 up once and stops at the first refused partition setting; the base class later
 * does the skip-mapping from the table read here.
 */
#include "BBMgr_Skip_Partition.h"

#include "ose.h"

BBMgr_SkipMPF::~BBMgr_SkipMPF() { dbgprintf("BBMgr_SkipMPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_SkipMPF)

void BBMgr_SkipMPF::Initialize() {
  BadBlockMgr::Initialize();
  if (!PartitionsRead(BBPartition::SMP_FORM)) return;
  SelectionReserves(0, true);
  MapsTake(BBPartition::MAPS_FAIL);
  QmpMarkListBuild(MARK_LIST_ENTRIES, false, ErrMsgDataWidth);
}

BBM_REGISTER_SCHEME(BBMgr_SkipMPF::Construct, 66, "Skip with Partition style", "bbm/partition/BBMgr_Skip_Partition.cpp")
