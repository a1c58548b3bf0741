#include "BBMgr_QMP_BRCM_ECC.h"

#include "ose.h"

BBMgr_QMP_BRCM_ECC::BBMgr_QMP_BRCM_ECC(BBM_CTOR_PARAMS) : BBMgr_QualcommMPF(BBM_CTOR_ARGS) {
  dbgprintf("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() { dbgprintf("BBMgr_QMP_BRCM_ECC Destruct()\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_QMP_BRCM_ECC)

void BBMgr_QMP_BRCM_ECC::Initialize() {
  dbgprintf("BBMgr_QMP_BRCM_ECC Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
}

BBM_REGISTER_SCHEME(BBMgr_QMP_BRCM_ECC::Construct, 231, "QMP with BRCM ECC", "bbm/partition/BBMgr_QMP_BRCM_ECC.cpp")
