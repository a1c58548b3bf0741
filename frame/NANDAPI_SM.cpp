// NANDHardwareAPI: the FPGA page state machine, the Nand-RL streaming engine and the self-tests of
// the accelerated FPGAs.
#include <cstdio>
#include <cstdlib>

#include "ExcCodes.h"
#include "LM_Phapi.h"
#include "NANDAPI.h"
#include "NANDAPI_hw.h"
#include "ose.h"

using namespace nandhw;

namespace {

constexpr u16 FPGA_ACCEL_A = 0xF110;
constexpr u16 FPGA_ACCEL_B = 0xF111;
constexpr u16 FPGA_ACCEL_ERRBITS = 0xF116;
constexpr u8 BUSYWAIT_MIN_REVISION = 6;  // 0xF110 and 0xF111 take the busy-poll delay from here
constexpr u32 CLOCKS_PER_US = 48;        // the state machine's clock, 48 MHz

// Second-bank offsets and half page-RAM sizes by bus width.
constexpr u32 BANK2_8BIT_RAM3 = 0x4000, BANK2_8BIT = 0x1000, BANK2_16BIT_RAM3 = 0x1000, BANK2_16BIT = 0x800;
// These are start offsets in bus units: half of the Nand-RL page RAM is 9216 bytes, which is 4608
// words on a 16-bit bus. SM_Transfer writes the chosen one to the start-address register for
// two-bank transfers.
constexpr u32 HALF_RAM_8BIT = 9216, HALF_RAM_16BIT = 4608;

constexpr u32 PROG_RESULT_READS = 1000001;
constexpr u32 VER_RESULT_READS = 100001;
constexpr u8 RESULT_ALL_SOCKETS = 0xFF;
constexpr u32 TIMEOUT_BOTH_NIBBLES = 17;  // mask x 17: the socket mask in both nibbles
// A timer tick comes within microseconds; this many reads without one means the timer is stopped.
constexpr u32 TCN1_TICK_READS = 100000;

constexpr u32 MS_BUSY_CHECKS = 10;
constexpr u32 MS_ADDR_CHECKS = 10000;
constexpr u32 MS_ADDR_IGNORED = 0x7;
constexpr u32 MS_WAIT_READS = 750000;
constexpr int DEFAULT_STREAM_PAGES = 16;

constexpr u32 CHUNK_WORDS = 64;  // bus runs move through a small buffer (the process stack is small)

void Fail(u32 code, u16 line, const char* message) { ExcErrorMsg(code, line, LM_SRC_FILE, message); }

// Packs four bytes with the first one on top, whatever the processor's byte order: 12 34 56 78
// gives 0x12345678.
u32 WordAt(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

// Writes words f(0), f(1), ... to consecutive bus words starting at addr.
template <class F>
void WriteWords(u32 addr, u32 words, F f) {
  u32 chunk[CHUNK_WORDS];
  for (u32 w = 0; w < words;) {
    // Full chunks go first and the remainder last, so 150 words move as 64, 64 and 22. The
    // generator gets the index within the whole run (w + i), not within the chunk.
    const u32 n = words - w < CHUNK_WORDS ? words - w : CHUNK_WORDS;
    for (u32 i = 0; i < n; ++i) chunk[i] = f(w + i);
    hwbus::WriteBlock32(addr + 4 * w, chunk, n);
    w += n;
  }
}

// True when the bus words at addr read f(0), f(1), ...
template <class F>
bool WordsMatch(u32 addr, u32 words, F f) {
  u32 chunk[CHUNK_WORDS];
  for (u32 w = 0; w < words;) {
    const u32 n = words - w < CHUNK_WORDS ? words - w : CHUNK_WORDS;
    hwbus::ReadBlock32(addr + 4 * w, chunk, n);
    // Stops at the first difference, so the rest of the run is not read after a mismatch.
    for (u32 i = 0; i < n; ++i)
      if (chunk[i] != f(w + i)) return false;
    w += n;
  }
  // Also the answer for a run of zero words, since nothing was compared.
  return true;
}

}  // namespace

void NANDHardwareAPI::SetFPGADefaults() {
  const u32 regs[] = {m_SM_CONFIG_REG, m_SM_COUNT_REG, m_SM_SWITCH_REG[0], m_SM_SWITCH_REG[1], m_SM_SWITCH_REG[2],
                      m_PinRoutingReg};
  for (u32 r : regs) hwbus::Write32(r, 0);
  // The state machine is reset only after its configuration, count and switch registers are zero.
  // The read-back below comes last, so it also covers what SM_Clear and ExtPinEnable leave in
  // these registers.
  SM_Clear();
  if (IsDUTSpecificCESupported()) ExtPinEnable(false);
  for (u32 r : regs)
    if (hwbus::Read32(r) != 0) {
      Fail(EXC_ASSERT, __LINE__, "SetFPGADefaults: Register reset fail");
      return;
    }
}

// Turns the chip's parameters into the configuration and count registers and the bus-width members
// that later transfers use. Five address bytes, two-byte read, an 8-bit bus and two wait states
// give 5 | 0x10 | 0x300 | 0x2000 = 0x2315. An unsupported width is refused before any register or
// member changes. The extra bus cycles clear the first word of the page RAM, so page data has to
// be loaded after this call.
void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* p) {
  const bool ram3 = m_FPGARevision > 3;
  u32 c = (p->NumAddrBytes & CFG_ADDR_BYTES) | (p->TwoByteReadCmd ? CFG_TWO_BYTE_READ : 0);
  if (p->DataWidth == 8) {
    m_DataMask = 0xFF;
    m_SecondBankSize = ram3 ? BANK2_8BIT_RAM3 : BANK2_8BIT;
    m_HalfPageRamSize = HALF_RAM_8BIT;
    c |= CFG_BUS_8;
  } else if (p->DataWidth == 16) {
    m_DataMask = 0xFFFF;
    m_SecondBankSize = ram3 ? BANK2_16BIT_RAM3 : BANK2_16BIT;
    m_HalfPageRamSize = HALF_RAM_16BIT;
    c |= CFG_BUS_16;
  } else {
    Fail(EXC_ASSERT, __LINE__, "unsupported data width");
    return;
  }
  m_DataWidth = u8(p->DataWidth);

  // The field is three bits wide, so wait states 0 to 7 fit; the mask keeps a larger number from
  // spilling into the bits above.
  c |= (p->WaitStates << CFG_WAIT_SHIFT) & CFG_WAIT_MASK;
  hwbus::Write32(m_SM_CONFIG_REG, c);
  hwbus::Write32(m_PageRam, 0);  // another bus cycle between the write and its read-back
  if (hwbus::Read32(m_SM_CONFIG_REG) != c) {
    Fail(EXC_ASSERT, __LINE__, "SM_COUNT_REG verify fail");
    return;
  }
  // Only the low 16 bits carry the count. The bits above hold the two-bank flag and second-bank
  // size, which SM_Transfer adds when it needs them.
  const u32 count = p->PageSize & COUNT_MASK;
  hwbus::Write32(m_SM_COUNT_REG, count);
  hwbus::Write32(m_PageRam, 0);
  if (hwbus::Read32(m_SM_COUNT_REG) != count) {
    Fail(EXC_ASSERT, __LINE__, "m_SM_START_ADDR_REG verify fail");
    return;
  }
  const u32 cfg = hwbus::Read32(m_SM_CONFIG_REG);
  dbgprintf("NandAPI params: PageSize=%d\tNumAddrBytes=%d\tTwoByteReadCmd=%d\tWaitStates=%d\n",
            int(hwbus::Read32(m_SM_COUNT_REG) & COUNT_MASK), int(cfg & CFG_ADDR_BYTES),
            int((cfg & CFG_TWO_BYTE_READ) != 0), int((cfg & CFG_WAIT_MASK) >> CFG_WAIT_SHIFT));

  const bool busyWait = m_bSpeedUp && (m_FPGAVersion == FPGA_ACCEL_ERRBITS ||
                                       ((m_FPGAVersion == FPGA_ACCEL_A || m_FPGAVersion == FPGA_ACCEL_B) &&
                                        m_FPGARevision >= BUSYWAIT_MIN_REVISION));
  if (busyWait) {
    // The register counts clock cycles, not microseconds: a delay of 10 us is written as 480.
    hwbus::Write32(m_SM_BUSYWAIT_REG, p->uSdelayBusyPoll * CLOCKS_PER_US);
    dbgprintf("*m_SM_BUSYWAIT_REG = #%d(clks at 48Mhz)\n", int(hwbus::Read32(m_SM_BUSYWAIT_REG)));
  } else if (p->uSdelayBusyPoll) {
    dbgprintf("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%d!!!!!\n",
              int(p->uSdelayBusyPoll));
  }
}

// Full reset of the state machine: raise the reset bit, hold it for a timer tick, drop it, then
// check that the control, compare and bit-error registers read zero. The checks form one chain, so
// only the first failure is reported.
void NANDHardwareAPI::SM_Clear() {
  Modify32(m_SM_CTRL_REG, 0, CTRL_RESET);
  // Hold the reset for one tick of timer 1, coping with its wrap from 0xFFFF to 0.
  const u16 start = hwbus::Read16(TCN1_ADDR);
  u32 reads = 0;
  while (hwbus::Read16(TCN1_ADDR) == start) {
    if (++reads >= TCN1_TICK_READS) {
      Fail(EXC_ASSERT, __LINE__, "Clear: timer TCN1 not running");
      return;
    }
  }
  // Writes the whole register rather than just dropping the reset bit, so the input selection made
  // by RL_DataInputSel goes back to 0 too. SM_ResetPulse, in contrast, keeps it.
  hwbus::Write32(m_SM_CTRL_REG, 0);
  hwbus::Write32(m_SM_COUNT_REG, 0);
  const u32 ctrl = hwbus::Read32(m_SM_CTRL_REG);
  if (ctrl & CTRL_BUSY)
    Fail(EXC_ASSERT, __LINE__, "Clear: SM busy fail");
  else if (ctrl)
    Fail(EXC_ASSERT, __LINE__, "Clear: SM reset failed");
  else if (hwbus::Read32(m_SM_COMP_Q_REG))
    Fail(EXC_ASSERT, __LINE__, "Clear: Compare result reset failed");
  else if (hwbus::Read32(m_BitErrReg))
    Fail(EXC_ASSERT, __LINE__, "Clear: BitError result reset failed");
}

void NANDHardwareAPI::SM_SetNandAddr(const u32 words[5], bool bank2) {
  // The address RAM has 16 words, and the second bank's address starts at word 8, 32 bytes in. The
  // five words therefore land in words 0 to 4 or 8 to 12 and the two sets don't overlap.
  hwbus::WriteBlock32(m_AddrRam + (bank2 ? 4 * ADDR_BANK2_WORD : 0), words, 5);
}

void NANDHardwareAPI::SM_SetInterleavedVerify(bool on) {
  Modify32(m_SM_CONFIG_REG, CFG_INTERLEAVED_VERIFY, on ? CFG_INTERLEAVED_VERIFY : 0);
}

void NANDHardwareAPI::CopyData2BRAM(const u8* buf, bool spare, u32 n) {
  // Nand-RL mode counts as having page RAM 3 whatever the revision, because its spare bank is the
  // second half of its own page RAM.
  const bool rl = m_bNandRl;
  const bool ram3 = rl || m_FPGARevision > 3;
  // Each bank holds one page: half the Nand-RL page RAM, a page RAM of its own, or without page
  // RAM 3 the two halves of the first 8 KB.
  const u32 bank = rl ? HALF_RAM_8BIT : ram3 ? PAGE_RAM_BANK_BYTES : LOW_REV_SPARE_OFFSET;
  // The limit is 9216, 8192 or 4096 bytes. Without page RAM 3, a longer main-bank copy would run
  // into the spare bank that starts at byte 4096.
  if (n > bank) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: nBytes<=BRAM bank size");
    return;
  }
  const u32 dst = spare ? (ram3 ? m_PageRam3 : m_PageRam + LOW_REV_SPARE_OFFSET) : m_PageRam;
  const u32 whole = n / 4;
  hwbus::WriteBytes32(dst, buf, whole);
  if (n % 4) {
    // The last word from the bytes that are there; the rest of it is padding.
    u8 tail[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // With n = 10, two whole words are already written and this picks up bytes 8 and 9; the last
    // two bytes stay 0xFF, the value that leaves NAND cells unprogrammed.
    for (u32 i = 0; i < n % 4; ++i) tail[i] = buf[4 * whole + i];
    hwbus::Write32(dst + 4 * whole, WordAt(tail));
  }
}

// Loads the three pin masks first and then selects the input and the multiplexer. RL_DataInputSel
// accepts 0 or 1 and RL_SetBRAM_Mux accepts 0 or 2; another value is reported there and leaves
// that selection as it was, with the masks already set. SM_ResetSwitchMask undoes all of it.
void NANDHardwareAPI::SM_SetSwitchMask(int mux, int input) {
  hwbus::Write32(m_SM_SWITCH_REG[0], m_DataMask);
  hwbus::Write32(m_SM_SWITCH_REG[1], m_PinRoleMask);
  hwbus::Write32(m_SM_SWITCH_REG[2], m_StrobeKindMask);
  RL_DataInputSel(input);
  RL_SetBRAM_Mux(mux);
}

void NANDHardwareAPI::SM_ResetSwitchMask() {
  for (u32 r : m_SM_SWITCH_REG) hwbus::Write32(r, 0);
  RL_DataInputSel(0);
  RL_SetBRAM_Mux(0);
}

// Common start of program and compare runs. It returns as soon as the start bit is set; the
// matching GetResult method waits for the end. The busy bit is not looked at here, unlike in
// RL_StartOp, so the caller must know that the machine is idle.
void NANDHardwareAPI::SM_Transfer(u32 n, bool twoBanks, u32 startBit) {
  u32 count = n & COUNT_MASK;
  // The shift binds before the OR. For 2112 bytes (0x840) and a second-bank size of 0x4000 the
  // register gets 0x60000840: size in bit 30, two-bank flag in bit 29, count below.
  if (twoBanks) count |= COUNT_TWO_BANKS | m_SecondBankSize << COUNT_BANK2_SHIFT;
  hwbus::Write32(m_SM_COUNT_REG, count);
  if (m_bNandRl) hwbus::Write32(m_SM_START_ADDR_REG, twoBanks ? m_HalfPageRamSize : 0);
  // The start bit has to come last, because count and start address must be in place when the
  // machine begins to run.
  Modify32(m_SM_CTRL_REG, 0, startBit);
}

void NANDHardwareAPI::SM_DataWriteBuff8(u32 n, bool twoBanks) { SM_Transfer(n, twoBanks, CTRL_START_PROGRAM); }

// The returned 0 says only that the comparison was started. Mismatches and time-outs come from
// SM_VerData_GetResult.
int NANDHardwareAPI::SM_DataCompareBuff8(u32 n, bool twoBanks, bool modeA) {
  SM_Transfer(n, twoBanks, modeA ? CTRL_START_COMPARE_A : CTRL_START_COMPARE_B);
  return 0;
}

// Changes only the reset bit, so the other control bits, such as the input selection, are written
// back as they were read. It doesn't wait for a timer tick as SM_Clear does.
void NANDHardwareAPI::SM_ResetPulse() {
  Modify32(m_SM_CTRL_REG, 0, CTRL_RESET);
  Modify32(m_SM_CTRL_REG, CTRL_RESET, 0);
}

// Waits until the machine is idle and clean; on time-out the result for every socket (machine
// time-out or an unexpected state) or the timed-out sockets in both nibbles.
u8 NANDHardwareAPI::SM_WaitResult(u32 reads, const char* prefix, bool* timedOut) {
  u32 ctrl = 0;
  for (u32 i = 0; i < reads; ++i) {
    ctrl = hwbus::Read32(m_SM_CTRL_REG);
    // The low byte holds the busy bit and the four socket time-out bits, and all of it must be
    // zero. A machine that has stopped with a socket time-out is therefore still polled until the
    // reads run out.
    if ((ctrl & 0xFF) == 0) {
      *timedOut = false;
      return 0;
    }
  }
  *timedOut = true;
  // The last status read alone decides the kind of failure, and a busy machine takes precedence
  // over socket time-outs.
  const u32 sockets = (ctrl & CTRL_TIMEOUT_MASK) >> CTRL_TIMEOUT_SHIFT;
  if (ctrl & CTRL_BUSY) {
    dbgprintf("%sSM timeout\n", prefix);
    return RESULT_ALL_SOCKETS;
  }
  if (sockets) {
    dbgprintf("%sDUT timeout, mask 0x%X\n", prefix, unsigned(sockets));
    // Sockets 0 and 2 give the mask 0x5, and 0x5 x 17 = 0x55.
    return u8(sockets * TIMEOUT_BOTH_NIBBLES);
  }
  // Reached when neither the busy bit nor a time-out bit is set, but one of bits 1 to 3 is.
  dbgprintf("%sunexpected failure \n", prefix);
  return RESULT_ALL_SOCKETS;
}

u8 NANDHardwareAPI::SM_ProgData_GetResult() {
  bool timedOut = false;
  const u8 result = SM_WaitResult(PROG_RESULT_READS, "ProgData_GetResult: ", &timedOut);
  // The reset comes after the status has been evaluated, so the time-out bits are still there to
  // be read.
  if (timedOut) SM_ResetPulse();
  return result;
}

u8 NANDHardwareAPI::SM_VerData_GetResult() {
  bool timedOut = false;
  u32 result = SM_WaitResult(VER_RESULT_READS, "VerData_GetResult: ", &timedOut);
  if (timedOut) {
    // Collect the compare result before the reset pulse, since a reset is expected to clear it
    // (SM_Clear checks for exactly that). The read below adds whatever is still set afterwards;
    // without a time-out it is the only one.
    result |= hwbus::Read32(m_SM_COMP_Q_REG);
    SM_ResetPulse();
  }
  result |= hwbus::Read32(m_SM_COMP_Q_REG);
  // The result has one bit per nibble position of a byte, so anything above bit 7 is not a valid
  // compare result.
  if (result > 0xFF) {
    dbgprintf("VerData_GetResult: SM_COMP_Q_REG return 0x%X\n", unsigned(result));
    Fail(EXC_ASSERT, __LINE__, "VerData_GetResult: invalid SM_COMP_Q_REG");
  }
  return u8(result);
}

// --- Streaming engine.

void NANDHardwareAPI::RL_StartOp(AlgorithmTypes::DEV_OP_E op, u32 count, u32 ramAddr, bool modeA, bool setCounts,
                                 bool twoBanks) {
  if (hwbus::Read32(m_SM_CTRL_REG) & CTRL_BUSY) {
    Fail(EXC_ASSERT, __LINE__, "RL_StartOp: SM is busy!");
    return;
  }
  const bool wide = m_DataWidth == 16;
  if (setCounts) {
    // The streaming counters take bytes, as in RL_CopyBRAMBuffer, while count is in bus units:
    // 1024 words on a 16-bit bus become 2048 here, but the state machine's own count register
    // below gets 1024.
    const u32 c = wide ? 2 * count : count;
    for (u32 r : m_MS_COUNT_REG) hwbus::Write32(r, c);
  }
  hwbus::Write32(m_SM_COUNT_REG, (count & COUNT_MASK) | (twoBanks ? COUNT_TWO_BANKS : 0));
  const u32 start = ramAddr % RL_PAGE_RAM_SIZE;
  // ramAddr is a byte address, wrapped to the RAM size above. A 16-bit bus addresses the RAM in
  // words, hence the half.
  hwbus::Write32(m_SM_START_ADDR_REG, wide ? start / 2 : start);
  u32 bit = 0;
  if (op == AlgorithmTypes::BLANK_CHECK || op == AlgorithmTypes::VERIFY)
    bit = modeA ? CTRL_START_COMPARE_A : CTRL_START_COMPARE_B;
  else if (op == AlgorithmTypes::PROGRAM)
    bit = CTRL_START_PROGRAM;
  // For an operation other than blank check, verify or program the registers are loaded but
  // nothing is started.
  if (bit) Modify32(m_SM_CTRL_REG, 0, bit);
}

// Copies from the streaming RAM window into buf, storing each word's top byte first, the reverse
// of WordAt. Length and address must be multiples of four because the window is read in whole
// words.
void NANDHardwareAPI::RL_CopyBRAMBuffer(u8* buf, u32 nBytes, u32 byteAddr, bool setCounts) {
  if (nBytes % 4) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: (nBytes%4)==0");
    return;
  }
  if (byteAddr % 4) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: (byte_addr%4)==0");
    return;
  }
  if (setCounts)
    for (u32 r : m_MS_COUNT_REG) hwbus::Write32(r, nBytes);
  u32 chunk[CHUNK_WORDS];
  for (u32 done = 0; done < nBytes;) {
    // A run stops at the end of the RAM and goes on at its start.
    const u32 at = (byteAddr + done) % RL_PAGE_RAM_SIZE;
    // The run is the smallest of what is left, what fits before the end of the RAM, and the chunk
    // size. Reading 512 bytes from 128 bytes before the end takes 32 words, then 64 and 32 from
    // the start of the RAM.
    u32 words = (nBytes - done) / 4;
    if (words > (RL_PAGE_RAM_SIZE - at) / 4) words = (RL_PAGE_RAM_SIZE - at) / 4;
    if (words > CHUNK_WORDS) words = CHUNK_WORDS;
    hwbus::ReadBlock32(MS_RAM_WINDOW + at, chunk, words);
    for (u32 i = 0; i < words; ++i) {
      u8* p = buf + done + 4 * i;
      p[0] = u8(chunk[i] >> 24);
      p[1] = u8(chunk[i] >> 16);
      p[2] = u8(chunk[i] >> 8);
      p[3] = u8(chunk[i]);
    }
    done += 4 * words;
  }
}

void NANDHardwareAPI::RL_MassStorageSetBRAMAddr(u32 addr) {
  if (hwbus::Read32(m_MS_CTRL_REG) & MS_BUSY) {
    Fail(EXC_CONFIG, __LINE__, "SM_BUSY\n");
    return;
  }
  // The register takes twice the address. As its low three bits are left out of the comparison
  // below, the low two bits of addr are not verified.
  const u32 value = 2 * addr;
  hwbus::Write32(m_RL_BRAMAddrReg, value);
  char text[32];
  // These two loops don't wait for a state to arrive: each read must already be right, and the
  // first bad one fails the call. They check that the write did not make the engine busy and that
  // the address stays stable.
  for (u32 i = 0; i < MS_BUSY_CHECKS; ++i)
    if (hwbus::Read32(m_MS_CTRL_REG) & MS_BUSY) {
      std::snprintf(text, sizeof text, "SM_BUSY: i=%03d\n", int(i));
      Fail(EXC_CONFIG, __LINE__, text);
      return;
    }
  for (u32 i = 0; i < MS_ADDR_CHECKS; ++i)
    if ((hwbus::Read32(m_RL_BRAMAddrReg) & ~MS_ADDR_IGNORED) != (value & ~MS_ADDR_IGNORED)) {
      std::snprintf(text, sizeof text, "i=%03d\n", int(i));
      Fail(EXC_CONFIG, __LINE__, text);
      return;
    }
}

void NANDHardwareAPI::RL_SetBRAM_Mux(int m) {
  if (m != 0 && m != 2) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: false");
    return;
  }
  Modify32(m_MS_CTRL_REG, MS_MUX_MASK, m == 2 ? MS_MUX_2 : 0);
}

void NANDHardwareAPI::RL_DataInputSel(int s) {
  if (s != 0 && s != 1) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: false");
    return;
  }
  Modify32(m_SM_CTRL_REG, CTRL_INPUT_SELECT, s ? CTRL_INPUT_SELECT : 0);
}

void NANDHardwareAPI::RL_MassStorageSetAddrWrapMode(bool on) { Modify32(m_MS_CTRL_REG, MS_WRAP, on ? MS_WRAP : 0); }

u32 NANDHardwareAPI::RL_MassStorageGetCurrentBRAMBuffer() { return (hwbus::Read32(m_MS_CTRL_REG) & MS_BUFFER) ? 1 : 0; }

void NANDHardwareAPI::RL_Reset() {
  RL_MassStorageSetAddrWrapMode(false);
  SM_ResetSwitchMask();
  SD_MassStorageSetNumPages(DEFAULT_STREAM_PAGES);
}

// The page count field holds 1..64 pages; another count would load a different amount.
bool NANDHardwareAPI::MassStoragePagesCheck(int n) {
  if (n >= 1 && u32(n) <= MS_PAGES_MAX) return true;
  Fail(EXC_ASSERT, __LINE__, "assert failed: (n>0)&&(n<=64)");
  return false;
}

void NANDHardwareAPI::SD_MassStorageSetNumPages(int n) {
  if (!MassStoragePagesCheck(n)) return;
  // The field stores the count less one: 16 pages are written as 15 and 64 pages as 63, which
  // fills its six bits.
  Modify32(m_MS_CTRL_REG, MS_PAGES_MASK, u32(n - 1) << MS_PAGES_SHIFT);
}

void NANDHardwareAPI::SD_MassStorageLoad(int n) {
  if (hwbus::Read32(m_MS_CTRL_REG) & MS_BUSY) {
    Fail(EXC_CONFIG, __LINE__, nullptr);
    return;
  }
  if (!MassStoragePagesCheck(n)) return;
  // Page count and load bit go out in one write, so the load starts with the new count. The buffer
  // bit keeps its value.
  Modify32(m_MS_CTRL_REG, MS_PAGES_MASK, u32(n - 1) << MS_PAGES_SHIFT | MS_LOAD);
}

// Loads into the chosen buffer with the page count already set. The argument's type picks the
// overload: true or false ends up here, while an integer 1 means one page.
void NANDHardwareAPI::SD_MassStorageLoad(bool bufferBit) {
  Modify32(m_MS_CTRL_REG, MS_BUFFER, (bufferBit ? MS_BUFFER : 0) | MS_LOAD);
}

void NANDHardwareAPI::SD_MassStorageWaitDone() {
  u32 v = 0;
  u32 i = 0;
  for (; i < MS_WAIT_READS; ++i) {
    v = hwbus::Read32(m_MS_CTRL_REG);
    if (!(v & MS_BUSY)) break;
  }
  if (i == MS_WAIT_READS) {
    Fail(EXC_CONFIG, __LINE__, nullptr);
    return;
  }
  // The error bits are taken from the same read that showed the engine idle.
  for (u32 bit : MS_ERROR_BITS)
    if (v & bit) {
      Fail(EXC_CONFIG, __LINE__, nullptr);
      return;
    }
}

// --- Self-tests.

void NANDHardwareAPI::FPGARegisterTest() {
  dbgprintf("FPGARegisterTest\n");
  static const u16 PATTERNS[] = {0x1234, 0x0000, 0xFFFF, 0x5555, 0xAA55, 0x55AA, 0x00FF, 0xFF00, 0xABCD, 0xDEAD};
  constexpr u32 PLACES = 7;
  constexpr u32 SETS = 4;
  constexpr u32 ROUNDS = 1000;
  // Place 1 is the compare port, places 2..7 registers 0, 1, 2, 3, 7 and 9.
  const u32 place[PLACES] = {m_CmpPort,       m_SktAddrReg[0], m_SktAddrReg[1], m_SktAddrReg[2],
                             m_SktAddrReg[3], m_AddrEnableReg, m_PinDriveReg2};
  u16 saved[PLACES];
  for (u32 j = 0; j < PLACES; ++j) saved[j] = hwbus::Read16(place[j]);
  int code = 0;
  for (u32 round = 0; round < ROUNDS; ++round)
    for (u32 set = 0; set < SETS; ++set) {
      // Write all places before reading any, so that a write which disturbs another register shows
      // up too. Each set shifts the patterns by one place; set 3 with place index 6 uses the tenth
      // and last pattern, so more sets or places need more patterns.
      for (u32 j = 0; j < PLACES; ++j) hwbus::Write16(place[j], PATTERNS[set + j]);
      for (u32 j = 0; j < PLACES; ++j)
        if (hwbus::Read16(place[j]) != PATTERNS[set + j]) code = int(j + 1);
    }
  for (u32 j = 0; j < PLACES; ++j) hwbus::Write16(place[j], saved[j]);
  if (code) {
    char text[48];
    std::snprintf(text, sizeof text, "FPGARegisterTest failed - code %d", code);
    Fail(EXC_ASSERT, __LINE__, text);
    return;
  }
  FPGATest_BRAM();
}

// Overwrites the RAMs it tests and leaves them zeroed, even after a failed comparison. Counting
// patterns run first, then the changing buffer patterns if those passed.
void NANDHardwareAPI::FPGATest_BRAM() {
  dbgprintf("FPGATest_BRAM\n");
  static const u32 FILL[] = {0x12345678, 0, 0xFFFFFFFF, 0x55555555, 0xAAAAAAAA, 0x55AA55AA, 0x00FF00FF, 0xFF00FF00};
  constexpr u32 FILL_WORDS = sizeof FILL / sizeof FILL[0];
  constexpr u32 COUNT_ROUNDS = 1000;
  constexpr u32 PATTERN_ROUNDS = 100;
  constexpr u32 BANK_WORDS = PAGE_RAM_BANK_BYTES / 4;
  const bool rl = m_bNandRl;
  const bool ram3 = !rl && m_FPGARevision > 3;
  const u32 bytes = rl ? RL_PAGE_RAM_SIZE : PAGE_RAM_BYTES;
  const u32 words = bytes / 4;

  u32* buf = static_cast<u32*>(m_api->MemAlloc(bytes));
  if (!buf) {
    Fail(EXC_CONFIG, __LINE__, "No Enough Memory!");
    return;
  }
  for (u32 w = 0; w < words; ++w) buf[w] = FILL[w % FILL_WORDS];

  int code = 0;
  for (u32 i = 0; i < COUNT_ROUNDS && !code; ++i) {
    auto counted = [i](u32 w) { return w * i; };
    // Page RAM 3 gets a different multiplier: in round 5, word 3 is 15 in the page RAM and 18
    // here. Both banks are written before either is compared, so two banks answering at the same
    // address would be noticed.
    auto counted1 = [i](u32 w) { return w * (i + 1); };
    if (rl) {
      WriteWords(m_PageRam, words, counted);
      if (!WordsMatch(m_PageRam, words, counted)) code = 2;
      continue;
    }
    WriteWords(m_PageRam, BANK_WORDS, counted);
    if (ram3) WriteWords(m_PageRam3, BANK_WORDS, counted1);
    if (!WordsMatch(m_PageRam, BANK_WORDS, counted))
      code = 1;
    else if (ram3 && !WordsMatch(m_PageRam3, BANK_WORDS, counted1))
      code = 2;
  }
  for (u32 r = 0; r < PATTERN_ROUNDS && !code; ++r) {
    // Makes a generator that reads buf from a given word on, so page RAM 3 can be compared with
    // the buffer's second half.
    auto at = [buf](u32 base) { return [buf, base](u32 w) { return buf[base + w]; }; };
    if (rl) {
      hwbus::WriteBlock32(m_PageRam, buf, words);
      if (!WordsMatch(m_PageRam, words, at(0))) code = 3;
    } else {
      hwbus::WriteBlock32(m_PageRam, buf, BANK_WORDS);
      hwbus::WriteBlock32(m_AddrRam, buf, ADDR_RAM_WORDS);
      if (ram3) hwbus::WriteBlock32(m_PageRam3, buf + BANK_WORDS, BANK_WORDS);
      if (!WordsMatch(m_PageRam, BANK_WORDS, at(0)))
        code = 50;
      else if (!WordsMatch(m_AddrRam, ADDR_RAM_WORDS, at(0)))
        code = 51;
      else if (ram3 && !WordsMatch(m_PageRam3, BANK_WORDS, at(BANK_WORDS)))
        code = 52;
    }
    // Gives the next round new data; the unsigned sums simply wrap.
    for (u32 w = 0; w < words; ++w) buf[w] += u32(std::rand());
  }

  auto zero = [](u32) { return 0u; };
  if (rl) {
    WriteWords(m_PageRam, words, zero);
  } else {
    WriteWords(m_PageRam, BANK_WORDS, zero);
    WriteWords(m_AddrRam, ADDR_RAM_WORDS, zero);
    if (ram3) WriteWords(m_PageRam3, BANK_WORDS, zero);
  }
  // Freed before the report, so the buffer is released on success and failure alike.
  m_api->MemFree(buf);
  if (code) {
    char text[48];
    std::snprintf(text, sizeof text, "Reset to solve: BRAM failed - code %d", code);
    Fail(EXC_ASSERT, __LINE__, text);
  }
}
