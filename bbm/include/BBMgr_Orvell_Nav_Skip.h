// Scheme 150: the skip scheme, translating from block 0 without a start-block form, for 8-bit
// parts whose bad-block mark the scan compares at spare byte 5.
#ifndef BBMGR_ORVELL_NAV_SKIP_H
#define BBMGR_ORVELL_NAV_SKIP_H

#include "BadBlockMgr.h"

class BBMgr_Orvell_Nav_Skip : public BadBlockMgr {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;

  BBMgr_Orvell_Nav_Skip(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { SkipTranslateFrom(block, phys, 0); }
  BBM_SKIP_COUNTS
  int HasSpecialBBmark() override { return m_bb_mark_list_p != nullptr; }
  u16* GetSpecialBBmark() override { return m_bb_mark_list_p; }
  ~BBMgr_Orvell_Nav_Skip() override;

  u16* m_bb_mark_list_p = nullptr;
};

#endif
