// Scheme 203: two fixed partitions - blocks 0 to 7 hold 4 image blocks with up to 4 bad blocks,
// blocks 8 to the end hold the file system, whose image length in blocks is "Ondray FileSystem
// Partition Length". The image holds the two back to back (image blocks 0 to 3, then 4 on);
// inside each partition the image blocks are skip-mapped per socket from the partition's start.
#ifndef BBMGR_ONDRAYSKIPTYPE_H
#define BBMGR_ONDRAYSKIPTYPE_H

#include "BBBlockMap.h"
#include "BBMgr_Skip.h"

class BBMgr_OndraySkipType : public BBMgr_Skip {
 public:
  static constexpr u32 PARTS = 2;
  static constexpr u32 BOOT_BLOCKS = 8;        // partition 0: blocks 0 to 7 ...
  static constexpr u32 BOOT_IMAGE_BLOCKS = 4;  // ... for 4 image blocks
  static constexpr u32 SMALL_RESERVE = 20;     // a file-system reserve below this is its maximum of bad blocks

  BBMgr_OndraySkipType(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { BlockMapTranslate(m_blk_map, block, phys); }
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgr_OndraySkipType() override;

  u32 m_part_start[PARTS] = {};
  u32 m_part_end[PARTS] = {};
  u32 m_part_length[PARTS] = {};  // image blocks
  u32 m_part_max_bad[PARTS] = {};
  u32 m_part_bad_cnt[MAX_SOCKET_NUM][PARTS] = {};
  BBBlockMap m_blk_map;
};

#endif
