// Scheme 21: the device in zones of 1,024 blocks with 1,000 logical blocks each, every socket's
// bad blocks skipped from its zone's first block; the first zone takes one logical block more,
// and a socket with more than 22 bad blocks in a zone fails.
#ifndef BBMGR_1000_LOGICAL_BLOCK_SKIP_H
#define BBMGR_1000_LOGICAL_BLOCK_SKIP_H

#include "BadBlockMgr.h"

class BBMgr_1000_Logical_Block_Skip : public BadBlockMgr {
 public:
  static constexpr u32 ZONE_BLOCKS = 1024;
  static constexpr u32 ZONE_LOGICAL_BLOCKS = 1000;
  static constexpr u32 ZONE_SPARE_BLOCKS = ZONE_BLOCKS - ZONE_LOGICAL_BLOCKS;  // absorb the zone's bad blocks
  static constexpr u32 ZONE_BAD_MAX = 22;

  BBMgr_1000_Logical_Block_Skip(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgr_1000_Logical_Block_Skip() override;

  u16 m_zone_cnt;
};

#endif
