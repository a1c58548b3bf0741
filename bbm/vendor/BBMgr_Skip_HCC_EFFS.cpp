#include "BBMgr_Skip_HCC_EFFS.h"

#include <cstring>

#include "Crc.h"
#include "EffsSpareCheck.h"
#include "ose.h"

namespace {

const u8 SIGNATURE[] = {0x42, 0x23, 0x1A, 0xBB};
const u8 SIGNATURE2[] = {0x53, 0x74, 0x98, 0x78};

void Put32(u8* p, u32 value) {
  for (u32 i = 0; i < 4; ++i) p[i] = u8(value >> (8 * i));
}

}  // namespace

BBMgr_Skip_HCC_EFFS::~BBMgr_Skip_HCC_EFFS() {
  dbgprintf("BBMgr_Skip_HCC_EFFS: dtor\n");
  m_BBTPages.Free();
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_HCC_EFFS)

void BBMgr_Skip_HCC_EFFS::Initialize() {
  BadBlockMgr::Initialize();
  // The layout is fixed: a 2,048-byte table whose list holds every bad block the base lists.
  if (m_mainarea_sz_bytes != TABLE_BYTES || m_PageBytes < PAGE_BYTES_MIN ||
      LIST_OFFSET + 2 * u64(m_blk_bad_max) > TABLE_BYTES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "The HCC EFFS table does not fit the page");
    return;
  }
  m_BBTPages.Take(m_flashapi_p, u64(MAX_SOCKET_NUM) * m_PageBytes,
                  BB_ERROR(EXC_CONFIG, "No Enough memory for the HCC EFFS table pages"));
}

int BBMgr_Skip_HCC_EFFS::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) TableBuild(s);
  return result;
}

void BBMgr_Skip_HCC_EFFS::TableBuild(u32 s) {
  u8* page = TablePageGet(s);
  std::memset(page, 0xFF, m_PageBytes);
  std::memcpy(page, SIGNATURE, sizeof SIGNATURE);
  std::memcpy(page + SIGNATURE2_OFFSET, SIGNATURE2, sizeof SIGNATURE2);
  const u32 count = m_BadBlkCnt[s];
  page[COUNT_OFFSET] = u8(count);
  page[COUNT_OFFSET + 1] = u8(count >> 8);
  for (u32 k = 0; k < count; ++k) {
    const u32 block = m_BadBlkTable_p[s][k].block;
    page[LIST_OFFSET + 2 * k] = u8(block);
    page[LIST_OFFSET + 2 * k + 1] = u8(block >> 8);
  }
  CalculateECC_Page63_CRC32(page + CRC_OFFSET, page + COUNT_OFFSET, TABLE_BYTES - COUNT_OFFSET);
  CalculateECC_SpareArea(page + CHECK_OFFSET, page, TABLE_BYTES);
}

void BBMgr_Skip_HCC_EFFS::CalculateECC_SpareArea(u8* out, const u8* data, u32 length) {
  Put32(out, EffsSpareCheckWord(data, length));
}

u32 BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 length) {
  const u32 crc = ecc_crc::CRC32_EFFS.Compute(data, length);
  Put32(out, crc);
  return crc;
}

void BBMgr_Skip_HCC_EFFS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block != 0 || page != m_pages_per_blk - 1) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = TablePageGet(s);
  mode = DATA_MODE_SCHEME;
}

BBM_REGISTER_SCHEME(BBMgr_Skip_HCC_EFFS::Construct, 166, "Skip HCC EFFS", "bbm/vendor/BBMgr_Skip_HCC_EFFS.cpp")
