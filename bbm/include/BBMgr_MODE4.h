// Scheme 53: the list-page skip scheme with the "NAND128MMODE4" page, an 8-bit count.
#ifndef BBMGR_MODE4_H
#define BBMGR_MODE4_H

#include "BBMgr_ListPageSkip.h"

class BBMgr_MODE4 : public BBMgr_ListPageSkip {
 public:
  static const char* const m_spec_func_offset;
  static const Layout LAYOUT;

  BBMgr_MODE4(BBM_CTOR_PARAMS) : BBMgr_ListPageSkip(BBM_CTOR_ARGS, LAYOUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_MODE4() override;
};

#endif
