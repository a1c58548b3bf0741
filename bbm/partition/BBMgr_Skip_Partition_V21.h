// Scheme 215, "Skip with Partition V21 style": scheme 66 with a special block range ("SWP: Special
// Range Start Block" .. "SWP: Special Range End Block", 509 .. 3708 by default, an even number of
// blocks) mapped in pairs: inside the partition that holds the whole range, the logical blocks of
// the range take pairs of consecutive good blocks (a pair with a listed bad block is passed over
// whole), from wherever the walk stands at the range's start.
#ifndef BBMGR_SKIP_PARTITION_V21_H
#define BBMGR_SKIP_PARTITION_V21_H

#include "BBPartitionScheme.h"

class BBMgr_SkipMPF_V21 : public BBPartitionScheme<BBMgr_Skip> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;
  static constexpr u32 RANGE_START_DEFAULT = 509;
  static constexpr u32 RANGE_END_DEFAULT = 3708;

  BBMgr_SkipMPF_V21(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_SkipMPF_V21() override;

 protected:
  bool PartitionMap(u32 s, u32 n) override;

 private:
  bool Listed(u32 s, u64 block) const { return block <= 0xFFFFFFFFu && BadBlocksInRange(s, u32(block), u32(block)); }

  u32 m_sp_range_start = RANGE_START_DEFAULT;
  u32 m_sp_range_end = RANGE_END_DEFAULT;
};

#endif
