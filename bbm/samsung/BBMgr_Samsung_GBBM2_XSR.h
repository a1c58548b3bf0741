// Scheme 262: scheme 33 for XSR targets. Up to 31 partitions, probed from the settings, go into a
// "PARTI" page in the LPCB; the locked map's header is FE FC 00 00. On 16-bit 512-word pages each
// control page fills both halves of the main area; on 16-bit 1,024-word pages every sector of a
// special page carries the XSR main-area code (ECC_GenM) in its spare slot. This part's 8-bit
// 2,048-byte pages end every special page with error 552 "Under development.".
#ifndef BBMGR_SAMSUNG_GBBM2_XSR_H
#define BBMGR_SAMSUNG_GBBM2_XSR_H

#include "BBMgr_GBBM_Base.h"

class BBMgr_Samsung_GBBM2_XSR : public BBMgr_GBBM_Base {
 public:
  BBMgr_Samsung_GBBM2_XSR(BBM_CTOR_PARAMS)
      : BBMgr_GBBM_Base(LayoutGet(), "BBMgr_Samsung_GBBM2_XSR", BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  static const Layout& LayoutGet();
};

#endif
