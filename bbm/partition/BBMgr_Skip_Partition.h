// Scheme 66, "Skip with Partition style", the SMP master: "SMP Partition Number" partitions (at
// most 28) whose bounds are given in pages ("SMP Partition 1 Start" ..; Start and End rounded down
// to their block, Length up to whole blocks), each skip-mapped per socket from its own first
// block. Each partition's reserve (the blocks after its image part) leaves the program selection,
// from its end down, then every block outside the partitions; a socket short of good blocks in a
// partition is failed (DUT wording) and the others go on. The mark list is scheme 26's, of 64
// entries.
#ifndef BBMGR_SKIP_PARTITION_H
#define BBMGR_SKIP_PARTITION_H

#include "BBPartitionScheme.h"

class BBMgr_SkipMPF : public BBPartitionScheme<BBMgr_Skip> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;

  BBMgr_SkipMPF(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_SkipMPF() override;
};

#endif
