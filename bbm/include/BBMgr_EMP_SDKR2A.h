// Scheme 146: the skip scheme, translating from block 0 without a start-block form, for a file
// system that keeps its MBBS in block 0 and its IFBS in block 1: a socket with either bad fails
// with messages of its own. The scan compares the mark at spare words 0, 1 and 5.
#ifndef BBMGR_EMP_SDKR2A_H
#define BBMGR_EMP_SDKR2A_H

#include "BadBlockMgr.h"

class BBMgr_EMP_SDKR2A : public BadBlockMgr {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 9;
  static constexpr u32 SPARE_BYTES = 64;
  static constexpr u32 SECTORS = 4;
  static constexpr u32 SPARE_ECC_OFFSET = 11;  // sector q's code at spare bytes 11 + 3q .. 13 + 3q

  BBMgr_EMP_SDKR2A(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { SkipTranslateFrom(block, phys, 0); }
  BBM_SKIP_COUNTS
  int BadBlocksReadNotify() override;
  int HasSpecialBBmark() override { return m_bb_mark_list_p != nullptr; }
  u16* GetSpecialBBmark() override { return m_bb_mark_list_p; }
  ~BBMgr_EMP_SDKR2A() override;

  // 1 when the 64 spare bytes hold the complemented sector codes of the page's four 512-byte
  // sectors; on a 16-bit bus both are taken with the bytes of every word exchanged.
  int CompareSpareValue(const u8* data, const u8* spare);
  // The complemented 3-byte sector code of 512 bytes.
  static void LLCalculateECC512(const u8* data, u8* ecc) { EccGen_S(data, ecc); }
  static void SwapBuff(u8* buf, u32 len) { BytePairsSwap(buf, len); }

  u16* m_bb_mark_list_p = nullptr;
};

#endif
