// Scheme 134, "Skip_MX31": devices for an i.MX31 boot loader that keeps its boot structure in
// the last four blocks. Logical blocks below n - max are skip-mapped; the last four logical
// blocks go to the four highest good blocks, from the top down; the blocks between are left out
// of the job. Pages 0..7 of each of the four top blocks carry the socket's copy of the image's
// boot structure (logical block n - 4), re-pointed at the socket's blocks, with the i.MX31 NAND
// controller's Hamming codes recomputed in sectors 0..11: 3 bytes of the 512 data bytes at
// sector bytes 518..520, 2 bytes of spare bytes 512..514 at 521..522.
//
// The structure is eight pages of 2,112 bytes (0x4200), four 528-byte sectors a page; logical
// offsets above 512 lie 16 bytes further on. The work space holds five such areas (84,480 bytes).
#ifndef BBMGR_SKIP_MX31_H
#define BBMGR_SKIP_MX31_H

#include "BBImxBootScheme.h"

class BBMgr_Skip_MX31 : public BBImxBootScheme {
 public:
  static constexpr u32 AREA_BYTES = 0x4200;
  static constexpr u32 STRUCTURE_PAGES = 8;
  static constexpr u32 SECTOR_GAP = 16;
  static constexpr u32 CODED_SECTORS = 12;
  static constexpr u32 SECTOR_BYTES = 528;
  static constexpr u32 CODE_512_AT = 518;
  static constexpr u32 SPARE_DATA_AT = 512;
  static constexpr u32 SPARE_DATA_BYTES = 3;
  static constexpr u32 CODE_3_AT = 521;
  static constexpr u32 MARKER_OFFSET_2K = 48;

  BBMgr_Skip_MX31(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Skip_MX31() override;

  // The 24-bit code of 512 data bytes and the 10-bit code of 3 spare bytes.
  static u32 make_ecc_512byte(const u8* data);
  static u32 make_ecc_3byte(const u8* data);

 protected:
  void CopyFinish(u32 s, u8* copy) override;
};

#endif
