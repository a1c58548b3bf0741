#include "BBMgr_DORVA_UBI.h"

#include <cstdio>
#include <cstring>

#include "BBImageReader.h"
#include "BrcmBch.h"
#include "Crc.h"
#include "ose.h"

namespace {

constexpr u32 ENTRY_BYTES = 16;
constexpr u32 TABLE_BYTES = BBMgr_DORVAUBI::MAX_PARTITIONS * ENTRY_BYTES;

// The erase-counter header's first 24 bytes, each 32-bit word reversed against the UBI layout:
// magic "UBI#", version 1, erase counter 0, VID header offset 2,048, data offset 4,096.
const u8 EC_HEADER_START[24] = {0x23, 0x49, 0x42, 0x55, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00};

// The sector code: BCH over GF(2^14), t = 4, on the sector and nine FF bytes.
constexpr int BCH_M = 14;
constexpr int BCH_N = 4224;
constexpr int BCH_K = 4168;
constexpr int BCH_T = 4;
constexpr u32 BCH_PAD = 9;
constexpr u32 BCH_MESSAGE_BYTES = BBMgr_DORVAUBI::SECTOR_BYTES + BCH_PAD;
constexpr u32 SPARE_GROUP_BYTES = 16;

u32 U32Le(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

bool AllFF(const u8* p, u32 n) {
  for (u32 i = 0; i < n; ++i)
    if (p[i] != 0xFF) return false;
  return true;
}

// Error 553 with a message that names a partition.
void ImageError(u16 line, const char* format, u32 p) {
  char msg[96];
  std::snprintf(msg, sizeof msg, format, p);
  ExcErrorMsg(EXC_CONFIG, line, LM_SRC_FILE, msg);
}

}  // namespace

BBMgr_DORVAUBI::~BBMgr_DORVAUBI() { dbgprintf("BBMgr_DORVAUBI: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_DORVAUBI)

void BBMgr_DORVAUBI::Initialize() {
  dbgprintf("BBMgr_DORVAUBI::Initialize\n");
  BBMgr_Qualcomm::Initialize();
  std::memset(m_Blank_info, 0, sizeof m_Blank_info);
  blankdatacheck = 0;
  currentblocknum = 0;
  dbgprintf("blankdatacheck == %d, currentblocknum == %d\n", int(blankdatacheck), int(currentblocknum));

  BBImageReader image(*this, BB_ERROR(EXC_CONFIG, "Image Error: the image is too short for its partition table."));
  u8 count[4];
  u8 table[TABLE_BYTES];
  if (!image.BytesRead(COUNT_OFFSET, count, sizeof count) || !image.BytesRead(TABLE_OFFSET, table, TABLE_BYTES) ||
      !image.BytesRead(UBIFS_OFFSET, IsUBIFS, MAX_PARTITIONS))
    return;
  if (m_dev_word_size == 2) BytePairsSwap(table, TABLE_BYTES);
  m_num_partitions = U32Le(count);
  dbgprintf("m_num_partitions = %d\n", int(m_num_partitions));
  dbgprintf("IsUBIFS = ");
  for (u32 p = 0; p < m_num_partitions && p < MAX_PARTITIONS; ++p) dbgprintf("0x%X ", IsUBIFS[p]);
  dbgprintf("\n");
  if (m_num_partitions == 0) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image Error: Number of Partitions set to 0.");
    return;
  }
  if (m_num_partitions > MAX_PARTITIONS) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image Error: Number of Partitions above 15.");
    return;
  }

  // The partitions in use come first: the first with no image blocks ends them.
  m_hdr_blocks = 1;
  m_used = m_num_partitions;
  m_tot_real_img_blks = m_hdr_blocks;
  for (u32 p = 0; p < m_num_partitions; ++p) {
    const u8* e = table + ENTRY_BYTES * p;
    Partition& q = m_part[p];
    q = {U32Le(e), U32Le(e + 4), U32Le(e + 8), U32Le(e + 12)};
    dbgprintf("ubi: %d, LStart = %d, LSize = %d, PStart = %d, PSize = %d\n", int(p), int(q.LStart), int(q.LSize),
              int(q.PStart), int(q.PSize));
    if (q.LSize == 0) {
      if (m_used == m_num_partitions) m_used = p;
      continue;
    }
    if (p > m_used) return ImageError(__LINE__, "Image Error: Partition %u follows an unused partition.", p);
    if (q.LSize > q.PSize) return ImageError(__LINE__, "Image Error: Partition %u holds more blocks than its size.", p);
    if (u64(q.PStart) + q.PSize > m_dev_blocks)
      return ImageError(__LINE__, "Image Error: Partition %u lies beyond the device.", p);
    if (u64(q.LStart) + q.LSize + 1 >= m_dev_blocks) {
      ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: endPart<m_dev_blocks");
      return;
    }
    // The image blocks follow each other from block 1: a gap would be left unplaced, an overlap
    // placed twice.
    if (q.LStart != m_tot_real_img_blks - m_hdr_blocks)
      return ImageError(__LINE__, "Image Error: Partition %u does not start where the previous one ends.", p);
    m_tot_real_img_blks += q.LSize;
  }
  dbgprintf("m_tot_real_img_blks = %d\n", int(m_tot_real_img_blks));

  m_flashapi_p->SectorSelSet(1, 0, false);
  m_flashapi_p->SectorSelUpdate();
  u32 running = m_tot_real_img_blks;
  for (u32 p = 0; p < m_used; ++p) {
    if (!IsUbi(p)) continue;
    const Partition& q = m_part[p];
    SectorSelRangeSet(1, q.LStart + 1, q.LStart + q.LSize + 1, true);
    m_flashapi_p->SectorSelUpdate();
    const u32 start = running;
    const u32 end = start + (q.PSize - q.LSize);
    if (start >= m_img_blocks) {
      ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: dwSt < m_img_blocks");
      return;
    }
    if (end >= m_img_blocks) {
      ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: dwEnd < m_img_blocks");
      return;
    }
    dbgprintf("ubi: %d, dwSt = %d, PSize = %d, LSize = %d, dwEnd = %d\n", int(p), int(start), int(q.PSize),
              int(q.LSize), int(end));
    m_Blank_info[p] = {start, end};
    SectorSelRangeSet(1, start, end, true);
    m_flashapi_p->SectorSelUpdate();
    running = end;
  }
  m_tot_img_blks = running;
  dbgprintf("m_tot_img_blks = %d\n", int(m_tot_img_blks));
  for (u32 p = 0; p < m_num_partitions; ++p)
    dbgprintf("m_Blank_info[%d] start = %d, end = %d\n", int(p), int(m_Blank_info[p].start), int(m_Blank_info[p].end));
  SectorSelRangeSet(1, m_tot_img_blks, m_img_blocks, false);
  m_flashapi_p->SectorSelUpdate();

  m_dwBlockMap.Allocate(m_flashapi_p, m_img_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, "No enough memory for the block maps"));
  m_dwBlockMap.UnmappedFill();
  m_ec_pages.Take(m_flashapi_p, m_used * m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the UBI header pages"));
  // Built afresh for every image: the header carries the image's own sequence number.
  for (u32 p = 0; p < m_used; ++p) {
    if (!IsUbi(p)) {
      dbgprintf("UBIFSNONE[%d]\n", int(p));
      continue;
    }
    u8 seq[4];
    if (!image.PageRead(m_part[p].LStart + 1, 0, SEQ_OFFSET, seq, sizeof seq)) return;
    dbgprintf("UBI[%d]'s PartitionStart = %0X\n", int(p), unsigned(m_part[p].LStart + 1));
    dbgprintf("UBI[%d]'s img_seq = %02X%02X%02X%02X\n", int(p), seq[0], seq[1], seq[2], seq[3]);
    HeaderPageBuild(p, seq);
  }
  dbgprintf("UBI Loading complite\n");
}

void BBMgr_DORVAUBI::HeaderPageBuild(u32 p, const u8* seq) {
  u8* page = HeaderPageGet(p);
  std::memset(page, 0xFF, m_page_sz_bytes);
  u8 header[HEADER_BYTES] = {};
  std::memcpy(header, EC_HEADER_START, sizeof EC_HEADER_START);
  std::memcpy(header + SEQ_OFFSET, seq, 4);
  // The CRC runs over the header in the UBI order: every word reversed back.
  u8 ubi[CRC_OFFSET];
  BBMgr_SwapEndian(header, CRC_OFFSET, ubi, 32);
  const u32 crc = ecc_crc::CRC32_UBI.Compute(ubi, CRC_OFFSET);
  for (u32 i = 0; i < 4; ++i) header[CRC_OFFSET + i] = u8(crc >> (8 * i));
  std::memcpy(page, header, HEADER_BYTES);
  CalculateSpareData(page, page + m_mainarea_sz_bytes);
  if (m_dev_word_size == 2) BytePairsSwap(page, m_page_sz_bytes);
}

void BBMgr_DORVAUBI::CalculateSpareData(const u8* page, u8* spare) {
  u8 message[BCH_MESSAGE_BYTES];
  for (u32 i = 0; i < m_mainarea_sz_bytes / SECTOR_BYTES && (i + 1) * SPARE_GROUP_BYTES <= m_spare_sz_bytes; ++i) {
    std::memcpy(message, page + i * SECTOR_BYTES, SECTOR_BYTES);
    std::memset(message + SECTOR_BYTES, 0xFF, BCH_PAD);
    BRCM_bch(message, spare + i * SPARE_GROUP_BYTES + BCH_OFFSET, BCH_M, BCH_N, BCH_K, BCH_T, int(BCH_MESSAGE_BYTES),
             int(BCH_BYTES));
  }
}

int BBMgr_DORVAUBI::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0) result = MapBlocks();
  blankdatacheck = 0;
  currentblocknum = 0;
  dbgprintf("BBMgr_DORVAUBI::BadBlocksReadNotify\n");
  return result;
}

int BBMgr_DORVAUBI::MapBlocks() {
  dbgprintf("BBMgr_DORVAUBI::MapBlocks \n");
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBlockMap.UnmappedFill(s);
    for (u32 p = 0; p < m_used; ++p) {
      const Partition& q = m_part[p];
      if (BadBlocksInRange(s, q.PStart, q.PStart + q.PSize - 1) > q.PSize - q.LSize) {
        EvtLogPrintf("Not enough blocks in partition %d on SKT %d \n", int(p), int(SocketNumChange(s + 1)));
        if (!SocketFail(s)) result = 1;
      }
      dbgprintf("part: %d, logBlock = %d, logEnd = %d, PhyBlock = %d, phyEnd = %d\n", int(p), int(q.LStart + 1),
                int(q.LStart + q.LSize + 1), int(q.PStart), int(q.PStart + q.PSize));
      PartitionPlace(s, p, q.LStart + 1, q.LSize, q.PStart);
    }
    for (u32 p = 0; p < m_used; ++p) {
      if (!IsUbi(p)) continue;
      const Partition& q = m_part[p];
      PartitionPlace(s, p, m_Blank_info[p].start, m_Blank_info[p].end - m_Blank_info[p].start, q.PStart + q.LSize);
      dbgprintf("ubi: %d, dwSt = %d, dwNextSt = %d\n", int(p), int(m_Blank_info[p].start), int(m_Blank_info[p].end));
    }
  }
  return result;
}

void BBMgr_DORVAUBI::PartitionPlace(u32 s, u32 p, u32 first, u32 count, u32 phys_first) {
  if (count == 0) return;
  const Partition& q = m_part[p];
  SkipRule rule;
  rule.start = q.PStart;
  BlockMapSkipSet(m_dwBlockMap, s, first, count, phys_first, rule);
  // A socket short of good blocks in the partition: what does not fit stays unplaced, so that
  // nothing lands in the next partition.
  const u64 end = u64(q.PStart) + q.PSize;
  for (u32 i = 0; i < count; ++i)
    if (m_dwBlockMap.EntryGet(s, first + i) >= end) m_dwBlockMap.EntrySet(s, first + i, BBBlockMap::UNMAPPED);
}

void BBMgr_DORVAUBI::BlockNumTranslate(u32 block, u32* phys) {
  m_dwBlockMap.PhysGet(block, phys);
  if (u64(block) + 10 >= m_img_blocks)
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      dbgprintf("skt = %d, blk = %d, actual blk = %d\n", int(s), int(block), int(phys[s]));
}

bool BBMgr_DORVAUBI::Page0Blank(u32 block, u32 page, const u8* page_data, ImagePageInfo& info) {
  // Page 0 is looked at afresh; later pages take what page 0 of their block showed, so the answer
  // does not depend on the order in which a job asks for the pages.
  if (page != 0 && currentblocknum == block) return blankdatacheck == 1;
  const u8* first = page_data;
  u8* got[MAX_SOCKET_NUM] = {};
  if (page != 0) {
    DATA_MODE_E mode;
    BadBlockMgr::PageDataGet(block, 0, mode, got, info);
    first = got[0];
  }
  currentblocknum = block;
  blankdatacheck = first && AllFF(first, m_page_sz_bytes) ? 1 : 0;
  return blankdatacheck == 1;
}

void BBMgr_DORVAUBI::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  for (u32 p = 0; p < m_used; ++p) {
    if (!IsUbi(p)) continue;
    const Partition& q = m_part[p];
    if (block > q.LStart && block <= q.LStart + q.LSize) {
      // An image block whose page 0 is blank is a free erase block: its header and nothing else.
      if (Page0Blank(block, page, data[0], info))
        for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = page == 0 ? HeaderPageGet(p) : nullptr;
      break;
    }
    if (block >= m_Blank_info[p].start && block < m_Blank_info[p].end) {
      if (page != 0 || !data[0] || !AllFF(data[0], m_page_sz_bytes)) {
        PageDataNone(data);
        return;
      }
      mode = DATA_MODE_SCHEME;
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
        const bool placed = m_dwBlockMap.EntryGet(s, block) != BBBlockMap::UNMAPPED;
        if (!placed) dbgprintf("Skip to program on skt %d: block_num == %d && page_num == %d\n", int(s), int(block), int(page));
        data[s] = placed ? HeaderPageGet(p) : nullptr;
      }
      return;
    }
  }
  // A block this socket has not placed gets nothing there, on every page.
  if (!data[0]) return;
  bool unplaced = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) unplaced = unplaced || m_dwBlockMap.EntryGet(s, block) == BBBlockMap::UNMAPPED;
  if (!unplaced) return;
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_dwBlockMap.EntryGet(s, block) == BBBlockMap::UNMAPPED) data[s] = nullptr;
}

void BBMgr_DORVAUBI::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) {
  data = nullptr;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_dwBlockMap.EntryGet(s, block) == BBBlockMap::UNMAPPED) return;
  BadBlockMgr::PageDataGetRead(block, page, data, info);
}

BBM_REGISTER_SCHEME(BBMgr_DORVAUBI::Construct, 250, "DORVA UBI Style", "bbm/vendor/BBMgr_DORVA_UBI.cpp")
