// NANDHardwareAPI: the driver of the programmer's FPGA NAND controller for up to four sockets at
// once. It recognises the FPGA and its features, assigns the NAND control pins, makes the
// CPU-driven bus cycles (command, address and data latches, gang compares with per-socket masks,
// bit-error counting), and drives the accelerated FPGAs' page state machine and the Nand-RL
// streaming engine. The NAND algorithm owns one object, placed in LM_Phapi scratch memory.
//
// Every access goes through hwbus on the addresses the firmware hands out; the registers of
// register 4's 64 KB page and the mass-storage engine's registers are derived as the hardware
// lays them out.
#ifndef NANDAPI_H
#define NANDAPI_H

#include "AlgorithmTypes.h"
#include "FlashProgAPI.h"
#include "basetypes.h"

// Programmer pin numbers as the firmware numbers them; any other number is a valid pin too.
enum PIN_NAME_E : u32 {
  PIN_EXT_4 = 4,
  PIN_OE_STROBE_A = 5,
  PIN_WE_STROBE_A = 6,
  PIN_CE = 8,  // the chip-enable pin; register 4 drives it in legacy mode
  PIN_OE_STROBE_B = 9,
  PIN_WE_STROBE_B = 10,
  PIN_EXT_26 = 26,
  PIN_CTRL_FIRST = 160,  // 160..191: control pins driven by a bit of register 4
  PIN_LEGACY_CLE = 164,
  PIN_LEGACY_ALE = 165,
  PIN_LEGACY_WE = 166,
  PIN_LEGACY_OE = 167,
  PIN_SM_CLE_A = 177,
  PIN_SM_ALE_A = 178,
  PIN_WE_ROUTED = 186,
  PIN_OE_ROUTED = 187,
  PIN_SM_ALE_B = 188,
  PIN_SM_CLE_B = 189,
  PIN_SM_ALE_C = 190,
  PIN_CTRL_LAST = 191,
  PIN_EXT_225 = 225,
  PIN_EXT_226 = 226,
  PIN_EXT_227 = 227,
  PIN_EXT_228 = 228,
};

enum PIN_LEVEL_E : u32 { PIN_LOW = 0, PIN_HIGH = 1 };

// The set-up record of the page state machine.
struct NAND_API_PARMS {
  u32 PageSize;      // low 16 bits used: bytes (or words) per page
  u32 NumAddrBytes;  // bits 0-2 used
  u32 DataWidth;     // 8 or 16
  u32 WaitStates;    // bits 0-2 used
  bool TwoByteReadCmd;
  u32 uSdelayBusyPoll;  // microseconds before the first busy poll
};

class NANDHardwareAPI {
 public:
  static constexpr int SOCKETS = 4;
  static constexpr u32 RL_PAGE_RAM_SIZE = 0x4800;

  static NANDHardwareAPI* CreateObj();
  static void DeleteObj(NANDHardwareAPI* obj);

  NANDHardwareAPI();
  virtual ~NANDHardwareAPI();

  // --- Set-up, classification and pins.
  // 1 when api is null (nothing done), else 0.
  int Initialize(FlashProgAPI* api, bool legacy);
  bool SpeedUpInstalled() const { return m_bSpeedUp; }
  bool IsRLSupported() const { return m_RLRevision > 1 || m_FPGAVersion == FPGA_NAND_RL_B; }
  bool IsDUTSpecificCESupported() const { return m_bSpeedUp && m_FPGARevision > 4; }
  // What the algorithm asks besides: the FPGA version, whether it keeps bit-error records, and the
  // per-sector allowance it was configured with (0 = off).
  u16 FPGAVersionGet() const { return m_FPGAVersion; }
  bool ErrBitRecordsGet() const { return m_bErrBitRecords; }
  u8 ErrBitsPerSectorGet() const { return m_ErrBitsAllowedPerSector; }
  u8 DataWidthGet() const { return m_DataWidth; }

  void InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle);
  void PinSet(PIN_NAME_E pin, PIN_LEVEL_E level);
  void SetCLE(bool on);
  void SetALE(bool on);

  // --- CPU-driven bus cycles.
  // One address cycle with addr[k] for socket k.
  void AddrWriteSet(const u16 addr[SOCKETS]);
  void DataWriteBuff8(const u8* buf, u32 n);
  void DataWriteBuff16(const u16* buf, u32 n);
  // Bit k of the result: socket k differed somewhere (0 when n is 0).
  u16 DataCompareBuff8(const u8* buf, u32 n);
  u16 DataCompareBuff16(const u16* buf, u32 n);
  // With bit-error counting: the sockets whose count exceeds allowed. firstFail[k] = element index
  // (bits 0-23) | count << 24 where socket k first went over; counts (may be null) = the counts.
  u16 DataCompareBuff8(const u8* buf, u32 n, int allowed, u32 firstFail[SOCKETS], int counts[SOCKETS]);
  u16 DataCompareBuff16(const u16* buf, u32 n, int allowed, u32 firstFail[SOCKETS]);
  void SetDataPins(u16 value, bool drive);
  // Adds the FPGA's per-sector bit errors of the last compare into counts[sector][socket] and
  // returns the bit-error result register. counts has one row per 512-byte sector of the main area
  // ((mainBytes >> 9) rows, one row when the main area is smaller).
  u32 GetBitErrStatus(u8 counts[][SOCKETS], u16 mainBytes, u16 spareBytes);
  void RestoreHWDefaults();
  void ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 value);
  void ExtPinEnable(bool on);
  u32 ExceptionThrow(u32 code, u16 line, const char* file, const char* message);

  // --- The page state machine.
  void SetFPGADefaults();
  void SM_InitNandParameters(const NAND_API_PARMS* p);
  void SM_Clear();
  void SM_SetNandAddr(const u32 words[5], bool bank2);
  void SM_SetInterleavedVerify(bool on);
  void CopyData2BRAM(const u8* buf, bool spare, u32 n);
  void SM_SetSwitchMask(int mux, int input);
  void SM_ResetSwitchMask();
  void SM_DataWriteBuff8(u32 n, bool twoBanks);
  int SM_DataCompareBuff8(u32 n, bool twoBanks, bool modeA);
  u8 SM_ProgData_GetResult();
  u8 SM_VerData_GetResult();

  // --- The streaming engine.
  void RL_StartOp(AlgorithmTypes::DEV_OP_E op, u32 count, u32 ramAddr, bool modeA, bool setCounts, bool twoBanks);
  void RL_CopyBRAMBuffer(u8* buf, u32 nBytes, u32 byteAddr, bool setCounts);
  void RL_MassStorageSetBRAMAddr(u32 addr);
  void RL_SetBRAM_Mux(int m);
  void RL_DataInputSel(int s);
  void RL_MassStorageSetAddrWrapMode(bool on);
  u32 RL_MassStorageGetCurrentBRAMBuffer();
  void RL_Reset();
  void SD_MassStorageSetNumPages(int n);
  void SD_MassStorageLoad(int n);
  void SD_MassStorageLoad(bool bufferBit);
  void SD_MassStorageWaitDone();

  // --- Self-tests of the accelerated FPGAs.
  void FPGARegisterTest();
  void FPGATest_BRAM();

 private:
  static constexpr u16 FPGA_NAND_RL_B = 0xF117;

  void SM_Transfer(u32 n, bool twoBanks, u32 startBit);
  u8 SM_WaitResult(u32 reads, const char* prefix, bool* timedOut);
  void SM_ResetPulse();
  bool MassStoragePagesCheck(int n);
  u32 SectorOf(u32 record, u16 mainBytes, u32 autoSize, bool* ok) const;

  // Ports and numbered registers (bus addresses).
  u32 m_SingleSktPort = 0;
  u32 m_GangSktPort = 0;
  u32 m_CmpPort = 0;
  u32 m_CtrlPinReg = 0;          // register 4
  u32 m_SktAddrReg[SOCKETS] = {};  // registers 0..3
  u32 m_ReadBackReg[SOCKETS] = {};  // registers 13..16
  u32 m_AddrEnableReg = 0;       // register 7
  u32 m_NandModeReg = 0;         // register 26
  u32 m_StrobeRouteReg = 0;      // register 21
  u32 m_PinDriveReg = 0;         // register 8
  u32 m_PinDriveReg2 = 0;        // register 9
  u32 m_ModeReg = 0;             // register 5
  // Register 4's page.
  u32 m_SM_CTRL_REG = 0;
  u32 m_SM_CONFIG_REG = 0;
  u32 m_SM_COUNT_REG = 0;
  u32 m_SM_COMP_Q_REG = 0;
  u32 m_SM_SWITCH_REG[3] = {};
  u32 m_PinRoutingReg = 0;
  u32 m_BitErrReg = 0;
  u32 m_ExtPinReg = 0;
  u32 m_SM_BUSYWAIT_REG = 0;
  u32 m_SM_START_ADDR_REG = 0;
  u32 m_RL_BRAMAddrReg = 0;
  u32 m_PageRam = 0;
  u32 m_AddrRam = 0;
  u32 m_PageRam3 = 0;
  u32 m_ErrBitRecords = 0;
  // Mass-storage registers at their fixed addresses.
  u32 m_MS_CTRL_REG = 0;
  u32 m_MS_COUNT_REG[2] = {};

  u32 m_DataMask = 0;
  u32 m_PinRoleMask = 0;
  u32 m_StrobeKindMask = 0;
  u32 m_AleMask = 0;
  u32 m_CleMask = 0;
  u32 m_SecondBankSize = 0;
  u32 m_HalfPageRamSize = 0;
  FlashProgAPI* m_api = nullptr;
  PIN_NAME_E m_pinCE = PIN_NAME_E(0), m_pinWE = PIN_NAME_E(0), m_pinOE = PIN_NAME_E(0), m_pinALE = PIN_NAME_E(0),
             m_pinCLE = PIN_NAME_E(0);
  u16 m_FPGAVersion = 12;
  u8 m_FPGARevision = 0;
  u8 m_RLRevision = 0;
  u8 m_DataWidth = 8;
  bool m_bLegacy = false;
  bool m_bSpeedUp = false;
  bool m_bNandRl = false;
  bool m_bErrBitRecords = false;
  u8 m_ErrBitsAllowedPerSector = 0;
  u8 m_SectorStructure = 0;
};

#endif
