#include "BBMgr_Meridane_Nav_Skip.h"

#include "ose.h"

BBMgr_Meridane_Nav_Skip::~BBMgr_Meridane_Nav_Skip() { dbgprintf("BBMgr_Meridane_Nav_Skip: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Meridane_Nav_Skip)

BBM_REGISTER_SCHEME(BBMgr_Meridane_Nav_Skip::Construct, 23, "Meridane Navigation Skip", "bbm/BBMgr_Meridane_Nav_Skip.cpp")
