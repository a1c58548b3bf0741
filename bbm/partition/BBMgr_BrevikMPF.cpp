#include "BBMgr_BrevikMPF.h"

#include "ose.h"

BBMgr_BrevikMPF::~BBMgr_BrevikMPF() { dbgprintf("BBMgr_BrevikMPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_BrevikMPF)

void BBMgr_BrevikMPF::Initialize() {
  if (QmpInitialize(BBPartition::QMP_FORM)) QmpMarkListBuild(MARK_LIST_ENTRIES, false, ErrMsgDataWidth);
}

BBM_REGISTER_SCHEME(BBMgr_BrevikMPF::Construct, 190, "Brevik Multiple Partition style", "bbm/partition/BBMgr_BrevikMPF.cpp")
