// The part's OTP command set and its unique-ID read.
#include "StdNand_MT29FOTP.h"

#include "NandCommands.h"

namespace {

constexpr u32 FEATURE_TIME_US = 1;  // the part takes the next command once the feature is set
// The unique-ID read: 16 copies of a 32-byte record, the ID's 16 bytes and then their complements.
constexpr u32 UNIQUE_ID_READY_US = 100;
constexpr u32 UNIQUE_ID_COPIES = 16;
constexpr u32 UNIQUE_ID_BYTES = 16;
constexpr u32 UNIQUE_ID_RECORD = 2 * UNIQUE_ID_BYTES;

}  // namespace

void StdNand_MT29FOTP::CmdAddrLatch(u8 cmd, const u32 blocks[MAX_SOCKET_NUM], u16 page, u16 column, bool rowOnly) {
  if (m_AleStyle > 7) return;
  CmdWriteForAddress(cmd);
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

void StdNand_MT29FOTP::ReadUniqueID() {
  FlashProgAPI* api = m_FlashProgAPI_p;
  u8 pending = 0;  // the active sockets whose ID is not posted yet
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    if (api->SocketStateGet(SocketNumber(k)) == SOCKET_ENABLE) pending |= u8(1u << k);
  SwitchToDie(0, nullptr);
  ChipEnable(false);
  CmdWrite(nandcmd::READ_UNIQUE_ID);
  AddrWrite(0x00);
  api->DelayShort(UNIQUE_ID_READY_US);
  // Every socket's byte of one data cycle at once, from the read-back registers.
  u8 record[MAX_SOCKET_NUM][UNIQUE_ID_RECORD];
  for (u32 c = 0; c < UNIQUE_ID_COPIES && pending; ++c) {
    for (u32 i = 0; i < UNIQUE_ID_RECORD; ++i) {
      GangRead();
      u16 v[MAX_SOCKET_NUM];
      GetDutsValue(v);
      for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) record[k][i] = u8(v[k]);
    }
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      if (!((pending >> k) & 1)) continue;
      const u8* r = record[k];
      bool valid = true;
      for (u32 i = 0; i < UNIQUE_ID_BYTES && valid; ++i) valid = u8(r[i] ^ r[i + UNIQUE_ID_BYTES]) == 0xFF;
      if (!valid) continue;
      EvtLogf("Skt %d - Copy %d - Unique ID: %X, %X, %X, %X, %X, %X, %X, %X, %X, %X, %X, %X, %X, %X, %X, %X\n",
              int(SocketNumber(k)), int(c), r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11],
              r[12], r[13], r[14], r[15]);
      pending &= u8(~(1u << k));
    }
  }
}
