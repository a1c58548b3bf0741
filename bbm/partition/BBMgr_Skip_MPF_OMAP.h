// Scheme 217, "Qualcomm Multiple Partition style": scheme 26 in a class of its own, whose mark
// list is as long as the page size says (16 entries on 512-byte pages, 64 on 2,048, 224 on 4,096)
// and which refuses no page size.
#ifndef BBMGR_SKIP_MPF_OMAP_H
#define BBMGR_SKIP_MPF_OMAP_H

#include "BBPartitionScheme.h"

class BBMgr_Skip_MPF_OMAP : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  BBMgr_Skip_MPF_OMAP(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_SKT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_Skip_MPF_OMAP() override;
};

#endif
