// Scheme 242: the skip scheme counting one logical block more for every job. A socket with the
// maximum of bad blocks cannot hold that block: its translation is error 40, as the skip
// scheme's is for any block past the device end.
#ifndef BBMGR_SKIP_WITH_REEDSOLOMONECC_H
#define BBMGR_SKIP_WITH_REEDSOLOMONECC_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_With_ReedSolomonECC : public BBMgr_Skip {
 public:
  BBMgr_Skip_With_ReedSolomonECC(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_With_ReedSolomonECC() override;

  // Exchanges the two bytes of every 16-bit word of the first `len` bytes in place.
  virtual void SwapBuff(u8* buf, u32 len) { BytePairsSwap(buf, len); }
};

#endif
