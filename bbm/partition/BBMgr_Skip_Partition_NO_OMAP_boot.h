// Scheme 149, "Skip with Partition style": scheme 66 with 16 slots and no mark list, whose
// partition 0 keeps its reserve selected (those blocks receive the image data of their logical
// blocks) and whose blocks outside the partitions keep the firmware's selection (unmapped, they
// are written on no socket). Every block of partition 0 thus carries image data: a socket needs
// all of them good there, or its last ones would land on partition 1's blocks.
#ifndef BBMGR_SKIP_PARTITION_NO_OMAP_BOOT_H
#define BBMGR_SKIP_PARTITION_NO_OMAP_BOOT_H

#include "BBPartitionScheme.h"

class BBMgr_SkipMPF_No_OMAP : public BBPartitionScheme<BBMgr_Skip> {
 public:
  BBMgr_SkipMPF_No_OMAP(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_SkipMPF_No_OMAP() override;

 protected:
  bool PartitionMap(u32 s, u32 n) override;
};

#endif
