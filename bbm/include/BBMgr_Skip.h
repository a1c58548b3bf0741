// Scheme 1 (also registered as 181): each socket's bad blocks are skipped, so logical block b goes
// to the socket's (b + 1)-th good block. The base of most multi-partition and controller-ECC
// schemes.
#ifndef BBMGR_SKIP_H
#define BBMGR_SKIP_H

#include "BadBlockMgr.h"

class BBMgr_Skip : public BadBlockMgr {
 public:
  BBMgr_Skip(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void BlockNumTranslate(u32 block, u32* phys) override { BlockNumTranslate(block, phys, 0); }
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_Skip() override;

  // The skip translation counted from `start`; a result at or past the device end is error 40 on
  // any socket, active or not.
  virtual void BlockNumTranslate(u32 block, u32* phys, u32 start);
};

#endif
