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
      u8* spare = boot + m_mainarea_sz_bytes;
      for (u32 j = 0; j < m_mainarea_sz_bytes / ECC_CHUNK_BYTES && ECC_SLOT_BYTES * j + 2 < m_spare_sz_bytes; ++j) {
        u8 ecc[3];
        Compute256(boot + ECC_CHUNK_BYTES * j, ecc);
        spare[ECC_SLOT_BYTES * j] = ecc[1];
        spare[ECC_SLOT_BYTES * j + 1] = ecc[0];
        spare[ECC_SLOT_BYTES * j + 2] = ecc[2];
      }
      data[s] = boot;
    }
    mode = DATA_MODE_SCHEME;
  }
  PageDataUnmappedDrop(block, mode, data);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_ECC_BL::Construct, 261, "Skip ECC BL", "bbm/partition/BBMgr_Skip_ECC_BL.cpp")
