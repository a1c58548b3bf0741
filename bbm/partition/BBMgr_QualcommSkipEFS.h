// Scheme 43, "Qualcomm MSM EFS Skip": scheme 9's layout and checks without the check of the device
// FS start block, the gap skip-mapped: the code partition's walk goes on into the gap while it
// stays below the device FS start; each gap block it cannot place is unmapped and leaves the erase
// list.
#ifndef BBMGR_QUALCOMMSKIPEFS_H
#define BBMGR_QUALCOMMSKIPEFS_H

#include "BBEfsScheme.h"

class BBMgr_QualcommSkipEFS : public BBEfsScheme {
 public:
  BBMgr_QualcommSkipEFS(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_QualcommSkipEFS() override;

 protected:
  void GapMap(u32 s) override;
};

#endif
