#include "BBMgr_MTK.h"

#include "MtkPages.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

const PS::Field MTK_FIELDS[] = {
    {"Start", PS::ROLE_START}, {"Size", PS::ROLE_SIZE}, {"CodeFlag", PS::ROLE_OTHER}, {"MFlag", PS::ROLE_OTHER}};
const PS::Check MTK_CHECKS[] = {{PS::CHECK_START_PAST_DEVICE}};
const PS::Form MTK_FORM = {"MTK Partition ", 1, MtkFdmScheme::PARTITIONS, MTK_FIELDS, MTK_CHECKS};

// The code partition's CodeFlag that carries a block table; 0 marks the file-system partition.
constexpr u32 CODE_TABLE = 1;
constexpr u32 FLAG_ENFB = 1;
constexpr u32 FLAG_RESB = 2;

}  // namespace

const BBMgr_MTK::Style BBMgr_MTK::MTK = {"BBMgr_MTK", &MTK_FORM, 1, 1, NO_FIELD, false, 2, true};

BBMgr_MTK::BBMgr_MTK(BBM_CTOR_PARAMS, const Style& style) : MtkFdmScheme(BBM_CTOR_ARGS), m_style(style) {
  dbgprintf("%s: ctor\n", style.name);
}

BBMgr_MTK::~BBMgr_MTK() { dbgprintf("%s: dtor\n", m_style.name); }

BBM_SCHEME_CONSTRUCT(BBMgr_MTK)

void BBMgr_MTK::Initialize() {
  BadBlockMgr::Initialize();
  if (!BBM_PARTITIONS_READ(m_parts, *m_style.form)) return;
  m_max_field = m_style.max_field;
  SettingsRead();

  u32 fs = NO_FIELD;
  for (u32 k = 0; k < m_parts.Count() && fs == NO_FIELD; ++k)
    if (CodeFlag(k) == 0) fs = k;
  m_has_fs = fs != NO_FIELD && PartUsed(fs);
  m_fs_start = m_dev_blocks;
  m_fs_blocks = 0;
  m_regions = 0;
  // Without a file system every partition in use is a code partition.
  m_Codepart_num = m_parts.UsedNumGet();
  if (m_has_fs) {
    m_fs_start = PartStart(fs);
    m_regions = PartSize(fs) >> 8;
    m_fs_blocks = PartOther(fs, m_style.fs_field);
    m_Codepart_num = fs;
  }
  m_fs_phys = m_fs_start;
  if (m_style.debug)
    dbgprintf("m_region_num = %d, m_logical_blk_num = %d, m_Codepart_num = %d\n", int(m_regions), int(m_fs_blocks),
              int(m_Codepart_num));
  if (m_has_fs) {
    if (!RegionAreaCheck()) return;
    // The remap table: the block after the region headers.
    if (!RemapTableRead(u64(m_page_sz_bytes) * m_pages_per_blk * (m_fs_start + m_fs_blocks + m_regions))) return;
  }
  BuffersTake();

  u32 code_end = 0;
  for (u32 k = 0; k < m_Codepart_num; ++k) {
    if (!PartUsed(k)) continue;
    m_flashapi_p->SectorSelSet(1, PartStart(k), true);
    code_end = PartStart(k) + PartSize(k);
  }
  if (m_has_fs) {
    const u32 headers = m_fs_start + m_fs_blocks;
    BlocksSelect(headers, headers + m_regions, true);
    BlocksSelect(code_end, m_fs_start, false);
    if (m_style.debug) dbgprintf("nBlk = %d, m_FS_Start = %d\n", int(code_end), int(m_fs_start));
    BlocksSelect(headers + m_regions, m_dev_blocks, false);
    if (m_style.debug) dbgprintf("nBlk = %d, m_dev_blocks = %d\n", int(headers + m_regions), int(m_dev_blocks));
  }
  SelectionsMake();
  if (m_has_fs) m_flashapi_p->SectorSelUpdate();
  CodeLastFind();
}

void BBMgr_MTK::BlockNumTranslate(u32 block, u32* phys) {
  const u32 unmapped = MapPhysGet(block, phys);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (unmapped & (1u << s)) dbgprintf("unused %d blk in %d has called\n", int(block), int(s));
}

int BBMgr_MTK::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  u32 failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!BadCountsCheck(s, true, result)) failed |= 1u << s;
  if (result) return result;
  // A socket that failed keeps an empty map: nothing is written there.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_map.UnmappedFill(s);
    if (failed & (1u << s)) continue;
    const bool mapped = CodeAreaMap(s, result) &&
                        (!m_has_fs || (CodeEndCheck(s, m_fs_start, result) &&
                                       RegionsMap(s, m_style.debug ? LINES_FTL : LINES_NONE, result)));
    if (!mapped) m_map.UnmappedFill(s);
  }
  return result;
}

bool BBMgr_MTK::CodeAreaMap(u32 s, int&) {
  CodeSkip(s, 0, m_fs_start, 0);
  return true;
}

u32 BBMgr_MTK::TablePartitionAt(u32 block) const {
  for (u32 k = 0; k < m_Codepart_num; ++k)
    if (PartUsed(k) && PartStart(k) == block && CodeFlag(k) == CODE_TABLE && Flag(k) == FLAG_ENFB) return k;
  return NO_FIELD;
}

void BBMgr_MTK::BootPagePatch(u32 s, u8* buf) {
  u32 blocks[mtk_page::BOOT_BLOCKS];
  for (u32 u = 1; u <= mtk_page::BOOT_BLOCKS; ++u) blocks[u - 1] = u < PartSize(0) ? Phys(s, u) : 0;
  MtkBootSlicesPatch(buf, blocks);
}

void BBMgr_MTK::MapPageWrite(u32 s, u8* buf, u32 first, u32 count) {
  MtkMapEntry entries[mtk_page::MAP_ENTRIES] = {};
  for (u32 u = 0; u < mtk_page::MAP_ENTRIES; ++u) {
    const u32 k = first + u;
    MtkMapEntry& e = entries[u];
    e.valued = k < m_Codepart_num && PartUsed(k);
    e.value = e.valued ? Phys(s, PartStart(k)) : 0;
    if (PartUsed(k) && Flag(k) == FLAG_ENFB) e.tag = mtk_page::TAG_ENFB;
    if (PartUsed(k) && m_style.resb && Flag(k) == FLAG_RESB) e.tag = mtk_page::TAG_RESB;
  }
  MtkMapPageWrite(buf, entries, count, m_style.count_bytes);
}

bool BBMgr_MTK::BlockTablePatch(u32 s, u8* buf, u32 k, u32 page) {
  const u32 per_page = m_page_size / 4;
  const u32 n = MtkBlockTableEntries(page, per_page, PartSize(k));
  for (u32 i = 0; i < n; ++i) MtkLe32Put(buf + 4 * i, Phys(s, PartStart(k) + 1 + page * per_page + i));
  return n != 0;
}

bool BBMgr_MTK::CodePageBuild(u32 block, u32 page, u32 s, u8* buf) {
  if (PartUsed(1) && block == PartStart(1) && page == m_pages_per_blk - 1) {
    MapPageWrite(s, buf, 1, m_Codepart_num - 1);
    SpareSet(buf, SpareLayout(), LargePage(), false, 0);
    return true;
  }
  return TablePageBuild(block, page, s, buf);
}

bool BBMgr_MTK::TablePageBuild(u32 block, u32 page, u32 s, u8* buf) {
  const u32 k = TablePartitionAt(block);
  if (k == NO_FIELD || !BlockTablePatch(s, buf, k, page)) return false;
  SpareSet(buf, SpareLayout(), LargePage(), false, 0);
  return true;
}

void BBMgr_MTK::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  const u8* image = PageStart(block, page, mode, data, info);
  const u32 headers = m_fs_start + m_fs_blocks;
  const bool boot = block == 0 && page == 0;
  const bool header = m_has_fs && page == 0 && block >= headers && block < headers + m_regions;
  if (!boot && !header && block >= m_fs_start) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!data[s]) continue;
    u8* buf = PageCopy(s, image);
    if (boot) {
      BootPagePatch(s, buf);
      SpareSet(buf, SpareLayout(), LargePage(), false, 0);
    } else if (header) {
      const u32 j = block - headers;
      const u32 value = m_region_bad[s][j] + REGION_HEADER_EXTRA;
      if (m_style.debug)
        dbgprintf("m_BadBlksInRegion[%d][%d] = %d (%d)\n", int(s), int(j), int(m_region_bad[s][j]), int(value));
      RegionHeaderPatch(buf, value);
      SpareSet(buf, SpareLayout(), LargePage(), true, value);
    } else if (!CodePageBuild(block, page, s, buf)) {
      continue;
    }
    data[s] = buf;
    mode = DATA_MODE_SCHEME;
  }
}

BBM_REGISTER_SCHEME(BBMgr_MTK::Construct, 99, "MTK File Trans format", "bbm/vendor/BBMgr_MTK.cpp")
