#include "BBMgr_GenericMPF.h"

#include "ose.h"

namespace {

using PS = PartitionSettings;

const PS::Check END_CHECKS[] = {{PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN}};
// After every End check: per slot in use its Start, its Start + Length, then the order checks.
const PS::Check START_CHECKS[] = {
    {PS::CHECK_START_INVALID},    {PS::CHECK_START_LENGTH_INVALID}, {PS::CHECK_USED_AFTER_UNUSED},
    {PS::CHECK_END_BELOW_START}, {PS::CHECK_LENGTH_ABOVE_SIZE},    {PS::CHECK_OVERLAP_END},
};
const PS::Form GENERIC_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, END_CHECKS, START_CHECKS};

// The factory mark at spare words 0 and 5; a list the host has no memory for is simply not built.
const BadBlockMgr::SpecialBBMarkCode MARKS_X8[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {5, BadBlockMgr::BBMARK_LOW}, {6, BadBlockMgr::BBMARK_END}};
const BadBlockMgr::SpecialBBMarkCode MARKS_X16[] = {
    {0, BadBlockMgr::BBMARK_WORD}, {5, BadBlockMgr::BBMARK_WORD}, {6, BadBlockMgr::BBMARK_END}};

}  // namespace

BBMgr_GenericMPF::~BBMgr_GenericMPF() { dbgprintf("BBMgr_GenericMPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_GenericMPF)

void BBMgr_GenericMPF::Initialize() {
  BadBlockMgr::Initialize();
  EvtLogPrintf("Generic Multiple Partition was built on %s %s", __DATE__, __TIME__);
  if (!PartitionsRead(GENERIC_FORM)) return;
  SelectionImageParts(m_parts.Count());
  MapsTake("Not enough memory for the partition block maps");
  const SpecialBBMarkLayout layout = {MARK_LIST_ENTRIES, MARKS_X8, 3, MARKS_X16, 3, ErrMsgDataWidth, false};
  SpecialBBMarkListBuild(m_bb_mark_list_p, layout);
}

BBM_REGISTER_SCHEME(BBMgr_GenericMPF::Construct, 116, "Generic Multiple Partition", "bbm/partition/BBMgr_GenericMPF.cpp")
