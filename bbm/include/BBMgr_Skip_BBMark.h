// Scheme 60: the skip scheme with a bad-block mark the operator describes: the marker's spare
// word (and, on a 16-bit bus, which byte of it) goes into a special bad-block mark list that the
// algorithm compares during the power-up scan.
#ifndef BBMGR_SKIP_BBMARK_H
#define BBMGR_SKIP_BBMARK_H

#include "BadBlockMgr.h"

class BBMgr_Skip_BBMark : public BadBlockMgr {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 32;

  BBMgr_Skip_BBMark(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { BlockNumTranslate(block, phys, 0); }
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int HasSpecialBBmark() override { return m_bb_mark_list_p != nullptr; }
  u16* GetSpecialBBmark() override { return m_bb_mark_list_p; }
  ~BBMgr_Skip_BBMark() override;

  // As the skip scheme's: counted from `start`, error 40 on any socket past the device end.
  virtual void BlockNumTranslate(u32 block, u32* phys, u32 start);

  u16* m_bb_mark_list_p = nullptr;
};

#endif
