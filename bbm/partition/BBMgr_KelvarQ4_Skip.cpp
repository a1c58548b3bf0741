#include "BBMgr_KelvarQ4_Skip.h"

#include <cstdio>
#include <cstring>

#include "BBByteOrder.h"
#include "SysBlockRs.h"
#include "ose.h"

const char* const BBMgr_KelvarQ4_Skip::m_sBootDMSSSize = "Kelvar_Skip: Boot and DMSS Size (in blocks)";
const char* const BBMgr_KelvarQ4_Skip::m_sData1Size = "Kelvar_Skip: Data 1 Size (in blocks)";
const char* const BBMgr_KelvarQ4_Skip::m_sData2Size = "Kelvar_Skip: Data 2 Size (in blocks)";
const char* const BBMgr_KelvarQ4_Skip::m_nand_nfs_id = "OKNFS1S0";
const char* const BBMgr_KelvarQ4_Skip::m_OKNFS_SYS_VER = "OKNFS_SYS_FAT_100S";

namespace {

constexpr u32 DRIVE_FIRST[BBMgr_KelvarQ4_Skip::DRIVES] = {0, 384, 1024};

// The three sizes with their limits and messages, in reading order.
struct SizeSetting {
  const char* const* name;
  u32 limit;
  const char* message;
};

// System block offsets.
constexpr u32 VERSION_AT[] = {0x0000, 0x3E00};
constexpr u32 GEOMETRY_AT = 0x0200;
constexpr u32 GEOMETRY[] = {3, 13, 11};
constexpr u32 DRIVE_PARAMS_AT = 0x0210;
constexpr u32 DRIVE_PARAMS_STRIDE = 0xA4;
// Per drive: flags, first block and size, in units of 1/16 block.
constexpr u32 DRIVE_PARAMS[BBMgr_KelvarQ4_Skip::DRIVES][3] = {
    {0x10001, 0x10, 0x17F0}, {0x10001, 0x1800, 0x2800}, {0x10001, 0x4000, 0x4000}};
constexpr u32 LIST_COUNT_AT = 0x08;    // from the list header
constexpr u32 LIST_ENTRY_AT = 0x0C;
constexpr u32 LIST_TRAILER_AT = 0x7F8;
constexpr u32 ID_BYTES = 8;
constexpr u32 BLOCK_UNITS = 16;        // list entries and drive parameters count 1/16 blocks

// The image: four work sectors per page.
constexpr u32 SECTORS = 4;
constexpr u32 SECTOR_DATA_BYTES = 512;
constexpr u32 CHUNK_BYTES = SECTORS * SECTOR_DATA_BYTES;
constexpr u32 MOVED_FIRST_PAGES = 2;   // pages whose chunk bytes 2000..2003 move to the spare
constexpr u32 MOVED_AT = 2000;
constexpr u32 MOVED_BYTES = 4;

constexpr u32 DUMP_LINE_BYTES = 16;

}  // namespace

BBMgr_KelvarQ4_Skip::~BBMgr_KelvarQ4_Skip() { dbgprintf("BBMgr_KelvarQ4_Skip: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_KelvarQ4_Skip)

void BBMgr_KelvarQ4_Skip::Initialize() {
  const SizeSetting sizes[DRIVES] = {{&m_sBootDMSSSize, 384, "Too many bytes in Boot and DMSS Code"},
                                     {&m_sData1Size, 640, "Data 1 Size too large"},
                                     {&m_sData2Size, 1023, "Data 2 Size too large"}};
  u32* const values[DRIVES] = {&m_boot_size, &m_data1_size, &m_data2_size};
  // The sizes have no defaults: each one is required.
  for (u32 d = 0; d < DRIVES; ++d) {
    if (!BBM_REQUIRED_SETTING(*sizes[d].name, values[d])) return;
    if (*values[d] > sizes[d].limit) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, sizes[d].message);
      return;
    }
  }
  // The drives and the system block's eight pages of 2,112 bytes are this part's geometry.
  if (m_dev_blocks < AREA_END_BLOCK) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "The three drives need 2047 blocks: the device is too small");
    return;
  }
  if (m_page_sz_bytes != SYS_PAGE_BYTES || m_pages_per_blk < SYS_PAGES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  for (u32 d = 0; d < DRIVES; ++d) m_area_start[d] = DRIVE_FIRST[d];
  m_area_end_blk = AREA_END_BLOCK;

  const BBError fail = BB_ERROR(EXC_CONFIG, "Not enough memory for the system blocks and block maps");
  m_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, fail);
  if (!m_map.Ready()) return;
  m_map.UnmappedFill();
  if (!m_sys_block_p.Take(m_flashapi_p, MAX_SOCKET_NUM * SYS_BLOCK_BYTES, fail)) return;
  if (!m_sys_image_p.Take(m_flashapi_p, MAX_SOCKET_NUM * SYS_IMAGE_BYTES, fail)) return;
  m_sys_block_p.Fill(0xFF);
  m_sys_image_p.Fill(0xFF);

  const u32 used[DRIVES] = {m_boot_size, m_data1_size, m_data2_size};
  const u32 end[DRIVES] = {m_area_start[1], m_area_start[2], m_area_end_blk};
  for (u32 d = 0; d < DRIVES; ++d) SectorSelRangeSet(1, m_area_start[d] + used[d], end[d], false);
  m_flashapi_p->SectorSelSet(1, 0, true);
  m_flashapi_p->SectorSelUpdate();
  BadBlockMgr::Initialize();
}

void BBMgr_KelvarQ4_Skip::BlockNumTranslate(u32 block, u32* phys) {
  m_map.PhysGet(block, phys);
  // A read leaves the socket out of such a block instead.
  if (ReadJobGet()) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] == BBBlockMap::UNMAPPED) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "A bad block (unused) padding sector is being translated.");
      return;
    }
}

u32 BBMgr_KelvarQ4_Skip::getLogicalPartion(u32 block) {
  if (block >= DRIVE_FIRST[2]) return 2;
  return block >= DRIVE_FIRST[1] ? 1 : 0;
}

void BBMgr_KelvarQ4_Skip::SwapEndian(u8* field, u32 value) { Le32Put(field, value); }

void BBMgr_KelvarQ4_Skip::shm_gen_ecc520(const u8* data, u8* out) { SysBlockSectorEncode(data, out); }

int BBMgr_KelvarQ4_Skip::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  // Nothing is built when the firmware ended the job.
  if (result) return result;
  return BMPBufferGenerate() ? 0 : 1;
}

bool BBMgr_KelvarQ4_Skip::BMPBufferGenerate() {
  if (!m_map.Ready() || !m_sys_block_p.Get() || !m_sys_image_p.Get()) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: system blocks taken");
    return false;
  }
  bool go = true;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* sys = &m_sys_block_p[s * SYS_BLOCK_BYTES];
    init_system_block(sys);
    m_map.UnmappedFill(s);
    if (!MapBlocks(s, sys)) go = false;
    gen_nand_system_block_image(sys, &m_sys_image_p[s * SYS_IMAGE_BYTES]);
  }
  return go;
}

void BBMgr_KelvarQ4_Skip::init_system_block(u8* sys) {
  std::memset(sys, 0xFF, SYS_BLOCK_BYTES);
  for (u32 at : VERSION_AT) std::memcpy(sys + at, m_OKNFS_SYS_VER, std::strlen(m_OKNFS_SYS_VER) + 1);
  for (u32 i = 0; i < sizeof GEOMETRY / sizeof GEOMETRY[0]; ++i) SwapEndian(sys + GEOMETRY_AT + 4 * i, GEOMETRY[i]);
  for (u32 d = 0; d < DRIVES; ++d) {
    for (u32 i = 0; i < 3; ++i) SwapEndian(sys + DRIVE_PARAMS_AT + DRIVE_PARAMS_STRIDE * d + 4 * i, DRIVE_PARAMS[d][i]);
    u8* list = sys + LIST_FIRST + LIST_BYTES * d;
    std::memcpy(list, m_nand_nfs_id, ID_BYTES);
    SwapEndian(list + LIST_COUNT_AT, 0);
    std::memcpy(list + LIST_TRAILER_AT, m_nand_nfs_id, ID_BYTES);
  }
}

bool BBMgr_KelvarQ4_Skip::add_bad_block(u8* sys, u32 drive, u32 block) {
  u8* list = sys + LIST_FIRST + LIST_BYTES * drive;
  const u32 count = Le32Get(list + LIST_COUNT_AT);
  // The entries end at the trailer.
  if (count >= LIST_ENTRIES) return false;
  SwapEndian(list + LIST_ENTRY_AT + 4 * count, block * BLOCK_UNITS);
  SwapEndian(list + LIST_COUNT_AT, count + 1);
  return true;
}

bool BBMgr_KelvarQ4_Skip::MapBlocks(u32 s, u8* sys) {
  const u32 prog = NumBlocksProgGet();
  const u32 sizes[DRIVES] = {m_boot_size, m_data1_size, prog > m_area_start[2] ? prog - m_area_start[2] : 0};
  for (u32 d = 0; d < DRIVES; ++d) {
    const u32 first = m_area_start[d];
    if (sizes[d] == 0) continue;
    SkipRule rule;
    rule.start = first;
    BlockMapSkipSet(m_map, s, first, sizes[d], first, rule);
    const u32 last = m_map.EntryGet(s, first + sizes[d] - 1);
    if (d + 1 < DRIVES && (last == BBBlockMap::UNMAPPED || last >= m_area_start[d + 1])) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Device Block in block map exceeds device FS start.");
      return false;
    }
    // The bad blocks the walk passed, in list order (ascending).
    const u32 upper = last == BBBlockMap::UNMAPPED ? m_dev_blocks - 1 : last;
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 b = m_BadBlkTable_p[s][i].block;
      if (b < first || b > upper || add_bad_block(sys, getLogicalPartion(b), b)) continue;
      EvtLogPrintf("Too many bad blocks for the bad block list of drive %d on DUT%d \n", int(getLogicalPartion(b)),
                   int(SocketNumChange(s + 1)));
      return SocketFail(s);
    }
  }
  return true;
}

void BBMgr_KelvarQ4_Skip::gen_nand_system_block_image(const u8* sys, u8* image) {
  u8 work[SECTORS * SYS_RS_SECTOR_BYTES];
  for (u32 p = 0; p < SYS_PAGES; ++p) {
    const u8* chunk = sys + CHUNK_BYTES * p;
    std::memset(work, 0xFF, sizeof work);
    for (u32 k = 0; k < SECTORS; ++k) std::memcpy(work + SYS_RS_SECTOR_BYTES * k, chunk + SECTOR_DATA_BYTES * k, SECTOR_DATA_BYTES);
    if (p < MOVED_FIRST_PAGES) {
      // Sector 3 holds chunk bytes 1536.. from its buffer byte 3 * 528 on.
      const u32 own = SYS_RS_SECTOR_BYTES * 3 + (MOVED_AT - SECTOR_DATA_BYTES * 3);
      std::memcpy(work + SECTOR_DATA_BYTES, chunk + MOVED_AT, MOVED_BYTES);
      std::memset(work + own, 0xFF, MOVED_BYTES);
    }
    for (u32 k = 0; k < SECTORS; ++k)
      shm_gen_ecc520(work + SYS_RS_SECTOR_BYTES * k, image + SYS_PAGE_BYTES * p + SYS_RS_SECTOR_BYTES * k);
  }
}

void BBMgr_KelvarQ4_Skip::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block != 0 || page >= SYS_PAGES || !m_sys_image_p.Get()) return;
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = &m_sys_image_p[s * SYS_IMAGE_BYTES + SYS_PAGE_BYTES * page];
    PageDump(s, data[s]);
  }
}

void BBMgr_KelvarQ4_Skip::PageDump(u32 s, const u8* page) {
  dbgprintf("\n\n\n SKT num = %d\n\n", int(s));
  for (u32 i = 0; i < SYS_PAGE_BYTES; i += DUMP_LINE_BYTES) {
    char line[16 + 3 * DUMP_LINE_BYTES + 2];
    int n = std::snprintf(line, sizeof line, "%08X :", i);
    for (u32 j = 0; j < DUMP_LINE_BYTES && i + j < SYS_PAGE_BYTES; ++j)
      n += std::snprintf(line + n, sizeof line - size_t(n), "%02X ", page[i + j]);
    std::snprintf(line + n, sizeof line - size_t(n), "\n");
    dbgprintf("%s", line);
  }
}

BBM_REGISTER_SCHEME(BBMgr_KelvarQ4_Skip::Construct, 118, "Kelvar Bad Block Management",
                    "bbm/partition/BBMgr_KelvarQ4_Skip.cpp")
