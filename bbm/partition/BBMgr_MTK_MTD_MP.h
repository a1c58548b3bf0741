// Scheme 213: up to 32 partitions, each given by its physical start and its data size in bytes
// (main area only); the image holds the partitions' data back to back without padding. Only image
// blocks that belong to a partition are selected, and each is translated into its partition's
// physical area past the socket's bad blocks there - every partition skips from its own start, so
// bad blocks of one partition do not shift the next. No maps: every translation is computed.
#ifndef BBMGR_MTK_MTD_MP_H
#define BBMGR_MTK_MTD_MP_H

#include "BadBlockMgr.h"
#include "PartitionSettings.h"

class BBMgr_MTK_MTD_MP : public BadBlockMgr {
 public:
  static constexpr u32 PARTS = 32;
  static constexpr u32 UNUSED = 0xFFFFFFFFu;  // a physical start not given

  BBMgr_MTK_MTD_MP(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_MTK_MTD_MP() override;

  bool IsPartitionUsed(u32 n) const { return m_part_phys_start[n] != UNUSED; }
  // The first partition in use whose image blocks hold `block`, or PARTS.
  u32 PartitionOfBlock(u32 block) const;

  u32 m_part_phys_start[PARTS] = {};  // blocks
  u32 m_part_data_size[PARTS] = {};   // image blocks
  u32 m_part_data_start[PARTS] = {};  // first image block
  PartitionSettings m_parts;
};

#endif
