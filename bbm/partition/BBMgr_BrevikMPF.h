// Scheme 190, "Brevik Multiple Partition style": scheme 26 in a class of its own, with a 64-entry
// mark list whatever the spare size, no page-size check and the DUT wording of the shortage line.
#ifndef BBMGR_BREVIKMPF_H
#define BBMGR_BREVIKMPF_H

#include "BBPartitionScheme.h"

class BBMgr_BrevikMPF : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;

  BBMgr_BrevikMPF(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_BrevikMPF() override;
};

#endif
