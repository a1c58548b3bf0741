// Scheme 54: the device in zones of 1,024 blocks with 1,000 logical blocks each, every socket's
// bad blocks skipped from its zone's first block; no check beyond the base's.
#ifndef BBMGR_2_1000_LOGBLOCK_SKIP_H
#define BBMGR_2_1000_LOGBLOCK_SKIP_H

#include "BBMgr_1000_Logical_Block_Skip.h"

class BBMgr_2_1000_LogBlock_Skip : public BadBlockMgr {
 public:
  static constexpr u32 ZONE_BLOCKS = BBMgr_1000_Logical_Block_Skip::ZONE_BLOCKS;
  static constexpr u32 ZONE_LOGICAL_BLOCKS = BBMgr_1000_Logical_Block_Skip::ZONE_LOGICAL_BLOCKS;
  static constexpr u32 ZONE_SPARE_BLOCKS = BBMgr_1000_Logical_Block_Skip::ZONE_SPARE_BLOCKS;

  BBMgr_2_1000_LogBlock_Skip(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS), m_zone_cnt(0) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_2_1000_LogBlock_Skip() override;

  u32 m_zone_cnt;  // set by Initialize
};

#endif
