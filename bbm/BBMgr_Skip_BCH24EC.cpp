#include "BBMgr_Skip_BCH24EC.h"

#include "ose.h"

BBMgr_Skip_BCH24EC::~BBMgr_Skip_BCH24EC() { dbgprintf("BBMgr_Skip_BCH24EC: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_BCH24EC)

BBM_REGISTER_SCHEME(BBMgr_Skip_BCH24EC::Construct, 251, "Skip BCH24-EC", "bbm/BBMgr_Skip_BCH24EC.cpp")
