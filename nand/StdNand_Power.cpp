// Power-up (supplies, ID check, bad-block scan and the scheme's reports), the ID check job and
// power-down (the rescan that finds blocks gone bad while powered, supplies off).
#include <cstdio>
#include <cstring>

#include "NandCommands.h"
#include "ose.h"
#include "stdnand.h"

namespace {

constexpr u32 ID_ADDR_EXTRA_BASE = 0xED00;  // report address of extra ID byte i: 0xED00 + i
constexpr u32 RESERVED2_ID_MASK_FF00 = 1u << 24;
constexpr u32 RESERVED3_RESET_AFTER_ID = 1u << 1;
constexpr u32 RESERVED4_ID_TWICE = 1u << 1;
constexpr u32 RESERVED4_VIH_BEFORE_VCC = 1u << 31;
constexpr u32 FW_PIN_12 = 12;    // the programmer's socket power switch pins
constexpr u32 FW_PIN_179 = 179;
constexpr u32 ALGO_KEEP_PIN_179_A = 531;
constexpr u32 ALGO_KEEP_PIN_179_B = 294;
constexpr u32 POWER_UP_ID_CHECKS = 256;
constexpr u32 POWER_UP_SETTLE_SPIN = 10000;
constexpr u32 POWER_DOWN_SPIN = 1000;
constexpr u32 POWER_SETTLE_MS = 10;
constexpr DEV_OP_E OP_ID = DEV_OP_E(0);

}  // namespace

int StdNand::PowerUp() {
  Debugf("StdNand::PowerUp()\n");
  SetUpPrePowerUp();
  FlashProgAPI* api = m_FlashProgAPI_p;
  const DEVPARMS* d = m_DevParms_p;
  if (d->reserved4 & RESERVED4_VIH_BEFORE_VCC) {
    api->VihSet(d->voltage_vih, 0);
    api->VccSet(d->voltage_vcc, 0);
  } else {
    api->VccSet(d->voltage_vcc, 0);
    api->VihSet(d->voltage_vih, 0);
  }
  api->VppSet(d->voltage_vpp, 1);  // 1: the last change of the sequence
  const int result = SetUpPostPowerUp();
  m_RLStreamPos = ~u64(0);
  return result;
}

void StdNand::SetUpPrePowerUp() {
  Debugf("StdNand::SetUpPrePowerUp\n");
  m_FirstRunFlags = 0xFF;
  m_DisabledDuts = 0;
  m_ChipECCState = CHIP_ECC_UNKNOWN;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    m_pdwErrorBitsAllowLeftInBlock[k] = 0xFFFFFFFF;
    m_pErrorBitsAllowLeftPerChip[k] = s32(m_ErrBitsAllowedChip);
  }
  std::memset(m_BitErrHistogram, 0, sizeof m_BitErrHistogram);
  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  ControllerSetUp();
  FlashProgAPI* api = m_FlashProgAPI_p;
  if (api->PinValid(m_pinSE)) api->PinSet(m_pinSE, 0, 0, 0);
  api->PinSet(FW_PIN_12, 0, 0, 0);
  const u32 algo = m_DevParms_p->algo_number;
  if (algo != ALGO_KEEP_PIN_179_A && algo != ALGO_KEEP_PIN_179_B) api->PinSet(FW_PIN_179, 0, 0, 0);
  ChipEnable(true);
}

int StdNand::SetUpPostPowerUp() {
  Debugf("StdNand::SetUpPostPowerUp\n");
  Spin(POWER_UP_SETTLE_SPIN);
  SwitchToDie(0, nullptr);
  FlashProgAPI* api = m_FlashProgAPI_p;
  api->PinSet(FW_PIN_12, 1, 0, 0);
  const u32 algo = m_DevParms_p->algo_number;
  if (algo != ALGO_KEEP_PIN_179_A && algo != ALGO_KEEP_PIN_179_B) api->PinSet(FW_PIN_179, 0, 0, 0);
  ChipEnable(true);
  api->PowerStateSet(1);
  ose::delay(POWER_SETTLE_MS);

  if (ResetDevice()) {
    EvtLogf("Unknown error calling ResetDie, line %d, File %s\n", __LINE__, LM_SRC_FILE);
    return ALG_BLANK_FAIL;
  }
  // Sockets whose ID does not match have been reported to the firmware; the scan checks again.
  if (!m_bNoSafetyIDCheck) IDCheckLoop(POWER_UP_ID_CHECKS);

  BadBlockMgr* bbm = m_bb_mgr_p;
  bbm->ResetVariantBeforeBBScan();
  if (BadBlockMemUpdate(m_PrimaryBadBlockInfo_p)) {
    EvtLogf("Unknown error calling BadBlockMemUpdate, line %d, File %s\n", __LINE__, LM_SRC_FILE);
    return ALG_READ_FAIL;
  }

  m_MarkBadResult = bbm->GetBlocksToMarkBad(m_MarkBadCount_p, m_MarkBadList_p, m_MarkBadPage_p, &m_MarkBadPages);
  if (m_MarkBadResult != NO_MARKS_TO_WRITE) {
    if (m_ScanMapCopy_p) {
      Fail(EXC_CONFIG, __LINE__, "Memory Leak Detected");
      return ALG_READ_FAIL;
    }
    m_ScanMapCopy_p = static_cast<u8*>(HostAlloc(m_DevBlocks, __LINE__, "No enough memory m_ScanMapCopy_p"));
    std::memcpy(m_ScanMapCopy_p, m_PrimaryBadBlockInfo_p, m_DevBlocks);
    AddNewBadBlocksToTable(m_PrimaryBadBlockInfo_p);
  }

  bbm->NewDevicesNotify();
  for (u32 b = 0; b < m_DevBlocks; ++b) {
    if (!m_PrimaryBadBlockInfo_p[b]) continue;
    if (bbm->ReportBadBlock(m_PrimaryBadBlockInfo_p[b], b)) {
      Fail(EXC_CONFIG, __LINE__, "Unknown error calling ReportBadBlock");
      return ALG_READ_FAIL;
    }
  }
  bbm->ReportBackBadBlock(m_PrimaryBadBlockInfo_p);
  bbm->PostBadBlockInfo();
  if (bbm->BadBlocksReadNotify()) {
    EvtLogf("unexpected number or position of bad blocks see eventlog, line %d, File %s\n", __LINE__, LM_SRC_FILE);
    return ALG_READ_FAIL;
  }
  if (ResetDevice()) {
    EvtLogf("Unknown error calling ResetDie, line %d, File %s\n", __LINE__, LM_SRC_FILE);
    return ALG_BLANK_FAIL;
  }
  // Pre-programmed blocks from the last power cycle take part in programming again. The count it
  // answers is no failure.
  PreProgVeriBlocksFlagRestore();
  return ALG_OK;
}

void StdNand::AddNewBadBlocksToTable(u8* map) {
  const u16 active = LM_Phapi::ActiveDUTMaskGet();
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    if (!((active >> k) & 1) || !m_MarkBadList_p[k]) continue;
    for (int i = 0; i < m_MarkBadCount_p[k]; ++i) {
      const u32 block = m_MarkBadList_p[k][i];
      if (block >= m_DevBlocks) {
        Fail(EXC_RANGE, __LINE__, "block to mark bad lies beyond the device");
        return;
      }
      map[block] |= u8(1u << k);
    }
  }
}

// --- Identification.

bool StdNand::IDCheckNoDieSwitch(const char* prefix) {
  const DEVPARMS* d = m_DevParms_p;
  const bool fullMask = (d->reserved2 & RESERVED2_ID_MASK_FF00) != 0;
  ChipEnable(false);
  if (d->reserved4 & RESERVED4_ID_TWICE) {
    CmpValueSet(d->manufacturer_id);
    CmdWrite(nandcmd::READ_ID);
    AddrWrite(0);
  }
  CmdWrite(nandcmd::READ_ID);
  AddrWrite(0);
  CmpValueSet(d->manufacturer_id);
  CmpMaskSet(fullMask ? 0xFF00 : m_BBMarkDefaultMask);

  bool passing = true;
  u8 seen = 0;
  u8 r = GangRead();
  seen |= r;
  if (r && !MisCompare(OP_ID, r, 0, d->manufacturer_id)) passing = false;
  if (passing) {
    CmpValueSet(d->device_id);
    r = GangRead();
    seen |= r;
    if (r && !MisCompare(OP_ID, r, 1, d->device_id)) passing = false;
  }
  if (!prefix) {
    for (u32 i = 0; i < m_ExtraIDCount && passing; ++i) {
      CmpValueSet(m_ExtraIDs[i]);
      r = GangRead();
      seen |= r;
      if (r && !MisCompare(OP_ID, r, ID_ADDR_EXTRA_BASE + i, m_ExtraIDs[i])) passing = false;
    }
  } else if (seen) {
    // Socket numbers run 4..1 over bits 0..3.
    char text[256];
    int len = std::snprintf(text, sizeof text, "%s", prefix);
    for (int bit = 3; bit >= 0; --bit)
      if ((seen >> bit) & 1) len += std::snprintf(text + len, sizeof text - len, "%d, ", 4 - bit);
    ::Post2EvtLog(text);
  }
  if (fullMask) CmpMaskSet(m_BBMarkDefaultMask);
  return passing;
}

int StdNand::IDCheck() {
  Debugf("StdNand::IDCheck()\n");
  SwitchToDie(0, nullptr);
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies; ++d) {
    SwitchToDie(d, nullptr);
    if (!IDCheckNoDieSwitch(nullptr)) return 0;
  }
  return ResetDevice() == 0;
}

bool StdNand::IDCheckLoop(u32 count) {
  SwitchToDie(0, nullptr);
  CmpMaskSet(m_BBMarkDefaultMask);
  bool passing = true;
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies && passing; ++d) {
    SwitchToDie(d, nullptr);
    for (u32 i = 0; i < count && passing; ++i) {
      passing = IDCheckNoDieSwitch("StdNand::IDCheckLoop(): failed on socket(s): ");
      if (passing && (m_DevParms_p->reserved3 & RESERVED3_RESET_AFTER_ID)) passing = ResetDie() == 0;
      ChipEnable(true);
    }
  }
  return passing && ResetDevice() == 0;
}

// --- Power-down.

int StdNand::PowerDown() {
  Debugf("StdNand::PowerDown()\n");
  FlashProgAPI* api = m_FlashProgAPI_p;
  u32 debug = 0;
  if (Setting("Debug Messages in Eventlog", &debug) && debug) {
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
      EvtLogf("BitErrors Skt%d-> 1:%03d 2:%03d 3:%03d 4:%03d\n", int(4 - k), int(m_BitErrHistogram[0][k]),
              int(m_BitErrHistogram[1][k]), int(m_BitErrHistogram[2][k]), int(m_BitErrHistogram[3][k]));
  }
  SwitchToDie(0, nullptr);
  ResetDevice();

  u8 changed = 0;
  if (m_bCheckBBMarkInData && !api->SysEvtChk() && BadBlockMemUpdate(m_SecondaryBadBlockInfo_p) == 0) {
    if (m_MarkBadResult != NO_MARKS_TO_WRITE && (m_MarkBadResult == 1 || m_bReadJob))
      AddNewBadBlocksToTable(m_SecondaryBadBlockInfo_p);
    m_bReadJob = false;
    const u8 active = u8(LM_Phapi::ActiveDUTMaskGet());
    for (u32 b = 0; b < m_DevBlocks; ++b) {
      const u8 d = active & (m_SecondaryBadBlockInfo_p[b] ^ m_PrimaryBadBlockInfo_p[b]);
      if (!d) continue;
      EvtLogf("Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n", int(b), m_PrimaryBadBlockInfo_p[b],
              m_SecondaryBadBlockInfo_p[b]);
      changed |= d;
    }
  }
  if (changed) MisCompare(AlgorithmTypes::READ, changed, 0, 0);

  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  HostFree(reinterpret_cast<void*&>(m_ScanMapCopy_p));
  std::memset(m_MarkBadPage_p, 0xFF, m_PageBytes);
  m_bb_mgr_p->CleanUpGetBlocksToMarkBad(m_MarkBadCount_p, m_MarkBadList_p);
  std::memset(m_MarkBadCount_p, 0, sizeof m_MarkBadCount_p);
  std::memset(m_MarkBadList_p, 0, sizeof m_MarkBadList_p);
  m_MarkBadResult = NO_MARKS_TO_WRITE;

  ChipEnable(true);
  api->PinSet(FW_PIN_12, 0, 0, 0);
  Spin(POWER_DOWN_SPIN);
  api->PowerStateSet(0);
  api->VccSet(0, 0);
  api->VppSet(0, 0);
  api->VihSet(0, 1);
  if (m_nand_api_p->SpeedUpInstalled()) m_nand_api_p->RL_Reset();
  return 0;
}
