#include "BBMgr_Skip_MLC2.h"

#include "ose.h"

BBMgr_Skip_MLC2::~BBMgr_Skip_MLC2() { dbgprintf("BBMgr_Skip_MLC2: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MLC2)

BBM_REGISTER_SCHEME(BBMgr_Skip_MLC2::Construct, 138, "Skip bad blocks MLC2", "bbm/BBMgr_Skip_MLC2.cpp")
