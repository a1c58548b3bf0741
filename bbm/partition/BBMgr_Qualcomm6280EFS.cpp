#include "BBMgr_Qualcomm6280EFS.h"

#include "ose.h"

namespace {

const BBEfsScheme::Check CHECKS[] = {
    {BBEfsScheme::CHECK_RESERVE, "Reserved block array too small, need:%d blocks on DUT%d \n", BBEfsScheme::VALUE_BAD}};

}  // namespace

BBMgr_Qualcomm6280EFS::BBMgr_Qualcomm6280EFS(BBM_CTOR_PARAMS) : BBMgr_QualcommEFS(BBM_CTOR_ARGS, CHECKS, 1) {}

BBMgr_Qualcomm6280EFS::~BBMgr_Qualcomm6280EFS() { dbgprintf("BBMgr_Qualcomm6280EFS: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Qualcomm6280EFS)

BBM_REGISTER_SCHEME(BBMgr_Qualcomm6280EFS::Construct, 56, "Qualcomm MSM6280 EFS style",
                    "bbm/partition/BBMgr_Qualcomm6280EFS.cpp")
