#include "BBMgr_Skip_MX31.h"

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "ose.h"

namespace {

const BBImxBootScheme::Layout MX31_LAYOUT = {BBMgr_Skip_MX31::AREA_BYTES, BBMgr_Skip_MX31::STRUCTURE_PAGES,
                                             BBMgr_Skip_MX31::SECTOR_GAP};

}  // namespace

BBMgr_Skip_MX31::BBMgr_Skip_MX31(BBM_CTOR_PARAMS) : BBImxBootScheme(BBM_CTOR_ARGS, MX31_LAYOUT) {
  BBMarkerOffsetSettingApply(MARKER_OFFSET_2K);
}

BBMgr_Skip_MX31::~BBMgr_Skip_MX31() { dbgprintf("BBMgr_Skip_MX31: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MX31)

u32 BBMgr_Skip_MX31::make_ecc_512byte(const u8* data) {
  return ecc_parity::PackedCode(ecc_parity::MAKE_ECC_512BYTE, data, CHUNK_DATA_BYTES);
}

u32 BBMgr_Skip_MX31::make_ecc_3byte(const u8* data) {
  return ecc_parity::PackedCode(ecc_parity::MAKE_ECC_3BYTE, data, SPARE_DATA_BYTES);
}

void BBMgr_Skip_MX31::Initialize() {
  BadBlockMgr::Initialize();
  MapsTake("No Enough memory allocated\n");
  // The blocks between the skip area and the top four stay out of the job.
  const u32 left_out = m_dev_blocks - m_blk_bad_max - TOP_BLOCKS;
  for (u32 b = 0; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelSet(1, b, b < left_out || b >= m_dev_blocks - TOP_BLOCKS);
  m_flashapi_p->SectorSelUpdate();
  if (!StructureRead()) return;
  if (!SignatureCheck(__LINE__, LM_SRC_FILE)) return;
  RecordsRead();
}

void BBMgr_Skip_MX31::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (StructurePagesGet(block, page, mode, data)) return;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

void BBMgr_Skip_MX31::CopyFinish(u32 s, u8* copy) {
  for (u32 n = 0; n < CODED_SECTORS; ++n) {
    u8* sector = copy + n * SECTOR_BYTES;
    const u32 code = make_ecc_512byte(sector);
    sector[CODE_512_AT] = u8(code);
    sector[CODE_512_AT + 1] = u8(code >> 8);
    sector[CODE_512_AT + 2] = u8(code >> 16);
    Le16Put(sector + CODE_3_AT, make_ecc_3byte(sector + SPARE_DATA_AT));
  }
}

BBM_REGISTER_SCHEME(BBMgr_Skip_MX31::Construct, 134, "Skip_MX31", "bbm/ctlecc/BBMgr_Skip_MX31.cpp")
