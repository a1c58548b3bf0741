// Scheme 169: scheme 127 with the operator's limit on the bad blocks inside the boot area
// ("# of Allowable Bad Blocks in Boot Area", the reserve's size when not given).
#ifndef BBMGR_QEV_NO_MAP_CONFIG_H
#define BBMGR_QEV_NO_MAP_CONFIG_H

#include "BBMgr_QEV_No_Map.h"

class BBMgrQEV_No_Map_Config : public BBMgrQEV_No_Map {
 public:
  static const LimitRule CONFIG_LIMIT;

  BBMgrQEV_No_Map_Config(BBM_CTOR_PARAMS) : BBMgrQEV_No_Map(BBM_CTOR_ARGS, CONFIG_LIMIT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
};

#endif
