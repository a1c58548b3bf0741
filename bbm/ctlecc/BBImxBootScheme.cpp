// The i.MX boot-structure schemes' shared mechanism (BBImxBootScheme.h).
#include "BBImxBootScheme.h"

#include <cstdio>
#include <cstring>

#include "BBByteOrder.h"
#include "BBHostMem.h"
#include "BBImageReader.h"

BBImxBootScheme::BBImxBootScheme(BBM_CTOR_PARAMS, const Layout& layout)
    : BBMgr_Skip(BBM_CTOR_ARGS),
      m_main_bytes(m_dev_word_size * m_page_size),
      m_spare_bytes(m_dev_word_size * m_spare_sz),
      m_raw_page_bytes(m_main_bytes + m_spare_bytes),
      m_raw_block_bytes(m_pages_per_blk * m_raw_page_bytes),
      m_layout(layout),
      m_boot_entry{} {}

void BBImxBootScheme::MapsTake(const char* fail) {
  m_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, fail));
  if (m_map.Ready()) m_map.UnmappedFill();
}

bool BBImxBootScheme::StructureRead() {
  m_workspace_p = BBWorkSpaceGet(m_flashapi_p, AREAS * m_layout.area_bytes,
                                 BB_ERROR(EXC_WORKSPACE, "Work Space not large enough, check Database !!!"));
  if (!m_workspace_p) return false;
  BBImageReader image(*this, BB_ERROR(EXC_RANGE, "The image does not hold the boot structure"));
  if (!image.BytesRead(u64(m_raw_block_bytes) * (m_dev_blocks - TOP_BLOCKS), AreaGet(0), m_layout.area_bytes))
    return false;
  // The job programs no further than the image reaches, and every one of the top four blocks
  // carries a copy of the structure: an image ending before the last block would leave copies out.
  u8 last;
  if (image.BytesReadPadded(u64(m_raw_block_bytes) * (m_dev_blocks - 1), &last, 1) == 0) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE,
                "The image ends before the device's last block: the boot structure copies need the last four blocks");
    return false;
  }
  return true;
}

bool BBImxBootScheme::SignatureValid() const { return std::memcmp(AreaGet(0), SIGNATURE, sizeof SIGNATURE) == 0; }

bool BBImxBootScheme::SignatureCheck(u16 line, const char* file) const {
  if (SignatureValid()) return true;
  const u8* at = AreaGet(0);
  char msg[160];
  std::snprintf(msg, sizeof msg,
                "No boot structure signature B1 B1 0D 40 at the start of image block %u (the fourth from the end): "
                "it reads %02X %02X %02X %02X",
                m_dev_blocks - TOP_BLOCKS, at[0], at[1], at[2], at[3]);
  ExcErrorMsg(EXC_RANGE, line, file, msg);
  return false;
}

void BBImxBootScheme::RecordsRead() {
  const u8* area = AreaGet(0);
  for (u32 k = 0; k < RECORDS; ++k) {
    const u32 at = RECORD_FIRST + RECORD_BYTES * k;
    m_boot_entry[k] = {Le32Get(area + OffsetOf(at + RECORD_FLAG)), Le32Get(area + OffsetOf(at + RECORD_BLOCK))};
  }
}

void BBImxBootScheme::NewDevicesNotify() {
  BBMgr_Skip::NewDevicesNotify();
  if (!m_workspace_p) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) std::memcpy(AreaGet(s + 1), AreaGet(0), m_layout.area_bytes);
}

int BBImxBootScheme::BadBlocksReadNotify() {
  const int result = BBMgr_Skip::BadBlocksReadNotify();
  if (result) return result;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    MapBuild(s);
    if (m_workspace_p) CopyPatch(s, AreaGet(s + 1));
  }
  return 0;
}

void BBImxBootScheme::MapBuild(u32 s) {
  m_map.UnmappedFill(s);
  // Below the left-out area the skip rule from block 0; the top four from the device's last block
  // down, each past the bad blocks at or above it.
  BlockMapSkipSet(m_map, s, 0, m_dev_blocks - m_blk_bad_max, 0, SkipRule());
  SkipRule down;
  down.start = m_dev_blocks - 1;
  down.direction = SKIP_DOWN;
  BlockMapSkipSet(m_map, s, m_dev_blocks - 1, TOP_BLOCKS, m_dev_blocks - 1, down);
}

void BBImxBootScheme::CopyPatch(u32 s, u8* copy) {
  Le32Put(copy + LEFT_OUT_FIELD, m_map.EntryGet(s, m_dev_blocks - m_blk_bad_max - TOP_BLOCKS));
  Le32Put(copy + BAD_COUNT_FIELD, m_BadBlkCnt[s]);
  for (u32 k = 0; k < RECORDS; ++k) {
    const BootEntry& e = m_boot_entry[k];
    // A block beyond the device has no physical block: the record keeps the image's value.
    if (e.flag == RECORD_UNUSED || e.block >= m_dev_blocks) continue;
    Le32Put(copy + OffsetOf(RECORD_FIRST + RECORD_BYTES * k + RECORD_BLOCK), m_map.EntryGet(s, e.block));
  }
  CopyFinish(s, copy);
}

bool BBImxBootScheme::StructurePagesGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data) const {
  if (block < m_dev_blocks - TOP_BLOCKS || page >= m_layout.pages || !m_workspace_p) return false;
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = AreaGet(s + 1) + size_t(page) * m_raw_page_bytes;
  return true;
}
