#include "BBMgr_Skip_MLC4.h"

#include "ose.h"

BBMgr_Skip_MLC4::~BBMgr_Skip_MLC4() { dbgprintf("BBMgr_Skip_MLC4: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MLC4)

BBM_REGISTER_SCHEME(BBMgr_Skip_MLC4::Construct, 176, "Skip bad blocks MLC4", "bbm/BBMgr_Skip_MLC4.cpp")
