#include "BBMgr_Skip.h"

#include "ose.h"

BBMgr_Skip::~BBMgr_Skip() { dbgprintf("BBMgr_Skip: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip)

void BBMgr_Skip::BlockNumTranslate(u32 block, u32* phys, u32 start) {
  SkipRule rule;
  rule.start = start;
  SkipTranslate(block, phys, rule);
}

BBM_REGISTER_SCHEME(BBMgr_Skip::Construct, 1, "Skip Bad Blocks", "bbm/BBMgr_Skip.cpp")
