#include "BBMgr_GenericMPF.h"

#include "ose.h"

namespace {

using PS = PartitionSettings;

// After every End check: per slot in use its Start, its Start + Length, then the order checks.
const PS::Check START_CHECKS[] = {
    {PS::CHECK_START_INVALID},    {PS::CHECK_START_LENGTH_INVALID}, {PS::CHECK_USED_AFTER_UNUSED},
    {PS::CHECK_END_BELOW_START}, {PS::CHECK_LENGTH_ABOVE_SIZE},    {PS::CHECK_OVERLAP_END},
};
const PS::Form GENERIC_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, BBPartition::END_CHECKS, START_CHECKS};

}  // namespace

BBMgr_GenericMPF::~BBMgr_GenericMPF() { dbgprintf("BBMgr_GenericMPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_GenericMPF)

void BBMgr_GenericMPF::Initialize() {
  BadBlockMgr::Initialize();
  EvtLogPrintf("Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
  if (!PartitionsRead(GENERIC_FORM)) return;
  SelectionImageParts(m_parts.Count());
  MapsTake(BBPartition::MAPS_FAIL);
  // A list the host has no memory for is simply not built.
  SpecialBBMarkListBuild(m_bb_mark_list_p, MarksAt0And5(MARK_LIST_ENTRIES, false));
}

BBM_REGISTER_SCHEME(BBMgr_GenericMPF::Construct, 116, "Generic Multiple Partition", "bbm/partition/BBMgr_GenericMPF.cpp")
