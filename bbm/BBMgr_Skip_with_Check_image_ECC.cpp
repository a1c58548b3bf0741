#include "BBMgr_Skip_with_Check_image_ECC.h"

#include "ose.h"

BBMgr_Skip_with_Check_image_ECC::~BBMgr_Skip_with_Check_image_ECC() {
  dbgprintf("BBMgr_Skip_with_Check_image_ECC: dtor\n");
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_with_Check_image_ECC)

void BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(u32 block, u32* phys, u32 start) {
  if (block == 0) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = 0;
    return;
  }
  BBMgr_Skip::BlockNumTranslate(block, phys, start);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_with_Check_image_ECC::Construct, 254, "Skip with Check image ECC",
                    "bbm/BBMgr_Skip_with_Check_image_ECC.cpp")
