#include "BBMgr_MTK_VRB_V306.h"

const BBMgr_MTK_VRB::Style BBMgr_MTK_VRB_V306::V306 = {nullptr, false, true};

BBM_SCHEME_CONSTRUCT(BBMgr_MTK_VRB_V306)

void BBMgr_MTK_VRB_V306::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (Fmd5()) NewDevicesNotifyRecords();
}

BBM_REGISTER_SCHEME(BBMgr_MTK_VRB_V306::Construct, 185, "MTK VRB/QD7/ZP3 Style V306", "bbm/vendor/BBMgr_MTK_VRB_V306.cpp")
