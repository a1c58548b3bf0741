#include "BBMgr_SamMS.h"

#include <cstring>

#include "ose.h"

namespace {

constexpr u32 ECC_AT = 8;  // make_ecc_512 at spare bytes 8..10
const char* const NO_MEMORY = "No enough memory for the BBFI table";

void Le16Put(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}

}  // namespace

BBMgr_SamMS::BBMgr_SamMS(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_TableBlk{}, m_ReplCount{}, m_NextRepl{}, m_BBFITableBytes(0), m_SpareBytes(0) {}

BBM_SCHEME_CONSTRUCT(BBMgr_SamMS)

// The owners among the members give the buffers back after this.
BBMgr_SamMS::~BBMgr_SamMS() { dbgprintf("BBMgr_SamMS: dtor\n"); }

void BBMgr_SamMS::Initialize() {
  m_HeaderPage.Take(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_NextPage.Take(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_SpareBytes = m_spare_sz * m_dev_word_size;
  m_SpareTemplate.Take(m_flashapi_p, m_SpareBytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  ImagePageFetch(0, m_HeaderPage.Get());
  std::memcpy(m_SpareTemplate.Get(), m_HeaderPage.Get() + m_mainarea_sz_bytes, m_SpareBytes);

  // The count and one entry per device block must fit the table block's pages after the header.
  const u32 words = m_mainarea_sz_bytes / 2;
  const u64 pages = words ? (u64(m_dev_blocks) + 1 + words - 1) / words : ~u64(0);
  if (m_pages_per_blk < 2 || pages > m_pages_per_blk - 1) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BBFI table does not fit in the table block");
    return;
  }
  m_BBFITableBytes = (m_pages_per_blk - 1) * m_page_sz_bytes;
  m_BBFITable.Take(m_flashapi_p, MAX_SOCKET_NUM * m_BBFITableBytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  BadBlockMgr::Initialize();
}

void BBMgr_SamMS::ImagePageFetch(u64 offset, u8* page) {
  u8* dest = page;
  const u32 got = m_flashapi_p->ImageDataGet(offset, &dest, m_page_sz_bytes);
  // What the host does not have of the page reads erased, not what the buffer held before.
  if (got < m_page_sz_bytes) std::memset(page + got, 0xFF, m_page_sz_bytes - got);
}

u8* BBMgr_SamMS::GetPointerToBlockInBBFI(u8* table, u32 j) const {
  // Word 0 of the table is the count; entry j is word j + 1, main-area words page by page.
  const u32 words = m_mainarea_sz_bytes / 2;
  const u32 w = j + 1;
  return table + size_t(w / words) * m_page_sz_bytes + 2 * size_t(w % words);
}

void BBMgr_SamMS::TablePageSpareWrite(u8* table, u32 n) {
  u8* page = table + size_t(n) * m_page_sz_bytes;
  u8* spare = page + m_mainarea_sz_bytes;
  std::memcpy(spare, m_SpareTemplate.Get(), m_SpareBytes);
  make_ecc_512(page);
  if (m_SpareBytes >= ECC_AT + HAMMING_ECC_BYTES) std::memcpy(spare + ECC_AT, ecc_gen, HAMMING_ECC_BYTES);
}

int BBMgr_SamMS::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  int refused = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    TableBuild(s);
    if (m_ReplCount[s] < m_blk_bad_max) continue;
    EvtLogPrintf("Number of bad blocks exceeds maximum on dut%d", int(SocketNumChange(s + 1)));
    if (!SocketFail(s)) refused = 1;
  }
  return refused;
}

void BBMgr_SamMS::TableBuild(u32 s) {
  u8* table = TableGet(s);
  std::memset(table, 0xFF, m_BBFITableBytes);
  const u32 last = m_dev_blocks - 1;
  const u32 max = m_blk_bad_max;
  u32& count = m_ReplCount[s];
  count = 0;
  m_NextRepl[s] = 0;

  // The table block: the last good block, searched no lower than last - max - 1.
  u32 t = last;
  while (Bad(s, t) && t > last - max - 1) {
    ++count;
    --t;
  }
  m_TableBlk[s] = t;
  if (count >= max) return;

  // Replacements from just below the table block downwards; the top blocks the search passed are
  // counted again here and replaced like any other.
  const u32 words = m_mainarea_sz_bytes / 2;
  u32 c = t - 1;
  for (u32 j = 0; j <= last; ++j) {
    u32 entry = GOOD_ENTRY;
    if (Bad(s, j)) {
      ++count;
      while (Bad(s, c) && count <= max) {
        ++count;
        --c;
      }
      entry = c & 0xFFFF;
      --c;
    }
    Le16Put(GetPointerToBlockInBBFI(table, j), entry);
    if ((j + 1) % words == words - 1) TablePageSpareWrite(table, (j + 1) / words);
  }
  m_NextRepl[s] = c;
  Le16Put(table, count);
  // The first page's code covers the count.
  if (m_dev_blocks + 1 >= words) TablePageSpareWrite(table, 0);
}

void BBMgr_SamMS::BlockNumTranslate(u32 block, u32* phys) {
  if (block >= m_dev_blocks) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (block == TableLogicalGet()) {
      phys[s] = m_TableBlk[s];
      continue;
    }
    const u8* entry = GetPointerToBlockInBBFI(TableGet(s), block);
    const u32 v = u32(entry[0]) | u32(entry[1]) << 8;
    phys[s] = v == GOOD_ENTRY ? block : v;
  }
}

void BBMgr_SamMS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  if (block == TableLogicalGet()) {
    mode = DATA_MODE_SCHEME;
    if (page == 0) {
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_HeaderPage.Get();
      return;
    }
    const u64 at = u64(page - 1) * m_page_sz_bytes;
    if (at >= m_BBFITableBytes) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Bad pBFFI");
      return;
    }
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = TableGet(s) + at;
    return;
  }
  if (page + 1 < m_pages_per_blk) {
    BadBlockMgr::PageDataGet(block, page + 1, mode, data, info);
    return;
  }
  // The last page takes the next block's first; past the job's window it comes from the host.
  if (u64(block) + 1 == u64(info.start_sector) + info.num_sectors) {
    ImagePageFetch((u64(block) + 1) * m_pages_per_blk * m_page_sz_bytes, m_NextPage.Get());
    mode = DATA_MODE_IMAGE;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_NextPage.Get();
    return;
  }
  BadBlockMgr::PageDataGet(block + 1, 0, mode, data, info);
}

BBM_REGISTER_SCHEME(BBMgr_SamMS::Construct, 16, "Samsung Windows CE style", "bbm/samsung/BBMgr_SamMS.cpp")
