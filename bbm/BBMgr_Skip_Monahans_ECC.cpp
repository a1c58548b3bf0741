#include "BBMgr_Skip_Monahans_ECC.h"

#include "ose.h"

BBMgr_Skip_Monahans_ECC::~BBMgr_Skip_Monahans_ECC() { dbgprintf("BBMgr_Skip_Monahans_ECC: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_Monahans_ECC)

BBM_REGISTER_SCHEME(BBMgr_Skip_Monahans_ECC::Construct, 192, "Skip With Monahans ECC", "bbm/BBMgr_Skip_Monahans_ECC.cpp")
