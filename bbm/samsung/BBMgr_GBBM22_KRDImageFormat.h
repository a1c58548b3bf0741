// Scheme 95: GBBM v2.2 with XSR partition information. Six special blocks: two blank head blocks
// and the two UPCBs from the RBA start up, the two LPCBs from the device's last block down. The
// UPCBs carry the "ULOCKPCH" headers (each naming the other), the EPIA record and the unlocked
// map; the first LPCB the "LOCKPCHD" header, the "XSRPARTI" page of "NumOfPartEntry" partitions
// and the locked map. Maps take 512-byte sectors of 127 records over the whole main area; every
// sector of a four-sector page gets the complemented EccGen3 of its bytes in its spare slot. The
// kind buffers live in the host work space (28 pages). Read and verify cover the ordinary blocks.
#ifndef BBMGR_GBBM22_KRDIMAGEFORMAT_H
#define BBMGR_GBBM22_KRDIMAGEFORMAT_H

#include "BBMgr_GBBM_Base.h"

class BBMgr_GBBM22_KRDImageFormat : public BBMgr_GBBM_Base {
 public:
  BBMgr_GBBM22_KRDImageFormat(BBM_CTOR_PARAMS)
      : BBMgr_GBBM_Base(LayoutGet(), "BBMgr_GBBM22_KRDImageFormat", BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  // Also scheme 112's.
  static const Layout& LayoutGet();
};

#endif
