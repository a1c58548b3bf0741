// The ICERA loader schemes' shared mechanism (BBIceraScheme.h).
#include "BBIceraScheme.h"

#include <cstdio>
#include <cstring>

#include "BBByteOrder.h"
#include "ose.h"

namespace {

const char* const PARTITION_START_KEYS[BBIceraScheme::PARTITIONS] = {
    nullptr, "ICERA: Filesystem 2nd Partition Start Block", "ICERA: Filesystem 3rd Partition Start Block",
    "ICERA: Filesystem 4th Partition Start Block", "ICERA: Filesystem 5th Partition Start Block"};
const char* const PARTITION_BLOCKS_KEYS[BBIceraScheme::PARTITIONS] = {
    "ICERA: Filesystem 1st Partition Blocks", "ICERA: Filesystem 2nd Partition Blocks",
    "ICERA: Filesystem 3rd Partition Blocks", "ICERA: Filesystem 4th Partition Blocks",
    "ICERA: Filesystem 5th Partition Blocks"};
const char* const NO_MEMORY = "No Enough memory allocated\n";

}  // namespace

BBIceraScheme::BBIceraScheme(BBM_CTOR_PARAMS, const Texts& texts) : BadBlockMgr(BBM_CTOR_ARGS), m_texts(texts) {}

// --- Initialize.

void BBIceraScheme::Initialize() {
  dbgprintf("%s", m_texts.initialize);
  dbgprintf("m_mainarea_sz_bytes = #%d, m_spare_sz_bytes = #%d, m_page_sz_bytes = #%d\n", int(m_mainarea_sz_bytes),
            int(m_spare_sz_bytes), int(m_page_sz_bytes));
  BadBlockMgr::Initialize();
  // The codes cover four stretches of 528 bytes: a smaller page has no room for them.
  if (m_page_sz_bytes < PAGE_BYTES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  if (!SettingsRead() || !PartitionsRead()) return;

  m_hdr.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_map.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_ecc.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));

  // The boot area's spare blocks, and the blocks from F on that no partition's data holds, leave
  // the job.
  const u32 n = NumBlocksProgGet();
  SectorSelRangeSet(1, m_dwImageFSStartBlock - m_boot_spare, m_dwImageFSStartBlock, false);
  for (u32 b = m_dwImageFSStartBlock; b < n; ++b)
    if (FindFSPartition(b) < 0) m_flashapi_p->SectorSelSet(1, b, false);

  for (u32& count : m_BadBlkCnt) count = 0;
  if (m_img_blocks > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image blks exceed device blks");
    return;
  }
  m_flashapi_p->SectorSelUpdate();
  if (!m_BadBlockInfo_p.Take(m_flashapi_p, m_dev_blocks, BB_ERROR(EXC_ASSERT, "assert failed: m_BadBlockInfo_p"))) return;

  dbgprintf("%s", m_texts.summary);
  dbgprintf("m_dwNumHeaderCpy = #%d, m_dwMaxBBallowedWithinHeaderArea = #%d\n", int(m_dwNumHeaderCpy),
            int(m_dwMaxBBallowedWithinHeaderArea));
  dbgprintf("m_dwBootCodeBlocks = #%d, m_dwBootCodeCopies = #%d, m_dwImageFSStartBlock = #%d\n", int(m_dwBootCodeBlocks),
            int(m_dwBootCodeCopies), int(m_dwImageFSStartBlock));
  for (u32 i = 0; i < PARTITIONS; ++i)
    if (PartitionUsed(i))
      dbgprintf("FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", int(i), int(m_fs_start[i]),
                int(m_fs_blocks[i]), int(m_fs_bb_max[i]));
}

bool BBIceraScheme::SettingsRead() {
  m_dwNumHeaderCpy = SFValueGetOptional("ICERA: Header Copies", 4);
  m_dwBootCodeBlocks = SFValueGetOptional("ICERA: Boot Code Blocks", 1);
  m_dwBootCodeCopies = SFValueGetOptional("ICERA: Boot Code Copies", 4);
  m_dwImageFSStartBlock = SFValueGetOptional("ICERA: Filesystem Start Block", 16);
  m_dwMaxBBallowedWithinHeaderArea = SFValueGetOptional("ICERA: Max BB in Header Area", 0);
  // Taken as signed: no header copy at all leaves no good header either.
  if (s64(m_dwMaxBBallowedWithinHeaderArea) >= s64(m_dwNumHeaderCpy) - 1) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Too many BB allowed in header area!");
    return false;
  }
  return true;
}

bool BBIceraScheme::PartitionsRead() {
  const u32 n = NumBlocksProgGet();
  m_fs_start[0] = m_dwImageFSStartBlock;
  for (u32 i = 1; i < PARTITIONS; ++i) {
    u32 start = n;
    u32 value = 0;
    if (m_flashapi_p->SFValueGet(PARTITION_START_KEYS[i], &value) && value > m_fs_start[i - 1] && value < n) start = value;
    m_fs_start[i] = start;
  }
  for (u32 i = 0; i < PARTITIONS; ++i) {
    const u32 room = m_fs_start[i] < n ? n - m_fs_start[i] : 0;
    u32 value = 0;
    m_fs_blocks[i] = m_flashapi_p->SFValueGet(PARTITION_BLOCKS_KEYS[i], &value) && value != 0 && value < room ? value : room;
  }
  for (u32 i = 0; i < PARTITIONS; ++i) {
    m_fs_bb_max[i] = 0;
    if (!PartitionUsed(i)) continue;
    m_fs_bb_max[i] = m_blk_bad_max;
    for (u32 k = 0; k < PARTITIONS; ++k) {
      if (m_fs_start[k] >= n || m_fs_start[k] <= m_fs_start[i]) continue;
      const s64 spare = s64(m_fs_start[k]) - (s64(m_fs_start[i]) + m_fs_blocks[i]);
      if (spare < 0) {
        dbgprintf("ERROR, current FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", int(i),
                  int(m_fs_start[i]), int(m_fs_blocks[i]), int(m_fs_bb_max[i]));
        dbgprintf("ERROR, next FS partition[#%d], start blok = #%d\n", int(k), int(m_fs_start[k]));
        m_fs_bb_max[i] = 0;
        ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "FS partition settings overlapped!");
        return false;
      }
      m_fs_bb_max[i] = u32(spare);
      break;
    }
  }
  // The boot area must hold its copies, and the file system must start on the device.
  const u64 boot_end = u64(m_dwNumHeaderCpy) + u64(m_dwBootCodeBlocks) * m_dwBootCodeCopies;
  if (m_dwImageFSStartBlock < boot_end || m_dwImageFSStartBlock > n) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Filesystem start block error");
    return false;
  }
  m_boot_spare = u32(m_dwImageFSStartBlock - boot_end);
  return true;
}

// --- Placement.

int BBIceraScheme::FindFSPartition(u32 block) const {
  for (u32 i = 0; i < PARTITIONS; ++i)
    if (PartitionUsed(i) && block >= m_fs_start[i] && block - m_fs_start[i] < m_fs_blocks[i]) return int(i);
  return -1;
}

void BBIceraScheme::BlockNumTranslate(u32 block, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = block;
  if (block < m_dwNumHeaderCpy) return;
  u32 start = m_dwNumHeaderCpy;
  if (block >= m_dwImageFSStartBlock) {
    const int i = FindFSPartition(block);
    start = i < 0 ? m_dwImageFSStartBlock : m_fs_start[i];
  }
  BlockNumTranslate_Skip(block, phys, start);
}

// --- Pages.

void BBIceraScheme::WordView(u8* page) const {
  if (m_dev_word_size == 2) BytePairsSwap(page, m_page_sz_bytes);
}

u32 BBIceraScheme::CalculateChecksumI4(const u8* buffer, u32 len) {
  u32 sum = 0;
  for (u32 i = 0; i + 4 <= len; i += 4) sum += (u32(buffer[i]) << 8) + (u32(buffer[i + 1]) << 16) + buffer[i + 2];
  if (sum >= 0x10000) sum = (sum & 0xFFFF) | (sum >> 16);
  return ~sum;
}

void BBIceraScheme::HeaderBuild(u32 h, const u8* image, u8* const* pages) {
  u32 boot[BOOT_COPIES_NAMED][MAX_SOCKET_NUM];
  for (u32 k = 0; k < BOOT_COPIES_NAMED; ++k)
    BlockNumTranslate_Skip(m_dwNumHeaderCpy + k * m_dwBootCodeBlocks, boot[k], m_dwNumHeaderCpy);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = pages[s];
    std::memcpy(page, image, m_page_sz_bytes);
    WordView(page);
    Le32Put(page + BLOCKS_FIELD, m_dev_blocks);
    Le32Put(page + COPY_FIELD, h);
    for (u32 k = 0; k < BOOT_COPIES_NAMED; ++k) Le32Put(page + BOOT_FIELDS + 4 * k, boot[k][s]);
    HeaderExtraPut(s, page);
    Le32Put(page, CalculateChecksumI4(page + CHECKSUM_FIRST, CHECKSUM_BYTES));
    WordView(page);
  }
}

void BBIceraScheme::BitmapBuild(u32 s, u8* page) const {
  std::memset(page, 0, m_mainarea_sz_bytes);
  std::memset(page + m_mainarea_sz_bytes, 0xFF, m_spare_sz_bytes);
  for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
    const u32 b = m_BadBlkTable_p[s][i].block;
    if (b / 8 < m_mainarea_sz_bytes) page[b / 8] |= u8(1u << (b % 8));
  }
  WordView(page);
}

void BBIceraScheme::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block >= m_dwNumHeaderCpy) return;
  if (page == HEADER_PAGE || page == BITMAP_PAGE) {
    mode = DATA_MODE_SCHEME;
    u8* built[MAX_SOCKET_NUM];
    if (page == HEADER_PAGE) {
      m_hdr.BuffersGet(built);
      HeaderBuild(block, data[0], built);
    } else {
      m_map.BuffersGet(built);
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) BitmapBuild(s, built[s]);
    }
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* out = m_ecc.BufferGet(s);
      std::memcpy(out, built[s], m_page_sz_bytes);
      WordView(out);
      PageCodesPut(out);
      WordView(out);
      data[s] = out;
    }
  }
  // With bad header blocks tolerated, a socket on which this header block is bad leaves it alone.
  if (m_dwMaxBBallowedWithinHeaderArea == 0) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!BadBlocksInRange(s, block, block)) continue;
    data[s] = nullptr;
    mode = DATA_MODE_SCHEME;
  }
}

// --- Power-up.

bool BBIceraScheme::Fail(u32 s, const char* text) {
  m_flashapi_p->Post2EvtLog(text);
  return SocketFail(s);
}

int BBIceraScheme::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  int result = 0;
  bool go_on = true;  // the firmware still takes failures
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!AreasCheck(s, go_on)) result = 1;
  }
  return result;
}

bool BBIceraScheme::AreasCheck(u32 s, bool& go_on) {
  const int dut = int(SocketNumChange(s + 1));
  char text[160];
  if (m_BadBlkCnt[s] > m_blk_bad_max) {
    std::snprintf(text, sizeof text, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", int(m_BadBlkCnt[s]),
                  dut, int(m_blk_bad_max));
    if (Fail(s, text)) return true;
    go_on = false;
    return false;
  }
  if (!go_on) return true;
  bool ok = true;
  const u32 header = BadBlocksInRange(s, 0, m_dwNumHeaderCpy - 1);
  const u32 boot = BadBlocksInRange(s, m_dwNumHeaderCpy, m_dwImageFSStartBlock - 1);
  if (m_dwNumHeaderCpy && header > m_dwMaxBBallowedWithinHeaderArea) {
    std::snprintf(text, sizeof text,
                  "There are too many bad blocks(%d) within header copy area on DUT%d, only #%d BB allowed\n",
                  int(header), dut, int(m_dwMaxBBallowedWithinHeaderArea));
    ok = Fail(s, text);
  } else if (m_dwImageFSStartBlock > m_dwNumHeaderCpy && boot > m_boot_spare) {
    std::snprintf(text, sizeof text,
                  "There are too many bad blocks(%d) within boot code copy area on DUT%d, only #%d BB allowed\n",
                  int(boot), dut, int(m_boot_spare));
    ok = Fail(s, text);
  } else {
    for (u32 i = 0; i < PARTITIONS && ok; ++i) {
      if (!PartitionUsed(i)) continue;
      const u64 last = u64(m_fs_start[i]) + m_fs_blocks[i] + m_fs_bb_max[i] - 1;
      const u32 bad = BadBlocksInRange(s, m_fs_start[i], last > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(last));
      if (bad <= m_fs_bb_max[i]) continue;
      std::snprintf(text, sizeof text,
                    "There are too many bad blocks(%d) within FS partition(%d) on DUT%d, only #%d BB allowed\n", int(bad),
                    int(i), dut, int(m_fs_bb_max[i]));
      ok = Fail(s, text);
    }
  }
  if (!ok) go_on = false;
  return ok;
}

// --- Read-back.

int BBIceraScheme::BB_InitialHandleBBMark() {
  m_last_table_page = -1;
  if (m_BadBlockInfo_p.Get()) m_BadBlockInfo_p.Fill(0);
  return 1;
}

int BBIceraScheme::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || u32(index) >= m_dwNumHeaderCpy) return 0;
  block = index;
  page = int(BITMAP_PAGE);
  return 1;
}

int BBIceraScheme::BB_TableAnalyzeResult(int index, u16** data) {
  if (index < 0 || u32(index) >= m_dwNumHeaderCpy || !data || !m_ecc.BuffersReady() || !m_BadBlockInfo_p.Get()) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !data[s]) continue;
    u8* page = m_ecc.BufferGet(s);
    std::memset(page, 0xFF, m_page_sz_bytes);
    BBTable_Flexmemcpy(page, reinterpret_cast<u8*>(data[s]), 0, 0);
    BBMgr_SwapEndian(page, 0, nullptr, 0);
    if (!PageCodesValid(page, index, s)) return 0;
    for (u32 j = 0; j < m_mainarea_sz_bytes && 8 * j < m_dev_blocks; ++j)
      for (u32 k = 0; k < 8; ++k)
        if ((page[j] >> k) & 1 && 8 * j + k < m_dev_blocks) m_BadBlockInfo_p[8 * j + k] |= u8(1u << s);
  }
  m_last_table_page = index;
  return 1;
}

int BBIceraScheme::BB_GetBadBlockInfo(u8* map) {
  if (!map || !m_BadBlockInfo_p.Get() || m_last_table_page != int(m_dwNumHeaderCpy) - 1) return 0;
  std::memcpy(map, m_BadBlockInfo_p.Get(), m_dev_blocks);
  return 1;
}
