// Scheme 185: scheme 178 in its V306 revision. A B-image may close the code partitions (a U-image
// may then stand before it), bit 6 asks for block tables in mode 1 as bit 0 does, the extended
// header is patched in place in each block's own image page while pages are served, the FMD 5
// replacement records are reset for every new set of devices, and nothing goes to the debug
// console.
#ifndef BBMGR_MTK_VRB_V306_H
#define BBMGR_MTK_VRB_V306_H

#include "BBMgr_MTK_VRB.h"

class BBMgr_MTK_VRB_V306 : public BBMgr_MTK_VRB {
 public:
  static const Style V306;

  BBMgr_MTK_VRB_V306(BBM_CTOR_PARAMS) : BBMgr_MTK_VRB(BBM_CTOR_ARGS, V306) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void NewDevicesNotify() override;
};

#endif
