// Scheme 105, "Marvell File System": scheme 26 without the page-size check and the mark settings,
// with a fixed 9-entry mark list: the factory mark in spare word 0 and 5, whatever the page size.
#ifndef BBMGR_MARVELL_H
#define BBMGR_MARVELL_H

#include "BBPartitionScheme.h"

class BBMgr_Marvell : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 9;

  BBMgr_Marvell(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_Marvell() override;
};

#endif
