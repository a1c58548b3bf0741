#include "BBMgr_Monahans_InternalECC.h"

BBM_SCHEME_CONSTRUCT(BBMgr_Monahans_InternalECC)

BBM_REGISTER_SCHEME(BBMgr_Monahans_InternalECC::Construct, 230, "Monahans with InternalECC",
                    "bbm/vendor/BBMgr_Monahans_InternalECC.cpp")
