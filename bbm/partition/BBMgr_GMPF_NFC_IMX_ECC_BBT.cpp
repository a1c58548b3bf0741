#include "BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

#include <cstring>

#include "AddressParity.h"
#include "BBError.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;
using TP = BBTablePage;

// As each slot is read: its End inside the device (an End at the device's end would put the
// table block outside it), End not below Start, Start above the End before it.
const PS::Check READ_CHECKS[] = {
    {PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_END_BELOW_START, PS::SCOPE_END_GIVEN},
    {PS::CHECK_OVERLAP_END, PS::SCOPE_END_GIVEN},
};
const PS::Form IMX_ECC_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, READ_CHECKS};

const char* const MEMORY_FAIL = "No Enough memory allocated\n";
const char* const TABLE_TOO_LARGE = "Bad block manager does not support creating tables larger than 1 page.";
const char* const WIDTH_ERROR = "device data width specified nither 16 nor 8!?";
const char* const DEBUG_SETTING = "Debug Messages in Eventlog";

// The image's table page begins with the descriptor's first six bytes.
constexpr u32 IMAGE_SIGNATURE_BYTES = 6;
constexpr u32 CODE_512_BYTES = 3;
constexpr u32 CODE_3_BYTES = 2;
constexpr u32 SIGNATURE_CODED = 3;  // "Bbt"
constexpr u16 MIXED_VALUE = 0x4242;
constexpr u16 TABLE_SPACE_VALUE = 0x4444;

void CodeStore(u32 code, u8* out, u32 bytes) {
  for (u32 i = 0; i < bytes; ++i) out[i] = u8(code >> (8 * i));
}

}  // namespace

void BBMgr_GMPF_NFC_IMX_ECC_BBT::make_ecc_512byte(const u8* data, u8* code) {
  CodeStore(ecc_parity::PackedCode(ecc_parity::MAKE_ECC_512BYTE, data, 512), code, CODE_512_BYTES);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::make_ecc_3byte(const u8* data, u8* code) {
  CodeStore(ecc_parity::PackedCode(ecc_parity::MAKE_ECC_3BYTE, data, SIGNATURE_CODED), code, CODE_3_BYTES);
}

BBMgr_GMPF_NFC_IMX_ECC_BBT::BBMgr_GMPF_NFC_IMX_ECC_BBT(BBM_CTOR_PARAMS)
    : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT),
      m_fields(),
      m_codes(),
      m_layout(),
      m_table_page_idx(NO_BLOCK),
      m_max_partitions(0),
      m_alg_debug(0),
      m_bad_cnt() {
  LayoutSet();
}

BBMgr_GMPF_NFC_IMX_ECC_BBT::~BBMgr_GMPF_NFC_IMX_ECC_BBT() { dbgprintf("BBMgr_GMPF_NFC_IMX_ECC_BBT: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_GMPF_NFC_IMX_ECC_BBT)

// The page whole as one segment: the body in bytes 0 .. M - 1 over the image page, "Bbt0", 01h,
// FFh at M (a reader compares all six), the code of bytes 0..511 at M + 6 and of M .. M + 2 at
// M + 9; a 16-bit bus exchanges the page's words before the codes.
void BBMgr_GMPF_NFC_IMX_ECC_BBT::LayoutSet() {
  const u32 m = DescriptorOffsetGet();
  m_fields[0] = {m, 0, IMAGE_SIGNATURE_BYTES, TP::SEGMENT_0, true};
  m_codes[0] = {make_ecc_512byte, 0, 512, m + IMAGE_SIGNATURE_BYTES, CODE_512_BYTES, TP::SEGMENT_0};
  m_codes[1] = {make_ecc_3byte, m, SIGNATURE_CODED, m + IMAGE_SIGNATURE_BYTES + CODE_512_BYTES, CODE_3_BYTES,
                TP::SEGMENT_0};
  m_layout = {0, m, m_fields, m_codes, TP::RESET_BODY, TP::SWAP_BEFORE_CODES, {TP::SEGMENTS_HOLDING, 0}, false, false};
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::Initialize() {
  EvtLogPrintf("BBMgr_GMPF_NFC_IMX_ECC_BBT was built on %s %s", __DATE__, __TIME__);
  BadBlockMgr::Initialize();
  if (m_dev_blocks > BBBlockBitmap::BLOCKS_PER_BYTE * DescriptorOffsetGet()) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, TABLE_TOO_LARGE);
    return;
  }
  const BBError fail = BB_ERROR(EXC_CONFIG, MEMORY_FAIL);
  m_tables.BuffersTake(m_flashapi_p, m_page_sz_bytes, fail);
  m_readback.Take(m_flashapi_p, m_dev_blocks, fail);
  if (!PartitionsRead(IMX_ECC_FORM)) return;
  // With no partition in use the count of an earlier Initialize stands.
  if (m_parts.UsedNumGet()) m_max_partitions = m_parts.UsedNumGet();
  SelectionImageParts(m_max_partitions);
  MapsTake(MEMORY_FAIL);
  if (m_map.Ready()) m_map.IdentityFill();
  QmpMarkListBuild(MARK_LIST_ENTRIES, true, WIDTH_ERROR);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::BlockNumTranslate(u32 block, u32* phys) {
  if (block > m_dev_blocks - 1) {
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Wrong Block # Passed In");
    return;
  }
  BBPartitionScheme::BlockNumTranslate(block, phys);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BBPartitionScheme::PageDataGet(block, page, mode, data, info);
  if (block != m_dev_blocks - 1 || page != 0 || !m_tables.BuffersReady()) return;
  u8* image = nullptr;
  for (u32 s = 0; s < MAX_SOCKET_NUM && !image; ++s) image = data[s];
  if (!image) return;  // no socket places the table block
  u8 descriptor[TP::DESCRIPTOR_BYTES];
  TP::DescriptorGet(TP::TABLE_MAIN, descriptor);
  if (std::memcmp(image, descriptor, IMAGE_SIGNATURE_BYTES) != 0) {
    EvtLogPrintf("BB-TABLE not found in image.bin - %d", int(page));
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Bbt0 Signature not found in image.bin");
    return;
  }
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!data[s]) continue;
    u8* table = m_tables.BufferGet(s);
    std::memcpy(table, image, m_page_sz_bytes);
    TP(m_layout, table, m_page_sz_bytes, m_data_width)
        .Build(m_BadBlkTable_p[s], m_BadBlkTable_p[s] ? m_BadBlkCnt[s] : 0, TP::TABLE_MAIN, m_dev_blocks);
    data[s] = table;
  }
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::BadBlocksReadNotify() {
  const int result = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (result) return result;
  const bool go = MapBlocks();
  if (m_alg_debug) {
    const u16 active = ActiveDUTMaskGet();
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      if (active & (1u << s))
        for (u32 n = 0; n < m_max_partitions; ++n) PartitionTablePrint(s, n);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) MappedBlocksPrint(s);
  }
  return go ? 0 : 1;
}

bool BBMgr_GMPF_NFC_IMX_ECC_BBT::MapBlocks() {
  std::memset(m_bad_cnt, 0, sizeof m_bad_cnt);
  return BBPartitionScheme::MapBlocks();
}

// Every partition but the last is skip-mapped; the last keeps its blocks, and the device's last
// logical block (the table) goes on its End or below the run of bad blocks that ends there.
bool BBMgr_GMPF_NFC_IMX_ECC_BBT::PartitionMap(u32 s, u32 n) {
  const Partition& p = m_parts[n];
  m_bad_cnt[s][n] = BadBlocksInRange(s, p.start, p.end);
  if (n + 1 < m_max_partitions) return BBPartitionScheme::PartitionMap(s, n);
  bool failed = false;
  if (!ShortageCheck(s, n, p, m_bad_cnt[s][n], failed)) return false;
  const u32 dut = SocketNumChange(s + 1);
  u32 candidate = p.end;
  if (p.start < p.end) {
    const u32 count = m_BadBlkCnt[s];
    for (u32 k = count; k > 0 && m_BadBlkTable_p[s][k - 1].block == candidate && candidate >= p.start; --k) --candidate;
  }
  // A table block below the partition would land on another partition's blocks.
  if (p.start >= p.end || candidate < p.start || candidate == NO_BLOCK) {
    EvtLogPrintf("Too many bad (%d) blocks in partition %d on DUT%d", int(m_bad_cnt[s][n]), int(n), int(dut));
    return m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), m_bad_cnt[s][n], TABLE_SPACE_VALUE);
  }
  m_map.EntrySet(s, m_dev_blocks - 1, candidate);
  if (candidate != m_dev_blocks - 1) EvtLogPrintf("Mapped socket: %d  BB/PP-table blocks to: %d ", int(dut), int(candidate));
  return true;
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::PartitionTablePrint(u32 s, u32 n) {
  if (n == 0) m_flashapi_p->Post2EvtLog("Skt P StartB EndB Size BB");
  if (!m_parts.IsPartitionUsed(n)) return;
  const Partition& p = m_parts[n];
  EvtLogPrintf("%3X %1X %4d %4d %4d %4d", unsigned(SocketNumChange(s + 1)), unsigned(n), int(p.start), int(p.end),
               int(p.size), int(m_bad_cnt[s][n]));
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::MappedBlocksPrint(u32 s) {
  for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
    const u32 b = m_BadBlkTable_p[s][i].block;
    EvtLogPrintf("SKT:%d, Blocks mapped %d --> %d", int(SocketNumChange(s + 1)), int(b), int(m_map.EntryGet(s, b)));
  }
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::GetPreProgBlock(u32 index, u32* phys) {
  BlockNumTranslate(m_dev_blocks - 1, phys);
  EvtLogPrintf("GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d ", int(m_dev_blocks - 1));
  return int(m_dev_blocks - 1);
}

// A new scan: nothing read yet on any socket (a device that once held a table counts as fresh
// until its table is read again), and the last four blocks read where they are.
int BBMgr_GMPF_NFC_IMX_ECC_BBT::BB_InitialHandleBBMark() {
  m_table_page_idx = NO_BLOCK;
  m_readback.Reset();
  if (m_map.Ready()) m_map.IdentityFill();
  return 1;
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || u32(index) >= TABLE_PAGES) return 0;
  block = int(m_dev_blocks - TABLE_PAGES + u32(index));
  page = 0;
  return 1;
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::BB_TableAnalyzeResult(int index, u16** data) {
  if (index == 0) EvtLogPrintf("GMPF_NFC_IMX_ECC- Searching BBTABLE pageindex:#%d %x", index, unsigned(m_page_size));
  m_alg_debug = SFValueGetOptional(DEBUG_SETTING, 0);
  if (index < 0 || u32(index) >= TABLE_PAGES || !m_tables.BuffersReady() || !m_readback.Ready()) return 0;
  const u32 block = m_dev_blocks - TABLE_PAGES + u32(index);
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    u8* page = m_tables.BufferGet(s);
    BBTableReadBack::PageInput(*this, page, data[s]);
    const TP table(m_layout, page, m_page_sz_bytes, m_data_width);
    if (!table.SegmentCheck(0, m_dev_blocks)) continue;
    if (m_alg_debug > 1)
      EvtLogPrintf("BB-Signature found in device: %d  block: %d  index: %d", int(SocketNumChange(s + 1)), int(block),
                   index);
    table.Read(m_dev_blocks, [&](u32 b) {
      if (b != block) m_readback.BadSet(s, b);
    });
    m_readback.StateSet(s, block);
    m_table_page_idx = u32(index);
  }
  return 1;
}

int BBMgr_GMPF_NFC_IMX_ECC_BBT::BB_GetBadBlockInfo(u8* map) {
  if (!map || m_table_page_idx == NO_BLOCK) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || m_readback.StateGet(s) != BBTableReadBack::NONE) continue;
    EvtLogPrintf("Fresh and Reprogram devices are mixed %x", unsigned(m_table_page_idx));
    m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), MIXED_VALUE, 1);
  }
  return m_readback.MapCopy(map) ? 1 : 0;
}

BBM_REGISTER_SCHEME(BBMgr_GMPF_NFC_IMX_ECC_BBT::Construct, 173, "Generic MPF NFC_IMX_ECC & BBT",
                    "bbm/partition/BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp")
