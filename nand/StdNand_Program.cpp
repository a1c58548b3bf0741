// The program job: new bad-block marks, filled and marked bad blocks and pre-programmed blocks on
// the first job after power-up, then the image through the scheme by CPU cycles or the FPGA page
// state machine (streaming is in StdNand_Stream.cpp), and the OTP pages.
//
// Program status is pipelined: a page's status is collected while the next page is prepared, on
// exactly the sockets that programmed it and with its own address, and a block's last page is
// collected at the end of the block.
#include <cstdlib>
#include <cstring>

#include "NandCommands.h"
#include "hwbus.h"
#include "stdnand.h"

namespace {

// With this bit set, ProgramBlock_Std collects a page's status right after its confirm command, so
// nothing overlaps the next page on that path.
constexpr u32 RESERVED2_STATUS_AT_ONCE = 1u << 12;
constexpr u32 RESERVED2_X8_IRQ_MASKED = 1u << 4;
constexpr u8 FIRST_PROGRAM_JOB = 0x01;
constexpr u32 SCHEME_MARK_BAD_BLOCKS = 88;  // "Bad block handling type" that marks every bad page
constexpr u32 CONFIRM_SPIN = 10;
constexpr u32 STATUS_POLL_SPIN = 10;
constexpr u32 JOB_INFO_IMAGE_SIZE = 18;

}  // namespace

// A nonzero result closes the stages after it: a failed pre-programmed block skips the image, and
// a failed image skips the OTP pages. The pending status and the failed-socket mask are cleared
// first because the collecting methods carry them from block to block through the whole job.
int StdNand::Program(ImagePageInfo& info) {
  SwitchToDie(0, nullptr);
  const bool first = (m_FirstRunFlags & FIRST_PROGRAM_JOB) != 0;
  m_ProgPending = ProgPending{};
  m_ProgFailedDuts = 0;
  int result = ALG_OK;
  if (first && m_MarkBadResult == 0) WriteNewBadBlocks();
  if (ResetDevice()) {
    result = ALG_PROGRAM_FAIL;
  } else {
    ChipEnable(false);
    if (first) {
      u32 v = 0;
      Setting("Fill bad block with zero", &v);
      // The scheme can turn the fill on but not off. The value must be exactly 1: a setting of 2
      // fills nothing unless the scheme answers 1.
      if (m_bb_mgr_p->FillBadBlocksWithZeros() == 1) v = 1;
      if (v == 1) FillBadBlock();
      v = 0;
      Setting("Bad block handling type", &v);
      if (v == SCHEME_MARK_BAD_BLOCKS) MarkBadBlock();
      result = PreProgVeriBlocks();
    }
    if (!result) {
      if (!StateMachinePath())
        result = Program_Std(info);
      else if (IsSupported(AlgorithmTypes::SUPPORT_FPGA_STREAM, nullptr) && info.img_source == IMG_SOURCE_STREAM)
        result = PV_RL(info, AlgorithmTypes::PROGRAM);
      else
        result = Program_SM(info);
    }
    if (!result) {
      if (m_OTPInfo_p) result = ProgramOTP(info);
      if (!result && ResetDevice()) result = ALG_PROGRAM_FAIL;
    }
  }
  // Cleared whatever the result, so a job repeated after a failure does not run the first-job
  // steps again while the flag stays clear.
  m_FirstRunFlags &= u8(~FIRST_PROGRAM_JOB);
  return result;
}

// An abort is noticed between blocks, not inside one, so it does not leave a block with some of
// its pages written.
int StdNand::Program_Std(ImagePageInfo& info) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  const u32 start = info.start_sector;
  Debugf("StdNand::Program() blk %d to %d (same as paging end block)\n", int(start),
         int(start + info.num_sectors - 1));
  const u32 end = JobEndGet(info, m_bb_mgr_p->NumBlocksProgGet());
  if (ResetDevice()) return ALG_PROGRAM_FAIL;
  ChipEnable(false);
  // CheckImageBadBlkmark returns at once while this flag is true. It is set again below only after
  // a pass without any error, so a failed or aborted pass does not count as a checked image.
  m_bImageChecked = false;
  int result = ALG_OK;
  for (u32 i = start; i < end && !result; ++i) {
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    if (!api->SectorSelGet(1, i + m_SectorSelBase)) continue;
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(i, phys, dieBlock, dieIndex);
    SetChipECC(QueryExpOnChipECCState(i));
    result = DiesRun(dieIndex, [&] { return ProgramBlock_Std(info, i, dieBlock) ? int(ALG_PROGRAM_FAIL) : 0; });
  }
  if (!result) result = ProgStatusCheck();
  // The reset is done even after a failure, but its own error is reported only if there is no
  // earlier one to hide.
  if (ResetDevice() && !result) result = ALG_PROGRAM_FAIL;
  if (!result) m_bImageChecked = true;
  return result;
}

// With pages 4 and 5 both due, page 4 is confirmed and left busy while page 5's data is fetched
// and checked; page 4's status is then collected just before page 5's program command. A failure
// therefore shows up one page late, and the address kept in m_ProgPending is what ties it to page
// 4.
int StdNand::ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock) {
  CheckBlockFreePages(info, block);
  int result = 0;
  for (u32 p = 0; p < m_PagesPerBlk && !result; ++p) {
    if (SkipPageAsFree(block, p)) continue;
    JobPage pg;
    if (!JobPageGet(info, block, p, pg, AlgorithmTypes::PROGRAM)) {
      // No data means one of two things: stop ends the block as failed, otherwise the page is left
      // out and the loop goes on.
      if (pg.stop) result = 1;
      continue;
    }
    ImageMarkCheck(info, pg, block, p);
    // This must come before PageSocketsSet: collecting may switch to the earlier page's sockets
    // and then set the state to 0xFF, which would undo a selection already made for this page.
    result = ProgPendingCollect();
    if (result) break;
    PageSocketsSet(pg.sockets);
    if (BlkAddSet(nandcmd::PROGRAM, false, block, dieBlock, p, m_DevParms_p->prog_timeout, false)) {
      result = 1;
    } else {
      // In image mode one buffer serves all sockets and is written to them together; otherwise
      // each socket has its own data.
      if (pg.mode == BadBlockMgr::DATA_MODE_IMAGE)
        PageProgramGang(pg.data[0], pg.words);
      else
        PageProgramSet(pg.data, pg.words);
      CmdWrite(nandcmd::PROGRAM_CONFIRM);
      Spin(CONFIRM_SPIN);
      // Called while the page's sockets are still selected, because the active mask of this moment
      // is what gets stored.
      ProgPendingSet(block, p, false);
      if (m_DevParms_p->reserved2 & RESERVED2_STATUS_AT_ONCE) result = ProgPendingCollect();
    }
    PageSocketsRestore(pg.sockets);
  }
  if (!result) result = ProgPendingCollect();
  return result;
}

void StdNand::ProgPendingSet(u32 block, u32 page, bool bySM) {
  m_ProgPending.valid = true;
  m_ProgPending.bySM = bySM;
  m_ProgPending.sockets = u8(LM_Phapi::ActiveDUTMaskGet());
  m_ProgPending.block = block;
  m_ProgPending.page = page;
}

// Returns 0 at once if nothing is pending, so callers need not know whether an earlier page was
// programmed or skipped.
int StdNand::ProgPendingCollect() {
  if (!m_ProgPending.valid) return 0;
  const u8 sockets = m_ProgPending.sockets;
  const bool narrow = sockets != LM_Phapi::ActiveDUTMaskGet();
  if (narrow) SetDutsState(sockets);
  const int result = GetProgResult(m_ProgPending.block, nullptr, m_ProgPending.page);
  if (narrow) SetDutsState(0xFF);
  // Cleared only after GetProgResult, which reads valid and bySM to decide where the status comes
  // from.
  m_ProgPending.valid = false;
  return result;
}

// Takes the status from the state machine for a page it programmed, and otherwise sends the status
// command and polls the sockets. A nonzero answer from MisCompare lets the job go on with 0; a
// zero answer becomes ALG_PROGRAM_FAIL.
int StdNand::GetProgResult(u32 block, u32* dieBlock, u32 page) {
  (void)dieBlock;
  ProgStatusCompareLoad();
  u8 mask = 0;
  if (m_ProgPending.valid && m_ProgPending.bySM) {
    mask = FailedSockets(m_nand_api_p->SM_ProgData_GetResult());
  } else {
    Spin(m_uSdelayBusyPoll * 10);
    CmdWrite(nandcmd::STATUS);
    mask = GangPoll(m_DevParms_p->prog_timeout, STATUS_POLL_SPIN, true);
  }
  if (!mask) return 0;
  Debugf("Program fail, log_blk %d, page %d\n", int(block), int(page));
  // Remembered for ProgStatusCheck: if socket 1 failed here (0b0010) and the final poll gives
  // 0b0110, only 0b0100 is reported there.
  m_ProgFailedDuts |= mask;
  return MisCompare(AlgorithmTypes::PROGRAM, mask, DeviceAddrCompute(block, page), ProgStatusValue()) ? 0
                                                                                                    : ALG_PROGRAM_FAIL;
}

int StdNand::ProgStatusCheck() {
  CmdWrite(nandcmd::STATUS);
  ProgStatusCompareLoad();
  // Every page's status was collected: a socket already reported is not reported again.
  const u8 mask = u8(GangPoll(m_DevParms_p->prog_timeout, STATUS_POLL_SPIN, true) & ~m_ProgFailedDuts);
  if (mask && !MisCompare(AlgorithmTypes::PROGRAM, mask, 0, ProgStatusValue())) return ALG_PROGRAM_FAIL;
  return 0;
}

void StdNand::PageProgramGang(const u8* data, u32 words) {
  if (m_DataWidth == 16) {
    PageDataOut(data, words);
  } else if (m_DevParms_p->reserved2 & RESERVED2_X8_IRQ_MASKED) {
    const u32 irq = hwbus::InterruptsDisable();
    m_nand_api_p->DataWriteBuff8(data, words);
    hwbus::InterruptsRestore(irq);
  } else {
    m_nand_api_p->DataWriteBuff8(data, words);
  }
}

// Sends one word per socket in each step. A socket without data gets 0xFFFF, which programs no
// bit. On a 16-bit device the first byte is the high one: 0x12, 0x34 goes out as 0x1234.
void StdNand::PageProgramSet(u8* const* data, u32 words) {
  const bool wide = m_DataWidth == 16;
  for (u32 i = 0; i < words; ++i) {
    u16 values[MAX_SOCKET_NUM];
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      const u8* d = data[k];
      values[k] = !d ? 0xFFFF : wide ? u16(d[2 * i] << 8 | d[2 * i + 1]) : d[i];
    }
    DataWriteSockets(values);
  }
}

// --- The page state machine.

int StdNand::Program_SM(ImagePageInfo& info) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  NANDHardwareAPI* hw = m_nand_api_p;
  const u32 start = info.start_sector;
  const u32 end = JobEndGet(info, m_bb_mgr_p->NumBlocksProgGet());
  Debugf("StdNand::Program_SM() blk %d to %d (paging end block is %d)\n", int(start), int(end) - 1,
         int(start + info.num_sectors - 1));
  // An empty range is a success and returns before the device is reset or the state machine is
  // touched.
  if (start >= end) return ALG_OK;
  const int reset = ResetDevice();
  ChipEnable(false);
  // Asked before the reset result is looked at, so an abort wins over a failed reset.
  if (api->SysEvtChk()) return ALG_ABORTED;
  if (reset) return ALG_PROGRAM_FAIL;
  hw->SM_Clear();
  hw->SM_SetInterleavedVerify(m_bInterleavedVerify);
  CmpMaskSet(m_BBMarkDefaultMask);
  int result = ALG_OK;
  for (u32 i = start; i < end && !result; ++i) {
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    if (!api->SectorSelGet(1, i)) continue;
    u32 phys[MAX_SOCKET_NUM], dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(i, phys, dieBlock, dieIndex);
    hw->SM_ResetSwitchMask();
    SetChipECC(QueryExpOnChipECCState(i));
    result = DiesRun(dieIndex, [&] { return ProgramBlock_SM(info, i, dieBlock) ? int(ALG_PROGRAM_FAIL) : 0; });
  }
  // The switch mask is put back before ProgStatusCheck, which sends its status command by CPU.
  hw->SM_ResetSwitchMask();
  if (!result) result = ProgStatusCheck();
  if (ResetDevice() && !result) result = ALG_PROGRAM_FAIL;
  return result;
}

// Uses two buffer banks in turn. The bank flips only after a page that was programmed: with page 1
// skipped, page 0 uses bank 0 and page 2 uses bank 1, so a new copy does not land in the bank of
// the page still in progress.
int StdNand::ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock) {
  NANDHardwareAPI* hw = m_nand_api_p;
  CheckBlockFreePages(info, block);
  hw->SM_SetSwitchMask(2, 1);
  bool bank = false;
  int result = 0;
  for (u32 p = 0; p < m_PagesPerBlk && !result; ++p) {
    if (SkipPageAsFree(block, p)) continue;
    JobPage pg;
    if (!JobPageGet(info, block, p, pg, AlgorithmTypes::PROGRAM)) {
      if (pg.stop) result = 1;
      continue;
    }
    ImageMarkCheck(info, pg, block, p);
    u32 addr[5];
    GenerateDevAddr(dieBlock, p, addr);
    hw->SM_SetNandAddr(addr, bank);
    if (pg.mode == BadBlockMgr::DATA_MODE_IMAGE) {
      // The copy into this bank overlaps the program of the page in the other.
      hw->CopyData2BRAM(pg.data[0], bank, pg.words * m_DataWidth / 8);
      result = ProgPendingCollect();
      if (result) break;
      PageSocketsSet(pg.sockets);
      hw->SM_DataWriteBuff8(pg.words, bank);
      ProgPendingSet(block, p, true);
    } else {
      // Pages with separate data per socket go by CPU. The state machine's last page is collected
      // first and the switch mask reset, since both use the same device; the mask is set again
      // afterwards, also on failure, for the next state machine page.
      result = ProgPendingCollect();
      if (result) break;
      hw->SM_ResetSwitchMask();
      PageSocketsSet(pg.sockets);
      if (BlkAddSet(nandcmd::PROGRAM, false, block, dieBlock, p, m_DevParms_p->prog_timeout, false)) {
        result = 1;
      } else {
        PageProgramSet(pg.data, pg.words);
        CmdWrite(nandcmd::PROGRAM_CONFIRM);
        Spin(CONFIRM_SPIN);
        result = BusyWait(int(m_DevParms_p->prog_timeout), AlgorithmTypes::PROGRAM, DeviceAddrCompute(block, p), true);
        // Ready is not passed: the page's status is checked as a CPU-programmed page's.
        if (!result) {
          // Marked as not from the state machine, so that GetProgResult polls the device itself,
          // and collected at once, so this page does not overlap the next.
          ProgPendingSet(block, p, false);
          result = ProgPendingCollect();
        }
      }
      hw->SM_SetSwitchMask(2, 1);
    }
    PageSocketsRestore(pg.sockets);
    bank = !bank;
  }
  if (!result) result = ProgPendingCollect();
  hw->SM_ResetSwitchMask();
  return result;
}

// --- Free pages.

void StdNand::CheckBlockFreePages(ImagePageInfo& info, u32 block) {
  if ((!m_bSkipFreePages && !m_bSkipLastFreeSpace) || !m_pPageFreeStatus || block >= m_ImgBlocks) return;
  // Computed again for every job: the tables describe this image, not an earlier one.
  for (u32 p = 0; p < m_PagesPerBlk; ++p) {
    // One bit per page across the image: block 3, page 5 with 64 pages per block is bit 197, that
    // is byte 24, bit 5.
    const u32 bit = block * m_PagesPerBlk + p;
    m_pPageFreeStatus[bit / 8] &= u8(~(1u << (bit % 8)));
  }
  // 0xFFFF means the block has no free tail, as SkipPageAsFree skips pages from this number
  // upwards.
  m_pBlockLastFreeSpaceBgnPage[block] = 0xFFFF;
  for (u32 p = 0; p < m_PagesPerBlk; ++p) {
    const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    u8* data[MAX_SOCKET_NUM] = {};
    m_bb_mgr_p->PageDataGet(block, p, mode, data, info);
    // A page with scheme data or without a buffer keeps its cleared bit and so counts as not free.
    if (mode == BadBlockMgr::DATA_MODE_IMAGE && data[0] && words <= m_PageWords) CheckPageFree(data[0], block, p, words);
  }
  if (!m_bSkipLastFreeSpace) return;
  // Walks back from the last page to the first one in use. With pages 60 to 63 of 64 free the
  // entry ends at 60; if page 63 is in use it stays 0xFFFF. The decrement inside the condition
  // lets the unsigned counter reach page 0.
  for (u32 p = m_PagesPerBlk; p-- > 0;) {
    const u32 bit = block * m_PagesPerBlk + p;
    if (!((m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1)) break;
    m_pBlockLastFreeSpaceBgnPage[block] = u16(p);
  }
}

// The answer is the bit in m_pPageFreeStatus; the return value is 1 in both cases.
int StdNand::CheckPageFree(const u8* data, u32 block, u32 page, u32 words) {
  const u32 bytes = words * m_DataWidth / 8;
  for (u32 i = 0; i < bytes; ++i)
    if (data[i] != 0xFF) return 1;
  const u32 bit = block * m_PagesPerBlk + page;
  m_pPageFreeStatus[bit / 8] |= u8(1u << (bit % 8));
  return 1;
}

bool StdNand::SkipPageAsFree(u32 block, u32 page) {
  if (!m_pPageFreeStatus || block >= m_ImgBlocks) return false;
  const u32 bit = block * m_PagesPerBlk + page;
  // Skipping all free pages takes precedence over skipping the tail, which it already includes.
  if (m_bSkipFreePages) return (m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1;
  return m_bSkipLastFreeSpace && page >= m_pBlockLastFreeSpaceBgnPage[block];
}

// --- Pre-programmed blocks.

int StdNand::PreProgVeriBlocks() {
  BadBlockMgr* bbm = m_bb_mgr_p;
  FlashProgAPI* api = m_FlashProgAPI_p;
  if (bbm->GetNumBlocksPreProg() <= 0) return 0;
  Debugf("STDNAND::PreProgVeriBlocks()\n");
  SwitchToDie(0, nullptr);
  const char* sizeText = api->JobInfoGet(JOB_INFO_IMAGE_SIZE);
  const u32 imageSize = u32(std::strtoul(sizeText ? sizeText : "0", nullptr, 10));
  const u32 blockBytes = m_PagesPerBlk * m_PageBytes;
  u8* buf = static_cast<u8*>(HostAlloc(blockBytes, __LINE__, "No Enough Memory!"));
  ImagePageInfo bi{};
  bi.beg_data_p = buf;
  bi.end_data_p = buf + blockBytes - 1;
  bi.num_sectors = 1;
  bi.img_offset64 = IMG_OFFSET_NONE;

  int result = 0;
  for (u32 i = 0; i < u32(bbm->GetNumBlocksPreProg()) && !result; ++i) {
    u32 phys[MAX_SOCKET_NUM];
    u32 block = 0;
    if (!PreProgBlockGet(i, phys, &block)) continue;
    EvtLogf("PreProgVeriBlocks() LogicBlock %d, ImageSize 0x%X", int(block), unsigned(imageSize));
    u64 start = 0;
    u32 size = 0;
    // The size check also protects the buffer, which holds exactly one block.
    if (!SectorAddressGet(block, &start, &size) || size > blockBytes) {
      Fail(EXC_CONFIG, __LINE__, "pre-program block lies beyond the part's address map");
      break;
    }
    // A block that ends past the image has no data in it and is programmed from an erased buffer.
    if (start + size > 0xFFFFFFFFu || start + size > imageSize) {
      std::memset(buf, 0xFF, blockBytes);
    } else {
      if (!api->SectorSelGet(1, block)) continue;
      // The start counts device words, so 0x20000 on a 16-bit device becomes byte offset 0x40000.
      u64 offset = start * m_DataWidth / 8;
      if (m_DataWidth % 8) {
        Debugf("STDNAND::PreProgVeriBlocks() (m_DataWidth %% 0x08) != 0x00, maybe cause problem\n");
        offset = u64(m_DataWidth) * (start / 8);
      }
      std::memset(buf, 0xFF, blockBytes);
      u8* dst = buf;
      if (api->ImageDataGet(offset, &dst, size) < size) {
        Fail(EXC_DEVICE_STATE, __LINE__, "ImageBufGet Failed");
        break;
      }
      // Deselected once its data is in the buffer, so that an image loop asking for the same block
      // number passes it over instead of programming it twice.
      api->SectorSelSet(1, block, false);
      m_PreProgBuf_p[i] = 1;
    }
    if (api->SysEvtChk()) {
      result = ALG_ABORTED;
      break;
    }
    bi.start_sector = block;
    // Widened before multiplying: block 40000 of 0x20000 bytes lies past 4 GB and would wrap in 32
    // bits.
    const u64 offset = u64(block) * blockBytes;
    bi.img_offset_lo = u32(offset);
    bi.img_offset_hi = u32(offset >> 32);
    u32 dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(block, phys, dieBlock, dieIndex);
    SetChipECC(QueryExpOnChipECCState(block));
    // Program and verify run together for each die, while buf still holds this block; the next
    // round overwrites it.
    result = DiesRun(dieIndex, [&] {
      if (ProgramBlock_Std(bi, block, dieBlock)) return int(ALG_PROGRAM_FAIL);
      if (VerifyBlock_Std(bi, block, dieBlock)) return int(ALG_VERIFY_FAIL);
      return 0;
    });
  }
  HostFree(reinterpret_cast<void*&>(buf));
  if (result) return result;
  result = ProgStatusCheck();
  SwitchToDie(0, nullptr);
  if (ResetDevice()) return ALG_PROGRAM_FAIL;
  ChipEnable(false);
  return result;
}
