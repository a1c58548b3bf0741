// Erase (the physical blocks, bad blocks kept unless no scheme handles them, or the scheme's blocks)
// and blank check (CPU reads or the FPGA page state machine), optionally limited to the sockets the
// scheme will write (the disturb-tolerant blank check).
#include <cstring>

#include "NandCommands.h"
#include "stdnand.h"

namespace {

// With this bit EraseBlock skips its reset, and one ResetDevice runs after the last block if the
// erase went well.
constexpr u32 RESERVED3_RESET_ONCE_AFTER_ERASE = 1u << 3;
constexpr u32 RESERVED4_ERASE_USING_BBM = 1u << 0;
constexpr u32 RESERVED4_BLANKCHECK_STD = 1u << 2;
constexpr u32 CONFIRM_SPIN = 10;
constexpr u32 ERASE_POLL_SPIN = 100;
constexpr u16 BLANK_VALUE = 0xFFFF;

}  // namespace

int StdNand::Erase() {
  SwitchToDie(0, nullptr);
  if ((m_DevParms_p->reserved4 & RESERVED4_ERASE_USING_BBM) || m_bb_mgr_p->NeedBBMStyleErase()) return EraseUsingBBM();
  return EraseFullDevice();
}

int StdNand::EraseFullDevice() {
  Debugf("StdNand::EraseFullDevice()\n");
  FlashProgAPI* api = m_FlashProgAPI_p;
  const u32 end = m_bb_mgr_p->NumBlocksProgGet();
  ChipEnable(true);
  int result = ALG_OK;
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies && !result; ++d) {
    if (!SwitchToDie(d, nullptr)) continue;
    const NandDieInfo& die = m_DieInfo_p[d];
    for (u32 j = die.first_block; j <= die.last_block && j < m_DevBlocks && !result; ++j) {
      // Blocks outside the image area are always erased.
      if (j < end && !api->SectorSelGet(0, j + m_SectorSelBase)) continue;
      if (api->SysEvtChk()) {
        result = ALG_ABORTED;
        break;
      }
      // A bad block keeps its mark: its sockets sit this block out (with scheme 0 it is erased).
      bool disabled[MAX_SOCKET_NUM] = {};
      bool any = false;
      for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
        if (api->SocketStateGet(SocketNumber(k)) != SOCKET_ENABLE) continue;
        if (m_BBSchemeId != 0 && IsBlockBad(k, j)) {
          // The socket is switched off directly and noted in the local array, not through
          // SetDutsState: a bit in m_DisabledDuts would make MisCompare answer true and hide a
          // failure of the sockets that do erase.
          api->SocketStateSet(SOCKET_DISABLE, SocketNumber(k));
          disabled[k] = true;
        } else {
          any = true;
        }
      }
      u32 dieBlock[MAX_SOCKET_NUM];
      // j is already a physical block, so phys is null and the scheme is not asked for a
      // placement; the call only works out the block within the die.
      BlockNumTranslate(j, nullptr, dieBlock, nullptr);
      // A failure counts whether or not other sockets sat the block out.
      if (any && EraseBlock(j, nullptr, dieBlock)) result = ALG_ERASE_FAIL;
      for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
        if (disabled[k]) api->SocketStateSet(SOCKET_ENABLE, SocketNumber(k));
    }
  }
  if (!result && (m_DevParms_p->reserved3 & RESERVED3_RESET_ONCE_AFTER_ERASE) && ResetDevice()) result = ALG_ERASE_FAIL;
  SwitchToDie(0, nullptr);
  return result;
}

int StdNand::EraseUsingBBM() {
  Debugf("StdNand::EraseUsingBBM()\n");
  FlashProgAPI* api = m_FlashProgAPI_p;
  const u32 count = m_bb_mgr_p->NumBlocksProgGet();
  ChipEnable(false);
  int result = ALG_OK;
  for (u32 i = 0; i < count && !result; ++i) {
    if (!api->SectorSelGet(0, i + m_SectorSelBase)) continue;
    if (api->SysEvtChk()) return ALG_ABORTED;
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    // i is a logical block here, so each socket may erase a different physical one. DiesRun gets
    // the die index of each socket because those blocks can also lie on different dies.
    BlockNumTranslate(i, phys, dieBlock, dieIndex);
    // A socket whose block lies outside the device has nothing to erase: it sits the block out.
    auto erase = [&] { return EraseBlock(i, phys, dieBlock) ? ALG_ERASE_FAIL : ALG_OK; };
    result = DiesRun(dieIndex, [&] { return WindowRun(erase); });
  }
  if (!result && (m_DevParms_p->reserved3 & RESERVED3_RESET_ONCE_AFTER_ERASE) && ResetDevice()) result = ALG_ERASE_FAIL;
  return result;
}

int StdNand::EraseBlock(u32 block, u32* phys, u32* dieBlock) {
  (void)phys;
  ChipEnablePulse();
  // rowOnly is true because an erase is addressed by block: column cycles are left out and page 0
  // gives the first row. This call's ready wait also uses the compare registers, so the pass
  // status is loaded after it, just before the poll.
  if (BlkAddSet(nandcmd::ERASE, false, block, dieBlock, 0, m_read_timeout, true)) return ALG_ERASE_FAIL;
  CmdWrite(nandcmd::ERASE_CONFIRM);
  Spin(CONFIRM_SPIN);
  CmdWrite(nandcmd::STATUS);
  ProgStatusCompareLoad();
  // A failed erase never shows the pass status: it shows when the poll limit runs out.
  const u8 mask = GangPoll(m_DevParms_p->erase_timeout, ERASE_POLL_SPIN, false);
  if (mask) {
    Debugf("StdNand::EraseBlock(): Erase fail on logblock = #%d, die blocks num: DUT1=#%d, DUT2=#%d, DUT3=#%d, "
           "DUT4=#%d\n",
           int(block), int(dieBlock[0]), int(dieBlock[1]), int(dieBlock[2]), int(dieBlock[3]));
    if (!MisCompare(AlgorithmTypes::ERASE, mask, block << 12, ProgStatusValue())) return ALG_ERASE_FAIL;
  }
  if (m_DevParms_p->reserved3 & RESERVED3_RESET_ONCE_AFTER_ERASE) return ALG_OK;
  return ResetDie() ? ALG_ERASE_FAIL : ALG_OK;
}

// --- Blank check.

namespace {

// The disturb-tolerant blank check: only the sockets the scheme writes a block on are checked.
// The scheme is asked for page 0 through a description of the block over a small zeroed buffer.
class DisturbSelection {
 public:
  // When the scheme does not use this check, or the buffer cannot be had, m_buf stays null and
  // SocketsGet answers FFh, so no socket is left out on the scheme's account.
  DisturbSelection(StdNand& alg, BadBlockMgr* bbm, FlashProgAPI* api, u32 pageBytes, u32 pagesPerBlock)
      : m_bbm(bbm), m_api(api), m_alg(alg), m_PageBytes(pageBytes), m_PagesPerBlk(pagesPerBlock) {
    if (!bbm->BBMDisturbBlankCheck()) return;
    m_buf = static_cast<u8*>(api->MemAlloc(2 * pageBytes));
    if (!m_buf) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "No Enough Memory!");
      return;
    }
    std::memset(m_buf, 0, 2 * pageBytes);
  }
  ~DisturbSelection() {
    if (m_buf) m_api->MemFree(m_buf);
  }
  // The destructor frees m_buf, so a copy would free it a second time.
  DisturbSelection(const DisturbSelection&) = delete;
  DisturbSelection& operator=(const DisturbSelection&) = delete;

  // The sockets to check on this block: 0xFF all, 0 none.
  u8 SocketsGet(u32 block) {
    if (!m_buf) return 0xFF;
    ImagePageInfo info{};
    info.beg_data_p = m_buf;
    info.end_data_p = m_buf + 2 * m_PageBytes - 1;
    // The block's place in an image stored page after page: block 3 with 64 pages of 2,112 bytes
    // starts at 405,504. The first factor is widened so that offsets of 4 GB and more do not wrap,
    // and the result is split into two words.
    const u64 offset = u64(block) * m_PagesPerBlk * m_PageBytes;
    info.img_offset_lo = u32(offset);
    info.img_offset_hi = u32(offset >> 32);
    info.img_offset64 = IMG_OFFSET_NONE;
    info.start_sector = block;
    info.num_sectors = 1;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    u8* data[MAX_SOCKET_NUM] = {};
    m_bbm->PageDataGet(block, 0, mode, data, info);
    return m_alg.CheckDutlife(mode, data);
  }

 private:
  BadBlockMgr* m_bbm;
  FlashProgAPI* m_api;
  StdNand& m_alg;
  u32 m_PageBytes;
  u32 m_PagesPerBlk;
  u8* m_buf = nullptr;
};

}  // namespace

int StdNand::BlankCheck() {
  SwitchToDie(0, nullptr);
  // CPU reads are used when the part asks for them or when the state machine is not installed. The
  // OTP check and the final reset run only if the chosen check passes.
  const bool std = (m_DevParms_p->reserved4 & RESERVED4_BLANKCHECK_STD) || !m_nand_api_p->SpeedUpInstalled();
  int result = std ? BlankCheck_Std() : BlankCheck_SM();
  if (result) return result;
  if (m_OTPInfo_p) {
    result = BlankCheckOTP();
    if (result) return result;
  }
  return ResetDevice() ? ALG_BLANK_FAIL : ALG_OK;
}

int StdNand::BlankCheck_Std() {
  Debugf("StdNand::BlankCheck_Std()\n");
  FlashProgAPI* api = m_FlashProgAPI_p;
  const u32 count = m_bb_mgr_p->NumBlocksProgGet();
  SwitchToDie(0, nullptr);
  ChipEnable(false);
  DisturbSelection selection(*this, m_bb_mgr_p, api, m_PageBytes, m_PagesPerBlk);
  int result = ALG_OK;
  for (u32 i = 0; i < count && !result; ++i) {
    if (!api->SectorSelGet(1, i + m_SectorSelBase)) continue;
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    const u8 sockets = selection.SocketsGet(i);
    if (!sockets) continue;
    // Pairs with PageSocketsRestore at the end of the pass. check returns its code instead of
    // leaving the function, so the restore also runs after a failure.
    PageSocketsSet(sockets);
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(i, phys, dieBlock, dieIndex);
    auto check = [&] {
      for (u32 k = 0; k < m_PagesPerBlk; ++k) {
        if (PageReadCmd(i, dieBlock, k, 0, false)) return int(ALG_BLANK_FAIL);
        // Loaded anew for each page, and only after the read command, because BusyWait inside
        // PageReadCmd uses the same registers for its ready test.
        CmpMaskSet(m_BBMarkDefaultMask);
        CmpValueSet(BLANK_VALUE);
        for (u32 w = 0; w < m_PageWords; ++w) {
          // Each call clocks out and compares the next word on the sockets in parallel, so w is
          // also the offset within the page that goes into the reported address. If MisCompare
          // answers true, the scan goes on with the next word.
          const u8 mask = GangRead();
          if (mask && !MisCompare(AlgorithmTypes::BLANK_CHECK, mask, DeviceAddrCompute(i, k) + w, BLANK_VALUE))
            return int(ALG_BLANK_FAIL);
        }
      }
      return int(ALG_OK);
    };
    // A socket whose block lies outside the device is not checked on it.
    result = DiesRun(dieIndex, [&] { return WindowRun(check); });
    PageSocketsRestore(sockets);
  }
  if (ResetDevice()) return ALG_READ_FAIL;
  return result;
}

int StdNand::BlankCheck_SM() {
  Debugf("StdNand::BlankCheck_SM()\n");
  FlashProgAPI* api = m_FlashProgAPI_p;
  NANDHardwareAPI* hw = m_nand_api_p;
  const u32 count = m_bb_mgr_p->NumBlocksProgGet();
  // A divisor above 1 checks only the first pages of each block: with 64 pages and divisor 4,
  // pages 0 to 15.
  const u32 pages = m_PagesPerBlk / m_VerifyDivisor;
  if (pages < m_PagesPerBlk) Debugf("StdNand::BlankCheck_SM() - Checking %d device pages per device block\n", int(pages));
  const int reset = ResetDevice();
  if (api->SysEvtChk()) return ALG_ABORTED;
  if (reset) return ALG_BLANK_FAIL;

  u8* blank = static_cast<u8*>(HostAlloc(m_PageBytes, __LINE__, "No Enough Memory!"));
  // One page of FFh is loaded into the FPGA's memory once and serves as the expected data for each
  // page compared below. The function does not return between the allocation and HostFree, so a
  // new exit has to go through result.
  std::memset(blank, 0xFF, m_PageBytes);
  ChipEnable(false);
  hw->SM_Clear();
  hw->SM_SetSwitchMask(2, 1);
  hw->CopyData2BRAM(blank, false, m_PageBytes);
  ChipEnable(false);
  hw->SM_Clear();
  hw->SM_SetSwitchMask(2, 1);

  DisturbSelection selection(*this, m_bb_mgr_p, api, m_PageBytes, m_PagesPerBlk);
  int result = ALG_OK;
  for (u32 block = 0; block < count && !result; ++block) {
    if (!api->SectorSelGet(1, block)) continue;
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    const u8 sockets = selection.SocketsGet(block);
    if (!sockets) continue;
    PageSocketsSet(sockets);
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(block, phys, dieBlock, dieIndex);
    auto check = [&] {
      for (u32 p = 0; p < pages; ++p) {
        u32 addr[5];
        GenerateDevAddr(dieBlock, p, addr);
        hw->SM_SetNandAddr(addr, false);
        hw->SM_DataCompareBuff8(m_PageWords, false, true);
        // The result covers the whole page, so a failing page gives one report with the page's
        // address, where BlankCheck_Std reports word by word.
        const u8 mask = FailedSockets(hw->SM_VerData_GetResult());
        if (!mask) continue;
        Debugf("BlankCheck fail, blk %d, page %d\n", int(block), int(p));
        if (!MisCompare(AlgorithmTypes::BLANK_CHECK, mask, DeviceAddrCompute(block, p), BLANK_VALUE))
          return int(ALG_BLANK_FAIL);
      }
      return int(ALG_OK);
    };
    result = DiesRun(dieIndex, [&] { return WindowRun(check); });
    PageSocketsRestore(sockets);
  }
  hw->SM_ResetSwitchMask();
  // A reset failure is used only when the check passed, so an abort or a blank failure keeps its
  // own code.
  if (ResetDevice() && !result) result = ALG_BLANK_FAIL;
  HostFree(reinterpret_cast<void*&>(blank));
  return result;
}
