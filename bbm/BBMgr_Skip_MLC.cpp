#include "BBMgr_Skip_MLC.h"

#include "ose.h"

BBMgr_Skip_MLC::~BBMgr_Skip_MLC() { dbgprintf("BBMgr_Skip_MLC: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MLC)

BBM_REGISTER_SCHEME(BBMgr_Skip_MLC::Construct, 98, "Skip Bad Blocks for MLC", "bbm/BBMgr_Skip_MLC.cpp")
