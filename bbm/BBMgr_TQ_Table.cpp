#include "BBMgr_TQ_Table.h"

#include <cstdio>
#include <cstring>

#include "AddressParity.h"
#include "BBBlockBitmap.h"
#include "BBByteOrder.h"

namespace {

const char SIGNATURE[] = "BBT";
const char* const WORK_SPACE_TEXT = "Work Space not large enough, check Database !!!";

}  // namespace

BBMgr_TQ_Table::BBMgr_TQ_Table(BBM_CTOR_PARAMS, const BBError& geometry)
    : BBMgr_Skip(BBM_CTOR_ARGS),
      m_bbt_main_bytes(m_dev_word_size * m_page_size),
      m_bbt_spare_bytes(m_dev_word_size * m_spare_sz),
      m_bbt_page_bytes(m_dev_word_size * (m_page_size + m_spare_sz)),
      m_bbt_block_bytes(m_bbt_page_bytes * m_pages_per_blk) {
  if (m_page_size == TABLE_MAIN_WORDS)
    m_bbmark_offset = BBMARK_OFFSET_2K;
  else
    geometry.Raise();
}

void BBMgr_TQ_Table::NAND_m_Ecc1Calculate(const u8* data, u8* out, u32 length) {
  for (u32 at = 0; at + CHUNK_BYTES <= length; at += CHUNK_BYTES, out += 2)
    Le16Put(out, ecc_parity::PackedCode(ecc_parity::NAND_M_ECC1, data + at, CHUNK_BYTES));
}

void BBMgr_TQ_Table::SetMarkerInBBT0_and_BBT1(u32 block, u32 offset) {
  BBBlockBitmap(m_ws_p + offset, m_bbt_main_bytes).BadSet(block);
  BBBlockBitmap(m_ws_p + offset + 2 * m_bbt_page_bytes, m_bbt_main_bytes).BadSet(block);
}

void BBMgr_TQ_Table::PutWordIntoWorkspace(u32 value, u32 offset) { Le32Put(m_ws_p + offset, value); }

void BBMgr_TQ_Table::TableInitialize(char* text, u32 size) {
  std::snprintf(text, size, "ECC config for BBT %u \n", m_hw_ecc);
  m_flashapi_p->Post2EvtLog(text);
  m_log2phys.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, "No enough memory for the block maps"));
}

void BBMgr_TQ_Table::WorkSpaceTake(char* text, u32 size, u16 line, const char* file) {
  const size_t used = std::strlen(text);
  std::snprintf(text + used, size - used, "%s", WORK_SPACE_TEXT);
  m_ws_p = BBWorkSpaceGet(m_flashapi_p, MAX_SOCKET_NUM * PAGE_IMAGES * m_bbt_page_bytes,
                          BBError{EXC_WORKSPACE, text, line, file});
  if (!m_ws_p) return;
  u8* main[MAX_SOCKET_NUM];
  u8* mirror[MAX_SOCKET_NUM];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    main[s] = PageImageGet(s, 0);
    mirror[s] = PageImageGet(s, 2);
  }
  m_table_places.PlacesClear();
  m_table_places.PlaceAdd(m_dev_blocks - 1, 0, main, 2, m_bbt_page_bytes);
  m_table_places.PlaceAdd(m_dev_blocks - 2, 0, mirror, 2, m_bbt_page_bytes);
}

void BBMgr_TQ_Table::PageImagesReset(u32 s) {
  std::memset(PageImageGet(s, 0), 0xFF, PAGE_IMAGES * m_bbt_page_bytes);
  std::memset(PageImageGet(s, 0), 0x00, HEADER_ZERO_BYTES);
  std::memset(PageImageGet(s, 2), 0x00, HEADER_ZERO_BYTES);
}

void BBMgr_TQ_Table::NewDevicesNotify() {
  BBMgr_Skip::NewDevicesNotify();
  if (!m_ws_p) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) PageImagesReset(s);
}

void BBMgr_TQ_Table::TableBlocksPlace() {
  SkipRule down;
  down.start = m_dev_blocks - 1;
  down.direction = SKIP_DOWN;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 below_top = 1; below_top <= 2; ++below_top) {
      const u32 logical = m_dev_blocks - below_top;
      m_log2phys.EntrySet(s, logical, SkipBlockGet(s, logical, down));
    }
}

bool BBMgr_TQ_Table::TableBlocksCheck(u32 s, u32 first, u32 count) {
  const u32 main = m_log2phys.EntryGet(s, m_dev_blocks - 1);
  const u32 mirror = m_log2phys.EntryGet(s, m_dev_blocks - 2);
  for (u32 logical = first; logical - first < count && logical < m_dev_blocks - 2; ++logical) {
    const u32 phys = m_log2phys.EntryGet(s, logical);
    if (phys == BBBlockMap::UNMAPPED || (phys != main && phys != mirror)) continue;
    char text[96];
    std::snprintf(text, sizeof text, "Data block %u lands on bad block table block %u on DUT%u", logical, phys,
                  SocketNumChange(s + 1));
    m_flashapi_p->Post2EvtLog(text);
    return SocketFail(s);
  }
  return true;
}

void BBMgr_TQ_Table::TablePagesBuild() {
  const u32 bitmap = m_bbt_page_bytes;  // offset of the main bitmap within the socket's images
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    PageImagesReset(s);
    const u32 base = u32(PageImageGet(s, 0) - m_ws_p);
    for (u32 copy = 0; copy < 2; ++copy) {
      u8* header = PageImageGet(s, 2 * copy);
      std::memcpy(header, SIGNATURE, sizeof SIGNATURE - 1);
      header[COPY_OFFSET] = u8(copy);
      header[VERSION_OFFSET] = VERSION;
      PutWordIntoWorkspace(m_BadBlkCnt[s], u32(header - m_ws_p) + COUNT_OFFSET);
    }
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) SetMarkerInBBT0_and_BBT1(m_BadBlkTable_p[s][i].block, base + bitmap);
    if (m_hw_ecc) continue;
    for (u32 image = 0; image < PAGE_IMAGES; ++image) {
      u8* page = PageImageGet(s, image);
      NAND_m_Ecc1Calculate(page, page + m_bbt_main_bytes, m_bbt_main_bytes);
    }
  }
}
