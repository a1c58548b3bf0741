/*
 * Maps partitions by two strategies and keeps a versioned bad-block table on the last two logical
 * blocks. Initialize checks the settings and takes the buffers the other methods rely on. During
 * read-back, BB_InitialHandleBBMark resets the state, BB_TableQueryPage names the blocks to read
 * and BB_TableAnalyzeResult records in m_BBTExist which sockets have a table. BadBlocksReadNotify
 * then builds the bad maps, the block map and the logical table pages, which PageDataGet signs,
 * encodes and converts to the device layout.
 */
#include "BBMgr_MBBS_MPF_BCH4.h"

#include <cstdio>
#include <cstring>

#include "BBBlockBitmap.h"
#include "MbbsBch4.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

// Size below Length, and from partition 1 on a start inside the partition before; then, before
// any selection, the invariants the strategies rely on: every partition in use from slot 0 on,
// inside the device.
const PS::Check BCH4_READ_CHECKS[] = {
    {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_USED, "Partition size too small for data."},
    {PS::CHECK_OVERLAP_SIZE, PS::SCOPE_USED, nullptr, 1},
};
const PS::Check BCH4_TABLE_CHECKS[] = {
    {PS::CHECK_USED_AFTER_UNUSED},
    {PS::CHECK_END_AT_DEVICE},
};
const PS::Form BCH4_FORM = {"ALG_MBBS: Partition ", 0, 16, PS::ALG_MBBS_FIELDS, BCH4_READ_CHECKS, BCH4_TABLE_CHECKS};

const char* const NO_MEMORY = "No Enough memory allocated\n";
constexpr u32 GOOD_LINES = 20;

}  // namespace

const char* const BBMgr_MBBS_MPF_BCH4::m_sTableMagic[2] = {"Bbt0", "1tbB"};
const u8 BBMgr_MBBS_MPF_BCH4::m_saBBMark[4] = {0xFC, 0xF3, 0xCF, 0x3F};

BBMgr_MBBS_MPF_BCH4::BBMgr_MBBS_MPF_BCH4(BBM_CTOR_PARAMS)
    : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_SKT), m_bbt_location(m_dev_blocks - 1) {}

BBMgr_MBBS_MPF_BCH4::~BBMgr_MBBS_MPF_BCH4() { dbgprintf("BBMgr_MBBS_MPF_BCH4: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MBBS_MPF_BCH4)

// --- Initialize.

void BBMgr_MBBS_MPF_BCH4::Initialize() {
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != LARGE_PAGE_BYTES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "This BBM only support large page device.");
    return;
  }
  // One byte holds four blocks, so 2048 bytes cover 8192; a larger device would run the table body
  // into the check bytes.
  if (u64(m_mainarea_sz_bytes) * 4 < m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BBTable format is wrong.");
    return;
  }
  if (!PartitionsRead(BCH4_FORM)) return;
  for (u32 n = 0; n < m_parts.Count(); ++n) {
    const Partition& p = m_parts[n];
    dbgprintf("Partition %d Start 0x%X Length 0x%X Size 0x%X\n", int(n), unsigned(p.start), unsigned(p.length),
              unsigned(p.size));
  }

  m_bbs_part = SFValueGetOptional("ALG_MBBS: BBS 0 partition", 0);
  m_flashapi_p->SectorSelUpdate();
  // The first strategy covers partitions 0 .. B: B must name one in use.
  if (m_bbs_part >= SLOTS || !m_parts.IsPartitionUsed(m_bbs_part)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "ALG_MBBS: BBS 0 partition does not name a partition in use.");
    return;
  }
  dbgprintf("BBS %d End block 0x%X\n", 0, unsigned(m_parts[m_bbs_part].end));

  // The group size is also the step of the walk in MapBlocks_Branch1. With a group of 3, a length
  // of 12 passes for the partition named above and 10 is refused.
  m_uboot_group = SFValueGetOptional("MBBS BCH4: Blocks Group for U-Boot", 3);
  // A group of no blocks divides nothing and walks nowhere.
  if (m_uboot_group == 0 || m_parts[m_bbs_part].length % m_uboot_group) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "U-Boot Size must be multiple of Blocks Group.");
    return;
  }
  dbgprintf("MBBS BCH4: Blocks Group for U-Boot %d\n", int(m_uboot_group));
  m_bbt_init_version = SFValueGetOptional("MBBS BCH4: BB-Table Init Version", 0);
  dbgprintf("MBBS BCH4: BB-Table Init Version %d\n", int(m_bbt_init_version));
  u32 reset = 0;
  // The same setting is read a second time to learn whether it is present: an absent or zero value
  // leaves the version to CreateBBT, a nonzero one overrides it on each table.
  m_bbt_reset = m_flashapi_p->SFValueGet("MBBS BCH4: BB-Table Init Version", &reset) && reset != 0;
  dbgprintf("MBBS BCH4: Reset BB-Table Version %d\n", int(m_bbt_reset));

  m_bbt_location = SFValueGetOptional("BB-Table location", m_dev_blocks - 1);
  dbgprintf("BB-Table location %d\n", int(m_bbt_location));
  m_bbt_reserved = SFValueGetOptional("BB-Table reserved block number", 4);
  dbgprintf("BB-Table reserved block number %d\n", int(m_bbt_reserved));
  // The search runs down from the location, so location + 1 must reach the reserved count or
  // location - k would drop below block 0; 1023 with 4 reserved gives 1023..1020. Two is the least
  // that can hold table and mirror.
  if (m_bbt_location >= m_dev_blocks || u64(m_bbt_location) + 1 < m_bbt_reserved || m_bbt_reserved < 2) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BB-Table location or reserved block number error.");
    return;
  }

  SelectionGaps();
  for (u32 j = 0; j < 2; ++j) {
    const u32 block = m_dev_blocks - 1 - j;
    // Asked before the set below, which would otherwise make the warning fire each time.
    if (m_flashapi_p->SectorSelGet(1, block))
      EvtLogPrintf("Warning: BBT reserved block %d may be replaced with BBT information!\n", int(m_dev_blocks - j));
    m_flashapi_p->SectorSelSet(1, block, true);
    m_flashapi_p->SectorSelUpdate();
  }

  MapsTake(NO_MEMORY);
  // Until the first power-up maps them, every block stands for itself: the table read-back
  // translates the blocks it reads.
  m_map.IdentityFill();
  for (auto& bad : m_bad_map_p) bad.Take(m_flashapi_p, m_dev_blocks, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_bbt_logic.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_bbt_phys.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_bbt_logic.BuffersFill(0xFF);
  m_good_req_p.Take(m_flashapi_p, m_dev_blocks, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_good_req_p.Fill(0);

  m_flashapi_p->Post2EvtLog("Good block information start");
  for (u32 i = 0;; ++i) {
    char key[SETTING_NAME_CHARS];
    std::snprintf(key, sizeof key, "Good Block %u number", i);
    u32 v = 0;
    // The list ends at the first missing number, so a gap hides the settings after it.
    if (!m_flashapi_p->SFValueGet(key, &v)) break;
    if (v < m_dev_blocks) m_good_req_p[v] = 1;
    if (i < GOOD_LINES) EvtLogPrintf("%d. block %d must be good", int(i), int(v));
    if (i == GOOD_LINES) m_flashapi_p->Post2EvtLog("Only 20 items listed");
    // Stops the counter from wrapping to 0 and reading the list again.
    if (i == 0xFFFFFFFFu) break;
  }
  m_flashapi_p->Post2EvtLog("Good block information end");
}

// --- Power-up.

int BBMgr_MBBS_MPF_BCH4::BadBlocksReadNotify() {
  int result = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (result) return result;
  u8 failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_bad_map_p[s].Fill(0);
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 b = m_BadBlkTable_p[s][i].block;
      if (b >= m_dev_blocks) continue;
      if (m_good_req_p[b]) {
        EvtLogPrintf("Dut %d found bad block at %d", int(s), int(b));
        // One bit for each socket: a required block found bad on sockets 0 and 2 gives 0x05.
        failed |= u8(1u << s);
        break;
      }
      m_bad_map_p[s][b] = 1;
    }
  }
  if (failed && !m_flashapi_p->MisCompare(AlgorithmTypes::READ, failed, 0, 255)) result = 1;
  if (result) return result;
  // Needs the bad maps filled above. The table pages are built even when mapping fails, as they
  // depend on the bad list and not on the map.
  if (!MapBlocks()) result = 1;
  CreateBBT();
  return result;
}

bool BBMgr_MBBS_MPF_BCH4::MapBlocks() {
  bool go = true;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Blocks that no strategy enters stay unmapped. The table step goes last because its entries
    // for the last two logical blocks must replace any that a partition made there.
    m_map.UnmappedFill(s);
    // The call stands left of && so that a failure does not skip the remaining steps or sockets.
    go = MapBlocks_Branch1(s) && go;
    go = MapBlocks_Branch2(s) && go;
    go = MapBlocks_BBT(s) && go;
  }
  return go;
}

// Maps each good block to itself and leaves bad ones unmapped. With a group of 3 and block 4 bad,
// group 3..5 still passes on 3 and 5; it fails once 3, 4 and 5 are all bad, which ends the walk
// for this socket.
bool BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch1(u32 s) {
  for (u32 a = 0; a <= m_bbs_part; ++a) {
    const Partition& p = m_parts[a];
    for (u64 c = p.start; c <= p.end; c += m_uboot_group) {
      bool any = false;
      // The last group stops at the device's end.
      for (u64 b = c; b < c + m_uboot_group && b < m_dev_blocks; ++b) {
        if (Bad(s, u32(b))) continue;
        m_map.EntrySet(s, u32(b), u32(b));
        any = true;
      }
      if (!any) return ShortageReport(s, a);
    }
  }
  return true;
}

bool BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch2(u32 s) {
  bool go = true;
  for (u32 a = m_bbs_part + 1; a < m_parts.Count(); ++a)
    if (m_parts.IsPartitionUsed(a)) go = PartitionMap(s, a) && go;
  return go;
}

// Finds up to two good blocks downward and gives them to the last two logical blocks. With 1024
// blocks, location 1023 and block 1022 bad, logical 1023 takes 1023 and logical 1022 takes 1021.
// One good block is enough to pass; none fails the socket.
bool BBMgr_MBBS_MPF_BCH4::MapBlocks_BBT(u32 s) {
  u32 found = 0;
  for (u32 k = 0; k < m_bbt_reserved && found < 2; ++k) {
    const u32 b = m_bbt_location - k;
    if (Bad(s, b)) continue;
    m_map.EntrySet(s, m_dev_blocks - 1 - found, b);
    ++found;
  }
  if (found) return true;
  EvtLogPrintf("Not enough blocks to store BBTable on SKT %d \n", int(SocketNumChange(s + 1)));
  return SocketFail(s);
}

// Raises the version of a table that was read back and keeps its pairs; a version of FF wraps to
// 0. A socket without a table starts from an FF page on which its listed bad blocks are marked,
// and that fill also sets the version to FF, undoing the increment.
void BBMgr_MBBS_MPF_BCH4::CreateBBT() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_bbt_logic.BufferGet(s);
    ++page[VERSION_AT];
    dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d BB-Table version %d\n", int(s), int(page[VERSION_AT]));
    if (!(m_BBTExist & (1u << s))) {
      std::memset(page, 0xFF, m_page_sz_bytes);
      dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d Update BB-Table\n", int(s));
      BBBlockBitmap body(page, m_mainarea_sz_bytes);
      for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) body.BadSet(m_BadBlkTable_p[s][i].block);
    }
    // Runs last so that a reset wins for both old and new tables; the value is cut to one byte.
    if (m_bbt_reset) page[VERSION_AT] = u8(m_bbt_init_version);
  }
}

// --- Pages.

void BBMgr_MBBS_MPF_BCH4::ConvertLogicPageToPhysicalPage(const u8* logic, u8* phys) const {
  if (!logic || !phys) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "ConvertLogicPageToPhysicalPage() Parameter error");
    return;
  }
  // Quarter 1, for instance, moves from 512..1023 to 520..1031, and its checks from 2056..2063 to
  // 1032..1039. The four pairs fill 0..2079 without a gap.
  for (u32 k = 0; k < QUARTERS; ++k) {
    std::memcpy(phys + DEVICE_QUARTER * k, logic + QUARTER_BYTES * k, QUARTER_BYTES);
    std::memcpy(phys + DEVICE_QUARTER * k + QUARTER_BYTES, logic + CHECKS_AT + CHECK_BYTES * k, CHECK_BYTES);
  }
  std::memcpy(phys + TAIL_AT, logic + TAIL_AT, m_page_sz_bytes - TAIL_AT);
}

// Exact inverse of the conversion above; the two buffers must not overlap, since memcpy is used.
void BBMgr_MBBS_MPF_BCH4::ConvertPhysicalPageToLogicPage(const u8* phys, u8* logic) const {
  if (!logic || !phys) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "ConvertPhysicalPageToLogicPage() Parameter error");
    return;
  }
  for (u32 k = 0; k < QUARTERS; ++k) {
    std::memcpy(logic + QUARTER_BYTES * k, phys + DEVICE_QUARTER * k, QUARTER_BYTES);
    std::memcpy(logic + CHECKS_AT + CHECK_BYTES * k, phys + DEVICE_QUARTER * k + QUARTER_BYTES, CHECK_BYTES);
  }
  std::memcpy(logic + TAIL_AT, phys + TAIL_AT, m_page_sz_bytes - TAIL_AT);
}

void BBMgr_MBBS_MPF_BCH4::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  mode = DATA_MODE_IMAGE;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block + 2 >= m_dev_blocks) {
    if (page != 0) {
      // Pages 1..63 of the table blocks stay unprogrammed.
      PageDataNone(data);
      mode = DATA_MODE_IMAGE;
      return;
    }
    const u32 j = m_dev_blocks - 1 - block;
    mode = DATA_MODE_SCHEME;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* logic = m_bbt_logic.BufferGet(s);
      u8* phys = m_bbt_phys.BufferGet(s);
      // Both table blocks share one logical page for each socket, so the signature is rewritten on
      // every table request, and the device page holds only until the next one. The checks cover
      // the 2048 main bytes, not the signature or version.
      std::memcpy(logic + MAGIC_AT, m_sTableMagic[j], 4);
      for (u32 k = 0; k < QUARTERS; ++k)
        BCH_4bits_m13(logic + QUARTER_BYTES * k, logic + CHECKS_AT + CHECK_BYTES * k, QUARTER_BYTES, CHECK_BYTES);
      ConvertLogicPageToPhysicalPage(logic, phys);
      BBMgr_SwapEndian(phys, 0, nullptr, 0);
      data[s] = phys;
    }
  }
  // A socket without a block for the logical block (a mirror without a second good block among
  // them) gets nothing.
  PageDataUnmappedDrop(block, mode, data);
}

// --- Read-back.

int BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark() {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark\n");
  // The upper four bits start set, so 0xFF means that no socket is still waiting. A socket whose
  // state is not 1 counts as done: with state 1 on sockets 0 and 1 only, the mask starts at 0xFC.
  m_BBTExist = EXIST_NONE;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_flashapi_p->SocketStateGet(4 - s) != 1) m_BBTExist |= u8(1u << s);
  m_bbt_logic.BuffersFill(0xFF);
  m_bbt_phys.BuffersFill(0xFF);
  // The read-back translates the blocks it reads: the previous devices' maps must not apply.
  if (m_map.Ready()) m_map.IdentityFill();
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark m_BBTExist 0x%X\n", unsigned(m_BBTExist));
  return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage(int index, int& block, int& page) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage pageindex %d\n", index);
  if (index < 0 || u32(index) > m_bbt_location) return 0;
  block = int(m_bbt_location - u32(index));
  page = 0;
  return 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult(int index, u16** data) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult pageindex %d\n", index);
  if (!data || !m_bbt_logic.BuffersReady()) return 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The first table found wins: a socket that has one is skipped, so lower blocks read later
    // cannot overwrite it.
    if ((m_BBTExist & (1u << s)) || !data[s]) continue;
    u8* phys = m_bbt_phys.BufferGet(s);
    u8* logic = m_bbt_logic.BufferGet(s);
    BBTable_Flexmemcpy(phys, reinterpret_cast<u8*>(data[s]), 0, 0);
    ConvertPhysicalPageToLogicPage(phys, logic);
    BBMgr_SwapEndian(logic, 0, nullptr, 0);
    if (std::memcmp(logic + MAGIC_AT, m_sTableMagic[0], 4) == 0 || std::memcmp(logic + MAGIC_AT, m_sTableMagic[1], 4) == 0) {
      dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult dut %d BB-Table found\n", int(s));
      m_BBTExist |= u8(1u << s);
    }
  }
  // 1 while some socket still lacks a table, 0 once the mask is full.
  return m_BBTExist == 0xFF ? 0 : 1;
}

int BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo(u8* map) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo m_BBTExist 0x%X\n", unsigned(m_BBTExist));
  if (m_BBTExist != 0xFF || !map || !m_bbt_logic.BuffersReady()) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    // Only a pair of 00 marks a bad block; the table covers every block (Initialize checked it).
    const u8* body = m_bbt_logic.BufferGet(s);
    // Block 9 is the pair at bits 2 and 3 of byte 2. The socket's bit is merged in, so marks of
    // other sockets for the same block stay.
    for (u32 b = 0; b < m_dev_blocks; ++b)
      if (((body[b / 4] >> (2 * (b % 4))) & 3) == 0) map[b] |= u8(1u << s);
  }
  return 1;
}

BBM_REGISTER_SCHEME(BBMgr_MBBS_MPF_BCH4::Construct, 249, "Multi bad block scheme multi partition style",
                    "bbm/ctlecc/BBMgr_MBBS_MPF_BCH4.cpp")
