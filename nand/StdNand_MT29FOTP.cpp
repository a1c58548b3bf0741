// The part's OTP command set.
#include "StdNand_MT29FOTP.h"

#include "NandCommands.h"

namespace {

constexpr u32 RESERVED2_CE_PULSE_AFTER_CMD = 1u << 16;
constexpr u32 FEATURE_TIME_US = 1;  // the part takes the next command once the feature is set

}  // namespace

void StdNand_MT29FOTP::CmdAddrLatch(u8 cmd, const u32 blocks[MAX_SOCKET_NUM], u16 page, u16 column, bool rowOnly) {
  if (m_AleStyle > 7) return;
  CmdWrite(cmd);
  if (m_DevParms_p->reserved2 & RESERVED2_CE_PULSE_AFTER_CMD) ChipEnablePulse();
  AddrCycles(blocks, page, column, rowOnly);
}

void StdNand_MT29FOTP::EnterOTPMode() {
  CmdWrite(nandcmd::SET_FEATURES);
  AddrWrite(nandcmd::FEATURE_OPMODE);
  const u8 p[4] = {nandcmd::OPMODE_OTP, 0, 0, 0};
  for (u8 b : p) DataWrite(b);
  m_FlashProgAPI_p->DelayShort(FEATURE_TIME_US);
  // The same feature holds on-chip ECC: it is off now.
  m_ChipECCState = 0;
}

void StdNand_MT29FOTP::ExitOTPMode() {
  CmdWrite(nandcmd::SET_FEATURES);
  AddrWrite(nandcmd::FEATURE_OPMODE);
  for (int i = 0; i < 4; ++i) DataWrite(0);
  m_FlashProgAPI_p->DelayShort(FEATURE_TIME_US);
  // Leaving OTP mode leaves on-chip ECC off on every socket.
  m_ChipECCState = 0;
}
