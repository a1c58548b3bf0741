#include "BBMgr_Datalight_v33.h"

#include "ose.h"

const FlashFxDbbm::Layout BBMgrDatalight_v33::LAYOUT = {24, 2, false};

BBMgrDatalight_v33::~BBMgrDatalight_v33() { dbgprintf("BBMgrDatalight_v33: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrDatalight_v33)

BBM_REGISTER_SCHEME(BBMgrDatalight_v33::Construct, 206, "Datalight FlashFX Pro 3.3", "bbm/vendor/BBMgr_Datalight_v33.cpp")
