/*
 * Supplies the construction function and the registry entry for scheme 114.
 */
#include "BBMgr_X-Loader_Skip.h"

BBM_SCHEME_CONSTRUCT(BBMgr_XLoader_Skip)

BBM_REGISTER_SCHEME(BBMgr_XLoader_Skip::Construct, 114, "X-Loader Skip", "bbm/partition/BBMgr_X-Loader_Skip.cpp")
