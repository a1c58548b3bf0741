// Scheme 221, "Brevik Multiple Partition V2 style": scheme 190 with a valid-page count for the
// partitions from the fifth on ("QMP Partition 5 validpagecnt" ..., pages from the first page of
// the partition's Start block): the pages after it in the partition's last image block are left
// unprogrammed on every socket. A read job compares with the whole image.
#ifndef BBMGR_BREVIKMPF_V2_H
#define BBMGR_BREVIKMPF_V2_H

#include "BBPartitionScheme.h"

class BBMgr_BrevikMPF_V2 : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;
  static constexpr u32 FIRST_COUNTED = 4;  // partition 5, the first with a valid-page count
  static constexpr u32 SLOTS = 16;

  BBMgr_BrevikMPF_V2(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_BrevikMPF_V2() override;

 private:
  // The valid-page counts; false after an error.
  bool ValidPagesRead();

  u32 m_part_valid_pages[SLOTS] = {};
  u32 m_part_count = 0;  // the partitions in use, from partition 1 on
};

#endif
