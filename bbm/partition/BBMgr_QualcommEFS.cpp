#include "BBMgr_QualcommEFS.h"

#include "ose.h"

namespace {

const BBEfsScheme::Check CHECKS[] = {BBEfsScheme::CHECK_TOO_MANY_ROW, BBEfsScheme::CHECK_FS_START_ROW,
                                     BBEfsScheme::CHECK_PADDING_ROW};

}  // namespace

BBMgr_QualcommEFS::BBMgr_QualcommEFS(BBM_CTOR_PARAMS) : BBEfsScheme(BBM_CTOR_ARGS, CHECKS, 3) {}

BBMgr_QualcommEFS::~BBMgr_QualcommEFS() { dbgprintf("BBMgr_QualcommEFS: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_QualcommEFS)

BBM_REGISTER_SCHEME(BBMgr_QualcommEFS::Construct, 9, "Qualcomm MSM6100 EFS style", "bbm/partition/BBMgr_QualcommEFS.cpp")
