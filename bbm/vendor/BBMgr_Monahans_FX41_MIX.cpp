#include "BBMgr_Monahans_FX41_MIX.h"

#include <cstdio>
#include <cstring>

#include "ose.h"

namespace {

const char* const MONAHANS_BLOCKS = "MONFX41_MIX: Monahans blocks";
const char* const RESERVED_BLOCKS = "MON: Number of Reserved blocks";
const char* const NEXT_BLOCK = "MON: Next Block of Reserved Area";
const char* const NOT_CONSTRUCTED = "Error, BBM not contructed";

}  // namespace

constexpr u8 BBMgr_Monahans_FX41_MIX::HEADER_TAG[];

BBMgr_Monahans_FX41_MIX::BBMgr_Monahans_FX41_MIX(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}

BBM_SCHEME_CONSTRUCT(BBMgr_Monahans_FX41_MIX)

BBMgr_Monahans_FX41_MIX::~BBMgr_Monahans_FX41_MIX() {
  dbgprintf("BBMgr_Monahans_FX41_MIX: dtor\n");
  // Scratch memory goes back in the reverse order of taking: 210 was built after 108.
  if (m_FX41BBM_p) m_FX41BBM_p->DeleteObj();
  m_FX41BBM_p = nullptr;
  if (m_MonahansBBM_p) m_MonahansBBM_p->DeleteObj();
  m_MonahansBBM_p = nullptr;
}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Construct(BB_SCHEME_PARAMS* params, int id) {
  BBQueryFunc query = nullptr;
  if (!GetBBSchemeCallBack(id, query)) {
    char msg[48];
    std::snprintf(msg, sizeof msg, "%s ID=0x%2X", "Unsupported ", unsigned(id));
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
    return nullptr;
  }
  const char* name = nullptr;
  if (!BBSchemeGetName(query, name)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, NOT_CONSTRUCTED);
    return nullptr;
  }
  EvtLogPrintf("Bad blocking scheme = %s", name);
  BadBlockMgr* object = nullptr;
  if (!BBSchemeContruct(query, params, object)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, NOT_CONSTRUCTED);
    return nullptr;
  }
  return object;
}

BadBlockMgr::BB_SCHEME_PARAMS BBMgr_Monahans_FX41_MIX::SubParamsGet(u32 dev_blocks, u32 img_blocks) const {
  BB_SCHEME_PARAMS p{};
  p.dev_blocks = dev_blocks;
  p.img_blocks = img_blocks;
  p.pages_per_blk = m_pages_per_blk;
  p.blk_bad_max = m_blk_bad_max;
  p.main_words = m_page_size;
  p.spare_words = m_spare_sz;
  p.flashapi_p = m_flashapi_p;
  p.data_width = u8(m_data_width);
  p.die_avail_start = m_die_avail_start;
  p.die_img_start = m_die_img_start;
  p.die_avail_end = m_die_avail_end;
  p.die_img_end = m_die_img_end;
  p.dev_avail_size = m_dev_avail_size;
  return p;
}

void BBMgr_Monahans_FX41_MIX::Initialize() {
  dbgprintf("BBMgr_Monahans_FX41_MIX::Initialize () m_dev_word_size = #%dByte\n", int(m_dev_word_size));
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != MAIN_BYTES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only 2048 page devices supportted by this BBM now");
    return;
  }
  const u32 m = SFValueGetOptional(MONAHANS_BLOCKS, MONAHANS_BLOCKS_PRESET);
  const u32 x = SFValueGetOptional(RESERVED_BLOCKS, m - 1);
  m_MonahansBlocks = m;
  m_ReservedBlocks = x;
  EvtLogPrintf("Monahans Managed Area takes #%d blocks(in the front of the chip) and reserved #%d blocks for "
               "BB(at the end of the chip)\n",
               int(m), int(x));
  // The flash driver gets D - X - M blocks and I - X - M image blocks: both must be left, or its
  // sizes wrap around 32 bits.
  const u64 outside = u64(m) + x;
  if (outside >= m_dev_blocks || outside >= m_img_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE,
                "Monahans blocks and reserved blocks leave no FlashFX area in the device and the image");
    return;
  }
  // 108 takes the front's replacements from the X blocks below R and keeps them out of
  // programming; below the top X blocks and above the front they would be FlashFX blocks, which
  // then go unprogrammed or are programmed twice.
  const u32 next = SFValueGetOptional(NEXT_BLOCK, m_dev_blocks);
  if (next > m && next < m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE,
                "MON: Next Block of Reserved Area puts the Monahans replacements into the FlashFX area");
    return;
  }

  if (!m_MonahansBBM_p) {
    BB_SCHEME_PARAMS p = SubParamsGet(m_dev_blocks, m_img_blocks);
    m_MonahansBBM_p = Construct(&p, int(MONAHANS_ID));
  }
  if (!m_FX41BBM_p) {
    BB_SCHEME_PARAMS p = SubParamsGet(m_dev_blocks - x - m, m_img_blocks - x - m);
    m_FX41BBM_p = Construct(&p, int(FX41_ID));
  }
  if (!m_MonahansBBM_p) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Monahans not contructed");
    return;
  }
  m_MonahansBBM_p->Initialize();
  m_MonahansBBM_p->NewImageDataNotify();
  if (!m_FX41BBM_p) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "FX41 not contructed");
    return;
  }
  m_FX41BBM_p->Initialize();
  m_FX41BBM_p->NewImageDataNotify();

  // The sub-schemes selected in their own numbering (210 its header blocks counted from its block
  // 0); the header blocks in the job's numbering are these.
  const u32 header = HeaderBlockGet();
  m_flashapi_p->SectorSelSet(1, header, true);
  m_flashapi_p->SectorSelSet(1, header + 1, true);
  m_flashapi_p->SectorSelUpdate();
  // The sub-schemes' Initialize registered themselves with the services: the module's scheme is
  // this one.
  LM_Phapi::m_BBMgr_p = this;
}

bool BBMgr_Monahans_FX41_MIX::SubSchemesReady(u16 line) const {
  if (m_MonahansBBM_p && m_FX41BBM_p) return true;
  ExcErrorMsg(EXC_ASSERT, line, LM_SRC_FILE, "assert failed: Monahans and FX41 constructed");
  return false;
}

u32 BBMgr_Monahans_FX41_MIX::HeaderBlockGet() { return m_FX41BBM_p->NumBlocksProgGet() + m_MonahansBlocks - 2; }

u32 BBMgr_Monahans_FX41_MIX::NumBlocksProgGet() {
  if (!m_FX41BBM_p) return 0;
  u32 count = m_FX41BBM_p->NumBlocksProgGet() + m_MonahansBlocks;
  if (m_img_blocks < count) count = m_img_blocks;
  if (m_dev_blocks < count) count = m_dev_blocks;
  return count;
}

void BBMgr_Monahans_FX41_MIX::BlockNumTranslate(u32 block, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = block;
  if (!SubSchemesReady(__LINE__)) return;
  const u32 m = m_MonahansBlocks;
  if (block < m) {
    m_MonahansBBM_p->BlockNumTranslate(block, phys);
    return;
  }
  if (block >= FlashFxEndGet()) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BlockNumTranslate() blk over range!");
    return;
  }
  m_FX41BBM_p->BlockNumTranslate(block - m, phys);
  // A block 210 does not place (NO_BLOCK: a socket it failed) stays off the device; shifting it
  // would wrap onto a front block.
  const u32 fx_blocks = FlashFxEndGet() - m;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = phys[s] < fx_blocks ? phys[s] + m : NO_BLOCK;
  if (block >= HeaderBlockGet())
    dbgprintf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", int(block), int(phys[0]));
}

void BBMgr_Monahans_FX41_MIX::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  if (!SubSchemesReady(__LINE__)) return;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  // Everything but the header pages as 108 has it: the image, block 0's table and gaps.
  if (block < HeaderBlockGet() || page != 0) {
    m_MonahansBBM_p->PageDataGet(block, page, mode, data, info);
    return;
  }
  if (block >= FlashFxEndGet()) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "PageDataGet() block_num over range!");
    return;
  }
  m_FX41BBM_p->PageDataGet(block - m_MonahansBlocks, 0, mode, data, info);
  // A socket 210 failed gets no page.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (data[s]) std::memcpy(data[s] + m_mainarea_sz_bytes, HEADER_TAG, HEADER_TAG_BYTES);
}

int BBMgr_Monahans_FX41_MIX::ReportBadBlock(u16 sockets, u32 block) {
  int result = BadBlockMgr::ReportBadBlock(sockets, block);
  if (result) return result;
  if (!SubSchemesReady(__LINE__)) return 0;
  result = m_MonahansBBM_p->ReportBadBlock(sockets, block);
  if (block >= m_MonahansBlocks && block < FlashFxEndGet())
    result = m_FX41BBM_p->ReportBadBlock(sockets, block - m_MonahansBlocks);
  return result;
}

void BBMgr_Monahans_FX41_MIX::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!SubSchemesReady(__LINE__)) return;
  m_MonahansBBM_p->NewDevicesNotify();
  m_FX41BBM_p->NewDevicesNotify();
}

int BBMgr_Monahans_FX41_MIX::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  if (!SubSchemesReady(__LINE__)) return 1;
  result = m_MonahansBBM_p->BadBlocksReadNotify();
  if (result) return result;
  return m_FX41BBM_p->BadBlocksReadNotify();
}

BBM_REGISTER_SCHEME(BBMgr_Monahans_FX41_MIX::Construct, 236, "Monahans_FX41_MIX",
                    "bbm/vendor/BBMgr_Monahans_FX41_MIX.cpp")
