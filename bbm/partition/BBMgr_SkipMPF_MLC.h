// Scheme 153, "Multiple Parition Skip for MLC": scheme 190 whose program job leaves every page
// whose image data, main and spare area, is all FFh unprogrammed on all sockets, so that it stays
// erased; verify and read compare it with the image's FFh.
#ifndef BBMGR_SKIPMPF_MLC_H
#define BBMGR_SKIPMPF_MLC_H

#include "BBPartitionScheme.h"

class BBMgr_SkipMPF_MLC : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;

  BBMgr_SkipMPF_MLC(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_SkipMPF_MLC() override;

 private:
  u8* m_ff_page_p;  // an erased page, main and spare area, for the compare (heap)
};

#endif
