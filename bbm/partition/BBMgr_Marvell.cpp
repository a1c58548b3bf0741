#include "BBMgr_Marvell.h"

#include "ose.h"

BBMgr_Marvell::~BBMgr_Marvell() { dbgprintf("BBMgr_Marvell: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Marvell)

void BBMgr_Marvell::Initialize() {
  if (!QmpInitialize(BBPartition::QMP_FORM)) return;
  SpecialBBMarkListBuild(m_bb_mark_list_p, MarksAt0And5(MARK_LIST_ENTRIES, true));
}

BBM_REGISTER_SCHEME(BBMgr_Marvell::Construct, 105, "Marvell File System", "bbm/partition/BBMgr_Marvell.cpp")
