// NANDHardwareAPI: set-up and FPGA classification, pins, CPU-driven bus cycles, bit-error
// counting and the external pins. The page state machine, the streaming engine and the self-tests
// are in NANDAPI_SM.cpp.
#include <cstdio>

#include "ExcCodes.h"
#include "LM_Phapi.h"
#include "NANDAPI.h"
#include "NANDAPI_hw.h"
#include "ose.h"

using namespace nandhw;

namespace {

// FPGA versions (register 12 bits 0-15).
constexpr u16 FPGA_STD_FAMILY_MASK = 0xF000;  // zero: a standard FPGA
constexpr u16 FPGA_STD_MIN = 8;
constexpr u16 FPGA_NANDX16_TSOP = 0xF019;
constexpr u16 FPGA_ACCEL_A = 0xF110;
constexpr u16 FPGA_ACCEL_B = 0xF111;
constexpr u16 FPGA_ACCEL_ERRBITS = 0xF116;
constexpr u16 FPGA_NAND_RL_A = 0xF112;
constexpr u8 ACCEL_MIN_REVISION = 3;
constexpr u8 NAND_RL_MIN_REVISION = 2;
// The top byte of register 12 is the revision and the low half the version: 0x0300F110 is version
// 0xF110, revision 3.
constexpr u32 REVISION_SHIFT = 24;

constexpr u32 REG_VERSION = 12;
constexpr u32 REG_READBACK0 = 13;
// Register 21: strobe routing.
constexpr u32 ROUTE_OE_KEEP = 0xFFFFF000;  // OE on pin 187 replaces bits 0-11
constexpr u32 ROUTE_OE_187 = 0x800;
constexpr u32 ROUTE_WE_KEEP = 0xFFFFFC00;  // WE on pin 186 replaces bits 0-9
constexpr u32 ROUTE_WE_186 = 0x100;
// Pin-role mask bits and pin-routing register bits of routed strobes.
constexpr u32 ROLE_OE_187 = 0x8000000;
constexpr u32 ROLE_WE_186 = 0x4000000;
constexpr u32 ROUTING_OE_187 = 0x400000;
constexpr u32 ROUTING_ALE_188 = 0x2000000;
constexpr u32 ROUTING_ALE_190 = 0x20000000;
constexpr u32 ROUTING_CLE_189 = 0xC000000;
constexpr u32 STROBE_KIND_OE = 0x1;
constexpr u32 STROBE_KIND_WE = 0x2;
constexpr u32 LEGACY_PIN_ROLE = 0xF0;
constexpr u32 CTRL_PINS_COUNT = 16;
constexpr u32 PIN_MODE_CTRL = 1;
constexpr u32 PIN_MODE_STROBE = 4;

constexpr u32 SECTOR_BYTES = 512;
constexpr u32 SECTOR_528 = 528;
constexpr u32 SPARE_PER_SECTOR = 16;
constexpr u32 ERR_RECORD_MAX = 255;
constexpr u32 SECTOR_STRUCTURES = 4;

const char* const SECTOR_STRUCTURE_TEXT[SECTOR_STRUCTURES] = {
    "Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n",
    "Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n",
    "Sector Structre for Error Bits: AutoSize (continuous from main area to spare area)\n",
    "Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area)\n",
};

void Fail(u32 code, u16 line, const char* message) { ExcErrorMsg(code, line, LM_SRC_FILE, message); }

// Each round clears the lowest 1 bit, so the loop runs once per set bit: three times for 0xB0.
u32 BitsSet(u32 v) {
  u32 n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

// Event-log text that also goes to the debug console.
void PostBoth(const char* text) {
  Post2EvtLog(text);
  dbgprintf("%s", text);
}

}  // namespace

// The object comes from PlaceNew, so it has to go back through DeleteObj and not through a plain
// delete.
NANDHardwareAPI* NANDHardwareAPI::CreateObj() { return LM_Phapi::PlaceNew<NANDHardwareAPI>(); }

void NANDHardwareAPI::DeleteObj(NANDHardwareAPI* obj) { LM_Phapi::PlaceDelete(obj); }

NANDHardwareAPI::NANDHardwareAPI() = default;

NANDHardwareAPI::~NANDHardwareAPI() {
  // A destructor cannot hand control to the firmware: errors go to the debug console.
  LM_Phapi::TeardownScope teardown;
  RestoreHWDefaults();
}

// Before Initialize has stored m_api, errors take the LM_Phapi route, which also works without a
// firmware object.
u32 NANDHardwareAPI::ExceptionThrow(u32 code, u16 line, const char* file, const char* message) {
  if (m_api) return m_api->ExceptionThrow(code, line, file, message);
  return LM_Phapi::ExceptionThrow(code, line, file, message);
}

// Collects the register addresses, classifies the FPGA and reads the bit-error settings. Only a
// null api returns 1: a wrong version, an obsolete revision or a bad sector structure is reported
// through Fail and still returns 0, so the result alone does not show that set-up was completed.
int NANDHardwareAPI::Initialize(FlashProgAPI* api, bool legacy) {
  if (!api) return 1;
  m_bLegacy = legacy;
  m_api = api;

  m_SingleSktPort = api->SingleSktBaseAddrGet();
  m_GangSktPort = api->GangSktBaseAddrGet();
  m_CmpPort = api->GangCmpBaseAddrGet();
  m_CtrlPinReg = api->FPGARegAddrGet(4);
  for (int k = 0; k < SOCKETS; ++k) m_SktAddrReg[k] = api->FPGARegAddrGet(u32(k));
  for (int k = 0; k < SOCKETS; ++k) m_ReadBackReg[k] = api->FPGARegAddrGet(REG_READBACK0 + u32(k));
  m_AddrEnableReg = api->FPGARegAddrGet(7);
  m_NandModeReg = api->FPGARegAddrGet(26);
  m_StrobeRouteReg = api->FPGARegAddrGet(21);
  m_PinDriveReg = api->FPGARegAddrGet(8);
  m_PinDriveReg2 = api->FPGARegAddrGet(9);
  m_ModeReg = api->FPGARegAddrGet(5);

  // These registers and RAMs lie at fixed offsets in the page that holds register 4. The MS
  // registers below are the exception: their constants are used as whole addresses.
  const u32 b = m_CtrlPinReg & PAGE_MASK;
  m_SM_CTRL_REG = b + SM_CTRL;
  m_SM_CONFIG_REG = b + SM_CONFIG;
  m_SM_COUNT_REG = b + SM_COUNT;
  m_SM_COMP_Q_REG = b + SM_COMP_Q;
  m_SM_SWITCH_REG[0] = b + SM_SWITCH_DATA;
  m_SM_SWITCH_REG[1] = b + SM_SWITCH_ROLE;
  m_SM_SWITCH_REG[2] = b + SM_SWITCH_KIND;
  m_PinRoutingReg = b + PIN_ROUTING;
  m_BitErrReg = b + BIT_ERR_RESULT;
  m_ExtPinReg = b + EXT_PINS;
  m_SM_BUSYWAIT_REG = b + SM_BUSYWAIT;
  m_SM_START_ADDR_REG = b + SM_START_ADDR;
  m_RL_BRAMAddrReg = b + RL_BRAM_ADDR;
  m_PageRam = b + PAGE_RAM;
  m_AddrRam = b + ADDR_RAM;
  m_PageRam3 = b + PAGE_RAM3;
  m_ErrBitRecords = b + ERR_BIT_RECORDS;
  m_MS_CTRL_REG = MS_CTRL;
  m_MS_COUNT_REG[0] = MS_COUNT_A;
  m_MS_COUNT_REG[1] = MS_COUNT_B;

  const u32 ver = hwbus::Read32(api->FPGARegAddrGet(REG_VERSION));
  m_FPGAVersion = u16(ver & 0xFFFF);
  m_FPGARevision = u8(ver >> REVISION_SHIFT);
  // The classification starts from nothing each time, so a repeated Initialize keeps no flag from
  // an earlier run.
  m_RLRevision = 0;
  m_bSpeedUp = false;
  m_bNandRl = false;
  m_bErrBitRecords = false;
  char text[160];
  std::snprintf(text, sizeof text, "FPGA version (0x%X; revision %d)\n", unsigned(m_FPGAVersion), int(m_FPGARevision));
  PostBoth(text);

  // A zero top nibble marks a standard FPGA: 0x0009 is accepted, while 0x0007 is below the minimum
  // and ends set-up here.
  if ((m_FPGAVersion & FPGA_STD_FAMILY_MASK) == 0) {
    if (m_FPGAVersion < FPGA_STD_MIN) {
      std::snprintf(text, sizeof text,
                    "I expect to see a standard FPGA version 8 or higher, but this is version 0x%X\n",
                    unsigned(m_FPGAVersion));
      Post2EvtLog(text);
      Fail(EXC_CONFIG, __LINE__, "wrong FPGA version");
      return 0;
    }
    std::snprintf(text, sizeof text, "Using standard FPGA (0x%X)\n", unsigned(m_FPGAVersion));
    Post2EvtLog(text);
  } else if (m_FPGAVersion == FPGA_NANDX16_TSOP) {
    std::snprintf(text, sizeof text, "Using Nandx16 TSOP FPGA (0x%X)\n", unsigned(m_FPGAVersion));
    Post2EvtLog(text);
  } else if (m_FPGAVersion == FPGA_ACCEL_A || m_FPGAVersion == FPGA_ACCEL_B || m_FPGAVersion == FPGA_ACCEL_ERRBITS) {
    std::snprintf(text, sizeof text, "Using Nand accelerated FPGA (0x%X; revision %d)\n", unsigned(m_FPGAVersion),
                  int(m_FPGARevision));
    Post2EvtLog(text);
    m_bSpeedUp = true;
    m_bErrBitRecords = m_FPGAVersion == FPGA_ACCEL_ERRBITS;
    // The minimum revision applies to the A and B versions only; the version with error-bit
    // records is accepted at any revision.
    if (m_FPGAVersion != FPGA_ACCEL_ERRBITS && m_FPGARevision < ACCEL_MIN_REVISION) {
      std::snprintf(text, sizeof text, "obsolete FPGA revision 0x%X", unsigned(m_FPGARevision));
      dbgprintf("%s", text);
      // Withdrawn before the return so that RestoreHWDefaults, which the destructor calls, leaves
      // the state machine of a rejected FPGA alone.
      m_bSpeedUp = false;
      Fail(EXC_ASSERT, __LINE__, text);
      return 0;
    }
  } else if (m_FPGAVersion == FPGA_NAND_RL_A || m_FPGAVersion == FPGA_NAND_RL_B) {
    // This family's revision is kept apart: m_FPGARevision becomes 0 here, just as m_RLRevision
    // stays 0 for the other families.
    m_RLRevision = m_FPGARevision;
    m_FPGARevision = 0;
    std::snprintf(text, sizeof text, "Using Nand-RL FPGA (0x%X; revision %d)\n", unsigned(m_FPGAVersion),
                  int(m_RLRevision));
    Post2EvtLog(text);
    m_bSpeedUp = true;
    m_bNandRl = true;
    m_bErrBitRecords = m_FPGAVersion == FPGA_NAND_RL_B;
    // Replaces the page RAM addresses stored above, so this branch must run after those
    // assignments.
    m_PageRam = b + RL_PAGE_RAM;
    m_PageRam3 = b + RL_PAGE_RAM3;
    if (m_FPGAVersion == FPGA_NAND_RL_A && m_RLRevision < NAND_RL_MIN_REVISION) {
      std::snprintf(text, sizeof text, "obsolete FPGA revision 0x%X", unsigned(m_RLRevision));
      dbgprintf("%s", text);
      Fail(EXC_ASSERT, __LINE__, text);
      return 0;
    }
  }

  // A version that matched no branch also arrives here, with the speed-up, Nand-RL and
  // error-record flags all false.
  LM_Phapi::SetFPGAAccessWS(-1);
  if (m_bSpeedUp) FPGARegisterTest();

  u32 value = 0;
  m_ErrBitsAllowedPerSector = 0;
  // Limited to 255 before the cast; a setting of 300 would otherwise turn into 44.
  if (api->SFValueGet("Error bits allowed per sector", &value)) m_ErrBitsAllowedPerSector = u8(value > 0xFF ? 0xFF : value);
  // An allowance that the FPGA cannot support is reported and set to 0, but set-up goes on. Later
  // code can therefore take a nonzero allowance as proof that error records exist.
  if (m_ErrBitsAllowedPerSector && !m_bErrBitRecords) {
    m_ErrBitsAllowedPerSector = 0;
    Fail(EXC_CONFIG, __LINE__, "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
  }
  if (m_ErrBitsAllowedPerSector)
    dbgprintf("ErrBitsAllowedPerSector = #%d \n", int(m_ErrBitsAllowedPerSector));
  else
    dbgprintf("Error Bits Checking for Sector Disabled\n");

  value = 0;
  m_SectorStructure = 0;
  api->SFValueGet("sector structure for error bits", &value);
  // The structure is checked and stored only when an allowance is active; otherwise it stays 0
  // whatever the setting says.
  if (m_ErrBitsAllowedPerSector) {
    if (value >= SECTOR_STRUCTURES) {
      Fail(EXC_CONFIG, __LINE__, "!Not supported option of 'sector structure for error bits' !\n");
      return 0;
    }
    m_SectorStructure = u8(value);
    dbgprintf("%s", SECTOR_STRUCTURE_TEXT[m_SectorStructure]);
  }
  return 0;
}

// Needs a completed Initialize, since it uses the interface, the register addresses and the
// speed-up flag. An unsupported pin is reported and ends the method at once, before the idle
// levels are set and ALE and CLE are lowered.
void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle) {
  m_pinCE = ce;
  m_pinWE = we;
  m_pinOE = oe;
  m_pinALE = ale;
  m_pinCLE = cle;
  // Both masks and the routing register start at zero because the branches below only add bits;
  // roles from an earlier call would otherwise remain.
  m_PinRoleMask = 0;
  m_StrobeKindMask = 0;
  hwbus::Write32(m_PinRoutingReg, 0);
  m_api->CtrlPinsSet(CTRL_PINS_COUNT, we, oe, ale, cle);

  if (m_bLegacy) {
    LM_Phapi::SetNandLegacyMode(true);
    Modify32(m_PinDriveReg, PIN8_LEGACY_CLEAR, PIN8_LEGACY_SET);
    Modify16(m_PinDriveReg2, PIN9_LEGACY_CLEAR, 0);
    m_AleMask = LEGACY_ALE_MASK;
    m_CleMask = LEGACY_CLE_MASK;
    Modify16(m_NandModeReg, 0, NANDMODE_LEGACY_PINS);
    m_PinRoleMask = LEGACY_PIN_ROLE;
    m_StrobeKindMask = 0;
    // The legacy wiring is fixed, so the caller's pins are only checked against it. The check
    // comes after the legacy registers are written, so a mismatch leaves those changes in place.
    if (we != PIN_LEGACY_WE || oe != PIN_LEGACY_OE || ale != PIN_LEGACY_ALE || cle != PIN_LEGACY_CLE) {
      Fail(EXC_ASSERT, __LINE__, nullptr);
      return;
    }
  } else {
    // The two direct strobe pins need only their kind bit. The routed pin needs the route
    // register, a role bit and, for OE, a routing bit.
    if (oe == PIN_OE_STROBE_A || oe == PIN_OE_STROBE_B) {
      m_StrobeKindMask |= STROBE_KIND_OE;
    } else if (oe == PIN_OE_ROUTED) {
      Modify32(m_StrobeRouteReg, ~ROUTE_OE_KEEP, ROUTE_OE_187);
      m_PinRoleMask |= ROLE_OE_187;
      Modify32(m_PinRoutingReg, 0, ROUTING_OE_187);
    } else {
      Fail(EXC_NOT_SUPPORTED, __LINE__, "unsupported setting for OE pin");
      return;
    }
    if (we == PIN_WE_STROBE_A || we == PIN_WE_STROBE_B) {
      m_StrobeKindMask |= STROBE_KIND_WE;
    } else if (we == PIN_WE_ROUTED) {
      // Has to follow the OE routing in the same register: OE clears bits 0-11 and would wipe out
      // this value, while WE clears only bits 0-9 and leaves OE's 0x800. With both routed the
      // field reads 0x900.
      Modify32(m_StrobeRouteReg, ~ROUTE_WE_KEEP, ROUTE_WE_186);
      m_PinRoleMask |= ROLE_WE_186;
    } else {
      Fail(EXC_NOT_SUPPORTED, __LINE__, "unsupported setting for WE pin");
      return;
    }
    // The accelerated FPGAs route ALE and CLE to fixed pins; the others drive them by a bit of
    // register 4 numbered from pin 160.
    struct Route {
      PIN_NAME_E pin;
      u32 mask;
      u32 routing;
    };
    static const Route ALE_ROUTES[] = {
        {PIN_SM_ALE_A, 0x40000, 0}, {PIN_SM_ALE_B, 0x10000000, ROUTING_ALE_188}, {PIN_SM_ALE_C, 0x40000000, ROUTING_ALE_190}};
    static const Route CLE_ROUTES[] = {{PIN_SM_CLE_A, 0x20000, 0}, {PIN_SM_CLE_B, 0x20000000, ROUTING_CLE_189}};
    // Finds the mask for one address-latch pin and returns false, with the mask untouched, when
    // the pin cannot be used. On accelerated FPGAs the pin must be in the table, and its role and
    // routing bits are added as well. On the others pin 165 gives bit 5, mask 0x20.
    auto route = [this](PIN_NAME_E pin, const Route* routes, size_t n, u32* mask) {
      if (m_bSpeedUp) {
        for (size_t i = 0; i < n; ++i)
          if (routes[i].pin == pin) {
            *mask = routes[i].mask;
            m_PinRoleMask |= routes[i].mask;
            if (routes[i].routing) Modify32(m_PinRoutingReg, 0, routes[i].routing);
            return true;
          }
        return false;
      }
      if (pin < PIN_CTRL_FIRST || pin > PIN_CTRL_LAST) return false;
      *mask = 1u << (pin - PIN_CTRL_FIRST);
      return true;
    };
    if (!route(ale, ALE_ROUTES, sizeof ALE_ROUTES / sizeof ALE_ROUTES[0], &m_AleMask)) {
      Fail(EXC_NOT_SUPPORTED, __LINE__, "unsupported setting for ALE pin");
      return;
    }
    if (!route(cle, CLE_ROUTES, sizeof CLE_ROUTES / sizeof CLE_ROUTES[0], &m_CleMask)) {
      Fail(EXC_NOT_SUPPORTED, __LINE__, "unsupported setting for CLE pin");
      return;
    }
    // These are the idle levels of a NAND bus: ALE and CLE are active high and rest low, while CE,
    // WE and OE are active low and rest high.
    m_api->PinConfigSet(ale, PIN_MODE_CTRL, PIN_LOW);
    m_api->PinConfigSet(cle, PIN_MODE_CTRL, PIN_LOW);
    m_api->PinConfigSet(ce, PIN_MODE_CTRL, PIN_HIGH);
    m_api->PinConfigSet(we, PIN_MODE_STROBE, PIN_HIGH);
    m_api->PinConfigSet(oe, PIN_MODE_STROBE, PIN_HIGH);
  }
  SetALE(false);
  SetCLE(false);
}

void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
  if (m_bLegacy && pin == PIN_CE) {
    // In legacy mode CE is lowered only for the active DUTs but raised for all of them, so a
    // socket made inactive in between is still released.
    if (level == PIN_LOW)
      Modify32(m_CtrlPinReg, LM_Phapi::ActiveDUTMaskGet() & PIN4_CE_MASK, 0);
    else if (level == PIN_HIGH)
      Modify32(m_CtrlPinReg, 0, PIN4_CE_MASK);
    else
      Fail(EXC_CONFIG, __LINE__, nullptr);
    return;
  }
  m_api->PinSet(pin, level, 0, 0);
}

void NANDHardwareAPI::SetCLE(bool on) { Modify32(m_CtrlPinReg, m_CleMask, on ? m_CleMask : 0); }
void NANDHardwareAPI::SetALE(bool on) { Modify32(m_CtrlPinReg, m_AleMask, on ? m_AleMask : 0); }

// Sends a different address value to each socket in one bus cycle. The values wait in the
// per-socket registers, and a single gang write with ALE high clocks them in.
void NANDHardwareAPI::AddrWriteSet(const u16 addr[SOCKETS]) {
  for (int k = 0; k < SOCKETS; ++k) hwbus::Write16(m_SktAddrReg[k], addr[k]);
  // Saved so that the caller's enable setting can be put back once the cycle is over.
  const u16 saved = hwbus::Read16(m_AddrEnableReg);
  hwbus::Write16(m_AddrEnableReg, ADDR_ENABLE_ALL);
  SetALE(true);
  hwbus::Write16(m_GangSktPort, 0);
  SetALE(false);
  hwbus::Write16(m_AddrEnableReg, saved);
  for (int k = 0; k < SOCKETS; ++k) hwbus::Write16(m_SktAddrReg[k], 0);
}

// The cycles are the same whether the hardware's word-wise reading of the buffer applies or not:
// one gang write per byte, in buffer order.
void NANDHardwareAPI::DataWriteBuff8(const u8* buf, u32 n) {
  for (u32 i = 0; i < n; ++i) hwbus::Write16(m_GangSktPort, buf[i]);
}

void NANDHardwareAPI::DataWriteBuff16(const u16* buf, u32 n) {
  for (u32 i = 0; i < n; ++i) hwbus::Write16(m_GangSktPort, buf[i]);
}

namespace {

// Expected value to the compare port, mismatch mask from the gang port, for each element.
template <class T>
u16 PlainCompare(const T* buf, u32 n, u32 cmpPort, u32 gangPort) {
  u16 mismatch = 0;
  for (u32 i = 0; i < n; ++i) {
    // The expected value must be written before the gang read, which returns one mismatch bit per
    // socket. ORing keeps a bit set once its socket has differed, and the loop runs through the
    // whole buffer regardless.
    hwbus::Write16(cmpPort, buf[i]);
    mismatch |= hwbus::Read16(gangPort);
  }
  return mismatch;
}

// Compare with bit-error counting over 8 or 16 bits of each element.
template <class T>
u16 CountingCompare(const T* buf, u32 n, int allowed, u32 cmpPort, u32 gangPort, const u32 readBack[4],
                    u32 firstFail[4], int counts[4]) {
  // With 8-bit elements the upper half of the read-back value is ignored.
  constexpr u32 bits = sizeof(T) == 1 ? 0xFF : 0xFFFF;
  constexpr u32 INDEX_MASK = 0xFFFFFF;
  constexpr u32 COUNT_SHIFT = 24;
  // A negative allowance would fail every socket before any comparison; it means none allowed.
  if (allowed < 0) allowed = 0;
  int cnt[4] = {0, 0, 0, 0};
  if (firstFail)
    for (int k = 0; k < 4; ++k) firstFail[k] = 0;
  for (u32 i = 0; i < n; ++i) {
    hwbus::Write16(cmpPort, buf[i]);
    const u16 mismatch = hwbus::Read16(gangPort);
    if (!mismatch) continue;
    for (int k = 0; k < 4; ++k) {
      // A socket over its allowance is no longer counted, so its total stops at the element that
      // exceeded the limit and firstFail is written just once.
      if (!((mismatch >> k) & 1) || cnt[k] > allowed) continue;
      const u32 got = hwbus::Read16(readBack[k]);
      const u32 expected = hwbus::Read16(cmpPort);
      cnt[k] += int(BitsSet((got ^ expected) & bits));
      // The element index takes the low 24 bits and the error count the top byte. With none
      // allowed, one wrong bit in element 0 gives 0x01000000, which differs from the 0 that means
      // no failure.
      if (cnt[k] > allowed && firstFail) firstFail[k] = (i & INDEX_MASK) | u32(cnt[k]) << COUNT_SHIFT;
    }
  }
  u16 result = 0;
  for (int k = 0; k < 4; ++k) {
    if (counts) counts[k] = cnt[k];
    // Unlike the plain compare, a socket's bit is set only when its count exceeds the allowance; a
    // socket with exactly the allowed number of wrong bits passes.
    if (cnt[k] > allowed) result |= u16(1u << k);
  }
  return result;
}

}  // namespace

u16 NANDHardwareAPI::DataCompareBuff8(const u8* buf, u32 n) { return PlainCompare(buf, n, m_CmpPort, m_GangSktPort); }

u16 NANDHardwareAPI::DataCompareBuff16(const u16* buf, u32 n) { return PlainCompare(buf, n, m_CmpPort, m_GangSktPort); }

u16 NANDHardwareAPI::DataCompareBuff8(const u8* buf, u32 n, int allowed, u32 firstFail[SOCKETS],
                                      int counts[SOCKETS]) {
  return CountingCompare(buf, n, allowed, m_CmpPort, m_GangSktPort, m_ReadBackReg, firstFail, counts);
}

u16 NANDHardwareAPI::DataCompareBuff16(const u16* buf, u32 n, int allowed, u32 firstFail[SOCKETS]) {
  return CountingCompare(buf, n, allowed, m_CmpPort, m_GangSktPort, m_ReadBackReg, firstFail, nullptr);
}

// Applies to legacy mode only. The register 8 drive bits are on just for the one port access and
// are cleared after it. Without drive, the port is read for the bus cycle alone and the value is
// dropped.
void NANDHardwareAPI::SetDataPins(u16 value, bool drive) {
  if (!m_bLegacy) return;
  Modify32(m_CtrlPinReg, 0, PIN4_DATA_DRIVE);
  Modify32(m_PinDriveReg, 0, PIN8_DATA_DRIVE);
  if (drive)
    hwbus::Write16(m_GangSktPort, value);
  else
    (void)hwbus::Read16(m_GangSktPort);
  Modify32(m_PinDriveReg, PIN8_DATA_DRIVE, 0);
}

// The sector of a record's error bits by the sector structure; ok false when the record lies
// outside the page's sectors.
u32 NANDHardwareAPI::SectorOf(u32 record, u16 mainBytes, u32 autoSize, bool* ok) const {
  // The upper half of a record is an offset in bus words. Record 0x01080001 has offset 264: on an
  // 8-bit bus that is byte 264 in sector 0, on a 16-bit bus byte 528, which structure 0 puts in
  // sector 1.
  const u32 wordOff = record >> 16;
  const u32 unit = m_DataWidth / 8u;
  const u32 byteOff = wordOff * unit;
  *ok = true;
  switch (m_SectorStructure) {
    case 0:
      return byteOff / SECTOR_528;
    case 2:
      return byteOff / autoSize;
    case 1:
    case 3: {
      if (byteOff < mainBytes) return byteOff / SECTOR_BYTES;
      // The spare area in bytes past the main area; on a 16-bit bus the word offset can lie below
      // mainBytes here, which is no place in the spare area.
      if (wordOff < mainBytes) break;
      // The divisor cannot be 0: GetBitErrStatus passes either 528 or a size above 512, because it
      // shares out the page only when there are more spare bytes than sectors.
      const u32 spareSector = m_SectorStructure == 1 ? SPARE_PER_SECTOR : autoSize - SECTOR_BYTES;
      // With structure 1, an 8-bit bus and 2048 main bytes, offset 2080 lies 32 bytes into the
      // spare area and belongs to sector 2.
      return (wordOff - mainBytes) * unit / spareSector;
    }
    default:
      break;
  }
  *ok = false;
  return 0;
}

// Always returns the raw error register and, where records are supported, also adds their errors
// to counts by sector and socket. The counts are added to what is there, so the caller clears them
// first. The array needs one row per 512-byte main sector, and at least one.
u32 NANDHardwareAPI::GetBitErrStatus(u8 counts[][SOCKETS], u16 mainBytes, u16 spareBytes) {
  const u32 sectors = (mainBytes >> 9) & 0xFF;
  // Auto sector size: the page shared among its 512-byte main sectors. A main area smaller than
  // one sector has none to share it, and gets the 528-byte size too.
  const u32 autoSize = sectors && spareBytes > sectors ? (mainBytes + spareBytes) / sectors : SECTOR_528;
  const u32 reg = hwbus::Read32(m_BitErrReg);
  if (!m_bErrBitRecords || reg == 0 || !m_ErrBitsAllowedPerSector || !counts) return reg;
  if (m_SectorStructure >= SECTOR_STRUCTURES) {
    Fail(EXC_CONFIG, __LINE__, "!Not supported option of 'sector structure for error bits' !\n");
    return reg;
  }

  const u16 active = LM_Phapi::ActiveDUTMaskGet();
  // The register holds one byte per socket, and only active sockets are added: 0x00020103 with DUT
  // mask 0011 gives 3 + 1 = 4.
  u32 expected = 0;
  for (int k = 0; k < SOCKETS; ++k)
    if ((active >> k) & 1) expected += (reg >> (8 * k)) & 0xFF;
  if (!expected) return reg;
  dbgprintf("dwErrBRegValue = 0x%X\n", unsigned(reg));

  const u32 rows = sectors ? sectors : 1;
  u32 total = 0;
  // Records are read until they account for the expected number of errors. The fixed limit ends
  // the loop if they never do.
  for (u32 i = 0; i < ERR_RECORD_MAX && total < expected; ++i) {
    const u32 record = hwbus::Read32(m_ErrBitRecords + 4 * i);
    dbgprintf("ErrBRecord = 0x%X\n", unsigned(record));
    bool ok = false;
    const u32 sector = SectorOf(record, mainBytes, autoSize, &ok);
    for (int k = 0; k < SOCKETS; ++k) {
      // The low half of a record holds a four-bit error count for each socket, socket index 0
      // lowest.
      const u32 g = (record >> (4 * k)) & 0xF;
      if (!((active >> k) & 1) || !g) continue;
      // Added before the range check, so that a record outside the page still counts towards the
      // expected total; otherwise the loop would read on past the last record.
      total += g;
      // A record beyond the caller's sectors (the offset comes from the hardware) is not counted.
      if (!ok || sector >= rows) {
        dbgprintf("ErrBRecord 0x%X outside the page's %u sectors\n", unsigned(record), unsigned(rows));
        continue;
      }
      // Held at 255 so the byte cannot wrap: 250 + 10 stores 255 and not 4.
      const u32 sum = counts[sector][k] + g;
      counts[sector][k] = u8(sum > 0xFF ? 0xFF : sum);
    }
  }
  return reg;
}

void NANDHardwareAPI::RestoreHWDefaults() {
  if (!m_api) return;  // never initialised: nothing was changed
  LM_Phapi::SetNandLegacyMode(false);
  LM_Phapi::SetFPGAAccessWS(-1);
  m_api->HWModeSet(0);
  Modify16(m_NandModeReg, NANDMODE_LEGACY_PINS, 0);
  // The state machine is touched only where Initialize found an accelerated FPGA and kept its
  // speed-up flag.
  if (m_bSpeedUp) {
    SM_ResetSwitchMask();
    SM_Clear();
  }
}

void NANDHardwareAPI::ExtPinEnable(bool on) {
  if (!IsDUTSpecificCESupported()) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: IsDUTSpecificCESupported()==true");
    return;
  }
  if (!on) {
    Modify16(m_ModeReg, MODE_EXT_PINS_ON, 0);
    return;
  }
  // Register 5's external-pin groups and the external-pin register bits they enable.
  static const struct {
    u16 mode_bit;
    u32 pins;
  } GROUPS[] = {{0x4, 0xF0000}, {0x8, 0xF}, {0x10, 0xF0}, {0x20, 0xF00}, {0x40, 0xF000}, {0x8000, 0xF00000}};
  // The groups already chosen in register 5 decide the starting levels: mode bits 0x4 and 0x10
  // give 0xF0000 + 0xF0 = 0xF00F0. Pins of groups not chosen start low.
  const u16 mode = hwbus::Read16(m_ModeReg);
  u32 v = 0;
  for (const auto& g : GROUPS)
    if (mode & g.mode_bit) v |= g.pins;
  // Written before the enable bit, so the external pins come on with these levels and not with
  // whatever the register held.
  hwbus::Write32(m_ExtPinReg, v);
  Modify16(m_ModeReg, 0, MODE_EXT_PINS_ON);
}

// Changes one pin across the sockets picked by value, one bit per socket, and leaves the others as
// they are. PIN_EXT_226 set high with value 0x3 sets register bits 0x30.
void NANDHardwareAPI::ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, u8 value) {
  if (!IsDUTSpecificCESupported()) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: IsDUTSpecificCESupported()==true");
    return;
  }
  u32 shift = 0;
  switch (pin) {
    // Both names select the same group of four bits, so setting one also sets the other.
    case PIN_EXT_4:
    case PIN_CE:
      shift = 16;
      break;
    case PIN_EXT_26:
      shift = 20;
      break;
    case PIN_EXT_226:
      shift = 4;
      break;
    case PIN_EXT_227:
      shift = 8;
      break;
    case PIN_EXT_228:
      shift = 12;
      break;
    case PIN_EXT_225:
      shift = 0;
      break;
    default:
      Fail(EXC_ARG_RANGE, __LINE__, nullptr);
      break;
  }
  // Each pin has four bits, so value must stay within 0 to 15. A larger one reaches the next
  // group: 0x10 for PIN_EXT_226 lands on bit 8, which belongs to PIN_EXT_227.
  const u32 bits = u32(value) << shift;
  if (level == PIN_HIGH)
    Modify32(m_ExtPinReg, 0, bits);
  else if (level == PIN_LOW)
    Modify32(m_ExtPinReg, bits, 0);
  else
    Fail(EXC_ARG_RANGE, __LINE__, nullptr);
}
