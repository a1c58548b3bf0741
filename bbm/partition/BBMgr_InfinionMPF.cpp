#include "BBMgr_InfinionMPF.h"

#include "ose.h"

namespace {

using PS = PartitionSettings;

const PS::Form IMP_FORM = {"IMP Partition ", 1, 16, PS::QMP_FIELDS, BBPartition::END_CHECKS, BBPartition::ORDER_CHECKS};

// On a 16-bit bus the list ends at word 28; the entries after it are not compared.
const BadBlockMgr::SpecialBBMarkCode MARKS_X8[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {52, BadBlockMgr::BBMARK_LOW}, {53, BadBlockMgr::BBMARK_LOW}};
const BadBlockMgr::SpecialBBMarkCode MARKS_X16[] = {{0, BadBlockMgr::BBMARK_WORD},
                                                    {26, BadBlockMgr::BBMARK_WORD},
                                                    {27, BadBlockMgr::BBMARK_WORD},
                                                    {28, BadBlockMgr::BBMARK_END}};

}  // namespace

BBMgr_InfinionMPF::~BBMgr_InfinionMPF() { dbgprintf("BBMgr_InfinionMPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_InfinionMPF)

void BBMgr_InfinionMPF::Initialize() {
  if (!QmpInitialize(IMP_FORM)) return;
  const SpecialBBMarkLayout layout = {MARK_LIST_ENTRIES, MARKS_X8, 3, MARKS_X16, 4, ErrMsgDataWidth, true};
  SpecialBBMarkListBuild(m_bb_mark_list_p, layout);
}

BBM_REGISTER_SCHEME(BBMgr_InfinionMPF::Construct, 136, "Infinion Multiple Partitions style",
                    "bbm/partition/BBMgr_InfinionMPF.cpp")
