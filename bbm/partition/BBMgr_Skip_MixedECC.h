// Scheme 259, "Skip with mixed ECC": scheme 26's partitions and mapping, without a mark list or a
// page-size check, and with the device's on-chip ECC expected from the start of partition 2 on
// (partition 2 unused: nowhere).
#ifndef BBMGR_SKIP_MIXEDECC_H
#define BBMGR_SKIP_MIXEDECC_H

#include "BBPartitionScheme.h"

class BBMgr_Skip_MixedECC : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  BBMgr_Skip_MixedECC(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_SKT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override { QmpInitialize(BBPartition::QMP_FORM); }
  int QueryExpOnChipECCState(int block) override;
  ~BBMgr_Skip_MixedECC() override;
};

#endif
