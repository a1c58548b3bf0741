/*
 * Gives each socket a list page and a status page for block 0, built from its own bad-block list,
 * and skip-maps the partitions. Initialize checks the settings, selects the blocks and takes the
 * work space. BadBlocksReadNotify must run before the pages are asked for, since it fills them
 * through PagesBuild; PageDataGet then only hands out pointers into the work space.
 */
#include "BBMgr_Skip_MPF_KWPS.h"

#include <cstring>

#include "BBHostMem.h"
#include "BrcmBch.h"
#include "Crc.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

// An End past the device is refused as it is read; then, before any selection, the sound forms of
// the bounds the mapping relies on.
const PS::Check KWPS_READ_CHECKS[] = {{PS::CHECK_END_PAST_DEVICE, PS::SCOPE_END_GIVEN}};
const PS::Check KWPS_TABLE_CHECKS[] = {
    {PS::CHECK_END_BELOW_START},
    {PS::CHECK_LENGTH_ABOVE_SIZE},
    {PS::CHECK_START_INVALID},
    {PS::CHECK_START_LENGTH_INVALID},
};
const PS::Form KWPS_FORM = {"QMP Partition ", 1, 16, PS::QMP_ATTRIBUTE_FIELDS, KWPS_READ_CHECKS, KWPS_TABLE_CHECKS};

constexpr u8 LIST_SIGNATURE[4] = {0xBA, 0xDD, 0xB1, 0x0C};
constexpr u8 STATUS_SIGNATURE[4] = {'S', 'T', 'A', 'T'};
constexpr u32 COUNT_AT = 4;
constexpr u32 LIST_AT = 6;
// The status page's fields after the count.
constexpr u8 STATUS_WORDS[10] = {0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr u32 STATUS_WORDS_AT = 6;
constexpr u32 STATUS_ZEROS_AT = 1266;
constexpr u32 STATUS_ZEROS = 4;
constexpr u32 STATUS_CRC_AT = 2020;
constexpr u32 STATUS_MAIN_BYTES = 2048;

constexpr u32 WORKSPACE_MIN = 0x4200;
// Correcting 8 errors at 13 bits each takes 104 check bits, exactly the 13 check bytes; the 4096
// data bits are one 512-byte quarter.
constexpr int BCH_M = 13;
constexpr int BCH_T = 8;
constexpr int BCH_K = 4096;

void Be16Put(u8* p, u32 v) {
  p[0] = u8(v >> 8);
  p[1] = u8(v);
}

void CrcPut(u8* at, const u8* data, u32 len) {
  const u32 crc = ecc_crc::CRC16_BBLIST.Compute(data, len);
  at[0] = u8(crc);
  at[1] = u8(crc >> 8);
}

}  // namespace

// Each size builds on the ones before it, which works because the members are declared in this
// order. 2048 main and 64 spare bytes with 64 pages give 2112 for a page and 135168 for a block.
BBMgr_MPF_KWSP::BBMgr_MPF_KWSP(BBM_CTOR_PARAMS)
    : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT),
      m_main_bytes(m_dev_word_size * m_page_size),
      m_spare_bytes(m_dev_word_size * m_spare_sz),
      m_raw_page_bytes(m_main_bytes + m_spare_bytes),
      m_raw_block_bytes(m_pages_per_blk * m_raw_page_bytes) {}

BBMgr_MPF_KWSP::~BBMgr_MPF_KWSP() { dbgprintf("BBMgr_MPF_KWSP: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MPF_KWSP)

void BBMgr_MPF_KWSP::bch_compute_checks(const u8* data, u8* check) {
  BRCM_bch(data, check, BCH_M, BCH_K + BCH_M * BCH_T, BCH_K, BCH_T, QUARTER_BYTES, CHECK_BYTES);
}

void BBMgr_MPF_KWSP::Initialize() {
  BadBlockMgr::Initialize();
  // The status page's fields run to byte 2021.
  if (m_mainarea_sz_bytes < STATUS_MAIN_BYTES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  if (!PartitionsRead(KWPS_FORM)) return;
  // Block 0 carries the list; each partition programs its image part.
  SelectionRangeSet(0, m_dev_blocks, false, false);
  // Must follow the clearing of the whole range, which would otherwise drop block 0 again.
  m_flashapi_p->SectorSelSet(1, 0, true);
  for (u32 n = 0; n < m_parts.Count(); ++n)
    if (m_parts.IsPartitionUsed(n)) SelectionRangeSet(m_parts[n].start, u64(m_parts[n].start) + m_parts[n].length, true, false);
  m_flashapi_p->SectorSelUpdate();
  // Two pages a socket.
  const u32 need = 2 * MAX_SOCKET_NUM * m_page_sz_bytes;
  // Four sockets with 2112-byte pages need 16896 bytes, which equals the minimum; larger pages
  // raise the request.
  m_workspace_p = BBWorkSpaceGet(m_flashapi_p, need > WORKSPACE_MIN ? need : WORKSPACE_MIN,
                                 BB_ERROR(EXC_WORKSPACE, "Work Space not large enough, check Database !!!"));
  if (!m_workspace_p) return;
  MapsTake(BBPartition::MAPS_FAIL);
}

void BBMgr_MPF_KWSP::MapFill(u32 s) {
  m_map.UnmappedFill(s);
  // Block 0 holds the list pages whether or not a partition covers it.
  m_map.EntrySet(s, 0, 0);
}

int BBMgr_MPF_KWSP::BadBlocksReadNotify() {
  int result = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (result == 0 && !MapBlocks()) result = 1;
  // Without a work space there is nowhere to build. Otherwise the pages are built even when the
  // result is a failure.
  if (!m_workspace_p) return result;
  // The FF fill clears the previous devices' pages, so a shorter list leaves no old entries behind
  // its CRC.
  std::memset(m_workspace_p, 0xFF, size_t(2) * MAX_SOCKET_NUM * m_page_sz_bytes);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) PagesBuild(s);
  return result;
}

void BBMgr_MPF_KWSP::SpareChecksPut(u8* page) const {
  // Quarter 1 has its checks at spare bytes 18..30; the stride leaves one byte free between two
  // sets.
  for (u32 k = 0; k < QUARTERS; ++k)
    bch_compute_checks(page + QUARTER_BYTES * k, page + m_mainarea_sz_bytes + CHECK_FIRST + CHECK_STRIDE * k);
}

void BBMgr_MPF_KWSP::PagesBuild(u32 s) {
  const u32 count = m_BadBlkCnt[s];
  // The count is the socket's; the blocks are listed as far as the main area holds them.
  const u32 fits = (m_mainarea_sz_bytes - LIST_AT - 2) / 2;
  // Six bytes go ahead of the list and two after it for the CRC, so 2048 main bytes hold 1020
  // blocks.
  const u32 listed = count < fits ? count : fits;
  u8* list = ListPageGet(s);
  std::memcpy(list, LIST_SIGNATURE, sizeof LIST_SIGNATURE);
  Be16Put(list + COUNT_AT, count);
  for (u32 i = 0; i < listed; ++i) Be16Put(list + LIST_AT + 2 * i, m_BadBlkTable_p[s][i].block);
  // With 3 blocks listed the CRC covers bytes 0..11 and goes to 12 and 13. The spare checks come
  // after it because they cover it too.
  CrcPut(list + LIST_AT + 2 * listed, list, LIST_AT + 2 * listed);
  SpareChecksPut(list);

  u8* status = StatusPageGet(s);
  std::memcpy(status, STATUS_SIGNATURE, sizeof STATUS_SIGNATURE);
  Be16Put(status + COUNT_AT, count);
  std::memcpy(status + STATUS_WORDS_AT, STATUS_WORDS, sizeof STATUS_WORDS);
  std::memset(status + STATUS_ZEROS_AT, 0, STATUS_ZEROS);
  CrcPut(status + STATUS_CRC_AT, status, STATUS_CRC_AT);
  SpareChecksPut(status);
}

void BBMgr_MPF_KWSP::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block != 0 || page > STATUS_PAGE || !m_workspace_p) {
    BBPartitionScheme::PageDataGet(block, page, mode, data, info);
    return;
  }
  mode = DATA_MODE_SCHEME;
  // Pages 0..2 share one buffer for each socket, so they are identical.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = page < LIST_PAGES ? ListPageGet(s) : StatusPageGet(s);
}

BBM_REGISTER_SCHEME(BBMgr_MPF_KWSP::Construct, 237, "Skip MPF KWPS", "bbm/ctlecc/BBMgr_Skip_MPF_KWPS.cpp")
