// Scheme 65: the management-block layout with a single block and seven pairs from logical 65, two
// runs of four, and 4 or 5 dynamic regions ("Parloquin2 - language cnt") ending at the device end.
#ifndef BBMGR_PARLOQUIN2_1_H
#define BBMGR_PARLOQUIN2_1_H

#include "BBMgr_Parloquin2Layout.h"

class BBMgr_Parloquin2_1 : public BBMgr_Parloquin2Layout {
 public:
  BBMgr_Parloquin2_1(BBM_CTOR_PARAMS) : BBMgr_Parloquin2Layout(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_Parloquin2_1() override;

  u32 m_language_cnt = 0;

 protected:
  bool LayoutBuild(Layout& layout) override;
};

#endif
