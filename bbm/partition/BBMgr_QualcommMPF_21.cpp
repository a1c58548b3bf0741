#include "BBMgr_QualcommMPF_21.h"

#include "ose.h"

BBMgr_QualcommMPF_21::~BBMgr_QualcommMPF_21() { dbgprintf("BBMgr_QualcommMPF_21: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_QualcommMPF_21)

BBM_REGISTER_SCHEME(BBMgr_QualcommMPF_21::Construct, 115, "Qualcomm Multiple Partition v2.1",
                    "bbm/partition/BBMgr_QualcommMPF_21.cpp")
