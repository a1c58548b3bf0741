#include "BBMgr_Monahans.h"

BBM_SCHEME_CONSTRUCT(BBMgr_Monahans)

BBM_REGISTER_SCHEME(BBMgr_Monahans::Construct, 108, "Monahans BBM", "bbm/vendor/BBMgr_Monahans.cpp")
