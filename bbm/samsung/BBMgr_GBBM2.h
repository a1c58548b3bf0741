// Scheme 33: GBBM2 with three special blocks in the RBA - UPCB#1 and UPCB#2 from the RBA start up,
// the LPCB from the device's last block down. UPCB#1 carries the "ULOCKPCH" header and the
// unlocked-area map, the LPCB the "LOCKPCHD" header and the locked-area map; UPCB#2 stays blank.
// Read and verify cover the ordinary blocks only.
//
// On large pages only the 16-bit 1,024-word layout is built; this part's 8-bit 2,048-byte pages
// end every special page with error 552 "Under development.".
#ifndef BBMGR_GBBM2_H
#define BBMGR_GBBM2_H

#include "BBMgr_GBBM_Base.h"

class BBMgr_GBBM2 : public BBMgr_GBBM_Base {
 public:
  BBMgr_GBBM2(BBM_CTOR_PARAMS) : BBMgr_GBBM_Base(LayoutGet(), "BBMgr_GBBM2", BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  static const Layout& LayoutGet();
};

#endif
