#include "BBMgr_EMP_SDKR2A.h"

#include <cstring>
#include <iterator>

#include "ose.h"

namespace {

constexpr BadBlockMgr::SpecialBBMarkCode MARKS[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {1, BadBlockMgr::BBMARK_LOW}, {5, BadBlockMgr::BBMARK_LOW}, {6, BadBlockMgr::BBMARK_END}};

// The file system's own blocks.
constexpr u32 MBBS_BLOCK = 0;
constexpr u32 IFBS_BLOCK = 1;

}  // namespace

BBMgr_EMP_SDKR2A::~BBMgr_EMP_SDKR2A() {
  dbgprintf("BBMgr_EMP_SDKR2A:\tdtor\n");
  SpecialBBMarkListFree(m_bb_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_EMP_SDKR2A)

void BBMgr_EMP_SDKR2A::Initialize() {
  BadBlockMgr::Initialize();
  SpecialBBMarkListBuild(m_bb_mark_list_p, {MARK_LIST_ENTRIES, MARKS, u32(std::size(MARKS)), MARKS,
                                            u32(std::size(MARKS)), "device\tdata width specified niether 16\tnor\t8!?",
                                            true});
}

int BBMgr_EMP_SDKR2A::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 block = m_BadBlkTable_p[s][i].block;
      if (block == MBBS_BLOCK)
        EvtLogPrintf("\tMBBS block of DUT%u\tis bad\n", s + 1);
      else if (block == IFBS_BLOCK)
        EvtLogPrintf("\tIFBS block of DUT%u\tis bad\n", s + 1);
      else
        continue;
      if (!m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), 0, 0)) result = 1;
    }
  }
  return result;
}

int BBMgr_EMP_SDKR2A::CompareSpareValue(const u8* data, const u8* spare) {
  u8 codes[SPARE_BYTES];
  std::memcpy(codes, spare, sizeof codes);
  const bool x16 = m_dev_word_size == 2;
  if (x16) SwapBuff(codes, sizeof codes);
  for (u32 q = 0; q < SECTORS; ++q) {
    u8 sector[HAMMING_SECTOR_BYTES];
    std::memcpy(sector, data + q * HAMMING_SECTOR_BYTES, sizeof sector);
    if (x16) SwapBuff(sector, sizeof sector);
    u8 ecc[HAMMING_ECC_BYTES];
    LLCalculateECC512(sector, ecc);
    if (std::memcmp(ecc, codes + SPARE_ECC_OFFSET + HAMMING_ECC_BYTES * q, sizeof ecc) != 0) return 0;
  }
  return 1;
}

BBM_REGISTER_SCHEME(BBMgr_EMP_SDKR2A::Construct, 146, "EMP File System for SDKR2A", "bbm/BBMgr_EMP_SDKR2A.cpp")
