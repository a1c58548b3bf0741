// Scheme 9, "Qualcomm MSM6100 EFS style": the EFS layout of BBEfsScheme with the gap unmapped and
// three socket checks - too many bad blocks, a bad device FS start block, too many bad blocks at
// or below the device FS start for the padding.
#ifndef BBMGR_QUALCOMMEFS_H
#define BBMGR_QUALCOMMEFS_H

#include "BBEfsScheme.h"

class BBMgr_QualcommEFS : public BBEfsScheme {
 public:
  BBMgr_QualcommEFS(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_QualcommEFS() override;

 protected:
  // For schemes with other checks.
  BBMgr_QualcommEFS(BBM_CTOR_PARAMS, const Check* checks, u32 check_count)
      : BBEfsScheme(BBM_CTOR_ARGS, checks, check_count) {}
};

#endif
