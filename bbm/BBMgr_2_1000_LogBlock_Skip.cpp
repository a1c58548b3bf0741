#include "BBMgr_2_1000_LogBlock_Skip.h"

#include "ose.h"

BBMgr_2_1000_LogBlock_Skip::~BBMgr_2_1000_LogBlock_Skip() { dbgprintf("BBMgr_2_1000_LogBlock_Skip: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_2_1000_LogBlock_Skip)

void BBMgr_2_1000_LogBlock_Skip::Initialize() {
  m_zone_cnt = m_dev_blocks / ZONE_BLOCKS;
  if (m_zone_cnt == 0) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Device does not contain the correct number of blocks for this method");
    return;
  }
  BadBlockMgr::Initialize();
}

u32 BBMgr_2_1000_LogBlock_Skip::NumBlocksProgGet() {
  const u32 fit = m_dev_blocks - ZONE_SPARE_BLOCKS * m_zone_cnt;
  return m_img_blocks < fit ? m_img_blocks : fit;
}

void BBMgr_2_1000_LogBlock_Skip::BlockNumTranslate(u32 block, u32* phys) {
  const u64 zone = block / ZONE_LOGICAL_BLOCKS;
  SkipTranslateFrom(block + ZONE_SPARE_BLOCKS * zone, phys, u32(zone * ZONE_BLOCKS));
}

BBM_REGISTER_SCHEME(BBMgr_2_1000_LogBlock_Skip::Construct, 54, "1000 Logical Block Skip 2.0",
                    "bbm/BBMgr_2_1000_LogBlock_Skip.cpp")
