#include "BBMgr_None.h"

#include "ose.h"

// The bad-block marker of a 2,048-byte main area lies at spare byte 48 when the operator asks.
static constexpr u32 BBMARK_OFFSET_2K = 48;

BBMgr_None::BBMgr_None(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) { BBMarkerOffsetSettingApply(BBMARK_OFFSET_2K); }

BBMgr_None::~BBMgr_None() { dbgprintf("BBMgr_None: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_None)

void BBMgr_None::BlockNumTranslate(u32 block, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = block;
}

u32 BBMgr_None::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

BBM_REGISTER_SCHEME(BBMgr_None::Construct, 0, "None", "bbm/BBMgr_None.cpp")
