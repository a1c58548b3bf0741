// Scheme 157: scheme 99 for the FDM 4.5 flash driver. Five keys a partition (MRFlag 1 tags
// "ENFB" and asks for a block table, 2 tags "RESB"; Max blocks reserves a physical extent, and on
// the file-system partition gives L), a "Version" whose value 2 chooses the spare layout of
// 3-byte half-sector codes, and a "Feature set" whose bit 0 clear chooses the FOTA layout: code
// partitions from index 2 placed by their reserved extents, and partition 2's block carrying the
// FOTA header, the partition list with its checksum and the partition map in pages 0..2.
#ifndef BBMGR_MTK_FDM45_H
#define BBMGR_MTK_FDM45_H

#include "BBMgr_MTK.h"

class BBMgr_MTK_FDM45 : public BBMgr_MTK {
 public:
  static const Style FDM45;

  BBMgr_MTK_FDM45(BBM_CTOR_PARAMS) : BBMgr_MTK(BBM_CTOR_ARGS, FDM45) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  u32 m_Version = 0;
  u32 m_FeatureSet = 0;
  // FOTA layout: partitions m_fota_first .. m_fota_end - 1 are placed by extents; the code area
  // below m_fota_limit is skipped from block 0.
  u32 m_fota_first = 0;
  u32 m_fota_end = 0;
  u32 m_fota_limit = 0;

 protected:
  bool Fota() const { return !(m_FeatureSet & 1); }
  void SettingsRead() override;
  void SelectionsMake() override;
  bool CodeAreaMap(u32 s, int& result) override;
  bool CodePageBuild(u32 block, u32 page, u32 s, u8* buf) override;
  const MtkSpareLayout& SpareLayout() const override {
    return m_Version == 2 ? mtk_spare::FTL_V2 : mtk_spare::FTL_V1;
  }
};

#endif
