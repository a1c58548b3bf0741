// Scheme 209: the skip scheme that programs logical block 0 alone, into the first good block of
// each socket: Initialize selects block 0 and deselects every block after it.
#ifndef BBMGR_BLOCK0ONLY_H
#define BBMGR_BLOCK0ONLY_H

#include "BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
 public:
  BBMgr_Block0OnlyType(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  // No reserve for bad blocks: only block 0 is ever selected.
  u32 NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_Block0OnlyType() override;
};

#endif
