#include "BBMgr_Skip_With_ReedSolomonECC.h"

#include "ose.h"

BBMgr_Skip_With_ReedSolomonECC::~BBMgr_Skip_With_ReedSolomonECC() { dbgprintf("BBMgr_MTK6516: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_With_ReedSolomonECC)

void BBMgr_Skip_With_ReedSolomonECC::Initialize() {
  BadBlockMgr::Initialize();
  dbgprintf("BBMgr_Skip_With_Hamming_ECC::Initialize\n");
}

u32 BBMgr_Skip_With_ReedSolomonECC::NumBlocksProgGet() {
  const u32 fit = SkipBlocksProgGet();
  return fit == 0xFFFFFFFFu ? fit : fit + 1;  // no wrap to an empty job
}

int BBMgr_Skip_With_ReedSolomonECC::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  dbgprintf("m_bSetBBTable = %d\n", 1);
  return result;
}

BBM_REGISTER_SCHEME(BBMgr_Skip_With_ReedSolomonECC::Construct, 242, "Skip With ReedSolomonECC",
                    "bbm/BBMgr_Skip_With_ReedSolomonECC.cpp")
