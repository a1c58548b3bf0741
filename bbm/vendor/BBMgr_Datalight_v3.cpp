#include "BBMgr_Datalight_v3.h"

#include "ose.h"

BBMgrDatalight_v3::~BBMgrDatalight_v3() { dbgprintf("BBMgrDatalight_v3: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrDatalight_v3)

BBM_REGISTER_SCHEME(BBMgrDatalight_v3::Construct, 76, "Datalight FlashFX Pro 3.0", "bbm/vendor/BBMgr_Datalight_v3.cpp")
