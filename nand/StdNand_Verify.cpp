// Verify (CPU compares or the FPGA page state machine) with the per-page, per-sector, per-block and
// per-chip error-bit budgets and the bit-error histogram, and the read job.
#include <climits>
#include <cstring>

#include "NandCommands.h"
#include "hwbus.h"
#include "stdnand.h"

namespace {

constexpr u32 RESERVED3_RESET_AFTER_VERIFY_BLOCK = 1u << 4;
constexpr u32 RESERVED4_VERIFY_ADDR_IRQ_MASKED = 1u << 30;
constexpr u8 FIRST_VERIFY_JOB = 0x02;
constexpr u32 BUDGET_UNLIMITED = 0xFFFFFFF;
constexpr u32 DEV_OP_PROGRAM_VERIFY = 10;  // program job with "Verify After Programming"
constexpr u32 HISTOGRAM_MAX = 4;
constexpr u32 SECTOR_BYTES = 512;
constexpr u32 MAX_SECTORS = 32;  // 512-byte sectors of the largest main area counted
constexpr u32 FIRST_FAIL_INDEX = 0xFFFFFF;

u32 Popcount(u32 v) {
  u32 n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

}  // namespace

int StdNand::Verify(ImagePageInfo& info) {
  SwitchToDie(0, nullptr);
  int result;
  if (!StateMachinePath())
    result = Verify_Std(info);
  else if (IsSupported(AlgorithmTypes::SUPPORT_FPGA_STREAM, nullptr) && info.img_source == IMG_SOURCE_STREAM)
    result = PV_RL(info, AlgorithmTypes::VERIFY);
  else
    result = Verify_SM(info);
  if (!result) {
    if (m_OTPInfo_p) result = VerifyOTP(info);
    if (!result && ResetDevice()) result = ALG_VERIFY_FAIL;
  }
  m_FirstRunFlags &= u8(~FIRST_VERIFY_JOB);
  return result;
}

int StdNand::Verify_Std(ImagePageInfo& info) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  const u32 start = info.start_sector;
  const u32 end = VerifyEndGet(info);
  Debugf("StdNand::Verify() blk %d to %d (same as paging end block)\n", int(start), int(start + info.num_sectors - 1));
  ChipEnable(false);
  if (m_ErrBitsAllowedChip > 0 && m_ErrBitsAllowedChip < BUDGET_UNLIMITED) {
    Debugf("Error bits allowed per chip needs to run with FPGA.\n");
    Fail(EXC_DEVICE_STATE, __LINE__, "Error bits allowed per chip not supported on OrraI");
    return ALG_VERIFY_FAIL;
  }
  int result = ALG_OK;
  for (u32 i = start; i < end && !result; ++i) {
    if (!api->SectorSelGet(1, i + m_SectorSelBase)) continue;
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(i, phys, dieBlock, dieIndex);
    SetChipECC(QueryExpOnChipECCState(i));
    result = DiesRun(dieIndex, [&] { return VerifyBlock_Std(info, i, dieBlock) ? int(ALG_VERIFY_FAIL) : 0; });
  }
  if (ResetDevice() && !result) result = ALG_VERIFY_FAIL;
  return result;
}

int StdNand::VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock) {
  PageAllowanceSet(block);
  if (m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(int(block)) < BUDGET_UNLIMITED) {
    Debugf("TotallyErrorBitsAllowedInBlock needs to run with FPGA.\n");
    Fail(EXC_DEVICE_STATE, __LINE__, "TotallyErrorBitsAllowedInBlock not supported on OrraI");
    return 1;
  }
  const bool skipSpare = QueryExpOnChipECCState(block) != 0;
  const bool irqMasked = TwoByteReadCmd() && (m_DevParms_p->reserved4 & RESERVED4_VERIFY_ADDR_IRQ_MASKED);
  int result = 0;
  for (u32 p = 0; p < m_PagesPerBlk && !result; ++p) {
    JobPage pg;
    if (!JobPageGet(info, block, p, pg, AlgorithmTypes::VERIFY)) {
      if (pg.stop) result = 1;
      continue;
    }
    pg.words = VerifyWordsGet(block, p, skipSpare);
    PageSocketsSet(pg.sockets);
    u32 irq = 0;
    if (irqMasked) irq = hwbus::InterruptsDisable();
    result = PageReadCmd(block, dieBlock, p, 0, true);
    if (irqMasked) hwbus::InterruptsRestore(irq);
    if (!result) {
      result = pg.mode == BadBlockMgr::DATA_MODE_IMAGE ? PageVerifyGang(block, p, pg.data[0], pg.words)
                                                       : PageVerifySet(block, p, pg.data, pg.words);
    }
    PageSocketsRestore(pg.sockets);
  }
  if (!result && (m_DevParms_p->reserved3 & RESERVED3_RESET_AFTER_VERIFY_BLOCK) && ResetDie()) result = ALG_VERIFY_FAIL;
  return result;
}

int StdNand::PageVerifyGang(u32 block, u32 page, const u8* data, u32 words) {
  NANDHardwareAPI* hw = m_nand_api_p;
  CmpMaskSet(m_BBMarkDefaultMask);
  const u32 allowed = m_ErrBitsAllowedPage;
  const int allowedInt = allowed > u32(INT_MAX) ? INT_MAX : int(allowed);
  const bool wide = m_DataWidth == 16;
  u16* words16 = nullptr;
  if (wide) {
    words16 = static_cast<u16*>(HostAlloc(words * 2, __LINE__, "No Enough Memory!"));
    for (u32 i = 0; i < words; ++i) words16[i] = u16(data[2 * i] << 8 | data[2 * i + 1]);
  }
  u32 firstFail[MAX_SOCKET_NUM] = {};
  int counts[MAX_SOCKET_NUM] = {};
  u16 mask;
  if (allowed > 0) {
    mask = wide ? hw->DataCompareBuff16(words16, words, allowedInt, firstFail)
                : hw->DataCompareBuff8(data, words, allowedInt, firstFail, counts);
    if (wide)
      for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) counts[k] = int(firstFail[k] >> 24);
    ProcessVerifyBitFail(block, page, 0, counts);
  } else {
    mask = wide ? hw->DataCompareBuff16(words16, words) : hw->DataCompareBuff8(data, words);
  }
  const u16 last = words == 0 ? 0 : wide ? words16[words - 1] : data[words - 1];
  HostFree(reinterpret_cast<void*&>(words16));
  mask &= 0xF;
  if (!mask) return 0;
  const bool go = MisCompare(AlgorithmTypes::VERIFY, u8(mask), DeviceAddrCompute(block, page), last);
  if (allowed > 0) {
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
      if ((mask >> k) & 1)
        EvtLogf("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page=#%d\n", int(k),
                int(firstFail[k] >> 24), int(firstFail[k] & FIRST_FAIL_INDEX), int(block), int(page));
  }
  return go ? 0 : ALG_VERIFY_FAIL;
}

int StdNand::PageVerifySet(u32 block, u32 page, u8* const* data, u32 words) {
  CmpMaskSet(m_BBMarkDefaultMask);
  const bool wide = m_DataWidth == 16;
  const u16 bits = wide ? 0xFFFF : 0xFF;
  const u32 allowed = m_ErrBitsAllowedPage;
  FlashProgAPI* api = m_FlashProgAPI_p;
  const u32 enable = api->FPGARegAddrGet(7);
  // Counts per socket up to one past the allowance, and the word where a socket went over it.
  int counts[MAX_SOCKET_NUM] = {};
  u32 over[MAX_SOCKET_NUM] = {words, words, words, words};
  for (u32 w = 0; w < words; ++w) {
    u16 expected[MAX_SOCKET_NUM];
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      const u8* d = data[k];
      expected[k] = !d ? bits : wide ? u16(d[2 * w] << 8 | d[2 * w + 1]) : d[w];
      hwbus::Write16(api->FPGARegAddrGet(k), expected[k]);
    }
    // Each socket compares with its own register while the per-socket enable holds its bit.
    const u16 saved = hwbus::Read16(enable);
    hwbus::Write16(enable, 0xFFFF);
    const u8 mismatch = GangRead();
    hwbus::Write16(enable, saved);
    if (!mismatch) continue;
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      if (!((mismatch >> k) & 1) || u32(counts[k]) > allowed) continue;
      counts[k] += int(Popcount((hwbus::Read16(m_CmpReg_p[k]) ^ expected[k]) & bits));
      if (u32(counts[k]) > allowed && over[k] == words) over[k] = w;
    }
    // Without an allowance the first differing word fails the socket at once.
    if (allowed == 0) break;
  }
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) hwbus::Write16(api->FPGARegAddrGet(k), 0);
  // The page is judged once, so that its errors count once in the budgets and the histogram.
  const u16 result = ProcessVerifyBitFail(block, page, 0, counts);
  if (!result) return 0;
  u32 first = words;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    if ((result >> k) & 1 && over[k] < first) first = over[k];
  if (first == words) first = 0;
  if (allowed > 0) {
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
      if ((result >> k) & 1)
        EvtLogf("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page =#%d\n", int(k),
                counts[k], int(over[k] * m_DataWidth / 8), int(block), int(page));
  }
  return MisCompare(AlgorithmTypes::VERIFY, u8(result & 0xF), DeviceAddrCompute(block, page) + first, 0)
             ? 0
             : ALG_VERIFY_FAIL;
}

u16 StdNand::ProcessVerifyBitFail(u32 block, u32 page, u16 mismatch, int* counts) {
  NANDHardwareAPI* hw = m_nand_api_p;
  u32 errors[MAX_SOCKET_NUM] = {};
  u16 judged = 0;
  u16 result = 0;
  const u32 mainBytes = m_MainWords * m_DataWidth / 8;
  const u32 sectors = mainBytes / SECTOR_BYTES;
  u8 sectorCounts[MAX_SECTORS][MAX_SOCKET_NUM] = {};
  if (counts) {
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      if (counts[k] <= 0) continue;
      judged |= u16(1u << k);
      errors[k] = u32(counts[k]);
    }
  } else {
    const u32 status = hw->GetBitErrStatus(sectors <= MAX_SECTORS ? sectorCounts : nullptr, u16(mainBytes),
                                           u16(m_SpareWords * m_DataWidth / 8));
    if (!status) return mismatch;
    result = mismatch;
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      if (!((mismatch >> k) & 1) || ((mismatch >> (k + 4)) & 1)) continue;
      judged |= u16(1u << k);
      errors[k] = hw->ErrBitRecordsGet() ? (status >> (8 * k)) & 0xFF : (status >> (4 * k)) & 0xF;
    }
  }
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    if (!((judged >> k) & 1)) continue;
    const u32 e = errors[k];
    const int skt = int(4 - k);
    const u32 blockLeft = m_pdwErrorBitsAllowLeftInBlock[k];
    // The chip budget never goes below zero: once spent, every later error fails.
    const u32 chipLeft = m_pErrorBitsAllowLeftPerChip[k] > 0 ? u32(m_pErrorBitsAllowLeftPerChip[k]) : 0;
    const bool overPage = e > m_ErrBitsAllowedPage;
    const bool overBlock = e > blockLeft;
    const bool overChip = e > chipLeft;
    if (overPage || overBlock || overChip) {
      if (overPage)
        EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors) - PageErrorBitsAllowed %d\n", int(block), int(page),
                skt, int(e), int(m_ErrBitsPerPageLimit));
      if (overBlock)
        EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors) - m_pdwErrorBitsAllowLeftInBlock left #%d\n",
                int(block), int(page), skt, int(e), int(blockLeft));
      if (overChip)
        EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors) - m_pErrorBitsAllowLeftPerChip left #%d\n",
                int(block), int(page), skt, int(e), int(chipLeft));
      result |= u16(1u << k);
    } else {
      Debugf("Verify blk %d page %d - pass Skt%d (%d bit-errors)\n", int(block), int(page), skt, int(e));
      result &= u16(~(1u << k));
    }
    if (overBlock) {
      EvtLogf("Verify blk %d page %d - fail Skt%d (%d bit-errors, only %d bit-errors left allowed in this block)\n",
              int(block), int(page), skt, int(e), int(blockLeft));
      m_pdwErrorBitsAllowLeftInBlock[k] = 0;
    } else {
      m_pdwErrorBitsAllowLeftInBlock[k] = blockLeft - e;
    }
    m_pErrorBitsAllowLeftPerChip[k] = s32(chipLeft > e ? chipLeft - e : 0);
    if (e >= 1 && e <= HISTOGRAM_MAX) ++m_BitErrHistogram[e - 1][k];
  }
  if (!counts && hw->ErrBitRecordsGet() && hw->ErrBitsPerSectorGet() && sectors <= MAX_SECTORS) {
    const u32 allowance = hw->ErrBitsPerSectorGet();
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      for (u32 s = 0; s < sectors; ++s) {
        if (sectorCounts[s][k] <= allowance) continue;
        EvtLogf("Verify blk %d page %d sector %d - fail Skt%d (%d bit-errors)- ErrBitsAllowedPerSector %d\n", int(block),
                int(page), int(s), int(4 - k), int(sectorCounts[s][k]), int(allowance));
        result |= u16(1u << k);
        break;
      }
    }
  }
  return result;
}

// --- The page state machine.

namespace {

// The compare of a page started on the state machine and not yet judged.
struct PendingCompare {
  bool valid = false;
  u32 page = 0;
};

}  // namespace

int StdNand::Verify_SM(ImagePageInfo& info) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  NANDHardwareAPI* hw = m_nand_api_p;
  const u32 start = info.start_sector;
  const u32 end = VerifyEndGet(info);
  const u32 pages = m_PagesPerBlk / m_VerifyDivisor;
  Debugf("StdNand::Verify_SM() blk %d to %d (paging end block is %d)\n", int(start), int(end) - 1,
         int(start + info.num_sectors - 1));
  if (pages < m_PagesPerBlk) Debugf("StdNand::Verify_SM() - Verifying %d device pages per device block\n", int(pages));
  if (start >= end) return ALG_OK;
  if (m_bInterleavedVerify && api->DevOpGet() == DEV_OP_PROGRAM_VERIFY) {
    Debugf("%s - Skip separate Verify\n", "Verify After Programming");
    return ALG_OK;
  }
  const int reset = ResetDevice();
  if (api->SysEvtChk()) return ALG_ABORTED;
  if (reset) return ALG_VERIFY_FAIL;
  ChipEnable(false);
  hw->SM_Clear();
  hw->SM_SetSwitchMask(2, 1);
  CmpMaskSet(m_BBMarkDefaultMask);
  int result = ALG_OK;
  for (u32 i = start; i < end && !result; ++i) {
    if (!api->SectorSelGet(1, i)) continue;
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(i, phys, dieBlock, dieIndex);
    hw->SM_ResetSwitchMask();
    SetChipECC(QueryExpOnChipECCState(i));
    hw->SM_SetSwitchMask(2, 1);
    result = DiesRun(dieIndex, [&] { return VerifyBlock_SM(info, i, dieBlock) ? int(ALG_VERIFY_FAIL) : 0; });
  }
  hw->SM_ResetSwitchMask();
  if (ResetDevice() && !result) result = ALG_VERIFY_FAIL;
  return result;
}

int StdNand::VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock) {
  NANDHardwareAPI* hw = m_nand_api_p;
  PageAllowanceSet(block);
  const u32 budget = m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(int(block));
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) m_pdwErrorBitsAllowLeftInBlock[k] = budget;
  const bool skipSpare = QueryExpOnChipECCState(block) != 0;
  const u32 pages = m_PagesPerBlk / m_VerifyDivisor;
  PendingCompare pending;
  // Judges the compare still pending, reported with its own page.
  auto judge = [&]() -> int {
    if (!pending.valid) return 0;
    pending.valid = false;
    const u16 mask = hw->SM_VerData_GetResult();
    if (!mask) return 0;
    const u16 failed = ProcessVerifyBitFail(block, pending.page, mask, nullptr);
    if (!failed) return 0;
    Debugf("Verify fail, blk %d, page %d\n", int(block), int(pending.page));
    return MisCompare(AlgorithmTypes::VERIFY, FailedSockets(failed), DeviceAddrCompute(block, pending.page), 0)
               ? 0
               : ALG_VERIFY_FAIL;
  };
  bool bank = false;
  int result = 0;
  for (u32 p = 0; p < pages && !result; ++p) {
    JobPage pg;
    if (!JobPageGet(info, block, p, pg, AlgorithmTypes::VERIFY)) {
      if (pg.stop) result = 1;
      continue;
    }
    pg.words = VerifyWordsGet(block, p, skipSpare);
    u32 addr[5];
    GenerateDevAddr(dieBlock, p, addr);
    hw->SM_SetNandAddr(addr, bank);
    if (pg.mode == BadBlockMgr::DATA_MODE_IMAGE) hw->CopyData2BRAM(pg.data[0], bank, pg.words * m_DataWidth / 8);
    result = judge();
    if (result) break;
    PageSocketsSet(pg.sockets);
    if (pg.mode == BadBlockMgr::DATA_MODE_IMAGE) {
      hw->SM_DataCompareBuff8(pg.words, bank, true);
      pending.valid = true;
      pending.page = p;
    } else {
      hw->SM_ResetSwitchMask();
      result = PageReadCmd(block, dieBlock, p, 0, true);
      if (!result) result = PageVerifySet(block, p, pg.data, pg.words);
      hw->SM_SetSwitchMask(2, 1);
    }
    PageSocketsRestore(pg.sockets);
    bank = !bank;
  }
  if (!result) result = judge();
  return result;
}

// --- Read.

namespace {

// The scheme's read-job state for the length of a read, cleared however the read ends.
struct ReadJobScope {
  explicit ReadJobScope(BadBlockMgr* bbm) : m_bbm(bbm) { m_bbm->ReadJobSet(true); }
  ~ReadJobScope() { m_bbm->ReadJobSet(false); }
  ReadJobScope(const ReadJobScope&) = delete;
  ReadJobScope& operator=(const ReadJobScope&) = delete;
  BadBlockMgr* m_bbm;
};

}  // namespace

int StdNand::Read(ImagePageInfo& info) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  BadBlockMgr* bbm = m_bb_mgr_p;
  const u32 start = info.start_sector;
  const u32 end = JobEndGet(info, bbm->NumBlocksReadGet());
  Debugf("StdNand::Read()  blk %d to %d (paging end block is %d)\n", int(start), int(end) - 1,
         int(start + info.num_sectors - 1));
  m_bReadJob = true;
  const ReadJobScope reading(bbm);
  SwitchToDie(0, nullptr);
  ChipEnable(false);
  const u32 port = api->SingleSktBaseAddrGet();
  // The socket whose words the single-socket port returns.
  u16 readDut = 1;
  LM_Phapi::ActiveReadDUTGet(&readDut);
  const u8 readSocket = u8(1u << ((readDut - 1) & 3));
  int result = ALG_OK;
  for (u32 i = start; i < end && !result; ++i) {
    // A block the scheme left out of the job (as program and verify leave it) is not read.
    if (!api->SectorSelGet(1, i + m_SectorSelBase)) continue;
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(i, phys, dieBlock, dieIndex);
    // A read writes nothing, so a socket on which the scheme places the block on no device block
    // fails nothing: it sits the block out (WindowRun). When that is the read socket there is
    // nothing to read, and the buffer keeps what it holds for the block.
    if (m_WindowOutDuts & readSocket) continue;
    result = DiesRun(dieIndex, [&] {
      for (u32 p = 0; p < m_PagesPerBlk; ++p) {
        u8* dst = nullptr;
        bbm->PageDataGetRead(i, p, dst, info);
        if (!dst) continue;
        const u32 words = bbm->NumWordsReadPerPageGet(i, p);
        if (words > m_PageWords) {
          Fail(EXC_ASSERT, __LINE__, "assert failed: words per page <= m_PageWords");
          return int(ALG_READ_FAIL);
        }
        const int r = WindowRun([&] {
          api->SktAccessModeSet(1);
          if (PageReadCmd(i, dieBlock, p, 0, true)) return int(ALG_READ_FAIL);
          api->SktAccessModeSet(2);
          if (m_DataWidth == 16) {
            for (u32 w = 0; w < words; ++w) {
              const u16 v = hwbus::Read16(port);
              dst[2 * w] = u8(v >> 8);
              dst[2 * w + 1] = u8(v);
            }
          } else {
            for (u32 w = 0; w < words; ++w) dst[w] = u8(hwbus::Read16(port));
          }
          return int(ALG_OK);
        });
        if (r) return r;
      }
      return int(ALG_OK);
    });
  }
  if (!result && m_OTPInfo_p) result = ReadOTP(info);
  api->SktAccessModeSet(1);
  if (ResetDevice() && !result) result = ALG_READ_FAIL;
  api->SktAccessModeSet(2);
  if (!result) bbm->NewImageDataNotify();
  return result;
}
