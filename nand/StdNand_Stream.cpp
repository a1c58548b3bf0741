// Rapidline streaming program and verify: the FPGA takes the image from the firmware's stream into
// its page RAM and programs or compares each page from there; the algorithm keeps the account of
// what the stream delivered (fill level) against what the pages need (required level), tops the
// stream up in 512-byte units and touches no image byte. Pages the scheme builds itself are
// written or compared by CPU cycles.
#include <cstdint>
#include <cstring>

#include "NandCommands.h"
#include "stdnand.h"

namespace {

constexpr int HALF_PAGE_RAM = 8192;  // the stream runs one half of the page RAM ahead
constexpr int STREAM_UNIT = 512;
constexpr int STREAM_PAGES_DEFAULT = 16;
constexpr u8 PSEUDO_FILL = 0xDE;
constexpr u32 PSEUDO_HEAD_RUN = 7;  // a scheme page starting with more of the fill copied image bytes
constexpr u32 PSEUDO_TAIL_RUN = 8;
constexpr u32 CONFIRM_SPIN = 10;
constexpr u32 RL_STATUS = 1, RL_POSITION = 2, RL_SEEK = 3;

// The stream account of one pass.
struct StreamPass {
  int fill = 0;
  int required = 0;
  int reserved = 0;
  u32 bram = 0;   // page-RAM address of the next page
  u32 units = 0;  // 512-byte units loaded in this pass
};

void StreamTopUp(NANDHardwareAPI* hw, StreamPass& s, const char* assertText) {
  if (s.required <= s.fill) return;
  const int n = (s.required - s.fill + STREAM_UNIT - 1) / STREAM_UNIT;
  if (n <= 0) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, assertText);
    return;
  }
  hw->SD_MassStorageWaitDone();
  hw->SD_MassStorageLoad(n);
  s.fill += STREAM_UNIT * n;
  s.units += u32(n);
}

u32 RunLength(const u8* p, u32 n, bool fromEnd) {
  u32 run = 0;
  while (run < n && p[fromEnd ? n - 1 - run : run] == PSEUDO_FILL) ++run;
  return run;
}

}  // namespace

int StdNand::RL_Seek(u64 offset, int& fillLevel, int& requiredLevel, int& reserved, u32& bramAddr) {
  (void)reserved;
  NANDHardwareAPI* hw = m_nand_api_p;
  FlashProgAPI* api = m_FlashProgAPI_p;
  hw->SD_MassStorageWaitDone();
  u32 status[2] = {~0u, ~0u};
  u32 extra[2] = {0, 0};
  u64 position = 0;
  api->RL_Control(RL_STATUS, status, &position, extra);
  if (status[0] != 0 || status[1] != 1) Fail(EXC_DEVICE_STATE, __LINE__, nullptr);
  if (offset != position) {
    Debugf("StdNand::PV_RL: runnning Seek\n");
    status[0] = 0;
    status[1] = 1;
    position = offset;
    extra[0] = extra[1] = 0;
    if (!api->RL_Control(RL_SEEK, status, &position, extra)) Fail(EXC_RL_SEEK, __LINE__, nullptr);
  }
  fillLevel = HALF_PAGE_RAM;
  requiredLevel = 0;
  bramAddr = 0;
  if (hw->RL_MassStorageGetCurrentBRAMBuffer() == 1) {
    fillLevel += HALF_PAGE_RAM;
    requiredLevel += HALF_PAGE_RAM;
    bramAddr += HALF_PAGE_RAM;
  }
  hw->SD_MassStorageWaitDone();
  hw->RL_MassStorageSetAddrWrapMode(true);
  hw->RL_MassStorageSetBRAMAddr(bramAddr);
  return 1;
}

int StdNand::PV_RL(ImagePageInfo& info, DEV_OP_E op) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  NANDHardwareAPI* hw = m_nand_api_p;
  BadBlockMgr* bbm = m_bb_mgr_p;
  const char* name = nullptr;
  int failResult = ALG_VERIFY_FAIL;
  switch (op) {
    case AlgorithmTypes::PROGRAM:
      name = "Program";
      failResult = ALG_PROGRAM_FAIL;
      break;
    case AlgorithmTypes::VERIFY:
      name = "Verify ";
      break;
    case AlgorithmTypes::BLANK_CHECK:
      name = "Blank  ";
      break;
    default:
      Fail(EXC_ASSERT, __LINE__, nullptr);
      return ALG_VERIFY_FAIL;
  }
  const bool program = op == AlgorithmTypes::PROGRAM;
  const u32 start = info.start_sector;
  const u32 end = VerifyEndGet(info);
  const u32 requestedEnd = JobEndGet(info, m_DevBlocks);
  Debugf("StdNand::PV_RL runs blk %d to %d (paging end block is %d)\n", int(start), int(end) - 1,
         int(start + info.num_sectors - 1));

  const u64 offset = ImageWindowOffset(info);
  const bool seek = offset != m_RLStreamPos;
  StreamPass s;
  RL_Seek(offset, s.fill, s.required, s.reserved, s.bram);

  int result = ALG_OK;
  const int reset = ResetDevice();
  ChipEnable(false);
  if (api->SysEvtChk())
    result = ALG_ABORTED;
  else if (reset)
    result = ALG_PROGRAM_FAIL;
  if (!result && end > start) Debugf("StdNand::%s_RL() blk %d to %d\n", name, int(start), int(end) - 1);
  hw->SM_Clear();

  // The next page of the job the stream has not yet been asked for.
  u32 nextBlock = start, nextPage = 0;
  auto take = [&](u32 block, u32 page, const char* assertText) {
    s.required += int(m_PageBytes);
    StreamTopUp(hw, s, assertText);
    nextBlock = page + 1 < m_PagesPerBlk ? block : block + 1;
    nextPage = page + 1 < m_PagesPerBlk ? page + 1 : 0;
  };
  auto fillCheck = [&] {
    if (s.fill != s.required) Fail(EXC_ASSERT, __LINE__, "assert failed: nFillLevel_MassStorage == nRequiredFillLevel_MS");
  };
  const u64 window = ImageWindowOffset(info);
  const std::uintptr_t beg = reinterpret_cast<std::uintptr_t>(info.beg_data_p);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(info.end_data_p);
  const u64 windowBytes = last >= beg ? u64(last - beg) + 1 : 0;
  auto naturalOffset = [&](u32 block, u32 page) { return u64(m_PageBytes) * (u64(block) * m_PagesPerBlk + page); };
  // The page's place in the image window, or null when the window does not hold it.
  auto windowPage = [&](u32 block, u32 page) -> u8* {
    const u64 at = naturalOffset(block, page);
    if (at < window || at - window + m_PageBytes > windowBytes) return nullptr;
    return info.beg_data_p + size_t(at - window);
  };

  for (u32 block = start; block < end && !result; ++block) {
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    if (!api->SectorSelGet(1, block)) {
      // The stream holds the block all the same: its pages pass by.
      for (u32 p = 0; p < m_PagesPerBlk; ++p) {
        take(block, p, "assert failed: nNumPages_MS > 0");
        s.bram += m_PageBytes;
      }
      fillCheck();
      continue;
    }
    bool skipSpare = false;
    if (!program) {
      PageAllowanceSet(block);
      const u32 budget = bbm->TotallyErrorBitsAllowedInBlock(int(block));
      for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) m_pdwErrorBitsAllowLeftInBlock[k] = budget;
      skipSpare = QueryExpOnChipECCState(block) != 0;
    }
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(block, phys, dieBlock, dieIndex);
    SetChipECC(QueryExpOnChipECCState(block));

    hw->SM_SetSwitchMask(2, 0);
    CmpMaskSet(m_BBMarkDefaultMask);
    bool pending = false;
    u32 pendingPage = 0;
    // The result of the page the FPGA works on, judged while the next one is prepared.
    auto judge = [&](const char* format) -> int {
      if (!pending) return 0;
      pending = false;
      u16 mask = hw->SM_VerData_GetResult();
      if (mask && !program) mask = ProcessVerifyBitFail(block, pendingPage, mask, nullptr);
      const u8 failed = FailedSockets(mask);
      if (!failed) return 0;
      Debugf(format, int(block), int(pendingPage));
      if (program) m_ProgFailedDuts |= failed;
      return MisCompare(op, failed, DeviceAddrCompute(block, pendingPage), 0) ? 0 : failResult;
    };
    bool bank = false;
    for (u32 p = 0; p < m_PagesPerBlk && !result; ++p) {
      take(block, p, "assert failed: nNumPages_MS > 0");
      const u32 words = bbm->NumWordsProgPerPageGet(block, p);
      if (words != m_PageWords) Fail(EXC_CONFIG, __LINE__, "RL des not support  partial page yet\n");
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
      u8* data[MAX_SOCKET_NUM] = {};
      bbm->PageDataGet(block, p, mode, data, info);
      if (mode == BadBlockMgr::DATA_MODE_IMAGE) {
        const u8* natural = windowPage(block, p);
        if (!natural || data[0] != natural) {
          Debugf("This special BBM might can't run with RL\n");
          Fail(EXC_CONFIG, __LINE__, "buf_p != data_pp[0]");
        }
      } else if (mode == BadBlockMgr::DATA_MODE_SCHEME) {
        ImagePageInfo pseudo;
        CreatePseudoImagePageInfo(pseudo, int(block), int(p));
        for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) data[k] = nullptr;
        bbm->PageDataGet(block, p, mode, data, pseudo);
        // A scheme page that carries the fill took its bytes from the image, which is not here.
        for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
          if (!data[k]) continue;
          if (RunLength(data[k], m_PageBytes, false) > PSEUDO_HEAD_RUN)
            Fail(EXC_DEVICE_STATE, __LINE__, "RL not compatible with this BBM\n");
          if (RunLength(data[k], m_PageBytes, true) > PSEUDO_TAIL_RUN) Fail(EXC_DEVICE_STATE, __LINE__, nullptr);
        }
        DestroyPseudoImagePageInfo(pseudo);
      } else {
        Fail(EXC_CONFIG, __LINE__, "unknown data mode of the scheme's page");
      }
      bool stop = false;
      WindowGuard(op, block, p, mode, data, 0xFF, stop);
      if (stop) {
        result = failResult;
        break;
      }
      u32 addr[5];
      GenerateDevAddr(dieBlock, p, addr);
      hw->SM_SetNandAddr(addr, bank);
      result = judge("Prog/Verify fail @ blk %d, page %d\n");
      if (result) break;
      hw->SD_MassStorageWaitDone();
      result = WindowRun([&] {
        if (mode == BadBlockMgr::DATA_MODE_IMAGE) {
          hw->RL_StartOp(op, skipSpare ? m_MainWords : words, s.bram, true, seek, bank);
          pending = true;
          pendingPage = p;
          return int(ALG_OK);
        }
        int r = ALG_OK;
        hw->SM_ResetSwitchMask();
        if (program) {
          if (BlkAddSet(nandcmd::PROGRAM, false, block, dieBlock, p, m_DevParms_p->prog_timeout, false)) {
            r = failResult;
          } else {
            PageProgramSet(data, words);
            CmdWrite(nandcmd::PROGRAM_CONFIRM);
            Spin(CONFIRM_SPIN);
            if (BusyWait(int(m_DevParms_p->prog_timeout), AlgorithmTypes::PROGRAM, DeviceAddrCompute(block, p), true)) {
              r = failResult;
            } else {
              ProgPendingSet(block, p, false);
              if (ProgPendingCollect()) r = failResult;
            }
          }
        } else if (PageReadCmd(block, dieBlock, p, 0, true)) {
          r = ALG_READ_FAIL;
        } else if (PageVerifySet(block, p, data, skipSpare ? m_MainWords : words)) {
          r = failResult;
        }
        hw->SM_SetSwitchMask(2, 0);
        return r;
      });
      s.bram += m_PageBytes;
      bank = !bank;
    }
    if (!result) {
      result = judge("Final Prog/Verify fail @ blk %d, page %d\n");
      if (!result) fillCheck();
    }
    hw->SM_ResetSwitchMask();
  }

  // A repositioned stream is taken to the job's end, so that the firmware sees the whole pass.
  if (seek && (nextBlock < requestedEnd)) {
    Debugf("StdNand::%s_RL() blk %d to %d - Calc CRC\n", name, int(nextBlock), int(requestedEnd) - 1);
    for (u32 block = nextBlock; block < requestedEnd; ++block) {
      for (u32 p = block == nextBlock ? nextPage : 0; p < m_PagesPerBlk; ++p) {
        take(block, p, "assert failed: nNumPages_MS>0");
        if (u8* dst = windowPage(block, p)) hw->RL_CopyBRAMBuffer(dst, m_PageBytes, s.bram, true);
        s.bram += m_PageBytes;
      }
      fillCheck();
    }
  }

  hw->SD_MassStorageWaitDone();
  hw->RL_MassStorageSetAddrWrapMode(false);
  hw->SD_MassStorageSetNumPages(STREAM_PAGES_DEFAULT);
  hw->SM_ResetSwitchMask();
  m_RLStreamPos = offset;
  if (s.units > 0) {
    u32 status[2] = {0, 1};
    u32 extra[2] = {0, 0};
    u64 position = offset + u64(STREAM_UNIT) * s.units;
    api->RL_Control(RL_POSITION, status, &position, extra);
  }
  if (!result) result = ProgStatusCheck();
  if (ResetDevice() && !result) result = ALG_PROGRAM_FAIL;
  return result;
}

void StdNand::CreatePseudoImagePageInfo(ImagePageInfo& info, int block, int page) {
  u8* buf = static_cast<u8*>(m_FlashProgAPI_p->MemAlloc(m_PageBytes));
  if (!buf) Fail(EXC_ASSERT, __LINE__, "assert failed: impi.beg_data_p != NULL");
  std::memset(buf, PSEUDO_FILL, m_PageBytes);
  const u64 offset = u64(m_PageBytes) * (u64(block) * m_PagesPerBlk + u32(page));
  Debugf("blk_idx = #%d page_idx = #%d i = 0x%X\n", block, page, unsigned(offset));
  info = ImagePageInfo{};
  info.beg_data_p = buf;
  info.end_data_p = buf + m_PageBytes - 1;
  info.img_offset_lo = u32(offset);
  info.img_offset_hi = u32(offset >> 32);
  info.img_offset64 = offset;
  info.start_sector = u32(block);
  info.num_sectors = 1;
  info.flag15 = 1;
  info.val16 = 1;
  info.val18 = 1;
  info.img_source = 1;
}

void StdNand::DestroyPseudoImagePageInfo(ImagePageInfo& info) {
  HostFree(reinterpret_cast<void*&>(info.beg_data_p));
  info.end_data_p = nullptr;
}
