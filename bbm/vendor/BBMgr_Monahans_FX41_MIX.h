// Scheme 236: one device shared by two registered schemes that it builds itself through the
// registry. The Monahans relocation-table scheme (108) owns the front M blocks, where the boot
// loader lives, and its reserved area of the top X blocks; the 4.1 flash-driver scheme (210)
// manages the blocks between them as a device of its own, numbered from 0:
//
//   0 .. M - 1           front: image blocks at their numbers, bad ones at 108's replacement;
//                        block 0's last page is 108's relocation table
//   M .. D - X - 1       the flash driver's blocks 0 .. D - X - M - 1; its two header blocks are
//                        the composite's logical blocks F + M - 2 and F + M - 1 (F: the driver's
//                        blocks to program, its header pair included)
//   D - X .. D - 1       108's reserved area, where the front's replacements come from
//
// Every bad block is reported to 108 (its table lists them all and counts them against X); one in
// the middle area also reaches 210, in 210's numbering. The header pages carry an 8-byte tag in
// the first spare bytes, and the device's on-chip ECC is asked for outside the front area.
#ifndef BBMGR_MONAHANS_FX41_MIX_H
#define BBMGR_MONAHANS_FX41_MIX_H

#include "BadBlockMgr.h"

class BBMgr_Monahans_FX41_MIX : public BadBlockMgr {
 public:
  static constexpr u32 MONAHANS_ID = 108;
  static constexpr u32 FX41_ID = 210;
  static constexpr u32 MONAHANS_BLOCKS_PRESET = 6;
  static constexpr u32 MAIN_BYTES = 2048;  // the only page size the layout is made for
  static constexpr u32 HEADER_TAG_BYTES = 8;
  // Written at spare bytes 0..7 of page 0 of both header blocks, the same on both bus widths.
  static constexpr u8 HEADER_TAG[HEADER_TAG_BYTES] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

  BBMgr_Monahans_FX41_MIX(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  // min(I, D, F + M): read and verify jobs cover the header blocks as well.
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int ReportBadBlock(u16 sockets, u32 block) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  // Off on the front blocks, on everywhere else (unsigned: a negative block is not a front block).
  int QueryExpOnChipECCState(int block) override { return OnChipEccFrom(u32(block), m_MonahansBlocks); }
  ~BBMgr_Monahans_FX41_MIX() override;

  // The registered scheme `id` built from `params` in scratch memory, its name posted to the event
  // log as the factory does; null (after error 553) when it cannot be found, named or built.
  BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, int id);

  BadBlockMgr* m_MonahansBBM_p = nullptr;  // 108, in the device's numbering
  BadBlockMgr* m_FX41BBM_p = nullptr;      // 210, numbered from block M
  u32 m_MonahansBlocks = MONAHANS_BLOCKS_PRESET;  // M
  u32 m_ReservedBlocks = MONAHANS_BLOCKS_PRESET - 1;  // X

 private:
  // This scheme's record with the device and image blocks of a sub-scheme.
  BB_SCHEME_PARAMS SubParamsGet(u32 dev_blocks, u32 img_blocks) const;
  // The first header block, F + M - 2, in the composite's numbering.
  u32 HeaderBlockGet();
  // The middle area's end, D - X.
  u32 FlashFxEndGet() const { return m_dev_blocks - m_ReservedBlocks; }
  // Both sub-schemes are there (an internal error, 32, otherwise).
  bool SubSchemesReady(u16 line) const;
};

#endif
