#include "BBMgr_MTK_FDM45.h"

#include <cstring>

#include "MtkPages.h"

namespace {

using PS = PartitionSettings;

const PS::Field FDM45_FIELDS[] = {{"Start", PS::ROLE_START},     {"Size", PS::ROLE_SIZE},
                                  {"CodeFlag", PS::ROLE_OTHER},  {"MRFlag", PS::ROLE_OTHER},
                                  {"Max blocks", PS::ROLE_OTHER}};
const PS::Check FDM45_CHECKS[] = {{PS::CHECK_START_PAST_DEVICE}};
const PS::Form FDM45_FORM = {"MTK Partition ", 1, MtkFdmScheme::PARTITIONS, FDM45_FIELDS, FDM45_CHECKS};

constexpr u32 MAX_FIELD = 2;
constexpr u32 FIRST_PLACED = 2;  // the FOTA layout places partitions from index 2 on

enum FOTA_PAGE_E { FOTA_HEADER_PAGE = 0, FOTA_LIST_PAGE = 1, FOTA_MAP_PAGE = 2 };

}  // namespace

const BBMgr_MTK::Style BBMgr_MTK_FDM45::FDM45 = {"BBMgr_MTK_FDM45", &FDM45_FORM, 1, MAX_FIELD, MAX_FIELD, true, 4, false};

BBM_SCHEME_CONSTRUCT(BBMgr_MTK_FDM45)

void BBMgr_MTK_FDM45::SettingsRead() {
  if (!BBM_REQUIRED_SETTING("Version", &m_Version)) return;
  if (!BBM_REQUIRED_SETTING("Feature set", &m_FeatureSet)) return;
}

void BBMgr_MTK_FDM45::SelectionsMake() {
  if (!Fota()) return;
  // The run of code partitions (CodeFlag 1) from index 2, and the first of them with an extent.
  u32 a = FIRST_PLACED;
  if (CodeFlag(a) == 1)
    for (a = FIRST_PLACED + 1; a < PARTITIONS && CodeFlag(a) == 1;) ++a;
  u32 b = FIRST_PLACED;
  if (a > FIRST_PLACED && PartMax(FIRST_PLACED) == 0)
    for (b = FIRST_PLACED + 1; b < a && PartMax(b) == 0;) ++b;
  m_fota_first = b;
  m_fota_end = a;
  m_fota_limit = b == a ? m_fs_start : PartStart(b);
  // Nothing below F but the skipped area and the placed partitions has a block.
  const u32 fs = m_fs_start < m_dev_blocks ? m_fs_start : m_dev_blocks;
  for (u32 block = m_fota_limit; block < fs; ++block) {
    bool placed = false;
    for (u32 k = b; k < a && !placed; ++k)
      placed = PartUsed(k) && block >= PartStart(k) && block - PartStart(k) < PartSize(k);
    if (!placed) m_flashapi_p->SectorSelSet(1, block, false);
  }
  // With a file system the master applies the selections.
  if (!m_has_fs) m_flashapi_p->SectorSelUpdate();
}

bool BBMgr_MTK_FDM45::CodeAreaMap(u32 s, int& result) {
  if (!Fota()) return BBMgr_MTK::CodeAreaMap(s, result);
  CodeSkip(s, 0, m_fota_limit, 0);
  return CodePlace(s, m_fota_first, m_fota_end, result);
}

bool BBMgr_MTK_FDM45::CodePageBuild(u32 block, u32 page, u32 s, u8* buf) {
  if (!Fota()) return BBMgr_MTK::CodePageBuild(block, page, s, buf);
  if (!PartUsed(1) || block != PartStart(1) || page > FOTA_MAP_PAGE) return TablePageBuild(block, page, s, buf);
  if (page == FOTA_HEADER_PAGE) {
    MtkFotaHeaderWrite(buf);  // the image's spare stays
    return true;
  }
  if (page == FOTA_LIST_PAGE) {
    MtkListEntry entries[mtk_page::LIST_ENTRIES] = {};
    for (u32 i = 0; i < mtk_page::LIST_ENTRIES; ++i) {
      const u32 k = FIRST_PLACED + i;
      if (k >= m_Codepart_num || !PartUsed(k)) continue;
      const u32 first = Phys(s, PartStart(k));
      const u32 last = Phys(s, PartStart(k) + PartSize(k) - 1);
      entries[i] = {true, first, last, PartMax(k) ? first + PartMax(k) - 1 : last};
    }
    u8 slot[mtk_page::LIST_SLOT_BYTES];
    std::memset(slot, 0xFF, sizeof slot);
    MtkListPageWrite(buf, m_Codepart_num - FIRST_PLACED, entries, slot);
  } else {
    MapPageWrite(s, buf, FIRST_PLACED, m_Codepart_num - FIRST_PLACED);
  }
  SpareSet(buf, SpareLayout(), LargePage(), false, 0);
  return true;
}

BBM_REGISTER_SCHEME(BBMgr_MTK_FDM45::Construct, 157, "MTK NAND FDM 4.5", "bbm/vendor/BBMgr_MTK_FDM45.cpp")
