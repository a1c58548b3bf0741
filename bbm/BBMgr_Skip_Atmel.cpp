// Scheme 181: the skip scheme under a second id and name.
#include "BBMgr_Skip.h"

BBM_REGISTER_SCHEME(BBMgr_Skip::Construct, 181, "Skip with Atmel BBM Largepage", "bbm/BBMgr_Skip_Atmel.cpp")
