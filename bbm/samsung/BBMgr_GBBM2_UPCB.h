// Scheme 28: scheme 33 for devices whose large pages carry control pages partly taken from the
// image. On large pages (16-bit 1,024-word and this part's 8-bit 2,048-byte pages) both UPCBs
// carry the "ULOCKPCH" header on the image's first page, each naming the other, and the LPCB's
// first page is built on the image block after UPCB#2 or on the image's last device block
// ("LPCB location in image file"). Read and verify cover the special blocks, compared with the
// image.
#ifndef BBMGR_GBBM2_UPCB_H
#define BBMGR_GBBM2_UPCB_H

#include "BBMgr_GBBM_Base.h"

class BBMgr_GBBM2_UPCB : public BBMgr_GBBM_Base {
 public:
  BBMgr_GBBM2_UPCB(BBM_CTOR_PARAMS) : BBMgr_GBBM_Base(LayoutGet(), "BBMgr_GBBM2_UPCB", BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  static const Layout& LayoutGet();

  void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
  // Image mode data of any page of the image: in the job's window when the page lies wholly inside
  // it, else fetched from the host into the scheme's page.
  virtual void PageDataGetExtra(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);

 protected:
  void LpcbImageGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
};

#endif
