// The part's 30 OTP pages (sectors 4096..4125; pages 2..31 of block 0 in OTP mode): read, verify,
// program and blank check inside the ordinary jobs, and the protect job, in the part's command set.
#include "NandCommands.h"
#include "StdNand_MT29FOTP.h"
#include "StdNand_OTPSectors.h"

namespace {

constexpr u8 CMD_OTP_READ = 0xAF;     // older command set: read, program and protect the OTP area
constexpr u8 CMD_OTP_PROGRAM = 0xA0;  // without entering OTP mode
constexpr u8 CMD_OTP_PROTECT = 0xA5;
constexpr u32 OTP_PROTECT_PAGE = 1;   // page 1 of block 0 takes the protect command
constexpr u16 STATUS_PASS = 0xE0;     // ready, array ready, not write-protected, no failure
constexpr u16 STATUS_PASS_MASK = 0xFF1C;
constexpr u16 PROTECT_PASS = 0x60;    // after a protect the write-protect bit reads 0
constexpr u16 PROTECT_PASS_MASK = 0xFF9C;
constexpr u32 CONFIRM_SPIN = 10;
constexpr u32 STATUS_POLL_SPIN = 10;

}  // namespace

template <class F>
int StdNand_MT29FOTP::OTPFrame(F body) {
  u32 cmd = 0;
  Setting("MT29FCMD", &cmd);
  const bool features = cmd != 0;
  SwitchToDie(0, nullptr);
  ChipEnable(false);
  if (features) EnterOTPMode();
  const int result = body(features);
  if (features) ExitOTPMode();
  return result;
}

void StdNand_MT29FOTP::OTPPageLoad(bool features, const NAND_OTP_Sector& e) {
  const u32 blocks[MAX_SOCKET_NUM] = {e.block, e.block, e.block, e.block};
  CmdAddrLatch(features ? nandcmd::READ : CMD_OTP_READ, blocks, u16(e.page), u16(e.column), false);
  CmdWrite(nandcmd::READ_CONFIRM);
  // Ready by status, then back to the page data.
  BusyWait(int(m_read_timeout), AlgorithmTypes::READ, DeviceAddrCompute(e.block, e.page), false);
  CmdWrite(nandcmd::READ);
}

int StdNand_MT29FOTP::ReadOTP(ImagePageInfo& info) { return ReadOTP(info, false); }

int StdNand_MT29FOTP::ReadOTP(ImagePageInfo& info, bool all) {
  return OTPFrame([&](bool features) {
    return OTPSectorsRun(info, all, [&](u32 index, const NAND_OTP_Sector& e, u8* target, u32 n) {
      Debugf("StdNand_MT29FOTP::ReadOTP() sector #%d\n", int(index));
      OTPPageLoad(features, e);
      OTPDataRead(target, n);
      return int(ALG_OK);
    });
  });
}

int StdNand_MT29FOTP::VerifyOTP(ImagePageInfo& info) {
  const int result = OTPFrame([&](bool features) {
    return OTPSectorsRun(info, false, [&](u32 index, const NAND_OTP_Sector& e, u8* target, u32 n) {
      Debugf("StdNand_MT29FOTP::VerifyOTP() sector #%d\n", int(index));
      OTPPageLoad(features, e);
      bool failed = false;
      if (!OTPCompare(AlgorithmTypes::VERIFY, e, target, n, false, &failed)) return int(ALG_VERIFY_FAIL);
      // The first failing sector ends the verify, with the firmware's answer.
      return failed ? otp_sectors::SECTORS_STOP : int(ALG_OK);
    });
  });
  return result == otp_sectors::SECTORS_STOP ? ALG_OK : result;
}

int StdNand_MT29FOTP::ProgramOTP(ImagePageInfo& info) {
  return OTPFrame([&](bool features) {
    return OTPSectorsRun(info, false, [&](u32 index, const NAND_OTP_Sector& e, u8* target, u32 n) {
      Debugf("StdNand_MT29FOTP::ProgramOTP() sector #%d\n", int(index));
      const u32 blocks[MAX_SOCKET_NUM] = {e.block, e.block, e.block, e.block};
      CmdAddrLatch(features ? nandcmd::PROGRAM : CMD_OTP_PROGRAM, blocks, u16(e.page), u16(e.column), false);
      PageDataOut(target, n);
      CmdWrite(nandcmd::PROGRAM_CONFIRM);
      Spin(CONFIRM_SPIN);
      const u8 mask = StatusCheck(false);
      if (mask && !MisCompare(AlgorithmTypes::PROGRAM, mask, 0, STATUS_PASS)) return int(ALG_PROGRAM_FAIL);
      return int(ALG_OK);
    });
  });
}

int StdNand_MT29FOTP::BlankCheckOTP() {
  Debugf("StdNand_MT29FOTP::BlankCheckOTP()\n");
  // No sector range here: the selection (or the forced check) decides.
  const int result = OTPFrame([&](bool features) {
    return OTPBlankSectorsRun([&](u32, const NAND_OTP_Sector& e, u32 n) {
      OTPPageLoad(features, e);
      return OTPCompare(AlgorithmTypes::BLANK_CHECK, e, nullptr, n, false, nullptr) ? int(ALG_OK) : int(ALG_BLANK_FAIL);
    });
  });
  Debugf("StdNand_MT29FOTP::BlankCheck()  BlankCheck OTP pages finished\n");
  return result;
}

int StdNand_MT29FOTP::Protect() {
  Debugf("StdNand_MT29FOTP::Protect()\n");
  FlashProgAPI* api = m_FlashProgAPI_p;
  const NAND_OTP_Sector* e = m_OTPInfo_p ? m_OTPInfo_p->otp_sectors_p : nullptr;
  bool selected = false;
  for (u32 i = 0; e && i < m_OTPInfo_p->num_otp_sectors && !selected; ++i, ++e) {
    if (otp_sectors::TableEnd(*e)) break;
    selected = api->SectorSelGet(2, e->sector);
  }
  if (!selected) return ALG_OK;
  // One protect command covers the whole area, whichever pages were selected.
  const int result = OTPFrame([&](bool features) {
    const u32 blocks[MAX_SOCKET_NUM] = {0, 0, 0, 0};
    CmdAddrLatch(features ? nandcmd::PROGRAM : CMD_OTP_PROTECT, blocks, OTP_PROTECT_PAGE, 0, false);
    if (features) DataWrite(0x00);
    CmdWrite(nandcmd::PROGRAM_CONFIRM);
    Spin(CONFIRM_SPIN);
    const u8 mask = StatusCheck(true);
    if (mask && !MisCompare(AlgorithmTypes::PROTECT, mask, 0, PROTECT_PASS)) return int(ALG_PROTECT_FAIL);
    return int(ALG_OK);
  });
  Debugf("StdNand_MT29FOTP::Protect() Done\n");
  return result;
}

u8 StdNand_MT29FOTP::StatusPoll(bool protect) {
  CmdWrite(nandcmd::STATUS);
  CmpValueSet(protect ? PROTECT_PASS : STATUS_PASS);
  CmpMaskSet(protect ? PROTECT_PASS_MASK : STATUS_PASS_MASK);
  return GangPoll(m_DevParms_p->prog_timeout, STATUS_POLL_SPIN, false);
}

u8 StdNand_MT29FOTP::StatusCheck(bool protect) {
  const u8 mask = StatusPoll(protect);
  if (mask && !protect) ::Post2EvtLog("MT29OTP pages are protected.");
  return mask;
}

int StdNand_MT29FOTP::ProgStatusCheck() {
  // The main array's last program: a socket already reported is not reported again, and a
  // failure here says nothing about the OTP pages.
  const u8 mask = u8(StatusPoll(false) & ~m_ProgFailedDuts);
  if (mask && !MisCompare(AlgorithmTypes::PROGRAM, mask, 0, STATUS_PASS)) return ALG_PROGRAM_FAIL;
  return ALG_OK;
}
