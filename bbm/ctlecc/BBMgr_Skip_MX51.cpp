#include "BBMgr_Skip_MX51.h"

#include <cstdio>
#include <cstring>

#include "BBByteOrder.h"
#include "ImxBch51.h"
#include "ose.h"

namespace {

const BBImxBootScheme::Layout MX51_LAYOUT = {BBMgr_Skip_MX51::AREA_BYTES, BBMgr_Skip_MX51::STRUCTURE_PAGES,
                                             BBMgr_Skip_MX51::CHUNK_GAP};

const char* const MARKER_OFFSET = "Bad Block Marker Offset";
const char* const MARK_VALID = "Special BB Mark Valid";
const char* const NO_MEMORY = "No Enough memory allocated\n";

// The boot ROM's words at 40, 56 and 60 of every copy.
struct FixedWord {
  u32 offset;
  u8 bytes[4];
};
constexpr FixedWord FIXED_WORDS[] = {{40, {0x02, 0x00, 0x00, 0xCB}}, {56, {0x01, 0x00, 0x00, 0x00}}, {60, {0x01, 0x00, 0x00, 0x00}}};

// "Bad Block Marker Offset" 2 and 3 name the marker byte of the 4,096-byte page.
struct MarkerRow {
  u32 setting;
  u32 offset;
};
constexpr MarkerRow MARKER_ROWS[] = {{0, 0}, {2, 96}, {3, 183}};

constexpr u32 SMALL_PAGE_WORDS_X8 = 512;
constexpr u32 SMALL_PAGE_WORDS_X16 = 256;
constexpr u32 FACTORY_MARK_WORD = 0;
constexpr u32 SMALL_PAGE_MARK_WORD = 5;

}  // namespace

BBMgr_Skip_MX51::BBMgr_Skip_MX51(BBM_CTOR_PARAMS) : BBImxBootScheme(BBM_CTOR_ARGS, MX51_LAYOUT) {
  dbgprintf("page pattern: %d + %d\n", int(m_main_bytes), int(m_spare_bytes));
  u32 value = 0;
  if (!m_flashapi_p->SFValueGet(MARKER_OFFSET, &value)) return;
  for (const MarkerRow& row : MARKER_ROWS) {
    if (row.setting != value) continue;
    if (m_page_size != MAIN_BYTES) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid setting for \"BB Marker Offset\"");
      return;
    }
    m_bbmark_offset = row.offset;
  }
}

BBMgr_Skip_MX51::~BBMgr_Skip_MX51() {
  dbgprintf("BBMgr_Skip_MX51: dtor\n");
  SpecialBBMarkListFree(m_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MX51)

void BBMgr_Skip_MX51::Initialize() {
  BadBlockMgr::Initialize();
  if (m_main_bytes != MAIN_BYTES || m_spare_bytes != SPARE_BYTES) {
    dbgprintf("BBM Skip_MX51 only support device with 4096 + 224 bytes page size.\n");
    char msg[96];
    std::snprintf(msg, sizeof msg, "Skip_MX51 needs pages of %u + %u bytes; the device's pages have %u + %u",
                  MAIN_BYTES, SPARE_BYTES, m_main_bytes, m_spare_bytes);
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, msg);
    return;
  }
  MapsTake(NO_MEMORY);
  // Between the skip area and the top four the blocks leave the job; the top three join it; block
  // n - 4 and the skip area keep the host's selection.
  const u32 left_out = m_dev_blocks - m_blk_bad_max - TOP_BLOCKS;
  const u32 first_top = m_dev_blocks - TOP_BLOCKS;
  for (u32 b = 0; b < m_dev_blocks; ++b) {
    if (b > left_out && b < first_top) m_flashapi_p->SectorSelSet(1, b, false);
    if (b > first_top) m_flashapi_p->SectorSelSet(1, b, true);
  }
  m_flashapi_p->SectorSelUpdate();
  if (!StructureRead()) return;
  if (!SignatureValid()) {
    m_flashapi_p->Post2EvtLog("Wrong DPS Signature in data file");
    dbgprintf("Wrong DPS Signature.\n");
    SignatureCheck(__LINE__, LM_SRC_FILE);
    return;
  }
  RecordsRead();
  // The list page's block is the last record's before a record of block 0.
  m_bbt_block = NO_TABLE;
  for (u32 k = 1; k < RECORDS; ++k)
    if (m_boot_entry[k].block == 0 && m_boot_entry[k - 1].block != 0) m_bbt_block = m_boot_entry[k - 1].block;
  MarkListBuild();
  m_pages.BuffersTake(m_flashapi_p, m_raw_page_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
}

void BBMgr_Skip_MX51::MarkListBuild() {
  if (m_mark_list_p) return;
  u16 code = BBMARK_PASS;
  u32 small_words = 0;
  if (m_dev_word_size == 1) {
    code = BBMARK_LOW;
    small_words = SMALL_PAGE_WORDS_X8;
  } else if (m_dev_word_size == 2) {
    code = BBMARK_WORD;
    small_words = SMALL_PAGE_WORDS_X16;
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "device data width specified neither 16 nor 8!?");
    return;
  }
  const u32 valid = SFValueGetOptional(MARK_VALID, 0);
  const u32 offset = SFValueGetOptional(MARKER_OFFSET, 0);
  // The operator's word must lie before the end entry, checked before the list is taken.
  if (valid && !SpecialBBMarkWordCheckStrict(MARK_LIST_ENTRIES, offset, MARKER_OFFSET)) return;
  u16* list = SpecialBBMarkListAlloc(MARK_LIST_ENTRIES);
  if (!list) return;
  list[FACTORY_MARK_WORD] = code;
  if (m_page_size == small_words) list[SMALL_PAGE_MARK_WORD] = code;
  if (valid) list[offset] = code;
  m_mark_list_p = list;
}

void BBMgr_Skip_MX51::CopyFinish(u32 s, u8* copy) {
  for (const FixedWord& w : FIXED_WORDS) std::memcpy(copy + w.offset, w.bytes, sizeof w.bytes);
  for (u32 c = 0; c < CODED_CHUNKS; ++c) {
    u8* chunk = copy + c * CHUNK_BYTES;
    ECC_Skip_MX51_14BYTE(chunk, chunk + CHUNK_CODE_AT);
  }
}

void BBMgr_Skip_MX51::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (StructurePagesGet(block, page, mode, data)) return;
  if (block < m_dev_blocks - TOP_BLOCKS && block == m_bbt_block && page == 0 && m_pages.BuffersReady()) {
    mode = DATA_MODE_SCHEME;
    ListPagesBuild(data);
  }
}

void BBMgr_Skip_MX51::ListPagesBuild(u8** data) {
  const u8* image = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_pages.BufferGet(s);
    std::memcpy(page, image, m_raw_page_bytes);
    data[s] = page;
    const u32 count = m_BadBlkCnt[s];
    if (count == 0) continue;
    for (u32 i = 0; i < sizeof LIST_SIGNATURE; ++i) {
      if (page[i] == LIST_SIGNATURE[i]) continue;
      EvtLogPrintf("BBT Signature is not correct in SKT%d", int(SocketNumChange(s + 1)));
      if (!m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), 0, 1)) {
        // The firmware ends the job: this socket and the ones after it keep the image page.
        for (u32 k = s; k < MAX_SOCKET_NUM; ++k) data[k] = const_cast<u8*>(image);
        return;
      }
    }
    Le32Put(page + LIST_COUNT_AT, count);
    for (u32 i = 0; i < count && i < LIST_BLOCKS_MAX; ++i)
      Le32Put(page + LIST_BLOCKS_AT + 4 * i, m_BadBlkTable_p[s][i].block);
    ECC_Skip_MX51_14BYTE(page, page + CHUNK_CODE_AT);
  }
}

BBM_REGISTER_SCHEME(BBMgr_Skip_MX51::Construct, 177, "Skip_MX51", "bbm/ctlecc/BBMgr_Skip_MX51.cpp")
