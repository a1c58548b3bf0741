// Scheme 149, "Skip with Partition style": scheme 66 with 16 slots and no mark list, whose
// partition 0 keeps its reserve selected (those blocks receive the image data of their logical
// blocks) and whose blocks outside the partitions keep the firmware's selection (unmapped, they
// are written on no socket).
#ifndef BBMGR_SKIP_PARTITION_NO_OMAP_BOOT_H
#define BBMGR_SKIP_PARTITION_NO_OMAP_BOOT_H

#include "BBPartitionScheme.h"

class BBMgr_SkipMPF_No_OMAP : public BBPartitionScheme<BBMgr_Skip> {
 public:
  BBMgr_SkipMPF_No_OMAP(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_SkipMPF_No_OMAP() override;
};

#endif
