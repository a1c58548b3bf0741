// The OTP pages of a part without a command set of its own, driven by its NAND_OTP_Info: on each
// die that holds a page's block, a reset, the part's entry commands and then an ordinary page read
// or program of the OTP page. Also the page reads and compares the part's own command set shares.
#include <algorithm>

#include "NandCommands.h"
#include "StdNand_OTPSectors.h"
#include "hwbus.h"

namespace {

constexpr u32 CONFIRM_READ = 0x1;  // NAND_OTP_Info::confirm_flags
constexpr u32 CONFIRM_PROGRAM = 0x2;
constexpr u32 FIRST_READ_DELAY_US = 50000;  // before a read's first page: the part settles in
constexpr u32 ACCESS_DELAY_US = 5;
constexpr u16 BLANK_VALUE = 0xFFFF;
constexpr u16 HIGH_BYTE_IGNORED = 0xFF00;
constexpr u32 MAX_ENTRY_CMDS = sizeof(NAND_OTP_Info::entry_cmds);

}  // namespace

void StdNand::OTPDataRead(u8* target, u32 n) {
  const u32 port = m_FlashProgAPI_p->SingleSktBaseAddrGet();
  for (u32 j = 0; j < n; ++j) {
    const u16 v = hwbus::Read16(port);
    if (m_DataWidth == 16) {
      target[2 * j] = u8(v >> 8);
      target[2 * j + 1] = u8(v);
    } else {
      target[j] = u8(v);
    }
  }
}

bool StdNand::OTPCompare(DEV_OP_E op, const NAND_OTP_Sector& e, const u8* image, u32 n, bool byteWide, bool* failed) {
  CmpMaskSet(byteWide ? u16(m_BBMarkDefaultMask | HIGH_BYTE_IGNORED) : m_BBMarkDefaultMask);
  if (!image) CmpValueSet(BLANK_VALUE);
  const bool words = m_DataWidth == 16;
  for (u32 j = 0; j < n; ++j) {
    u16 value = BLANK_VALUE;
    if (image) {
      value = !words ? image[j] : byteWide ? image[2 * j + 1] : u16(image[2 * j] << 8 | image[2 * j + 1]);
      CmpValueSet(value);
    }
    const u8 mask = GangRead();
    if (!mask) continue;
    if (failed) *failed = true;
    if (!MisCompare(op, mask, j + e.column + DeviceAddrCompute(e.block, e.page), value)) return false;
  }
  return true;
}

// One OTP page on each die that holds its block: the reset (its failure gives resetFail), the
// part's entry commands, the read or program command with the page's address and, for a program,
// the page's data; then body() reads or compares the page.
template <class F>
int StdNand::OTPGenericAccess(const NAND_OTP_Sector& e, bool program, const u8* data, u32 n, bool firstRead,
                              int resetFail, F body) {
  const NAND_OTP_Info& otp = *m_OTPInfo_p;
  u32 phys[MAX_SOCKET_NUM] = {e.block, e.block, e.block, e.block};
  u32 dieBlock[MAX_SOCKET_NUM];
  u32 dieIndex[MAX_SOCKET_NUM];
  BlockNumTranslate(e.block, phys, dieBlock, dieIndex);
  return DiesRun(dieIndex, [&]() -> int {
    ChipEnable(false);
    if (ResetDie()) return resetFail;
    if (firstRead) m_FlashProgAPI_p->DelayLong(FIRST_READ_DELAY_US);
    ChipEnable(false);
    for (u32 c = 0; c < std::min(otp.entry_cmd_cnt, MAX_ENTRY_CMDS); ++c) CmdWrite(otp.entry_cmds[c]);
    CmdWriteForAddress(program ? nandcmd::PROGRAM : nandcmd::READ);
    AddrCycles(dieBlock, e.page, e.column, false);
    if (program) {
      PageDataOut(data, n);
      if (otp.confirm_flags & CONFIRM_PROGRAM) CmdWrite(otp.prog_confirm_cmd);
    } else if (otp.confirm_flags & CONFIRM_READ) {
      CmdWrite(otp.read_confirm_cmd);
    }
    ChipEnable(false);
    m_FlashProgAPI_p->DelayShort(ACCESS_DELAY_US);
    return body();
  });
}

int StdNand::ReadOTP(ImagePageInfo& info) {
  bool first = true;
  return OTPSectorsRun(info, false, [&](u32 index, const NAND_OTP_Sector& e, u8* target, u32 n) {
    Debugf("StdNand::ReadOTP() sector #%d\n", int(index));
    const bool firstRead = first;
    first = false;
    return OTPGenericAccess(e, false, nullptr, 0, firstRead, ALG_READ_FAIL, [&] {
      OTPDataRead(target, n);
      return int(ALG_OK);
    });
  });
}

int StdNand::VerifyOTP(ImagePageInfo& info) {
  const int result = OTPSectorsRun(info, false, [&](u32 index, const NAND_OTP_Sector& e, u8* target, u32 n) {
    Debugf("StdNand_MT29FOTP::VerifyOTP() sector #%d\n", int(index));
    return OTPGenericAccess(e, false, nullptr, 0, false, ALG_READ_FAIL, [&] {
      bool failed = false;
      if (!OTPCompare(AlgorithmTypes::VERIFY, e, target, n, true, &failed)) return int(ALG_VERIFY_FAIL);
      // The first failing sector ends the verify, with the firmware's answer.
      return failed ? otp_sectors::SECTORS_STOP : int(ALG_OK);
    });
  });
  return result == otp_sectors::SECTORS_STOP ? ALG_OK : result;
}

int StdNand::ProgramOTP(ImagePageInfo& info) {
  // No status check: the next page's reset waits for the part.
  return OTPSectorsRun(info, false, [&](u32 index, const NAND_OTP_Sector& e, u8* target, u32 n) {
    Debugf("StdNand::ProgramOTP() sector #%d\n", int(index));
    return OTPGenericAccess(e, true, target, n, false, ALG_PROGRAM_FAIL, [] { return int(ALG_OK); });
  });
}

int StdNand::BlankCheckOTP() {
  Debugf("StdNand::BlankCheckOTP()\n");
  const int result = OTPBlankSectorsRun([&](u32, const NAND_OTP_Sector& e, u32 n) {
    return OTPGenericAccess(e, false, nullptr, 0, false, ALG_READ_FAIL, [&] {
      return OTPCompare(AlgorithmTypes::BLANK_CHECK, e, nullptr, n, false, nullptr) ? int(ALG_OK) : int(ALG_BLANK_FAIL);
    });
  });
  Debugf("StdNand::BlankCheck()  BlankCheck OTP pages finished\n");
  return result;
}
