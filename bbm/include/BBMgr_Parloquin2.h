// Scheme 51: the management-block layout with seven block pairs and a run of three from logical
// 65, three dynamic regions from N - 1524 and a plain tail region N - 330 .. N - 1.
#ifndef BBMGR_PARLOQUIN2_H
#define BBMGR_PARLOQUIN2_H

#include "BBMgr_Parloquin2Layout.h"

class BBMgr_Parloquin2 : public BBMgr_Parloquin2Layout {
 public:
  static constexpr u32 REGIONS = 3;

  BBMgr_Parloquin2(BBM_CTOR_PARAMS) : BBMgr_Parloquin2Layout(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_Parloquin2() override;

 protected:
  bool LayoutBuild(Layout& layout) override;
};

#endif
