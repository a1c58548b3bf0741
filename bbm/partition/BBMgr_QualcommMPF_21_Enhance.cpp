// Scheme 266, "QMP v2.1 Enhance": scheme 115's class under its own id and name.
#include "BBMgr_QualcommMPF_21.h"

BBM_REGISTER_SCHEME(BBMgr_QualcommMPF_21::Construct, 266, "QMP v2.1 Enhance", "bbm/partition/BBMgr_QualcommMPF_21_Enhance.cpp")
