/*
 * Gives static access to the FPGA's control registers and keeps the scratch memory, the socket
 * failure records, the millisecond clock and the paths for errors and log text. LMRegisterAPI
 * takes the firmware object and, until set-up has succeeded, runs Initialize, which stores the
 * register and port addresses in the single object theLM_Phapi, finds the board type and runs the
 * registered callbacks. Register bits are then changed by read-modify-write through Modify16 and
 * Modify32, which ignore an address that is still 0. The free functions at the end wrap the static
 * methods, and several of them run Initialize on demand.
 */
#include "LM_Phapi.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hwbus.h"
#include "ose.h"

namespace {

// PowerPC internal memory map: IMMR is special register 638; the memory controller's base and
// option registers of chip selects 0 and 3 sit at fixed offsets from it.
constexpr u32 SPR_IMMR = 638;
constexpr u32 IMMR_BR0 = 0x100;
constexpr u32 IMMR_OR0 = 0x104;
constexpr u32 IMMR_BR3 = 0x118;
constexpr u32 IMMR_OR3 = 0x11C;
// Only the top 12 bits of the base register are compared, so its lower bits do not affect the
// match.
constexpr u32 BR_BASE_MASK = 0xFFF00000;
constexpr u32 FPGA_BASE = 0xFA400000;  // where the FPGA's chip select is mapped
constexpr u32 OR_SCY_SHIFT = 4;        // option register bits 4-7: wait states
constexpr u32 OR_SCY_MASK = 0xF0;
constexpr u32 OR3_PATCH_BIT = 0x8000;

// FPGA register 6, socket control.
constexpr u16 SKTCTRL_ACTIVE_SHIFT = 12;  // bits 12-15 active-socket mask
constexpr u16 SKTCTRL_READ_SHIFT = 8;     // bits 8-9 read socket
constexpr u16 SKTCTRL_READ_MASK = 0x0300;
constexpr u16 SKTCTRL_BYTE_SWAP = 0x0800;
// FPGA register 5, mode.
constexpr u16 MODE_SINGLE_SKT = 0x0200;
constexpr u16 MODE_GNG_WS = 0x0080;
constexpr u16 MODE_OSC_OUT = 0x1000;
// FPGA register 26, NAND mode.
constexpr u16 NANDMODE_LEGACY = 0x0010;
constexpr u16 NANDMODE_ADDR_SHIFT = 0x0002;
constexpr u16 NANDMODE_ADDR_SHIFT32 = 0x0400;
constexpr u32 OSC_OFF_BIT = 0x80000000;
constexpr u32 OSC_FREQ_SHIFT = 16;
constexpr u32 OSC_FREQ_MASK = 0x00FF0000;
constexpr u16 SCOPE_BIT = 0x0080;
constexpr u32 SCOPE_REG_OFFSET = 0xC;  // in the 64 KB page of register 6

constexpr size_t POST_SLICE = 85;

// The file name is copied, cut to 99 characters, so the caller's string need not outlive the
// record.
struct MallocInfo {
  void* p;
  int line;
  char file[100];
};
// Null before the LM_Phapi constructor and after its destructor; the three malloc functions test
// for that and then record, remove and list nothing.
std::vector<MallocInfo>* g_malloc_info = nullptr;

// Clears first and sets afterwards, so a field is replaced by passing its mask as clear and its
// new value as set: 0x1100 with clear 0x0300 and set 0x0200 becomes 0x1200.
void Modify16(u32 addr, u16 clear, u16 set) {
  if (!addr) return;
  hwbus::Write16(addr, u16((hwbus::Read16(addr) & ~clear) | set));
}

void Modify32(u32 addr, u32 clear, u32 set) {
  if (!addr) return;
  hwbus::Write32(addr, (hwbus::Read32(addr) & ~clear) | set);
}

}  // namespace

FlashProgAPI* LM_Phapi::m_flashapi_p = nullptr;
u8 LM_Phapi::m_initialized = 0;
BadBlockMgr* LM_Phapi::m_BBMgr_p = nullptr;
alignas(8) u8 LM_Phapi::PsHeapBuff[LM_Phapi::SCRATCH_BYTES];
// Block boundaries: block i runs from entry i to entry i + 1, hence one entry more than the
// largest number of blocks.
u32 LM_Phapi::pPsElements[LM_Phapi::SCRATCH_MAX_BLOCKS + 1];
u32 LM_Phapi::pPSCurPtrNum = 0;
void (*LM_Phapi::InitializeCallBacks[LM_Phapi::MAX_INIT_CALLBACKS])();
u32 LM_Phapi::nNumInitCB = 0;
int LM_Phapi::m_teardown_depth = 0;
u32 LM_Phapi::m_last_clock = 0;
u32 LM_Phapi::m_clock_wraps = 0;
// Constructed by the module's first static initialiser, before any scheme registers.
LM_Phapi LM_Phapi::theLM_Phapi __attribute__((init_priority(101)));

LM_Phapi::LM_Phapi() {
  for (SocketFailRecord& r : m_fail) r = {AlgorithmTypes::NO_OP, 0};
  g_malloc_info = new std::vector<MallocInfo>();
}

LM_Phapi::~LM_Phapi() {
  delete g_malloc_info;
  g_malloc_info = nullptr;
}

// Only a recognised board sets m_initialized. On an unknown one the addresses are already stored,
// but the callbacks are not run and the next caller that finds m_initialized at 0 tries again.
void LM_Phapi::Initialize() {
  FlashProgAPI* api = m_flashapi_p;
  if (!api) {
    dbgprintf("LM_Phapi::Initialize: no firmware object registered\n");
    return;
  }
  LM_Phapi& s = theLM_Phapi;
  s.m_sktctrl_reg = api->FPGARegAddrGet(6);
  s.m_mode_reg = api->FPGARegAddrGet(5);
  s.m_nandmode_reg = api->FPGARegAddrGet(26);
  s.m_version_reg = api->FPGARegAddrGet(12);
  s.m_scope_reg = (s.m_sktctrl_reg & 0xFFFF0000u) + SCOPE_REG_OFFSET;
  s.m_single_port = api->SingleSktBaseAddrGet();
  s.m_gang_port = api->GangSktBaseAddrGet();
  s.m_cmp_value_reg = api->GangCmpBaseAddrGet();
  s.m_cmp_mask_reg = api->ExtBaseAddrGet();
  s.m_osc_enable_reg = api->FPGARegAddrGet(8);
  s.m_osc_freq_reg = api->FPGARegAddrGet(21);

  // The low half of IMMR identifies the processor and is not part of the base address.
  const u32 immr = hwbus::SprRead(SPR_IMMR) & 0xFFFF0000u;
  if ((hwbus::Read32(immr + IMMR_BR3) & BR_BASE_MASK) == FPGA_BASE) {
    s.m_board_type = BOARD_FPGA_CS3;
    // Kept as the value that SetFPGAAccessWS(-1) puts back.
    s.m_saved_ws = (hwbus::Read32(immr + IMMR_OR3) & OR_SCY_MASK) >> OR_SCY_SHIFT;
  } else if ((hwbus::Read32(immr + IMMR_BR0) & BR_BASE_MASK) == FPGA_BASE) {
    s.m_board_type = BOARD_FPGA_CS0;
    s.m_saved_ws = (hwbus::Read32(immr + IMMR_OR0) & OR_SCY_MASK) >> OR_SCY_SHIFT;
  } else {
    s.m_board_type = BOARD_UNKNOWN;
    ExceptionThrow(EXC_BOARD_TYPE, __LINE__, LM_SRC_FILE, "unable to determine Controller Board type");
    return;
  }

  u32 debug = 0;
  if (api->SFValueGet("Debug Messages in Eventlog", &debug)) s.m_debug_msgs = debug != 0;

  SocketFailStatusClear();
  // Set before the callbacks run, so that one of them calling ExcErrorMsg or Post2EvtLog does not
  // start Initialize again.
  m_initialized = 1;
  for (u32 i = 0; i < nNumInitCB; ++i) {
    dbgprintf("LM_Phapi: InitializeCallBack_%i\n", int(i));
    InitializeCallBacks[i]();
  }
}

// Once initialised, a further registration replaces only the pointer; the addresses read from the
// earlier object stay in use.
void LM_Phapi::LMRegisterAPI(FlashProgAPI* p) {
  if (!p) return;
  m_flashapi_p = p;
  if (!m_initialized) Initialize();
}

u16 LM_Phapi::ActiveDUTMaskGet() {
  if (!theLM_Phapi.m_sktctrl_reg) return 0;
  return u16((hwbus::Read16(theLM_Phapi.m_sktctrl_reg) >> SKTCTRL_ACTIVE_SHIFT) & 0xF);
}

// Hands out scratch memory as a stack: each block starts where the previous one ends, and blocks
// must be freed in reverse order.
void* LM_Phapi::AlignedBufGet(u32 size) {
  // Boundaries are byte offsets into PsHeapBuff, which is itself aligned: offset 0 is boundary 0.
  if (pPSCurPtrNum == 0) pPsElements[0] = 0;
  if (pPSCurPtrNum >= SCRATCH_MAX_BLOCKS) {
    ExceptionThrow(EXC_SCRATCH_MEM, __LINE__, LM_SRC_FILE, "too many elements allocated");
    return nullptr;
  }
  // Even an empty request takes four bytes, so no two live blocks share a start address, which
  // AlignedBufFree uses to recognise the top block.
  if (size == 0) size = 1;
  const u64 start = pPsElements[pPSCurPtrNum];
  // Computed in 64 bits so that a huge size cannot wrap round and pass the limit check. The end is
  // rounded up to a multiple of 4: start 8 and size 5 end at 16.
  const u64 end = (start + u64(size) + 3) & ~u64(3);
  if (end > SCRATCH_BYTES) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "unable to alloc %d bytes", int(size));
    ExceptionThrow(EXC_SCRATCH_MEM, __LINE__, LM_SRC_FILE, msg);
    return nullptr;
  }
  pPsElements[++pPSCurPtrNum] = u32(end);
  return PsHeapBuff + start;
}

void LM_Phapi::AlignedBufFree(void* p) {
  if (pPSCurPtrNum == 0) return;
  // Only the most recent block can go back; any other pointer means an owner's release order is
  // wrong, and releasing the top block anyway would pull memory from under a live object.
  if (static_cast<u8*>(p) != PsHeapBuff + pPsElements[pPSCurPtrNum - 1]) {
    ExceptionThrow(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: AlignedBufFree of the most recent block");
    return;
  }
  --pPSCurPtrNum;
}

void LM_Phapi::SetFPGAAccessWS(int ws) {
  LM_Phapi& s = theLM_Phapi;
  if (s.m_board_type == BOARD_UNKNOWN) {
    ExceptionThrow(EXC_BOARD_TYPE, __LINE__, LM_SRC_FILE, "unknown Controller Board type");
    return;
  }
  // -1 selects the wait states found by Initialize. Any other value has to fit the four-bit field,
  // 0 to 15.
  const s64 value = ws == -1 ? s64(s.m_saved_ws) : s64(ws);
  if (value < 0 || value > 15) {
    ExceptionThrow(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  const u32 immr = hwbus::SprRead(SPR_IMMR) & 0xFFFF0000u;
  const u32 or_addr = immr + (s.m_board_type == BOARD_FPGA_CS3 ? IMMR_OR3 : IMMR_OR0);
  u32 orv = (hwbus::Read32(or_addr) & ~OR_SCY_MASK) | (u32(value) << OR_SCY_SHIFT);
  if (s.m_board_type == BOARD_FPGA_CS3 && (orv & OR3_PATCH_BIT)) {
    dbgprintf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
    orv &= ~OR3_PATCH_BIT;
  }
  hwbus::Write32(or_addr, orv);
}

void LM_Phapi::SetNandLegacyMode(bool on) {
  Modify16(theLM_Phapi.m_nandmode_reg, NANDMODE_LEGACY, on ? NANDMODE_LEGACY : 0);
}

// Bit k of mask stands for record k. A later failure replaces the one already held for that
// socket.
void LM_Phapi::SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 mask, u64 address) {
  for (int k = 0; k < MAX_SOCKET_NUM; ++k)
    if (mask & (1u << k)) theLM_Phapi.m_fail[k] = {op, address};
}

void LM_Phapi::SocketFailStatusClear() {
  for (SocketFailRecord& r : theLM_Phapi.m_fail) r = {AlgorithmTypes::NO_OP, 0};
}

// With dut out of range neither output is written, so the caller must not rely on them after the
// error.
void LM_Phapi::SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E* op, u64* address) {
  if (dut < 0) {
    ExceptionThrow(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: nDUT>=0");
    return;
  }
  if (dut >= MAX_SOCKET_NUM) {
    ExceptionThrow(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: nDUT<MAX_SOCKET_NUM");
    return;
  }
  *op = theLM_Phapi.m_fail[dut].op;
  *address = theLM_Phapi.m_fail[dut].address;
}

// The firmware gets the error only when it is registered and no teardown is running; otherwise the
// text goes to the debug console and the result is 0.
u32 LM_Phapi::ExceptionThrow(u32 code, u16 line, const char* file, const char* message) {
  if (m_flashapi_p && !InTeardown()) return m_flashapi_p->ExceptionThrow(code, line, file, message);
  if (message)
    dbgprintf("Error at %s line %d: %s\n", file, int(line), message);
  else
    dbgprintf("Error at %s line %d\n", file, int(line));
  return 0;
}

u16 LM_Phapi::FPGAVerGet() {
  if (!theLM_Phapi.m_version_reg) return 0;
  return u16(hwbus::Read32(theLM_Phapi.m_version_reg) & 0xFFFF);
}

void LM_Phapi::EnableHWByteSwap(bool on) {
  Modify16(theLM_Phapi.m_sktctrl_reg, SKTCTRL_BYTE_SWAP, on ? SKTCTRL_BYTE_SWAP : 0);
}

// The register bit's sense depends on the byte swap: with swap on it is set to enable the shift,
// with swap off it is set to disable it. Call EnableHWByteSwap first, since a later change of swap
// does not update this bit.
void LM_Phapi::EnableAddressShift(bool on) {
  if (!theLM_Phapi.m_sktctrl_reg) return;
  const bool swap = (hwbus::Read16(theLM_Phapi.m_sktctrl_reg) & SKTCTRL_BYTE_SWAP) != 0;
  Modify16(theLM_Phapi.m_nandmode_reg, NANDMODE_ADDR_SHIFT, on == swap ? NANDMODE_ADDR_SHIFT : 0);
}

// Both shift bits are cleared in the same write, so a mode other than 0 or 1 leaves both off.
void LM_Phapi::Set32BitAddressShift(int mode) {
  u16 set = 0;
  if (mode == 1) set = NANDMODE_ADDR_SHIFT32;
  if (mode == 0) set = NANDMODE_ADDR_SHIFT;
  Modify16(theLM_Phapi.m_nandmode_reg, NANDMODE_ADDR_SHIFT | NANDMODE_ADDR_SHIFT32, set);
}

// The two-bit field 0..3 becomes DUT 1..4. The number is filled in for gang mode too; the result
// tells whether single-socket mode is on.
bool LM_Phapi::ActiveReadDUTGet(u16* dut) {
  if (!theLM_Phapi.m_sktctrl_reg) return false;
  *dut = u16(((hwbus::Read16(theLM_Phapi.m_sktctrl_reg) & SKTCTRL_READ_MASK) >> SKTCTRL_READ_SHIFT) + 1);
  return (hwbus::Read16(theLM_Phapi.m_mode_reg) & MODE_SINGLE_SKT) != 0;
}

// Sockets are numbered against the DUTs, so the four bits are mirrored: DUT mask 0011 becomes
// socket mask 1100.
u16 LM_Phapi::ActiveSocketMaskGet() {
  const u16 m = ActiveDUTMaskGet();
  return u16(((m & 1) << 3) | ((m & 2) << 1) | ((m & 4) >> 1) | ((m & 8) >> 3));
}

// The same mirroring for a number: DUT 1 is socket 4. Before set-up the DUT stays 0, giving socket
// 5 and false.
bool LM_Phapi::ActiveReadSocketGet(u16* socket) {
  u16 dut = 0;
  const bool single = ActiveReadDUTGet(&dut);
  *socket = u16(5 - dut);
  return single;
}

void LM_Phapi::SetGNGWSBit(bool on) { Modify16(theLM_Phapi.m_mode_reg, MODE_GNG_WS, on ? MODE_GNG_WS : 0); }

// Switching on opens the output last, after the oscillator is enabled and its frequency set;
// switching off closes the output first.
void LM_Phapi::OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E freq) {
  LM_Phapi& s = theLM_Phapi;
  if (on) {
    Modify32(s.m_osc_enable_reg, OSC_OFF_BIT, 0);
    Modify32(s.m_osc_freq_reg, OSC_FREQ_MASK, (u32(freq) << OSC_FREQ_SHIFT) & OSC_FREQ_MASK);
    Modify16(s.m_mode_reg, 0, MODE_OSC_OUT);
  } else {
    Modify16(s.m_mode_reg, MODE_OSC_OUT, 0);
    Modify32(s.m_osc_enable_reg, 0, OSC_OFF_BIT);
  }
}

void LM_Phapi::SetGangSktMode(u16 mask) {
  if (mask >= 16) {
    ExceptionThrow(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  Modify16(theLM_Phapi.m_mode_reg, MODE_SINGLE_SKT, 0);
  Modify16(theLM_Phapi.m_sktctrl_reg, 0xF000, u16(mask << SKTCTRL_ACTIVE_SHIFT));
}

// DUT 0 is allowed and selects single-socket mode with no socket active. DUT 3 writes read field 2
// and active bit 14, together 0x4200.
void LM_Phapi::SetSingleSktMode(u16 dut) {
  if (dut >= 5) {
    ExceptionThrow(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  Modify16(theLM_Phapi.m_mode_reg, 0, MODE_SINGLE_SKT);
  u16 set = 0;
  if (dut >= 1) set = u16(((dut - 1) << SKTCTRL_READ_SHIFT) | (1u << (SKTCTRL_ACTIVE_SHIFT + dut - 1)));
  Modify16(theLM_Phapi.m_sktctrl_reg, u16(0xF000 | SKTCTRL_READ_MASK), set);
}

void LM_Phapi::ScopePinSet(bool on) { Modify16(theLM_Phapi.m_scope_reg, SCOPE_BIT, on ? SCOPE_BIT : 0); }

u32 LM_Phapi::SingleSktBaseAddrGet() { return theLM_Phapi.m_single_port; }
u32 LM_Phapi::GangSktBaseAddrGet() { return theLM_Phapi.m_gang_port; }

// The microsecond counter wraps about every 71.6 minutes, and each wrap adds 4294967 ms: a reading
// of 5000 after one wrap gives 4294972. A wrap is seen only as a reading below the last one, so
// this has to be called at least once per period.
u32 LM_Phapi::ClockMS() {
  const u32 now = ose::get_systime_us();
  if (now < m_last_clock) ++m_clock_wraps;
  m_last_clock = now;
  return now / 1000 + m_clock_wraps * 4294967u;
}

// Register callbacks before Initialize reaches its loop, which runs them in the order added. The
// count is constant-initialised, so static initialisers may call this.
void LM_Phapi::InitCallbackSet(void (*cb)()) {
  if (nNumInitCB >= MAX_INIT_CALLBACKS) {
    dbgprintf("LM_Phapi::InitCallbackSet: Max exceeded\n");
    return;
  }
  InitializeCallBacks[nNumInitCB++] = cb;
}

// Code running inside Initialize before m_initialized is set must call LM_Phapi::ExceptionThrow
// directly; coming through here would enter Initialize again.
u32 ExcErrorMsg(u32 code, u16 line, const char* file, const char* message) {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  return LM_Phapi::ExceptionThrow(code, line, file, message);
}

// Posts the text line by line. It works on a copy because the line ends are overwritten with
// terminators.
void Post2EvtLog(const char* text) {
  if (!text) return;
  FlashProgAPI* api = LM_Phapi::m_flashapi_p;
  std::vector<char> copy(text, text + std::strlen(text) + 1);
  char* rest = copy.data();
  bool more = true;
  while (more) {
    char* end = std::strchr(rest, '\n');
    // A carriage return counts as a line end only when no line feed is left in the remaining text.
    if (!end) end = std::strchr(rest, '\r');
    more = end != nullptr;
    char* next = nullptr;
    if (more) {
      // A carriage return right before the line feed belongs to the line end (CR LF text).
      for (char* p = end; p > rest && p[-1] == '\r'; --p) p[-1] = '\0';
      // Skips the whole run of line ends, so blank lines are not posted.
      next = end;
      while (*next == '\n' || *next == '\r') *next++ = '\0';
    }
    size_t len = std::strlen(rest);
    if (len) {
      if (api && !LM_Phapi::m_initialized) LM_Phapi::Initialize();
      char slice[POST_SLICE + 1];
      const char* p = rest;
      while (len > 0) {
        // A long line is posted in pieces: 200 characters go out as 85, 85 and 30.
        const size_t n = len > POST_SLICE ? POST_SLICE : len;
        std::memcpy(slice, p, n);
        slice[n] = '\0';
        if (api)
          api->Post2EvtLog(slice);
        else
          dbgprintf("%s\n", slice);
        p += n;
        len -= n;
      }
    }
    if (more) rest = next;
  }
}

u16 ActiveDUTMaskGet() {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  return LM_Phapi::ActiveDUTMaskGet();
}

u16 ActiveSocketMaskGet() { return LM_Phapi::ActiveSocketMaskGet(); }

u32 SysEvtChk() {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  FlashProgAPI* api = LM_Phapi::m_flashapi_p;
  return api ? api->SysEvtChk() : 0;
}

void ScopePinSet(bool on) { LM_Phapi::ScopePinSet(on); }
u32 SingleSktBaseAddrGet() { return LM_Phapi::SingleSktBaseAddrGet(); }
u32 GangSktBaseAddrGet() { return LM_Phapi::GangSktBaseAddrGet(); }

// The buffer is static, so it takes no stack but is shared by all calls. Text beyond 999
// characters is cut off.
void orra_printf(const char* format, ...) {
  static char buffer[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (LM_Phapi::m_initialized && LM_Phapi::DebugMessagesGet())
    Post2EvtLog(buffer);
  else
    dbgprintf("%s", buffer);
}

void AddMallocInfo(void* p, int line, const char* file) {
  if (!g_malloc_info) return;
  MallocInfo info{p, line, {}};
  std::snprintf(info.file, sizeof info.file, "%s", file ? file : "");
  g_malloc_info->push_back(info);
}

// Removes the first record with this pointer; a pointer that was not recorded is ignored.
void RemoveMallocInfo(void* p) {
  if (!g_malloc_info) return;
  for (auto it = g_malloc_info->begin(); it != g_malloc_info->end(); ++it)
    if (it->p == p) {
      g_malloc_info->erase(it);
      return;
    }
}

void DumpMallocInfo() {
  dbgprintf("DumpMallocInfo:\n");
  if (!g_malloc_info) return;
  for (const MallocInfo& m : *g_malloc_info)
    dbgprintf("MALLOC: p=0x%X, %s line %d\n", unsigned(reinterpret_cast<uintptr_t>(m.p)), m.file, m.line);
}
