#include "BBMgr_Qualcomm.h"

#include "ose.h"

BBMgr_Qualcomm::~BBMgr_Qualcomm() { dbgprintf("BBMgr_Qualcomm: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Qualcomm)

BBM_REGISTER_SCHEME(BBMgr_Qualcomm::Construct, 6, "Qualcomm MSM6100 style", "bbm/BBMgr_Qualcomm.cpp")
