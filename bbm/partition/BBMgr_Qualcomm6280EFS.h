// Scheme 56, "Qualcomm MSM6280 EFS style": scheme 9 with one socket check instead of its three -
// more bad blocks than the maximum or than the padding - and no check of the device FS start
// block.
#ifndef BBMGR_QUALCOMM6280EFS_H
#define BBMGR_QUALCOMM6280EFS_H

#include "BBMgr_QualcommEFS.h"

class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
 public:
  BBMgr_Qualcomm6280EFS(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_Qualcomm6280EFS() override;
};

#endif
