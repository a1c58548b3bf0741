// Scheme 136, "Infinion Multiple Partitions style": scheme 26 with the settings "IMP Partition 1
// Start" .. "IMP Partition 16 Length", no page-size check and a fixed 55-entry mark list (spare
// bytes 0, 52 and 53 on an 8-bit bus, words 0, 26 and 27 on a 16-bit bus), used only on pages of
// more than 512 words.
#ifndef BBMGR_INFINIONMPF_H
#define BBMGR_INFINIONMPF_H

#include "BBPartitionScheme.h"

class BBMgr_InfinionMPF : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 55;

  BBMgr_InfinionMPF(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  int HasSpecialBBmark() override { return m_page_size > 512 && m_bb_mark_list_p; }
  ~BBMgr_InfinionMPF() override;
};

#endif
