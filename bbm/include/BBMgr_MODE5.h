// Scheme 72: the list-page skip scheme with the "NAND002GMODE5" page and a 16-bit count. When the
// image is smaller than the device's capacity its last block is the list block; Initialize
// selects the list block for erase and program.
#ifndef BBMGR_MODE5_H
#define BBMGR_MODE5_H

#include "BBMgr_ListPageSkip.h"

class BBMgr_MODE5 : public BBMgr_ListPageSkip {
 public:
  static const char* const m_spec_func_offset;
  static const Layout LAYOUT;

  BBMgr_MODE5(BBM_CTOR_PARAMS) : BBMgr_ListPageSkip(BBM_CTOR_ARGS, LAYOUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_MODE5() override;
};

#endif
