#include "BBMgr_Skip_ECC_BL.h"

#include <cstring>

#include "Hamming256.h"
#include "ose.h"

BBMgr_Skip_ECC_BL::~BBMgr_Skip_ECC_BL() { dbgprintf("BBMgr_Skip_ECC_BL: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_ECC_BL)

void BBMgr_Skip_ECC_BL::Initialize() {
  if (!QmpInitialize(BBPartition::QMP_FORM)) return;
  const BBError fail = BB_ERROR(EXC_CONFIG, "Not enough memory for the block 0 map pages");
  if (!m_map_page_p.Take(m_flashapi_p, MAX_SOCKET_NUM * MAP_BYTES, fail)) return;
  m_map_page_p.Fill(0xFF);
  m_boot_page_p.BuffersTake(m_flashapi_p, m_page_sz_bytes, fail);
  m_boot_page_p.BuffersFill(0xFF);
}

int BBMgr_Skip_ECC_BL::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  const bool go = result == 0 ? MapBlocks() : true;
  for (u32 s = 0; m_map_page_p.Get() && s < MAX_SOCKET_NUM; ++s)
    for (u32 i = 0; i + 1 < MAP_BYTES; ++i) m_map_page_p[s * MAP_BYTES + i] = u8(m_map.EntryGet(s, i + 1));
  return result ? result : go ? 0 : 1;
}

u32 BBMgr_Skip_ECC_BL::CodeChunksGet() const {
  u32 chunks = m_mainarea_sz_bytes / ECC_CHUNK_BYTES;
  while (chunks && ECC_SLOT_BYTES * (chunks - 1) + 2 >= m_spare_sz_bytes) --chunks;
  return chunks;
}

void BBMgr_Skip_ECC_BL::ChunkCodeGet(const u8* main, u32 j, u8* code) {
  u8 ecc[3];
  Compute256(main + ECC_CHUNK_BYTES * j, ecc);
  code[0] = ecc[1];
  code[1] = ecc[0];
  code[2] = ecc[2];
}

void BBMgr_Skip_ECC_BL::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  if (block == 0 && page == 0 && m_boot_page_p.BuffersReady() && m_map_page_p.Get()) {
    const u8* image = data[0];
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* boot = m_boot_page_p.BufferGet(s);
      std::memset(boot, 0xFF, m_page_sz_bytes);
      std::memcpy(boot, image, m_mainarea_sz_bytes);
      std::memcpy(boot + MAP_PAGE_OFFSET, &m_map_page_p[s * MAP_BYTES], MAP_PAGE_BLOCKS);
      // The code of each chunk is taken after the map bytes are in place.
      for (u32 j = 0; j < CodeChunksGet(); ++j) ChunkCodeGet(boot, j, boot + m_mainarea_sz_bytes + ECC_SLOT_BYTES * j);
      data[s] = boot;
    }
    mode = DATA_MODE_SCHEME;
  }
  PageDataUnmappedDrop(block, mode, data);
}

void BBMgr_Skip_ECC_BL::ImageMarkPageGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  // The boot page takes only the main area of the image page; its spare bytes are the scheme's
  // code. The data file's marks are those of the image page.
  if (block == 0 && page == 0 && mode == DATA_MODE_SCHEME) BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

bool BBMgr_Skip_ECC_BL::OwnMarkPageQuery(u32 block, u32 page) { return block == 0 && page == 0; }

bool BBMgr_Skip_ECC_BL::OwnMarkPageCheck(u32 block, u32 page, const u8* bytes) {
  // A boot page of this scheme: every chunk's code where it belongs, FFh in every other spare
  // byte. A factory mark on an erased or zeroed page never reads so (the code of FFh or 00h
  // chunks is FF FF FF).
  if (!OwnMarkPageQuery(block, page)) return false;
  const u8* spare = bytes + m_mainarea_sz_bytes;
  const u32 coded = ECC_SLOT_BYTES * CodeChunksGet();
  for (u32 i = 0; i < m_spare_sz_bytes; ++i) {
    u8 want = 0xFF;
    if (i < coded && i % ECC_SLOT_BYTES < 3) {
      u8 code[3];
      ChunkCodeGet(bytes, i / ECC_SLOT_BYTES, code);
      want = code[i % ECC_SLOT_BYTES];
    }
    if (spare[i] != want) return false;
  }
  return true;
}

BBM_REGISTER_SCHEME(BBMgr_Skip_ECC_BL::Construct, 261, "Skip ECC BL", "bbm/partition/BBMgr_Skip_ECC_BL.cpp")
