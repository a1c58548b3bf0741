#include "BBMgr_MTK_VRB.h"

#include <cstring>

#include "BBImageReader.h"
#include "MtkPages.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

// Every key is optional: absent, a value is 0 ("FielSystem Start Block": no file system).
const PS::Field VRB_FIELDS[] = {{"Start", PS::ROLE_START, PS::KEY_OPTIONAL, 0},
                                {"Size", PS::ROLE_SIZE, PS::KEY_OPTIONAL, 0},
                                {"Attribute", PS::ROLE_OTHER, PS::KEY_OPTIONAL, 0},
                                {"Max Blks", PS::ROLE_OTHER, PS::KEY_OPTIONAL, 0}};
const PS::Check VRB_CHECKS[] = {{PS::CHECK_START_PAST_DEVICE}};
const PS::Form VRB_FORM = {"MTK Partition ", 0, MtkFdmScheme::PARTITIONS, VRB_FIELDS, VRB_CHECKS, {},
                           PS::UNIT_BLOCKS, PS::COUNT_KEY, "Max Partitions", PS::KEY_OPTIONAL,
                           "Image Error: Number of Partitions set to 0."};
constexpr u32 MAX_FIELD = 1;

const char* const NO_MEMORY = "No enough memory for the MTK block maps and pages";
const char* const GROUP_ERROR = "FS group header or table is invalid.";

// Mode 1 keeps five good blocks free before partition 3; its placed partitions start at index 4,
// those of mode 2 at index 2.
constexpr u32 MODE1_GAP_PART = 3;
constexpr u32 MODE1_GAP = 5;
constexpr u32 MODE1_PLACED = 4;
constexpr u32 MODE2_PLACED = 2;

enum FOTA_PAGE_E { FOTA_HEADER_PAGE = 0, FOTA_LIST_PAGE = 1, FOTA_MAP_PAGE = 2 };

// The extended header's block values: ten u32 from byte 32, eight bytes apart, and the last at 108.
constexpr u32 EX_VALUES = 10;
constexpr u32 EX_VALUES_AT = 32;
constexpr u32 EX_VALUE_STEP = 8;
constexpr u32 EX_LAST_AT = 108;

}  // namespace

const BBMgr_MTK_VRB::Style BBMgr_MTK_VRB::VRB = {"BBMgr_MTK_VRB", true, false};

BBMgr_MTK_VRB::BBMgr_MTK_VRB(BBM_CTOR_PARAMS, const Style& style) : MtkFdmScheme(BBM_CTOR_ARGS), m_style(style) {
  if (style.name) dbgprintf("%s: ctor\n", style.name);
}

BBMgr_MTK_VRB::~BBMgr_MTK_VRB() {
  if (m_style.name) dbgprintf("%s: dtor\n", m_style.name);
}

BBM_SCHEME_CONSTRUCT(BBMgr_MTK_VRB)

u32 BBMgr_MTK_VRB::ImageWord(const u8* p) const {
  if (m_dev_word_size != 2) return MtkLe32Get(p);
  const u8 swapped[4] = {p[1], p[0], p[3], p[2]};
  return MtkLe32Get(swapped);
}

u32 BBMgr_MTK_VRB::Value(u32 s, u32 x) const {
  if (!Fmd5()) return m_map.EntryGet(s, x);
  return x < m_RemapIdx[s].CountGet() ? m_RemapIdx[s][x] : NO_BLOCK;
}

const MtkSpareLayout& BBMgr_MTK_VRB::Layout() const {
  if (m_EccVersion == 2) return mtk_spare::VRB_V2;
  return Fmd5() ? mtk_spare::VRB_V1_FMD5 : mtk_spare::VRB_V1;
}

// --- Initialize.

bool BBMgr_MTK_VRB::SettingsRead() {
  m_FmdVersion = SFValueGetOptional("FMD Version", 0);
  m_EccVersion = SFValueGetOptional("ECC Version", 0);
  m_Feature = SFValueGetOptional("Feature set", 0);
  m_MapTableOffset = SFValueGetOptional("Map Table Offset", 0);
  if (m_style.debug) {
    dbgprintf("m_Feature = 0x%4X\n", m_Feature);
    dbgprintf("FMD Version = 0x%4X\n", m_FmdVersion);
  }
  m_fs_start = m_dev_blocks;
  m_has_fs = 0;
  m_fs_blocks = 0;
  m_regions = 0;
  if (Mode() == 1) {
    const u32 blocks = SFValueGetOptional("Ex-Header Block", 0);
    m_ex_header0 = blocks & 0xFFFF;
    m_ex_header1 = blocks >> 16;
    m_ex_addr = SFValueGetOptional("Ex-Header Addr", 0);
    if (m_style.debug) {
      dbgprintf("m_ex_header0 = 0x%4X\n", m_ex_header0);
      dbgprintf("m_ex_header1 = 0x%4X\n", m_ex_header1);
      dbgprintf("m_ex_addr = 0x%4X\n", m_ex_addr);
    }
    if (u64(m_ex_addr) + EX_HEADER_BYTES > u64(m_pages_per_blk) * m_mainarea_sz_bytes) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Ex-Header Addr exceeds the block.");
      return false;
    }
    return true;
  }
  const u32 fs = SFValueGetOptional("FielSystem Start Block", PartitionSettings::UNUSED);
  if (fs == PartitionSettings::UNUSED) return true;
  if (fs > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "FS area exceeds device size.");
    return false;
  }
  m_fs_start = fs;
  m_has_fs = 1;
  u8 word[4];
  BBImageReader reader(*this, BB_ERROR(EXC_CONFIG, "Map Table Offset lies beyond the image."));
  if (!reader.BytesRead(m_MapTableOffset, word, sizeof word)) return false;
  m_fs_blocks = ImageWord(word);
  m_fs_phys = SFValueGetOptional("FielSystem Start Physical Block", 0);
  m_FS_PhysBlocks = SFValueGetOptional("FileSystem Physical number of Blocks", 0);
  m_regions = m_FS_PhysBlocks >> 8;
  return true;
}

u32 BBMgr_MTK_VRB::FsAreasGet() const { return Mode() == 1 ? m_parts.Count() - Ncp() : 1; }

bool BBMgr_MTK_VRB::FsAreaGet(u32 a, u32* start, u32* blocks) const {
  const bool mode1 = Mode() == 1;
  *start = mode1 ? PartStart(Ncp() + a) : m_fs_start;
  *blocks = mode1 ? PartSize(Ncp() + a) : m_fs_blocks;
  return !mode1 || PartUsed(Ncp() + a);
}

void BBMgr_MTK_VRB::FsAreaLinesPrint(u32 a) const {
  u32 start = 0, blocks = 0;
  if (!m_style.debug || !FsAreaGet(a, &start, &blocks)) return;
  dbgprintf("disk_loop = %d\n", int(a));
  dbgprintf("disk_start = %d, disk_num_blks = %d, \n", int(start), int(blocks));
}

bool BBMgr_MTK_VRB::MakeFSData() {
  if (m_style.debug) dbgprintf("BBMgr_MTK_VRB: MakeFSData\n");
  const BBError fail = BB_ERROR(EXC_CONFIG, GROUP_ERROR);
  BBImageReader reader(*this, fail);
  const u64 block_bytes = u64(m_page_sz_bytes) * m_pages_per_blk;
  const bool mode1 = Mode() == 1;
  // Two walks: the groups and their tables counted, then stored.
  for (u32 pass = 0; pass < 2; ++pass) {
    u32 groups = 0, entries = 0;
    for (u32 a = 0; a < FsAreasGet(); ++a) {
      u32 start = 0, blocks = 0;
      if (!FsAreaGet(a, &start, &blocks)) continue;
      if (pass == 0) FsAreaLinesPrint(a);
      for (u32 g = 0; g < blocks;) {
        u8 bytes[MtkGroupHeader::BYTES];
        if (!reader.BytesRead(block_bytes * (u64(start) + g), bytes, sizeof bytes)) return false;
        if (m_dev_word_size == 2) BytePairsSwap(bytes, sizeof bytes);
        MtkGroupHeader h;
        h.Parse(bytes);
        // The group's blocks: w0 not programmed, its remap block, w3 data blocks.
        const u64 end = u64(start) + g + h.BlocksBefore() + 1 + h.DataBlknum();
        if (end > m_dev_blocks || h.DataBlknum() > h.PhysicalBlkNum() || h.RvdBlkStartAddr() > h.PhysicalBlkNum() ||
            h.PhysicalBlkNum() > m_dev_blocks || (mode1 && h.MapTableBytes() < 16)) {
          fail.Raise();
          return false;
        }
        if (pass == 0) {
          BlocksSelect(start + g, start + g + h.BlocksBefore(), false);
          m_flashapi_p->SectorSelUpdate();
          m_flashapi_p->SectorSelSet(1, start + g + h.BlocksBefore(), true);
          m_flashapi_p->SectorSelUpdate();
        } else {
          Group& group = m_groups[groups];
          group.first = start + g;
          group.header = h;
          group.table_at = entries;
          group.area = a;
          for (u32 j = 0; j < h.PhysicalBlkNum(); ++j) {
            u8 e[4];
            if (!reader.BytesRead(block_bytes * group.first + MtkGroupHeader::BYTES + 4 * u64(j), e, sizeof e)) return false;
            const u32 entry = ImageWord(e);
            if (MtkEntryTag(entry) >= h.GroupNum()) {
              fail.Raise();
              return false;
            }
            m_group_tables[entries + j] = entry;
          }
          if (m_style.debug) {
            dbgprintf("region_num = %d \n", int(groups));
            dbgprintf("m_logical_remap_blk[%d].log_blk_num = %d \n", int(groups), int(group.RemapBlock()));
            dbgprintf("m_logical_remap_blk[%d].mapping_table_size = %d \n", int(groups), int(h.MapTableBytes()));
          }
        }
        ++groups;
        entries += h.PhysicalBlkNum();
        g += h.BlocksBefore() + h.DataBlknum() + 1;
        if (m_style.debug && pass == 0) dbgprintf("logical_blk_idx = %d \n", int(g));
      }
    }
    if (pass == 0) {
      m_regions = groups;
      if (m_style.debug) dbgprintf("m_region_num = %d \n", int(m_regions));
      m_groups.Take(m_flashapi_p, groups, BB_ERROR(EXC_CONFIG, NO_MEMORY));
      m_group_tables.Take(m_flashapi_p, entries, BB_ERROR(EXC_CONFIG, NO_MEMORY));
    }
  }
  return true;
}

bool BBMgr_MTK_VRB::BlockTableRead() {
  // Entry i is the u32 at main-area offset Map Table Offset + 4 + 4i; the image holds a spare area
  // after every page's main bytes. Entries the image does not hold read FF: no block.
  u32* table = m_block_table.Take(m_flashapi_p, m_dev_blocks, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  BBImageReader reader(*this, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  u8 entry[4];
  for (u32 i = 0; i < m_dev_blocks; ++i) {
    const u64 x = u64(m_MapTableOffset) + 4 + 4 * u64(i);
    for (u32 k = 0; k < 4; ++k) reader.BytesReadPadded(reader.RawOffsetOfMain(x + k), &entry[k], 1);
    table[i] = ImageWord(entry);
  }
  return true;
}

void BBMgr_MTK_VRB::Initialize() {
  BadBlockMgr::Initialize();
  if (m_style.debug) dbgprintf("BBMgr_MTK_VRB: Initialize\n");
  if (!SettingsRead()) return;
  if (!BBM_PARTITIONS_READ(m_parts, VRB_FORM)) return;
  m_max_field = MAX_FIELD;
  const u32 count = m_parts.Count();
  m_num_code_partitions = count;
  bool fs_found = false;
  for (u32 i = 0; i < count; ++i) {
    if (Mode() == 1 && !fs_found && (Attr(i) & ATTR_FS)) {
      m_num_code_partitions = i;
      m_has_fs = 1;
      fs_found = true;
    }
    if (m_style.debug)
      dbgprintf("m_dwPartitionMaxblocks[%d] = %4X, MFlash = %X\n", int(i), PartMax(i), Attr(i) & ATTR_TABLE);
  }
  m_HeaderBlocks = PartStart(0) < m_dev_blocks ? PartStart(0) : 0;
  m_num_fs_partitions = count - m_num_code_partitions;
  if (m_style.debug)
    dbgprintf("max_partitions = %d, m_num_code_partitions = %d, m_num_fs_partitions = %d\n", int(count),
              int(m_num_code_partitions), int(m_num_fs_partitions));

  // Mode 1 image checks: a B-image (V306) or U-image only as the last code partition; a V306
  // U-image may stand before a last B-image.
  for (u32 k = 0; Mode() == 1 && k + 1 < Ncp(); ++k) {
    if (m_style.v306 && (Attr(k) & ATTR_BIMAGE)) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "B-Image is not the last code image");
      return;
    }
    if (!(Attr(k) & ATTR_UIMAGE)) continue;
    if (!m_style.v306 || !LastHas(ATTR_BIMAGE)) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "U-Image is not the last code image");
      return;
    }
    m_UImageIdx = k;
  }
  if (m_has_fs && Mode() == 1 && Fmd5()) m_fs_start = PartStart(Ncp());
  if (m_has_fs && !Fmd5() && Mode() != 1) {
    if (!RegionAreaCheck() || !RemapTableRead(u64(m_MapTableOffset) + 4, m_dev_word_size == 2)) return;
  }

  BuffersTake();
  if (Fmd5()) {
    for (BBHostArray<u32>& idx : m_RemapIdx) {
      idx.Take(m_flashapi_p, m_dev_blocks, BB_ERROR(EXC_CONFIG, NO_MEMORY));
      idx.Fill(NO_BLOCK);
    }
    if (!BlockTableRead()) return;
  } else if (m_has_fs && Mode() != 1) {
    if (m_style.debug) dbgprintf("Make m_pattern_data : %4X\n", m_MapTableOffset);
    u8* pattern = m_pattern_data.Take(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
    BBImageReader reader(*this, BB_ERROR(EXC_CONFIG, "Map Table Offset lies beyond the image."));
    if (m_MapTableOffset < m_page_sz_bytes) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Map Table Offset lies beyond the image.");
      return;
    }
    if (!reader.BytesRead(m_MapTableOffset - m_page_sz_bytes, pattern, m_page_sz_bytes)) return;
  }

  for (u32 b = 0; b < m_HeaderBlocks; ++b) {
    m_flashapi_p->SectorSelSet(1, b, false);
    if (m_style.debug) dbgprintf("header_blk = %d does not programmed\n", int(b));
  }
  m_flashapi_p->SectorSelUpdate();

  if (m_has_fs) {
    if (Fmd5()) {
      if (m_style.debug) dbgprintf("Make MakeFSData\n");
      if (!MakeFSData()) return;
      if (m_style.debug) dbgprintf("Make m_dwReMapIndex\n");
      for (BBHostArray<RemapRec>& rec : m_RemapRec) {
        rec.Take(m_flashapi_p, m_blk_bad_max, BB_ERROR(EXC_CONFIG, NO_MEMORY));
        std::memset(rec.Get(), 0xFF, size_t(rec.CountGet()) * sizeof(RemapRec));
      }
    } else if (Mode() != 1) {
      const u32 headers = m_fs_start + m_fs_blocks;
      BlocksSelect(headers, headers + m_regions, true);
      for (u32 j = 0; m_style.debug && j < m_regions; ++j) dbgprintf("pattern block %d programmed\n", int(headers + j));
      m_flashapi_p->SectorSelUpdate();
      BlocksSelect(headers + m_regions, m_dev_blocks, false);
      m_flashapi_p->SectorSelUpdate();
      if (m_style.debug) dbgprintf("Make m_dwReMapIndex\n");
    }
  }

  for (u32 i = 0; i < Ncp(); ++i) {
    if (!PartUsed(i)) continue;
    m_flashapi_p->SectorSelSet(1, PartStart(i), true);
    if (m_style.debug) dbgprintf("m_dwPartitionStartBlock %d programmed\n", int(PartStart(i)));
    const u32 end = PartStart(i) + PartSize(i);
    const u32 next = i + 1 < Ncp() && PartUsed(i + 1) ? PartStart(i + 1) : m_fs_start;
    BlocksSelect(end, next, false);
    if (m_style.debug) dbgprintf("part_end = %d ~ next_st = %d does not programmed\n", int(end), int(next));
    m_flashapi_p->SectorSelUpdate();
  }
  if (m_style.v306) m_flashapi_p->SectorSelUpdate();  // and once more after them all

  if (Mode() == 1) {
    u8* headers = m_ExHeader.Take(m_flashapi_p, m_style.v306 ? EX_HEADER_BYTES : EX_HEADER_BYTES * MAX_SOCKET_NUM,
                                  BB_ERROR(EXC_CONFIG, NO_MEMORY));
    std::memset(headers, m_style.v306 ? 0xFF : 0, m_ExHeader.CountGet());
  }
  CodeLastFind();
  if (m_style.debug) dbgprintf("end of BBMgr_MTK_VRB: Initialize\n");
}

void BBMgr_MTK_VRB::BlockNumTranslate(u32 block, u32* phys) {
  if (MapPhysGet(block, phys) && m_style.debug && phys[0] == NO_BLOCK) dbgprintf("unused %d blk has called\n", int(block));
}

// --- Power-up.

int BBMgr_MTK_VRB::BadBlocksReadNotify() {
  if (m_style.debug) dbgprintf("BBMgr_MTK_VRB: BadBlocksReadNotify\n");
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  u32 failed = 0;
  const bool regions = m_has_fs && Mode() != 1 && !Fmd5();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!BadCountsCheck(s, regions, result)) failed |= 1u << s;
  if (result) return result;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_map.UnmappedFill(s);
    if (Fmd5()) m_RemapIdx[s].Fill(NO_BLOCK);
    m_rec_count[s] = 0;
    if (failed & (1u << s)) continue;
    const bool mapped = Fmd5() ? FMD5MapBlocks(s, result) : FMD4MapBlocks(s, result);
    if (!mapped) {
      m_map.UnmappedFill(s);
      if (Fmd5()) m_RemapIdx[s].Fill(NO_BLOCK);
    }
  }
  if (result == 0 && Mode() == 1 && !m_style.v306)
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* header = m_ExHeader.Get() + size_t(s) * EX_HEADER_BYTES;
      ExHeaderRead(header);
      ExHeaderPatch(header, s);
    }
  return result;
}

bool BBMgr_MTK_VRB::FMD4MapBlocks(u32 s, int& result) {
  if (m_style.debug) dbgprintf("BBMgr_MTK_VRB: FMD4MapBlocks\n");
  const u32 h = m_HeaderBlocks;
  const u32 mode = Mode();
  // The image's header blocks take no physical room: logical h + k is the k-th code block.
  auto skip = [&](u32 first, u32 end, u32 extra) {
    if (end > first) CodeSkip(s, first, end - first, first - h + extra);
  };
  if (mode == 3) skip(h, m_fs_start, 0);
  if (mode == 1 || mode == 2) {
    u32 a = mode == 2 ? MODE2_PLACED : MODE1_PLACED;
    while (a < Ncp() && PartMax(a) == 0) ++a;
    if (a > Ncp()) a = Ncp();
    const u32 limit = a >= Ncp() ? m_fs_start : PartStart(a);
    if (mode == 2 || Ncp() <= MODE1_GAP_PART) {
      skip(h, limit, 0);
    } else {
      const u32 gap = PartStart(MODE1_GAP_PART);
      skip(h, gap < limit ? gap : limit, 0);
      skip(gap, limit, MODE1_GAP);
    }
    if (!CodePlace(s, a, Ncp(), result)) return false;
  }
  if (!m_has_fs) return true;
  // Mode 1 has no physical start of regions to check the code area against.
  if (mode == 1) {
    SocketFailPost(s, result, "Format 3 does not use FMD4x \n");
    return false;
  }
  // Mode 0 maps no code block: nothing for the file-system area to meet.
  if (mode != 0 && !CodeEndCheck(s, m_fs_phys, result)) return false;
  if (m_style.debug)
    dbgprintf("m_FS_Start_L  = %d, m_logical_blk_num = %d, m_FS_Start_P  = %d\n", int(m_fs_start), int(m_fs_blocks),
              int(m_fs_phys));
  return RegionsMap(s, m_style.debug ? LINES_VRB : LINES_NONE, result);
}

bool BBMgr_MTK_VRB::FMD5MapBlocks(u32 s, int& result) {
  if (m_style.debug) dbgprintf("BBMgr_MTK_VRB: FMD5MapBlocks\n");
  const u32 n = SocketNumChange(s + 1);
  const u32 h = m_HeaderBlocks;
  u32* remap_idx = m_RemapIdx[s].Get();
  const u32* table = m_block_table.Get();
  const u32 entries = m_block_table.CountGet();
  if (Ncp() == 0 || PartSize(0) == 0) return !m_has_fs || FMD5GroupsMap(s, result);
  CodeSkip(s, h, PartSize(0), 0);
  for (u32 k = 0; m_style.debug && k < PartSize(0); ++k)
    dbgprintf("m_dwBlockMap[%d][%d] = %d \n", int(s), int(h + k), int(m_map.EntryGet(s, h + k)));
  // The table position after partition 0's last block.
  const u32 last = m_map.EntryGet(s, h + PartSize(0) - 1);
  u32 idx = 0;
  while (idx < entries && table[idx] != last) ++idx;
  if (last == BBBlockMap::UNMAPPED || idx >= entries) {
    SocketFailPost(s, result, "Block %u is not in the block table on DUT%u \n", last, n);
    return false;
  }
  ++idx;
  if (m_style.debug)
    dbgprintf("remap_idx = %d, m_dwPartitionStartBlock[1] = %d, fs_start_blk = %d \n", int(idx), int(PartStart(1)),
              int(m_fs_start));
  auto extent_check = [&](u32 k) {
    if (!PartMax(k) || !PartSize(k) || idx - remap_idx[PartStart(k)] <= PartMax(k)) return true;
    SocketFailPost(s, result, "Partition %u exceeds its %u blocks on DUT%u \n", k, PartMax(k), n);
    return false;
  };
  for (u32 p = 1; p < Ncp(); ++p) {
    const u32 prev = p - 1;
    if (!extent_check(prev)) return false;
    if (p > 1 && PartMax(prev) && PartSize(prev)) idx = remap_idx[PartStart(prev)] + PartMax(prev);
    if (PartStart(prev) + PartSize(prev) == PartStart(MODE1_GAP_PART)) idx += MODE1_GAP;
    for (u32 i = 0; i < PartSize(p); ++i) {
      const u32 block = PartStart(p) + i;
      while (idx < entries && (table[idx] >= m_dev_blocks || BadBlocksInRange(s, table[idx], table[idx]))) ++idx;
      if (idx >= entries || block >= m_dev_blocks) {
        SocketFailPost(s, result, "Partition %u runs past the block table on DUT%u \n", p, n);
        return false;
      }
      m_map.EntrySet(s, block, table[idx]);
      remap_idx[block] = idx;
      if (m_style.debug) dbgprintf("m_dwBlockMap[%d][%d] = %d \n", int(s), int(block), int(table[idx]));
      ++idx;
    }
  }
  if (!extent_check(Ncp() - 1)) return false;
  return !m_has_fs || FMD5GroupsMap(s, result);
}

template <class Usable>
u32 BBMgr_MTK_VRB::RemapEntryFind(const u32* table, u32 entries, u32 next0, Usable usable) const {
  // From the table's end down to the first tag-0 cursor: entries whose block is bad are passed,
  // usable ones of other tags taken and passed, until a usable tag-0 entry is taken.
  u32 r = entries ? entries - 1 : 0;
  for (;;) {
    if (m_style.debug) dbgprintf("remap_idx = %d  RvdBlkIdx[0]  = %d \n", int(r), int(next0));
    if (next0 >= r) return MtkTagCursors::NO_ENTRY;
    while (r > next0 && !usable(MtkEntryBlock(table[r]))) --r;
    if (r <= next0) continue;
    if (m_style.debug) dbgprintf("physical_blk = %d  \n", int(MtkEntryBlock(table[r])));
    if (MtkEntryTag(table[r]) == 0) return r;
    --r;
  }
}

bool BBMgr_MTK_VRB::FMD5GroupsMap(u32 s, int& result) {
  const u32 n = SocketNumChange(s + 1);
  RemapRec* records = m_RemapRec[s].Get();
  std::memset(records, 0xFF, size_t(m_RemapRec[s].CountGet()) * sizeof(RemapRec));
  m_rec_count[s] = 0;
  auto usable = [&](u32 b) { return b < m_dev_blocks && BadBlocksInRange(s, b, b) == 0; };
  const u32 first_area_end = Mode() == 1 && Ncp() < m_parts.Count() ? PartStart(Ncp()) + PartSize(Ncp()) : NO_BLOCK;
  u32 area = 0;
  for (u32 g = 0; g < m_regions; ++g) {
    const Group& group = m_groups[g];
    const MtkGroupHeader& h = group.header;
    const u32* table = m_group_tables.Get() + group.table_at;
    MtkTagCursors cursors(table, h);
    const u32 base = group.RemapBlock();
    const bool first_area = Mode() != 1 || group.first < first_area_end;
    // The areas as MakeFSData walked them, up to the group's own: those before it held no group.
    for (; area <= group.area; ++area) FsAreaLinesPrint(area);
    if (m_style.debug) {
      dbgprintf("Region.GroupNum = %d\n", int(h.GroupNum()));
      dbgprintf("PhysicalBlkNum = %d, DataBlknum = %d\n", int(h.PhysicalBlkNum()), int(h.DataBlknum()));
      dbgprintf("RvdBlkStartLogAddr = %d, RvdBlkStartAddr = %d\n", int(h.RvdBlkStartLogAddr()), int(h.RvdBlkStartAddr()));
      dbgprintf("Region.DataBlknum = %d\n", int(h.DataBlknum()));
    }
    for (u32 j = 0; j < h.DataBlknum(); ++j) {
      u32 block = MtkEntryBlock(table[j]);
      if (!usable(block)) {
        const u32 t = MtkEntryTag(table[j]);
        const u32 e = cursors.Take(t, usable);
        if (e == MtkTagCursors::NO_ENTRY) {
          SocketFailPost(s, result, "Not enough reserved blocks of tag %u in FS group %u on DUT%u \n", t, g, n);
          return false;
        }
        if (m_rec_count[s] >= m_RemapRec[s].CountGet()) {
          SocketFailPost(s, result, "Too many FS block replacements on DUT%u \n", n);
          return false;
        }
        const u32 row = e / h.GroupNum();
        records[m_rec_count[s]++] = {u8(g), 0xFF, u16(j), u8(t), 0xFF, u16(row + 1), u16(row)};
        block = MtkEntryBlock(table[e]);
      }
      m_map.EntrySet(s, base + 1 + j, block);
      if (first_area && j == 0 && block < m_fs_phys) {
        SocketFailPost(s, result, "FS Image start after %d, on DUT%d, currently %d \n", int(m_fs_phys), int(n), int(block));
        return false;
      }
    }
    const u32 r = RemapEntryFind(table, h.PhysicalBlkNum(), cursors.Next(0), usable);
    if (r == MtkTagCursors::NO_ENTRY) {
      SocketFailPost(s, result, "Found too many bad blocks on DUT%d, Can not allocate FS remap block \n", int(n));
      return false;
    }
    m_map.EntrySet(s, base, MtkEntryBlock(table[r]));
    if (m_style.debug) dbgprintf("FS map block : m_dwBlockMap[%d][%d] = %d  \n", int(s), int(base), int(MtkEntryBlock(table[r])));
  }
  return true;
}

void BBMgr_MTK_VRB::ExHeaderRead(u8* header) {
  // Block m_ex_header0 at main-data offset m_ex_addr, running on into the next page's main bytes.
  BBImageReader reader(*this, BB_ERROR(EXC_CONFIG, "Ex-Header lies beyond the image."));
  const u32 first = ExCrosses() ? m_mainarea_sz_bytes - ExColumn() : EX_HEADER_BYTES;
  if (!reader.PageRead(m_ex_header0, ExPage(), ExColumn(), header, first)) return;
  if (first < EX_HEADER_BYTES && !reader.PageRead(m_ex_header0, ExPage() + 1, 0, header + first, EX_HEADER_BYTES - first))
    return;
  if (m_dev_word_size == 2) BytePairsSwap(header, EX_HEADER_BYTES);
}

void BBMgr_MTK_VRB::ExHeaderPatch(u8* header, u32 s) const {
  const u32 a = m_ex_header0 == 0 ? 0 : PartStart(1);
  const u32 last = PartStart(1) + PartSize(1) - 1;
  for (u32 k = 0; k < EX_VALUES && a + k <= last; ++k) MtkLe32Put(header + EX_VALUES_AT + EX_VALUE_STEP * k, Value(s, a + k));
  MtkLe32Put(header + EX_LAST_AT, Value(s, last));
}

// --- Pages.

void BBMgr_MTK_VRB::BootPagePatch(u32 s, u8* buf) {
  u32 blocks[mtk_page::BOOT_BLOCKS];
  for (u32 u = 1; u <= mtk_page::BOOT_BLOCKS; ++u)
    blocks[u - 1] = m_HeaderBlocks + u < PartStart(1) ? m_map.EntryGet(s, m_HeaderBlocks + u) : 0;
  MtkBootSlicesPatch(buf, blocks);
  if (Mode() != 1) return;
  u8 fresh[EX_HEADER_BYTES];
  const u8* header = m_ExHeader.Get() + size_t(s) * EX_HEADER_BYTES;
  if (m_style.v306) {
    std::memset(fresh, 0xFF, sizeof fresh);
    ExHeaderRead(fresh);
    ExHeaderPatch(fresh, s);
    header = fresh;
  }
  u32 x = 0;
  for (u32 i = 0; i < EX_HEADER_BYTES; i += 4) x ^= MtkLe32Get(header + i);
  MtkBootSlicesXor(buf, x);
}

void BBMgr_MTK_VRB::ListHeaderPatch(u8* buf) const { MtkFotaHeaderWrite(buf); }

void BBMgr_MTK_VRB::SpacePagePatch(u32 s, u8* buf) const {
  const bool mode1 = Mode() == 1;
  const u32 e = mode1 ? 3 : 2;
  u32 limit = Ncp();
  u32 count = Ncp() - e;
  u8 slot[mtk_page::LIST_SLOT_BYTES];
  std::memset(slot, 0xFF, sizeof slot);
  u32 uimage = NO_FIELD;
  if (!m_style.v306) {
    if (mode1 && LastHas(ATTR_UIMAGE)) {
      limit = Ncp() - 1;
      count = Ncp() - 4;
    }
    if (LastHas(ATTR_UIMAGE)) {
      const u32 k = LastCode();
      MtkLe32Put(slot, Value(s, PartStart(k)));
      MtkLe32Put(slot + 4, Value(s, PartStart(k) + PartSize(k) - 1));
    }
  } else {
    if (mode1 && LastHas(ATTR_BIMAGE)) limit = Ncp() - 1;
    if (m_UImageIdx < limit) uimage = m_UImageIdx;
    count = mode1 ? limit - 3 - (uimage != NO_FIELD ? 1 : 0) : Ncp() - 2;
    if (uimage != NO_FIELD) {
      MtkLe32Put(slot, Value(s, PartStart(uimage)));
      MtkLe32Put(slot + 4, Value(s, PartStart(uimage) + PartSize(uimage) - 1));
    }
    if (LastHas(ATTR_BIMAGE)) {
      const u32 k = LastCode();
      MtkLe32Put(slot + 8, Value(s, PartStart(k)));
      MtkLe32Put(slot + 12, Value(s, PartStart(k) + PartSize(k) - 1));
    }
  }
  MtkListEntry entries[mtk_page::LIST_ENTRIES] = {};
  for (u32 i = 0; i < mtk_page::LIST_ENTRIES; ++i) {
    const u32 k = e + i;
    if (k >= limit || k == uimage || !PartUsed(k)) continue;
    const u32 first = Value(s, PartStart(k));
    const u32 last = Value(s, PartStart(k) + PartSize(k) - 1);
    entries[i] = {true, first, last, PartMax(k) ? first + PartMax(k) - 1 : last};
  }
  MtkListPageWrite(buf, count, entries, slot);
}

void BBMgr_MTK_VRB::ListPagePatch(u32 s, u8* buf) const {
  const u32 mode = Mode();
  const u32 e = mode == 3 ? 1 : 2;
  u32 limit = Ncp();
  u32 count = Ncp() - e;
  u32 uimage = NO_FIELD;
  if (mode == 1 && !m_style.v306 && LastHas(ATTR_UIMAGE)) {
    limit = Ncp() - 1;
    count = Ncp() - 3;
  }
  if (mode == 1 && m_style.v306) {
    if (LastHas(ATTR_BIMAGE)) limit = Ncp() - 1;
    if (m_UImageIdx < limit) uimage = m_UImageIdx;
    count = limit - 2 - (uimage != NO_FIELD ? 1 : 0);
  }
  MtkMapEntry entries[mtk_page::MAP_ENTRIES] = {};
  u32 entry0 = NO_BLOCK;
  for (u32 u = 0; u < mtk_page::MAP_ENTRIES; ++u) {
    const u32 k = e + u;
    MtkMapEntry& entry = entries[u];
    if (k == uimage) {
      entry.untouched = true;
      continue;
    }
    entry.valued = k < limit && PartUsed(k) && !(mode == 1 && u == 0);
    entry.value = entry.valued ? Value(s, PartStart(k)) : 0;
    if (entry.valued && (Attr(k) & ATTR_ENTRY0)) entry0 = entry.value;
    if (Attr(k) & ATTR_TABLE)
      entry.tag = mtk_page::TAG_ENFB;
    else if (Attr(k) & ATTR_RESB)
      entry.tag = mtk_page::TAG_RESB;
  }
  MtkMapPageWrite(buf, entries, count, 4);
  if (entry0 != NO_BLOCK && !entries[0].untouched) MtkLe32Put(buf + 8, entry0);
}

bool BBMgr_MTK_VRB::BlockTablePatch(u32 s, u8* buf, u32 block, u32 page) const {
  const u32 mode = Mode();
  if (mode == 0) return false;
  const u32 from = mode == 3 ? 2 : mode == 2 ? 3 : 4;
  const u32 per_page = m_mainarea_sz_bytes / 4;
  u32 table_bits = ATTR_TABLE;
  if (m_style.v306 && mode == 1) table_bits |= ATTR_TABLE2;
  for (u32 k = from; k < Ncp(); ++k) {
    if (!PartUsed(k) || PartStart(k) != block || !(Attr(k) & table_bits)) continue;
    const bool shifted = mode == 1 && (Attr(k) & ATTR_SHIFT);
    if (shifted && page == 0) continue;
    const u32 table_page = shifted ? page - 1 : page;
    const u32 n = MtkBlockTableEntries(table_page, per_page, PartSize(k));
    for (u32 i = 0; i < n; ++i) MtkLe32Put(buf + 4 * i, Value(s, PartStart(k) + 1 + table_page * per_page + i));
    if (n) return true;
  }
  return false;
}

bool BBMgr_MTK_VRB::ExHeaderPagePatch(u32 s, u8* buf, u32 block, u32 page) {
  if (Mode() != 1 || (block != m_ex_header0 && block != m_ex_header1)) return false;
  const u32 head = ExCrosses() ? m_mainarea_sz_bytes - ExColumn() : EX_HEADER_BYTES;
  if (page != ExPage() && !(ExCrosses() && page == ExPage() + 1)) return false;
  const bool first = page == ExPage();
  u8* at = first ? buf + ExColumn() : buf;
  const u32 bytes = first ? head : EX_HEADER_BYTES - head;
  if (!m_style.v306) {
    const u8* header = m_ExHeader.Get() + size_t(s) * EX_HEADER_BYTES;
    std::memcpy(at, first ? header : header + head, bytes);
    return true;
  }
  // V306: the block's own header bytes, patched where they are.
  u8* shared = m_ExHeader.Get();
  if (first && !ExCrosses()) {
    ExHeaderPatch(at, s);
    return true;
  }
  u8* part = first ? shared : shared + head;
  std::memcpy(part, at, bytes);
  ExHeaderPatch(shared, s);
  std::memcpy(at, part, bytes);
  return true;
}

u32 BBMgr_MTK_VRB::GroupAt(u32 block) const {
  for (u32 g = 0; g < m_groups.CountGet(); ++g)
    if (m_groups[g].RemapBlock() == block) return g;
  return NO_FIELD;
}

void BBMgr_MTK_VRB::MappingTablePatch(u32 s, u8* buf, u32 group, u32 page) const {
  const u32 bytes = m_groups[group].header.MapTableBytes();
  for (u32 r = 0; r < m_rec_count[s]; ++r) {
    const RemapRec& rec = m_RemapRec[s][r];
    if (rec.group != (group & 0xFF)) continue;
    MtkMapTableFieldsPut(buf, page * m_mainarea_sz_bytes, m_mainarea_sz_bytes, bytes, rec.index, rec.tag, rec.row, false);
  }
}

void BBMgr_MTK_VRB::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  const u8* image = PageStart(block, page, mode, data, info);
  const u32 fmode = Mode();
  enum KIND_E { NONE, BOOT, MAP, FOTA, EXHDR, TABLE, MAPTABLE, REGION } kind = NONE;
  u32 fota_part = 0, group = NO_FIELD;
  if (block == m_HeaderBlocks && page == 0) {
    kind = BOOT;
  } else if (block < m_fs_start) {
    if (fmode == 3 && block == PartStart(1) && page == m_pages_per_blk - 1) kind = MAP;
    else if (fmode == 2 && block == PartStart(1) && page <= FOTA_MAP_PAGE) kind = FOTA, fota_part = 1;
    else if (fmode == 1 && (block == m_ex_header0 || block == m_ex_header1) &&
             (page == ExPage() || (ExCrosses() && page == ExPage() + 1)))
      kind = EXHDR;
    else if (fmode == 1 && block == PartStart(2) && page <= FOTA_MAP_PAGE) kind = FOTA, fota_part = 2;
    else if (fmode != 0) kind = TABLE;
  } else if (fmode == 1 && Fmd5()) {
    group = GroupAt(block);
    if (group != NO_FIELD && u64(page) * m_mainarea_sz_bytes < m_groups[group].header.MapTableBytes()) {
      kind = MAPTABLE;
      if (m_style.debug)
        dbgprintf("block_num = %d page_num = %d is m_logical_remap_blk[%d].log_blk_num\n", int(block), int(page),
                  int(group));
    }
  } else if (!Fmd5() && m_has_fs && fmode != 1 && page == 0 && block >= m_fs_start + m_fs_blocks &&
             block < m_fs_start + m_fs_blocks + m_regions) {
    kind = REGION;
  }
  if (kind == NONE) return;
  if (kind == BOOT && m_style.debug) dbgprintf("blk == 0 &&  page_num == 0\n");
  (void)fota_part;
  const bool x16 = m_dev_word_size == 2;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!data[s]) continue;
    u8* buf = PageCopy(s, kind == REGION ? m_pattern_data.Get() : image);
    if (x16) BytePairsSwap(buf, m_page_sz_bytes);
    bool built = true, header = false, spare = true;
    u32 value = 0;
    switch (kind) {
      case BOOT: BootPagePatch(s, buf); break;
      case MAP: ListPagePatch(s, buf); break;
      case FOTA:
        if (page == FOTA_HEADER_PAGE) {
          ListHeaderPatch(buf);
          spare = false;
        } else if (page == FOTA_LIST_PAGE) {
          SpacePagePatch(s, buf);
        } else {
          ListPagePatch(s, buf);
        }
        break;
      case EXHDR: built = ExHeaderPagePatch(s, buf, block, page); break;
      case TABLE: built = BlockTablePatch(s, buf, block, page); break;
      case MAPTABLE:
        MappingTablePatch(s, buf, group, page);
        header = true;
        break;
      case REGION: {
        const u32 j = block - (m_fs_start + m_fs_blocks);
        value = m_region_bad[s][j] + REGION_HEADER_EXTRA;
        RegionHeaderPatch(buf, value);
        header = true;
        break;
      }
      case NONE: built = false; break;
    }
    if (!built) continue;
    if (spare) SpareSet(buf, Layout(), LargePage(), header, value);
    if (x16) BytePairsSwap(buf, m_page_sz_bytes);
    data[s] = buf;
    mode = DATA_MODE_SCHEME;
  }
}

void BBMgr_MTK_VRB::NewDevicesNotifyRecords() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_RemapRec[s].Get()) continue;
    std::memset(m_RemapRec[s].Get(), 0xFF, size_t(m_RemapRec[s].CountGet()) * sizeof(RemapRec));
    m_rec_count[s] = 0;
  }
}

BBM_REGISTER_SCHEME(BBMgr_MTK_VRB::Construct, 178, "MTK VRB/QD7/ZP3 Style", "bbm/vendor/BBMgr_MTK_VRB.cpp")
