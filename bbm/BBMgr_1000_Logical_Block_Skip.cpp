#include "BBMgr_1000_Logical_Block_Skip.h"

#include "ose.h"

// The bad-block marker of a 2,048-byte main area lies at spare byte 53 when the operator asks.
static constexpr u32 BBMARK_OFFSET_2K = 53;

BBMgr_1000_Logical_Block_Skip::BBMgr_1000_Logical_Block_Skip(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_zone_cnt(u16(m_dev_blocks / ZONE_BLOCKS)) {
  BBMarkerOffsetSettingApply(BBMARK_OFFSET_2K);
}

BBMgr_1000_Logical_Block_Skip::~BBMgr_1000_Logical_Block_Skip() { dbgprintf("BBMgr_1000_Logical_Block_Skip: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_1000_Logical_Block_Skip)

void BBMgr_1000_Logical_Block_Skip::Initialize() {
  if (m_zone_cnt == 0) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Device does not contain the correct number of blocks for this method");
    return;
  }
  BadBlockMgr::Initialize();
}

u32 BBMgr_1000_Logical_Block_Skip::NumBlocksProgGet() {
  const u32 fit = m_dev_blocks - ZONE_SPARE_BLOCKS * m_zone_cnt + 1;
  return m_img_blocks < fit ? m_img_blocks : fit;
}

void BBMgr_1000_Logical_Block_Skip::BlockNumTranslate(u32 block, u32* phys) {
  // Zone 0 holds logical blocks 0 to 1,000; zone z >= 1 holds 1,000 z + 1 to 1,000 z + 1,000 from
  // its first block on.
  const u64 zone = block == 0 ? 0 : (u64(block) - 1) / ZONE_LOGICAL_BLOCKS;
  const u64 position = zone == 0 ? block : u64(block) + ZONE_SPARE_BLOCKS * zone - 1;
  SkipTranslateFrom(position, phys, u32(zone * ZONE_BLOCKS));
}

int BBMgr_1000_Logical_Block_Skip::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 zone = 0; zone < m_zone_cnt; ++zone) {
      const u32 bad = BadBlocksInRange(s, zone * ZONE_BLOCKS, zone * ZONE_BLOCKS + ZONE_BLOCKS - 1);
      if (bad <= ZONE_BAD_MAX) continue;
      EvtLogPrintf("Too many bad blocks in DUT%u (Zone %u: %u blks)", s + 1, zone, bad);
      if (!SocketFail(s)) result = 1;
      break;
    }
  }
  return result;
}

BBM_REGISTER_SCHEME(BBMgr_1000_Logical_Block_Skip::Construct, 21, "1000 Logical Block Skip",
                    "bbm/BBMgr_1000_Logical_Block_Skip.cpp")
