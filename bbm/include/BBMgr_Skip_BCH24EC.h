// Scheme 251: the skip scheme under a class of its own.
#ifndef BBMGR_SKIP_BCH24EC_H
#define BBMGR_SKIP_BCH24EC_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_BCH24EC : public BBMgr_Skip {
 public:
  BBMgr_Skip_BCH24EC(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  ~BBMgr_Skip_BCH24EC() override;
};

#endif
