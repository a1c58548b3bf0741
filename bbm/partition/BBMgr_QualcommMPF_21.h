// Scheme 115, "Qualcomm Multiple Partition v2.1" (also registered as 266, "QMP v2.1 Enhance"): the
// QMP v2.1 partitions and data offset of BBQmp21Partitions; on a 16-bit bus "BB Mark position"
// counts bytes.
#ifndef BBMGR_QUALCOMMMPF_21_H
#define BBMGR_QUALCOMMMPF_21_H

#include "BBQmp21Partitions.h"

class BBMgr_QualcommMPF_21 : public BBQmp21Partitions {
 public:
  BBMgr_QualcommMPF_21(BBM_CTOR_PARAMS) : BBQmp21Partitions(BBM_CTOR_ARGS, false) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  ~BBMgr_QualcommMPF_21() override;
};

#endif
