// Scheme 114, "X-Loader Skip": scheme 116 under another id and name.
#ifndef BBMGR_X_LOADER_SKIP_H
#define BBMGR_X_LOADER_SKIP_H

#include "BBMgr_GenericMPF.h"

class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
 public:
  BBMgr_XLoader_Skip(BBM_CTOR_PARAMS) : BBMgr_GenericMPF(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
};

#endif
