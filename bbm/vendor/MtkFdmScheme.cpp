// The MediaTek FDM schemes' shared mechanisms.
#include "MtkFdmScheme.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "BBImageReader.h"
#include "MtkPages.h"
#include "ose.h"

namespace {

const char* const NO_MEMORY = "No enough memory for the MTK block maps and pages";

}  // namespace

void MtkFdmScheme::BuffersTake() {
  const BBError fail = BB_ERROR(EXC_CONFIG, NO_MEMORY);
  m_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, fail);
  m_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, fail);
  m_pages.BuffersFill(0xFF);
  m_map.UnmappedFill();
  if (!m_has_fs) return;
  for (BBHostArray<u32>& counts : m_region_bad) {
    counts.Take(m_flashapi_p, m_regions, fail);
    counts.Fill(0);
  }
}

bool MtkFdmScheme::RegionAreaCheck() {
  // Each region offers at most 244 blocks to data, and the headers, the remap table block and the
  // regions themselves lie inside the device.
  if (u64(m_fs_blocks) > u64(REGION_DATA_BLOCKS) * m_regions) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "FS logical blocks exceed what the FS regions hold.");
    return false;
  }
  if (u64(m_fs_start) + m_fs_blocks + m_regions >= m_dev_blocks ||
      u64(m_fs_phys) + u64(REGION_BLOCKS) * m_regions > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "FS area exceeds device size.");
    return false;
  }
  return true;
}

bool MtkFdmScheme::RemapTableRead(u64 offset, bool pair_swapped) {
  const BBError fail = BB_ERROR(EXC_CONFIG, "FS remap table lies beyond the image.");
  u32* values = m_remap.Take(m_flashapi_p, m_fs_blocks, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  if (!m_fs_blocks) return true;
  BBImageReader reader(*this, fail);
  for (u32 l = 0; l < m_fs_blocks; ++l) {
    u8 word[4];
    if (!reader.BytesRead(offset + 4 * u64(l), word, sizeof word)) return false;
    if (pair_swapped) BytePairsSwap(word, sizeof word);
    values[l] = MtkLe32Get(word);
    if (l > 0 && values[l] < values[l - 1]) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "FS remap table values are not in ascending order.");
      return false;
    }
  }
  return true;
}

void MtkFdmScheme::CodeLastFind() {
  m_code_last = NO_BLOCK;
  for (u32 b = m_fs_start < m_dev_blocks ? m_fs_start : m_dev_blocks; b > 0; --b)
    if (m_flashapi_p->SectorSelGet(1, b - 1)) {
      m_code_last = b - 1;
      return;
    }
}

void MtkFdmScheme::BlocksSelect(u32 first, u32 end, bool selected) {
  for (u32 b = first; b < end && b < m_dev_blocks; ++b) m_flashapi_p->SectorSelSet(1, b, selected);
}

void MtkFdmScheme::SocketFailPost(u32 s, int& result, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_flashapi_p->Post2EvtLog(text);
  if (!SocketFail(s)) result = 1;
}

bool MtkFdmScheme::BadCountsCheck(u32 s, bool fs_area, int& result) {
  const u32 n = SocketNumChange(s + 1);
  if (m_BadBlkCnt[s] > m_blk_bad_max) {
    SocketFailPost(s, result, "Found too many bad blocks: %u, on DUT%u, max allowed is %u \n", m_BadBlkCnt[s], n,
                   m_blk_bad_max);
    return false;
  }
  if (!fs_area || !m_has_fs) return true;
  const u32 allowed = REGION_DATA_BLOCKS * m_regions - m_fs_blocks;  // checked in Initialize: no underflow
  const u32 bad = m_regions ? BadBlocksInRange(s, m_fs_phys, m_fs_phys + REGION_BLOCKS * m_regions - 1) : 0;
  if (bad <= allowed) return true;
  SocketFailPost(s, result, "Found too many bad blocks in FS area: %u, on DUT%u, max allowed is %u \n", bad, n, allowed);
  return false;
}

void MtkFdmScheme::CodeSkip(u32 s, u32 first, u32 count, u32 k_first) {
  if (first >= m_dev_blocks) return;
  if (count > m_dev_blocks - first) count = m_dev_blocks - first;
  SkipRule rule;
  BlockMapSkipSet(m_map, s, first, count, k_first, rule);
}

bool MtkFdmScheme::CodePlace(u32 s, u32 from, u32 to, int& result) {
  const u32 n = SocketNumChange(s + 1);
  // A partition with Max blocks must end inside its extent: the next one starts at its end.
  auto fits = [&](u32 k) {
    const u32 size = PartSize(k);
    if (size == 0) return true;
    const u32 first = m_map.EntryGet(s, PartStart(k));
    const u32 last = m_map.EntryGet(s, PartStart(k) + size - 1);
    if (first == BBBlockMap::UNMAPPED || last == BBBlockMap::UNMAPPED) {
      SocketFailPost(s, result, "Partition %u runs past the device end on DUT%u \n", k, n);
      return false;
    }
    if (PartMax(k) && last - first >= PartMax(k)) {
      SocketFailPost(s, result, "Partition %u exceeds its %u blocks on DUT%u \n", k, PartMax(k), n);
      return false;
    }
    return true;
  };
  if (from == 0 || from >= to) return true;
  if (!fits(from - 1)) return false;
  for (u32 k = from; k < to; ++k) {
    const u32 prev = k - 1;
    const u64 ps = PartMax(prev) ? u64(m_map.EntryGet(s, PartStart(prev))) + PartMax(prev)
                                 : u64(m_map.EntryGet(s, PartStart(prev) + PartSize(prev) - 1)) + 1;
    if (!PartUsed(k) || PartSize(k) == 0) continue;
    if (ps >= m_dev_blocks || u64(PartStart(k)) + PartSize(k) > m_dev_blocks) {
      SocketFailPost(s, result, "Partition %u runs past the device end on DUT%u \n", k, n);
      return false;
    }
    SkipRule rule;
    rule.start = u32(ps);
    BlockMapSkipSet(m_map, s, PartStart(k), PartSize(k), u32(ps), rule);
    if (!fits(k)) return false;
  }
  return true;
}

bool MtkFdmScheme::CodeEndCheck(u32 s, u32 limit, int& result) {
  if (!m_has_fs || m_code_last == NO_BLOCK) return true;
  const u32 c = m_map.EntryGet(s, m_code_last);
  if (c != BBBlockMap::UNMAPPED && c < limit) return true;
  SocketFailPost(s, result, "FS Image start after %d, on DUT%d, currently %d \n", int(limit), int(SocketNumChange(s + 1)),
                 int(c));
  return false;
}

bool MtkFdmScheme::RegionsMap(u32 s, REGION_LINES_E lines, int& result) {
  const u32 n = SocketNumChange(s + 1);
  u32* bad = m_region_bad[s].Get();
  auto region_start = [&](u32 j) { return m_fs_phys + REGION_BLOCKS * j; };
  auto capacity = [&](u32 j) { return bad[j] < REGION_DATA_BLOCKS ? REGION_DATA_BLOCKS - bad[j] : 0; };
  u32 total = 0;
  for (u32 j = 0; j < m_regions; ++j) {
    bad[j] = BadBlocksInRange(s, region_start(j), region_start(j) + REGION_BLOCKS - 1);
    total += capacity(j);
    if (lines != LINES_NONE) dbgprintf("m_BadBlksInRegion[%d][%d] = %d\n", int(s), int(j), int(bad[j]));
    if (lines == LINES_VRB) {
      dbgprintf("logical_blk_Offset[%d] = %d\n", int(j), int(total));
      dbgprintf("region_start[%d] = %d\n", int(j), int(region_start(j)));
    }
  }
  // The header: the region's first good block (a region of bad blocks only has none).
  for (u32 j = 0; j < m_regions; ++j) {
    SkipRule rule;
    rule.start = region_start(j);
    const u32 header = SkipBlockGet(s, region_start(j), rule);
    const u32 logical = m_fs_start + m_fs_blocks + j;
    if (header >= region_start(j) + REGION_BLOCKS) {
      SocketFailPost(s, result, "No good block in FS region %u on DUT%u \n", j, n);
      return false;
    }
    m_map.EntrySet(s, logical, header);
    if (lines == LINES_FTL) dbgprintf("Make Pattern blk %d ==> %d\n", int(logical), int(header));
  }
  // VRB names each header with the data walk: the regions it passes over hold no data, the one it
  // enters does, those after its last block are the last.
  u32 named = 0;
  auto headers_name = [&](u32 upto, const char* format) {
    for (; lines == LINES_VRB && named < upto; ++named) {
      const u32 logical = m_fs_start + m_fs_blocks + named;
      dbgprintf(format, int(named), int(logical), int(m_map.EntryGet(s, logical)));
    }
  };
  // The data: the remap values ascend (Initialize checked them), so the region only moves up.
  u32 r = 0, upto = m_regions ? capacity(0) : 0, k = 0, c = 0;
  for (u32 l = 0; l < m_fs_blocks; ++l) {
    const u32 v = m_remap[l];
    while (r < m_regions && upto <= v) {
      ++r;
      if (r < m_regions) upto += capacity(r);
    }
    if (r >= m_regions) {
      SocketFailPost(s, result, "FS remap value %u of block %u exceeds the FS area on DUT%u \n", v, l, n);
      return false;
    }
    if (r > k) c = 0;
    if (r >= named) {
      headers_name(r, "No DATA Make Pattern blk for region%d : %d ==> %d\n");
      headers_name(r + 1, "Make Pattern blk for region%d : %d ==> %d\n");
    }
    ++c;
    if (c > capacity(r)) {
      SocketFailPost(s, result, "FS region %u can not hold block %u on DUT%u \n", r, l, n);
      return false;
    }
    SkipRule rule;
    rule.start = region_start(r);
    m_map.EntrySet(s, m_fs_start + l, SkipBlockGet(s, region_start(r) + c, rule));
    k = r;
  }
  headers_name(m_regions, "LAST Make Pattern blk for region%d : %d ==> %d\n");
  return true;
}

u32 MtkFdmScheme::MapPhysGet(u32 block, u32* phys) const {
  m_map.PhysGet(block, phys);
  u32 unmapped = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] == BBBlockMap::UNMAPPED) unmapped |= 1u << s;
  return unmapped;
}

u8* MtkFdmScheme::PageStart(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  u8* image = data[0];
  u32 phys[MAX_SOCKET_NUM];
  const u32 unmapped = MapPhysGet(block, phys);
  if (!unmapped) return image;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (unmapped & (1u << s)) data[s] = nullptr;
  mode = DATA_MODE_SCHEME;
  return image;
}

u8* MtkFdmScheme::PageCopy(u32 s, const u8* image) {
  u8* buf = m_pages.BufferGet(s);
  std::memcpy(buf, image, m_page_sz_bytes);
  return buf;
}

void MtkFdmScheme::SpareSet(u8* page, const MtkSpareLayout& layout, bool large, bool header, u32 value) {
  MtkSpareWrite(layout.FormGet(large, header), layout.version2, page, page + m_mainarea_sz_bytes, m_spare_sz_bytes, value);
}

void MtkFdmScheme::RegionHeaderPatch(u8* page, u32 value) {
  MtkLe32Put(page + 64, value);
  MtkLe32Put(page + 320, value);
}
