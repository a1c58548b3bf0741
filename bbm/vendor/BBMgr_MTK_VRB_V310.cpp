#include "BBMgr_MTK_VRB_V310.h"

#include <cstring>

#include "BBImageReader.h"
#include "MtkBch4.h"
#include "MtkPages.h"
#include "ose.h"

namespace {

const char* const IM_ERROR = "IM File Error.\n";
const char* const GET_ERROR = "Invalid parameter for GetImageData.\n";
const char* const NO_MEMORY = "No enough memory for the V310 tables and pages";
const char* const SHORT_LINE = "Not enough blocks on SKT %d \n";

// The IM file header, as little-endian words.
constexpr u32 IM_HEADER_BYTES = 48;
constexpr u32 IM_FDM_VERSION = 0x500;
constexpr u32 IM_ECC_VERSION = 3;
constexpr u32 IM_IMEX_VERSION = 1;
constexpr u32 TIMAGE_BYTES = 16;
constexpr u32 CTRL_SHOWN_ENTRY = 461;  // the control list entry Initialize shows beside the first
constexpr u32 CBR_NORMAL_COUNT_AT = 20;  // main byte of the CBR image's first page
constexpr u32 MAP_MAIN_BYTES = 2048;     // a mapping table's bytes per page
constexpr u32 MAP_ENTRIES = MAP_MAIN_BYTES / 4;

// The boot layout page, the CBR pages and the space page.
constexpr u32 BRLYT_PAGE = 1;
constexpr u32 BRLYT_BOOT_START_AT = 12;
constexpr u32 BRLYT_AREA_END_AT = 16;
constexpr u32 BRLYT_RANGES_AT = 28;
constexpr u32 BRLYT_RANGE_STEP = 20;
constexpr u32 CBR_PAGE = 0, CBR_FIRST_AT = 0x40;
constexpr u32 LIST_PAGE = 2, LIST_PREV_AT = 0x14, LIST_FIRST_AT = 0x18, LIST_LAST_AT = 0x1C, LIST_RANGES_AT = 0x24;
constexpr u32 LIST_RANGE_STEP = 16;
constexpr u32 SPACE_PAGE = 3;
constexpr u32 SPACE_ENTRIES_AT = 8, SPACE_ENTRY_BYTES = 12, SPACE_ENTRIES_HALF = 10;
constexpr u32 SPACE_U_AT = 0x80, SPACE_B_AT = 0x88, SPACE_ENTRIES2_AT = 0x90, SPACE_TAIL_AT = 0x108, SPACE_SUM_AT = 0x10C;

u32 Le32(const u8* p) { return MtkLe32Get(p); }

}  // namespace

u16 BBMgr_MTK_VRB_V310::GOOD_BI[2] = {0xFFFF, 0x1234};
const u32 BBMgr_MTK_VRB_V310::BI_OFFSET[2] = {0x200, 0x200};
const char* const BBMgr_MTK_VRB_V310::REMARK_PATTERN = "REMARKED BLOCK";

BBMgr_MTK_VRB_V310::~BBMgr_MTK_VRB_V310() {}

BBM_SCHEME_CONSTRUCT(BBMgr_MTK_VRB_V310)

void BBMgr_MTK_VRB_V310::U32Put(u8* p, u32 value, u32 word_size) {
  if (word_size != 2) {
    MtkLe32Put(p, value);
    return;
  }
  const u16 words[2] = {u16(value), u16(value >> 16)};
  std::memcpy(p, words, sizeof words);
}

u32 BBMgr_MTK_VRB_V310::U32Get(const u8* p, u32 word_size) {
  if (word_size != 2) return MtkLe32Get(p);
  u16 words[2];
  std::memcpy(words, p, sizeof words);
  return u32(words[0]) | u32(words[1]) << 16;
}

void BBMgr_MTK_VRB_V310::ConvertFormat(u8* dst, const u8* src, u32 page_bytes, u32 main_bytes) {
  for (u32 i = 0; i < page_bytes / SECTOR_BYTES; ++i) {
    std::memcpy(dst + SECTOR_BYTES * i, src + MAIN_SECTOR * i, MAIN_SECTOR);
    std::memcpy(dst + SECTOR_BYTES * i + MAIN_SECTOR, src + main_bytes + SPARE_SECTOR * i, SPARE_SECTOR);
  }
}

void BBMgr_MTK_VRB_V310::BlocksSelect(u32 first, u32 end, bool selected) {
  for (u32 b = first; b < end && b < m_dev_blocks; ++b) m_flashapi_p->SectorSelSet(1, b, selected);
}

bool BBMgr_MTK_VRB_V310::GetImageData(u64 offset, u8* dest, u32 size, bool main_only) {
  if (offset >= u64(m_dev_blocks) * m_pages_per_blk * m_page_sz_bytes || !dest || size == 0) {
    dbgprintf("offset %d pbuf 0x%X size %d\n", int(offset), unsigned(reinterpret_cast<std::uintptr_t>(dest)), int(size));
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, GET_ERROR);
    return false;
  }
  BBImageReader reader(*this, BB_ERROR(EXC_CONFIG, "Size unmatch.\n"));
  // Main-area bytes from a raw offset: each page's bytes before its spare area.
  if (main_only) {
    const u64 main = offset / m_page_sz_bytes * m_mainarea_sz_bytes + offset % m_page_sz_bytes;
    if (offset % m_page_sz_bytes >= m_mainarea_sz_bytes) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, GET_ERROR);
      return false;
    }
    if (!reader.MainRead(main, dest, size)) return false;
  } else if (!reader.BytesRead(offset, dest, size)) {
    return false;
  }
  if (m_dev_word_size == 2) BytePairsSwap(dest, size);
  return true;
}

bool BBMgr_MTK_VRB_V310::TableRead(u32 offset, u32 count, BBHostArray<tImage>& table) {
  tImage* images = table.Take(m_flashapi_p, count ? count : 1, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  std::memset(images, 0, sizeof(tImage) * (count ? count : 1));
  BBHostArray<u8> bytes;
  u8* raw = bytes.Take(m_flashapi_p, count ? count * TIMAGE_BYTES : 1, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  if (!GetImageData(offset, raw, count * TIMAGE_BYTES, true)) return false;
  for (u32 i = 0; i < count; ++i) {
    const u8* e = raw + TIMAGE_BYTES * i;
    images[i] = {Le32(e), Le32(e + 4), Le32(e + 8), Le32(e + 12)};
  }
  return true;
}

void BBMgr_MTK_VRB_V310::Initialize() {
  BadBlockMgr::Initialize();
  const BBError no_memory = BB_ERROR(EXC_CONFIG, NO_MEMORY);
  for (BBHostArray<u8>& r : m_bi_result) {
    r.Take(m_flashapi_p, m_dev_blocks, no_memory);
    r.Fill(0);
  }
  DisableBlocks(0, NumBlocksProgGet());

  if (!GetImageData(0, m_im_header, IM_HEADER_BYTES, true)) return;
  const u8* h = m_im_header;
  const u32 page_size = Le32(h) & 0xFFFF, block_kib = Le32(h) >> 16;
  const u32 io_width = h[8], feature = Le32(h + 8) >> 8;
  const u32 fdm = Le32(h + 12) & 0xFFFF, ecc = Le32(h + 12) >> 16, imex = Le32(h + 16);
  dbgprintf("BBMgr_MTK_VRB_V310::Initialize() pageSize %d fdmVer %d \n", int(page_size), int(fdm));
  if (feature != 0 || fdm != IM_FDM_VERSION || ecc != IM_ECC_VERSION || imex != IM_IMEX_VERSION) {
    dbgprintf("IM File is not supported. FeatureSet 0x%X FDMVer 0x%X ECCVer 0x%X IMEXVer 0x%X\n", feature, fdm, ecc, imex);
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "IM File is not supported");
    return;
  }
  if (block_kib != m_pages_per_blk * m_mainarea_sz_bytes / 1024 || page_size != m_mainarea_sz_bytes ||
      io_width != m_data_width) {
    dbgprintf("IM File is unmatch with device. blockSize 0x%X pageSize 0x%X ioWidth 0x%X\n", block_kib, page_size,
              io_width);
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "IM File is unmatch with device");
    return;
  }
  m_bootCnt = Le32(h + 44) & 0xFFFF;
  const u32 images = Le32(h + 44) >> 16;
  if (!TableRead(Le32(h + 32), m_bootCnt, m_bootImage) || !TableRead(Le32(h + 36), images, mImage)) return;
  m_codeImageCnt = images;
  for (u32 i = 0; i < images && m_codeImageCnt == images; ++i)
    if (mImage[i].flags & IMG_FS) m_codeImageCnt = i;
  m_fsImageCnt = images - m_codeImageCnt;
  dbgprintf("BBMgr_MTK_VRB_V310::Initialize() m_codeImageCnt %d m_fsImageCnt %d \n", int(m_codeImageCnt),
            int(m_fsImageCnt));

  u8 word[4];
  const u32 ctrl = Le32(h + 40);
  if (!GetImageData(ctrl, word, 4, true)) return;
  const u32 size = Le32(word);
  if (size > 0x3FFFFFFFu) {  // its bytes would pass 32 bits
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, IM_ERROR);
    return;
  }
  dbgprintf("BBMgr_MTK_VRB_V310::Initialize() m_ctrlInfo.size %d \n", int(size));
  u32* list = m_ctrlInfo.Take(m_flashapi_p, size, no_memory);
  if (!size || !GetImageData(ctrl + 4, reinterpret_cast<u8*>(list), 4 * size, true)) {
    if (!size) ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, GET_ERROR);
    return;
  }
  for (u32 i = 0; i < size; ++i) {
    list[i] = Le32(reinterpret_cast<const u8*>(list + i));
    if (list[i] >= m_dev_blocks) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, IM_ERROR);
      return;
    }
  }
  // Entry 461 is shown as 0 when the list is shorter.
  dbgprintf("BBMgr_MTK_VRB_V310::Initialize() m_ctrlInfo.phyBlkIdx[0] 0x%X m_ctrlInfo.phyBlkIdx[461] 0x%X \n",
            unsigned(list[0]), unsigned(size > CTRL_SHOWN_ENTRY ? list[CTRL_SHOWN_ENTRY] : 0));

  if (m_codeImageCnt && !InitCodeData(m_codeImageCnt)) return;
  if (!ImagesCheck()) return;
  if (m_fsImageCnt && !InitFSData(m_fsImageCnt)) return;

  m_block_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, no_memory);
  m_block_map.UnmappedFill();
  m_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, no_memory);
  m_pages.BuffersFill(0xFF);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_block_pos[s].Take(m_flashapi_p, m_dev_blocks, no_memory);
    m_block_pos[s].Fill(NO_BLOCK);
    m_block_used[s].Take(m_flashapi_p, m_dev_blocks, no_memory);
    m_block_used[s].Fill(0);
    m_bootRange_p[s].Take(m_flashapi_p, m_bootCnt ? m_bootCnt : 1, no_memory);
    m_bootRange_p[s].Fill({0, 0, 0});
    m_codeRange_p[s].Take(m_flashapi_p, m_codeImageCnt ? m_codeImageCnt : 1, no_memory);
    m_codeRange_p[s].Fill({0, 0, 0});
    m_fsMapBytes_p[s].Take(m_flashapi_p, m_dev_blocks, no_memory);
    m_fsMapBytes_p[s].Fill(0);
  }
  for (u32 i = 0; i < m_bootCnt; ++i) EnableBlocks(m_bootImage[i].start_block, m_bootImage[i].start_block + m_bootImage[i].block_count);
  for (u32 i = 0; i < m_codeImageCnt; ++i) EnableBlocks(mImage[i].start_block, mImage[i].start_block + mImage[i].block_count);
  if (m_flashapi_p->SectorSelGet(1, 0)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "DummyBlk shouldn't be programmed!");
    return;
  }
  m_flashapi_p->SectorSelSet(1, 0, true);
  m_flashapi_p->SectorSelUpdate();
  m_page_work.Take(m_flashapi_p, m_page_sz_bytes, no_memory);
  m_page_work.Fill(0xFF);
  m_page_image.Take(m_flashapi_p, m_page_sz_bytes, no_memory);

  // The re-mark text, kept in the scheme's own buffer; it ends before the indicator.
  if (!m_rmark_pattern.Get()) {
    const char* text = nullptr;
    if (m_flashapi_p->SFStringGet("MTK: Rmark pattern", &text) && text) {
      dbgprintf("MTK: Rmark pattern: %s\n", text);
    } else {
      text = REMARK_PATTERN;
    }
    const u32 length = u32(strnlen(text, BI_OFFSET[1]));
    char* copy = m_rmark_pattern.Take(m_flashapi_p, length + 1, no_memory);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
  }
  u32 bi = 0;
  if (m_flashapi_p->SFValueGet("MTK: Rmark pattern BI", &bi)) {
    dbgprintf("MTK: Rmark pattern BI: 0x%X\n", bi);
    GOOD_BI[1] = u16(bi);
  }
  RemarkPageBuild();
}

bool BBMgr_MTK_VRB_V310::InitCodeData(u32 n) {
  for (u32 i = 0; i < n; ++i) {
    if (i + 1 < n && (mImage[i].flags & IMG_BIMAGE)) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "B-Image is not the last code image");
      return false;
    }
    if (!(mImage[i].flags & IMG_UIMAGE)) continue;
    if (!LastIsB()) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "U-Image is not the last code image");
      return false;
    }
    m_uImageIdx = int(i);
  }
  u8 word[4];
  if (mImage[0].start_block >= m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, IM_ERROR);
    return false;
  }
  if (!GetImageData(u64(mImage[0].start_block) * m_pages_per_blk * m_page_sz_bytes + CBR_NORMAL_COUNT_AT, word, 4, true))
    return false;
  m_normalCBRBlockCount = Le32(word);
  dbgprintf("BBMgr_MTK_VRB_V310::InitCodeData() m_normalCBRBlockCount %d\n", int(m_normalCBRBlockCount));
  mImage[0].region_blocks = mImage[0].block_count;
  mImage[0].block_count = u32(u64(2) * m_normalCBRBlockCount > m_dev_blocks ? m_dev_blocks + 1 : 2 * m_normalCBRBlockCount);
  return true;
}

bool BBMgr_MTK_VRB_V310::ImagesCheck() {
  auto inside = [&](const tImage& i) { return u64(i.start_block) + i.block_count <= m_dev_blocks; };
  for (u32 i = 0; i < m_bootCnt; ++i)
    if (!inside(m_bootImage[i])) return ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, IM_ERROR), false;
  for (u32 i = 0; i < m_codeImageCnt + m_fsImageCnt; ++i)
    if (!inside(mImage[i])) return ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, IM_ERROR), false;
  return true;
}

bool BBMgr_MTK_VRB_V310::InitFSData(u32 n) {
  dbgprintf("BBMgr_MTK_VRB_V310::InitFSData() Start\n");
  const u64 block_bytes = u64(m_pages_per_blk) * m_page_sz_bytes;
  const u32 block_main = m_pages_per_blk * MAP_MAIN_BYTES;
  const BBError no_memory = BB_ERROR(EXC_CONFIG, NO_MEMORY);
  // Two walks: the groups checked, selected and counted; then their headers and tables kept.
  for (u32 pass = 0; pass < 2; ++pass) {
    u32 groups = 0, entries = 0, map_bytes = 0;
    for (u32 u = 0; u < n; ++u) {
      const tImage& fs = mImage[m_codeImageCnt + u];
      const u32 end = fs.start_block + fs.block_count;
      for (u32 r = fs.start_block; r < end;) {
        u8 bytes[MtkGroupHeader::BYTES];
        if (!GetImageData(block_bytes * r, bytes, sizeof bytes, false)) return false;
        MtkGroupHeader g;
        g.Parse(bytes);
        const u32 d = (g.MapTableBytes() + block_main - 1) / block_main;
        const u64 next = u64(r) + g.BlocksBefore() + d + g.DataBlknum();
        const bool fits = next <= end && next > r && g.GroupNum() <= MAX_GROUP_TAGS && g.MapTableBytes() >= 16 &&
                          2 * u64(g.DataBlknum()) <= g.MapTableBytes() - 16 && g.DataBlknum() <= g.PhysicalBlkNum() &&
                          g.RvdBlkStartAddr() <= g.PhysicalBlkNum() && g.PhysicalBlkNum() <= m_dev_blocks;
        if (!fits) {
          ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, IM_ERROR);
          return false;
        }
        const u32 pages = (g.MapTableBytes() + MAP_MAIN_BYTES - 1) / MAP_MAIN_BYTES;
        if (pass == 0) {
          EnableBlocks(r + g.BlocksBefore(), u32(next));
        } else {
          FsGroup& group = m_fsGroups[groups];
          group = {u, r, entries, map_bytes, g};
          u32* table = m_fs_tables.Get() + entries;
          if (!GetImageData(block_bytes * r + MtkGroupHeader::BYTES, reinterpret_cast<u8*>(table), 4 * g.PhysicalBlkNum(), false))
            return false;
          for (u32 j = 0; j < g.PhysicalBlkNum(); ++j) {
            table[j] = Le32(reinterpret_cast<const u8*>(table + j));
            if (MtkEntryTag(table[j]) >= g.GroupNum()) {
              ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, IM_ERROR);
              return false;
            }
          }
        }
        ++groups;
        entries += g.PhysicalBlkNum();
        map_bytes += pages * m_page_sz_bytes;
        r = u32(next);
      }
    }
    if (pass == 0) {
      m_fsGroups.Take(m_flashapi_p, groups, no_memory);
      m_fs_tables.Take(m_flashapi_p, entries, no_memory);
      for (BBHostArray<u8>& map : m_fs_map) {
        map.Take(m_flashapi_p, map_bytes, no_memory);
        map.Fill(0);
      }
    }
  }
  return true;
}

void BBMgr_MTK_VRB_V310::RemarkPageBuild() {
  const BBError no_memory = BB_ERROR(EXC_CONFIG, NO_MEMORY);
  u8* page = m_remark_page.Take(m_flashapi_p, m_page_sz_bytes, no_memory);
  m_blank_page.Take(m_flashapi_p, m_page_sz_bytes, no_memory);
  m_blank_page.Fill(0xFF);
  std::memset(page, 0xFF, m_page_sz_bytes);
  const u32 length = u32(std::strlen(m_rmark_pattern.Get()));
  std::memcpy(page, m_rmark_pattern.Get(), length);
  if (m_dev_word_size == 2) {
    // The device holds the text in order: each bus word's bytes as the page buffer swaps them.
    BytePairsSwap(page, length + (length & 1));
    const u16 bi = GOOD_BI[1];
    std::memcpy(page + BI_OFFSET[1], &bi, 2);
  } else {
    MtkLe16Put(page + BI_OFFSET[1], GOOD_BI[1]);
  }
}

// --- Power-up.

int BBMgr_MTK_VRB_V310::BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) {
  page = index / 2;
  const u32 k = u32(index) % 2;
  const u32 p = BI_OFFSET[k] / m_dev_word_size;
  for (u32 i = 0; i < m_page_words; ++i) data[i] = 0xFFFF, mask[i] = 0xFFFF;
  if (m_dev_word_size == 1) {
    data[p] = GOOD_BI[k] & 0xFF;
    data[p + 1] = GOOD_BI[k] >> 8;
    mask[p] = mask[p + 1] = 0xFF00;
  } else if (m_dev_word_size == 2) {
    data[p] = GOOD_BI[k];
    mask[p] = 0;
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Unsupported data width");
  }
  (void)block;
  return 0;
}

int BBMgr_MTK_VRB_V310::BB_MarkAnalyzePageResult(int index, int block, u16* result) {
  if (block < 0 || u32(block) >= m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Parament Error");
    return 0;
  }
  const u32 k = u32(index) % 2;
  const u32 p = BI_OFFSET[k] / m_dev_word_size;
  u16 value = 0;
  if (m_dev_word_size == 1) {
    value = result[p] & result[p + 1];
  } else if (m_dev_word_size == 2) {
    value = result[p];
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Unsupported data width");
    return 0;
  }
  m_bi_result[k][u32(block)] = u8(value);
  return value;
}

int BBMgr_MTK_VRB_V310::BB_GetBadBlockInfo(u8* map) {
  m_bi_error = false;
  u8 fresh = 0, programmed = 0;
  u8* fresh_bi = m_bi_result[0].Get();
  const u8* remark_bi = m_bi_result[1].Get();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = SocketNumChange(s + 1);
    if (m_flashapi_p->SocketStateGet(n) != 1) {
      dbgprintf("Socket %d is not active !\n", int(n));
      continue;
    }
    const u8 bit = u8(1u << s);
    bool found = false;
    for (u32 b = m_dev_blocks; b > 0 && !found;) {
      --b;
      if ((fresh_bi[b] & bit) && (remark_bi[b] & bit)) continue;
      found = true;
      if (!(fresh_bi[b] & bit)) {
        fresh |= bit;
        m_bi_error = true;
      } else {
        fresh_bi[b] &= u8(~bit);  // the re-mark block is good
        programmed |= bit;
      }
    }
    if (!found) {
      EvtLogPrintf("BBMgr_MTK_VRB_V310::BB_GetBadBlockInfo BI != 0xFFFF && BI != 0x1234 on socket %d\n", int(n));
      m_bi_error = true;
    }
  }
  if (!m_bi_error) std::memcpy(map, fresh_bi, m_dev_blocks);
  if (fresh && programmed) {
    EvtLogPrintf("BYTE %d will to disable re-program ones\n", int(programmed));
    if (!m_flashapi_p->MisCompare(AlgorithmTypes::PROGRAM, programmed, 0, 1)) dbgprintf("Exception\n ");
  }
  return m_bi_error ? 0 : 1;
}

void BBMgr_MTK_VRB_V310::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (u32 s = 0; s < MAX_SOCKET_NUM && m_block_map.Ready(); ++s) {
    m_block_map.UnmappedFill(s);
    m_block_pos[s].Fill(NO_BLOCK);
    std::memset(m_pages.BufferGet(s), 0xFF, m_page_sz_bytes);
    m_block_used[s].Fill(0);
  }
}

int BBMgr_MTK_VRB_V310::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i)
      if (m_BadBlkTable_p[s][i].block < m_dev_blocks) m_block_used[s][m_BadBlkTable_p[s][i].block] = 1;
    // A socket that failed stops its chain with nothing placed: nothing of it is written.
    int r = MakeLastGoodBlockTable(s);
    if (r == 1) r = MakeBootRemapTable(s);
    if (r == 1) r = MakeCodeRemapTable(s);
    if (r == 1) r = MakeFSRemapTable(s);
    if (r == 1) continue;
    m_block_map.UnmappedFill(s);
    if (r == 0) return 1;
  }
  return 0;
}

int BBMgr_MTK_VRB_V310::ShortFail(u32 s) {
  EvtLogPrintf(SHORT_LINE, int(SocketNumChange(s + 1)));
  return SocketFail(s) ? 2 : 0;
}

int BBMgr_MTK_VRB_V310::MakeLastGoodBlockTable(u32 s) {
  for (u32 b = m_dev_blocks; b > 0;) {
    --b;
    if (m_block_used[s][b]) continue;
    m_block_used[s][b] = 1;
    MapSet(s, 0, b);
    return 1;
  }
  return SocketFail(s) ? 2 : 0;
}

int BBMgr_MTK_VRB_V310::BadBlockOverNum(u32 s, const tImage& image) {
  if (!image.region_blocks) return 1;
  u32 used = 0;
  for (u32 b = image.start_block; b < image.start_block + image.block_count; ++b) used += m_block_used[s][b];
  if (used <= image.region_blocks) return 1;
  EvtLogPrintf(SHORT_LINE, int(SocketNumChange(s + 1)));
  return 0;
}

int BBMgr_MTK_VRB_V310::MakeBootRemapTable(u32 s) {
  const u32 ppb = m_pages_per_blk;
  const u32 size = m_ctrlInfo.CountGet();
  ImageRange* ranges = m_bootRange_p[s].Get();
  u32* pos = m_block_pos[s].Get();
  u32 c = 0;
  for (u32 i = 0; i < m_bootCnt; ++i) {
    const tImage& image = m_bootImage[i];
    if (!BadBlockOverNum(s, image)) return SocketFail(s) ? 2 : 0;
    for (u32 b = image.start_block; b < image.start_block + image.block_count; ++b) {
      if (i == 0) {
        while (c < m_dev_blocks && m_block_used[s][c]) ++c;
        if (c >= m_dev_blocks) return ShortFail(s);
        MapSet(s, b, c);
      } else {
        while (c < size && m_block_used[s][m_ctrlInfo[c]]) ++c;
        if (c >= size) return ShortFail(s);
        MapSet(s, b, m_ctrlInfo[c]);
      }
      pos[b] = c++;
    }
    if (i == 0 && image.block_count) {
      const u32 last = Map(s, image.start_block + image.block_count - 1);
      for (u32 k = 0; k < size; ++k)
        if (m_ctrlInfo[k] == last) {
          c = k + 1;
          break;
        }
    }
    ImageRange& r = ranges[i];
    r.first = i == 0 ? image.start_block * ppb : (image.block_count ? pos[image.start_block] : c) * ppb;
    r.last = c * ppb - 1;
    r.end = image.region_blocks == 0 ? c * ppb : r.first + image.region_blocks * ppb;
    c = r.end / ppb;
  }
  m_bootAreaEnd[s] = m_bootCnt ? ranges[m_bootCnt - 1].end : 0;
  // With fewer than two boot images the boot area's end stands for boot image 1.
  m_brlytBootStart[s] = m_bootCnt >= 2 ? ranges[1].first : m_bootAreaEnd[s];
  return 1;
}

int BBMgr_MTK_VRB_V310::MakeCodeRemapTable(u32 s) {
  if (!m_codeImageCnt) return 1;
  const u32 ppb = m_pages_per_blk;
  const u32 size = m_ctrlInfo.CountGet();
  u32* pos = m_block_pos[s].Get();
  ImageRange* ranges = m_codeRange_p[s].Get();
  u32 c = m_bootAreaEnd[s] / ppb;
  m_cbrPrevPos[s] = c - 1;
  m_cbrFirstPos[s] = c;
  m_cbrLastPos[s] = c + mImage[0].region_blocks - 1;
  if (!mImage[0].region_blocks || !mImage[0].block_count) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid mImage[0] blocks");
    return 0;
  }
  for (u32 i = 0; i < m_codeImageCnt; ++i) {
    const tImage& image = mImage[i];
    if (!BadBlockOverNum(s, image)) return SocketFail(s) ? 2 : 0;
    u32 x = c + 2 * m_normalCBRBlockCount;
    const u32 first = image.start_block;
    for (u32 b = first; b < first + image.block_count; ++b) {
      if (c >= size) return ShortFail(s);
      if (i == 0) {
        if (Usable(s, m_ctrlInfo[c])) {
          MapSet(s, b, m_ctrlInfo[c]);
        } else {
          // The CBR blocks keep their positions; replacements come from behind the CBR area.
          while (x < size && !Usable(s, m_ctrlInfo[x])) ++x;
          if (x >= size) return ShortFail(s);
          MapSet(s, b, m_ctrlInfo[x++]);
        }
      } else {
        while (c < size && !Usable(s, m_ctrlInfo[c])) ++c;
        if (c >= size) return ShortFail(s);
        MapSet(s, b, m_ctrlInfo[c]);
      }
      pos[b] = c++;
      if ((image.flags & IMG_LAST_FIRST) && b > first) {
        const u32 map_b = Map(s, b), map_first = Map(s, first);
        MapSet(s, b, map_first);
        MapSet(s, first, map_b);
        const u32 p = pos[b];
        pos[b] = pos[first];
        pos[first] = p;
      }
    }
    if (i == 0) c = x;
    ImageRange& r = ranges[i];
    r.first = i == 0 ? m_cbrFirstPos[s] * ppb : ranges[i - 1].end + 1;
    r.last = c * ppb - 1;
    r.end = (image.region_blocks == 0 ? c * ppb : r.first + image.region_blocks * ppb) - 1;
    c = (r.end + 1) / ppb;
  }
  return 1;
}

int BBMgr_MTK_VRB_V310::MakeFSRemapTable(u32 s) {
  dbgprintf("BBMgr_MTK_VRB_V310::MakeFSRemapTable() dut %d Start...\n", int(s));
  const u64 block_bytes = u64(m_pages_per_blk) * m_page_sz_bytes;
  const u32 block_main = m_pages_per_blk * MAP_MAIN_BYTES;
  auto usable = [&](u32 b) { return Usable(s, b); };
  if (m_dev_word_size != 1 && m_dev_word_size != 2 && m_fsGroups.CountGet()) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Unsupported data width.\n");
    return 0;
  }
  for (u32 g = 0; g < m_fsGroups.CountGet(); ++g) {
    const FsGroup& group = m_fsGroups[g];
    const MtkGroupHeader& h = group.header;
    const u32* table = m_fs_tables.Get() + group.table_at;
    const u32 d = group.MapBlocks(block_main);
    const u32 pages = (h.MapTableBytes() + MAP_MAIN_BYTES - 1) / MAP_MAIN_BYTES;
    const u32 map_first = group.start + h.BlocksBefore();
    u8* copy = m_fs_map[s].Get() + group.map_at;
    MtkTagCursors cursors(table, h);
    // The image's mapping table, as raw pages.
    BBImageReader reader(*this, BB_ERROR(EXC_CONFIG, "Size unmatch.\n"));
    if (!reader.BytesRead(block_bytes * map_first, copy, pages * m_page_sz_bytes)) return 0;
    bool replaced = false;
    for (u32 k = 0; k < h.DataBlknum(); ++k) {
      const u32 block = MtkEntryBlock(table[k]);
      const u32 logical = map_first + d + k;
      if (usable(block)) {
        MapSet(s, logical, block);
        continue;
      }
      const u32 t = MtkEntryTag(table[k]);
      const u32 j = cursors.Take(t, usable);
      if (j == MtkTagCursors::NO_ENTRY) return ShortFail(s);
      MapSet(s, logical, MtkEntryBlock(table[j]));
      for (u32 q = 0; q < pages; ++q)
        MtkMapTableFieldsPut(copy + size_t(q) * m_page_sz_bytes, q * MAP_MAIN_BYTES, MAP_MAIN_BYTES, h.MapTableBytes(), k,
                             t, j / h.GroupNum(), m_dev_word_size == 2);
      replaced = true;
    }
    if (replaced) {
      u32 remaining = h.MapTableBytes();
      for (u32 i = 0; i < d; ++i) {
        m_fsMapBytes_p[s][map_first + i] = remaining < block_main ? remaining : block_main;
        remaining -= m_fsMapBytes_p[s][map_first + i];
      }
    }
    // The mapping-table blocks: tag-0 entries from the table's end, above the tag-0 cursor.
    u32 idx = h.PhysicalBlkNum();
    for (u32 i = 0; i < d; ++i) {
      idx = cursors.FromEnd(idx, cursors.Next(0), usable);
      if (idx == MtkTagCursors::NO_ENTRY) return ShortFail(s);
      MapSet(s, map_first + i, MtkEntryBlock(table[idx]));
    }
  }
  return 1;
}

void BBMgr_MTK_VRB_V310::BlockNumTranslate(u32 block, u32* phys) {
  m_block_map.PhysGet(block, phys);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] == BBBlockMap::UNMAPPED) {
      dbgprintf("unused %d blk has called\n", int(block));
      return;
    }
}

// --- Pages.

void BBMgr_MTK_VRB_V310::MakeBRLYTPage(u8* page, u32 s) {
  const u32 w = m_dev_word_size;
  U32Put(page + BRLYT_BOOT_START_AT, m_brlytBootStart[s], w);
  U32Put(page + BRLYT_AREA_END_AT, m_bootAreaEnd[s], w);
  for (u32 i = 1; i < m_bootCnt; ++i) {
    const u32 at = BRLYT_RANGES_AT + BRLYT_RANGE_STEP * (i - 1);
    if (at + 8 > m_mainarea_sz_bytes) break;
    U32Put(page + at, m_bootRange_p[s][i].first, w);
    U32Put(page + at + 4, m_bootRange_p[s][i].end, w);
  }
}

void BBMgr_MTK_VRB_V310::MakeCBRPage(u8* page, u32 s) { U32Put(page + CBR_FIRST_AT, m_cbrFirstPos[s], m_dev_word_size); }

void BBMgr_MTK_VRB_V310::MakeListPage(u8* page, u32 s) {
  const u32 w = m_dev_word_size;
  U32Put(page + LIST_PREV_AT, m_cbrPrevPos[s], w);
  U32Put(page + LIST_FIRST_AT, m_cbrFirstPos[s], w);
  U32Put(page + LIST_LAST_AT, m_cbrLastPos[s], w);
  const u32 n = m_codeImageCnt - (LastIsB() ? 1 : 0);
  for (u32 j = 1; j < n; ++j) {
    const u32 at = LIST_RANGES_AT + LIST_RANGE_STEP * j;
    if ((mImage[j].flags & IMG_UIMAGE) || at + 8 > m_mainarea_sz_bytes) continue;
    U32Put(page + at, m_codeRange_p[s][j].first, w);
    U32Put(page + at + 4, m_codeRange_p[s][j].end, w);
  }
}

void BBMgr_MTK_VRB_V310::MakeSpacePage(u8* page, u32 s) {
  const u32 w = m_dev_word_size;
  const u32 ppb = m_pages_per_blk;
  auto range_put = [&](u32 at, u32 j) {
    U32Put(page + at, m_codeRange_p[s][j].first / ppb, w);
    U32Put(page + at + 4, m_codeRange_p[s][j].last / ppb, w);
  };
  U32Put(page + SPACE_U_AT, NO_BLOCK, w);
  U32Put(page + SPACE_U_AT + 4, NO_BLOCK, w);
  U32Put(page + SPACE_B_AT, NO_BLOCK, w);
  U32Put(page + SPACE_B_AT + 4, NO_BLOCK, w);
  if (m_uImageIdx >= 0 && u32(m_uImageIdx) < m_codeImageCnt) range_put(SPACE_U_AT, u32(m_uImageIdx));
  if (LastIsB()) range_put(SPACE_B_AT, m_codeImageCnt - 1);
  u32 sum = U32Get(page, w) + U32Get(page + 4, w) + U32Get(page + SPACE_TAIL_AT, w);
  for (u32 at = SPACE_U_AT; at < SPACE_ENTRIES2_AT; at += 4) sum += U32Get(page + at, w);
  for (u32 t = 0; t < 2 * SPACE_ENTRIES_HALF; ++t) {
    u8* entry = page + (t < SPACE_ENTRIES_HALF ? SPACE_ENTRIES_AT + SPACE_ENTRY_BYTES * t
                                               : SPACE_ENTRIES2_AT + SPACE_ENTRY_BYTES * (t - SPACE_ENTRIES_HALF));
    const u32 j = t + 1;
    if (j < m_codeImageCnt && !(mImage[j].flags & (IMG_UIMAGE | IMG_BIMAGE))) {
      const u32 first = m_codeRange_p[s][j].first / ppb;
      const u32 last = m_codeRange_p[s][j].last / ppb;
      U32Put(entry, first, w);
      U32Put(entry + 4, last, w);
      U32Put(entry + 8, mImage[j].region_blocks ? first + mImage[j].region_blocks - 1 : last, w);
    }
    for (u32 i = 0; i < 3; ++i) sum += U32Get(entry + 4 * i, w);
  }
  U32Put(page + SPACE_SUM_AT, sum, w);
}

int BBMgr_MTK_VRB_V310::MakeMappingTablePage(u8* page, u32 s, u32 j, u32 page_no) {
  const tImage& image = mImage[j];
  const u32 n = MtkBlockTableEntries(page_no, MAP_ENTRIES, image.block_count);
  for (u32 i = 0; i < n; ++i) {
    const u32 logical = image.start_block + 1 + page_no * MAP_ENTRIES + i;
    U32Put(page + 4 * i, logical < m_dev_blocks ? m_block_pos[s][logical] : NO_BLOCK, m_dev_word_size);
  }
  return n ? 0 : 1;
}

void BBMgr_MTK_VRB_V310::SectorsBuild(u8* dst, const u8* src) {
  ConvertFormat(dst, src, m_page_sz_bytes, m_mainarea_sz_bytes);
  const bool x16 = m_dev_word_size == 2;
  if (x16) BytePairsSwap(dst, m_page_sz_bytes);
  for (u32 i = 0; i < m_page_sz_bytes / SECTOR_BYTES; ++i) MtkBch4Codec::make_ecc_512_4bit_v31(dst + SECTOR_BYTES * i);
  if (x16) BytePairsSwap(dst, m_page_sz_bytes);
}

void BBMgr_MTK_VRB_V310::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const u8* image = data[0];
  mode = DATA_MODE_IMAGE;
  if (block == 0) {
    // The re-mark page and blank pages, the same on every socket, as they are.
    u8* page_p = page == 0 ? m_remark_page.Get() : m_blank_page.Get();
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = page_p;
  } else {
    u8* work = m_page_work.Get();
    bool converted = false;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      bool copied = false, built = false;
      auto copy = [&] {
        if (!copied) std::memcpy(work, image, m_page_sz_bytes);
        copied = true;
      };
      if (m_bootCnt && m_bootImage[0].block_count && block == m_bootImage[0].start_block) {
        if (page == BRLYT_PAGE) {
          copy();
          MakeBRLYTPage(work, s);
          built = true;
        }
      } else if (m_codeImageCnt && mImage[0].block_count && block == mImage[0].start_block) {
        if (page == CBR_PAGE || page == LIST_PAGE || page == SPACE_PAGE) {
          copy();
          if (page == CBR_PAGE) MakeCBRPage(work, s);
          if (page == LIST_PAGE) MakeListPage(work, s);
          if (page == SPACE_PAGE) MakeSpacePage(work, s);
          built = true;
        }
      }
      for (u32 j = 1; j < m_codeImageCnt; ++j) {
        const tImage& code = mImage[j];
        if (code.start_block != block || !(code.flags & (IMG_MAPTABLE | IMG_LAST_FIRST))) continue;
        const bool shift = code.flags & IMG_SHIFT;
        if (shift && page == 0) break;
        copy();
        if (MakeMappingTablePage(work, s, j, shift ? page - 1 : page) == 0) built = true;
        break;
      }
      const u32 map_bytes = block < m_dev_blocks ? m_fsMapBytes_p[s][block] : 0;
      if (u64(page) * MAP_MAIN_BYTES < map_bytes) {
        const u32 block_main = m_pages_per_blk * MAP_MAIN_BYTES;
        const FsGroup* group = nullptr;
        for (u32 g = 0; g < m_fsGroups.CountGet() && !group; ++g) {
          const FsGroup& fs = m_fsGroups[g];
          const u32 first = fs.start + fs.header.BlocksBefore();
          if (block >= first && block < first + fs.MapBlocks(block_main)) group = &fs;
        }
        if (!group || !m_fs_map[s].Get()) {
          ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Algo logic error!.\n");
          return;
        }
        const u32 first = group->start + group->header.BlocksBefore();
        dbgprintf("PageDataGet disk %d region %d\n", int(group->disk), int(group - m_fsGroups.Get()));
        const u64 at = group->map_at + (u64(block - first) * m_pages_per_blk + page) * m_page_sz_bytes;
        std::memcpy(work, m_fs_map[s].Get() + at, m_page_sz_bytes);
        built = true;
      }
      if (built) {
        SectorsBuild(m_pages.BufferGet(s), work);
        data[s] = m_pages.BufferGet(s);
        mode = DATA_MODE_SCHEME;
        continue;
      }
      if (!converted) ConvertFormat(m_page_image.Get(), image, m_page_sz_bytes, m_mainarea_sz_bytes);
      converted = true;
      data[s] = m_page_image.Get();
    }
  }
  // A block the socket does not have gets no page there.
  u32 phys[MAX_SOCKET_NUM];
  m_block_map.PhysGet(block, phys);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] == BBBlockMap::UNMAPPED) {
      data[s] = nullptr;
      mode = DATA_MODE_SCHEME;
    }
}

BBM_REGISTER_SCHEME(BBMgr_MTK_VRB_V310::Construct, 232, "MTK VRB/QD7/ZP3 Style V310", "bbm/vendor/BBMgr_MTK_VRB_V310.cpp")
