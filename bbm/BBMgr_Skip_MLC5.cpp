#include "BBMgr_Skip_MLC5.h"

#include "ose.h"

BBMgr_Skip_MLC5::~BBMgr_Skip_MLC5() { dbgprintf("BBMgr_Skip_MLC5: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MLC5)

BBM_REGISTER_SCHEME(BBMgr_Skip_MLC5::Construct, 186, "Skip bad blocks MLC5", "bbm/BBMgr_Skip_MLC5.cpp")
