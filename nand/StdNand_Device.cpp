// Device control primitives: block translation and dies, socket enable, command and address
// cycles, ready waits, resets, single-socket page program, failure reports and on-chip ECC.
//
// All four sockets are driven at once. A command cycle is a gang-port write with CLE high, an
// address cycle one with ALE high (each socket may take its own byte from the per-socket
// registers), a data cycle a plain write or read. Status and ID checks are gang compares: the
// expected value and a mask (set bits ignored) go to the compare registers, and a gang-port read
// answers bit k for socket k when its byte differed; FPGA registers 13-16 then hold the bytes.
#include <cstring>

#include "hwbus.h"
#include "NandCommands.h"
#include "ose.h"
#include "stdnand.h"

namespace {

constexpr u32 RESERVED2_ADDR_IRQ_MASKED = 1u << 8;
constexpr u32 RESERVED2_READ_30H_AGAIN = 1u << 4;
constexpr u32 RESERVED2_X8_IRQ_MASKED = 1u << 4;
constexpr u32 RESERVED3_FF_BEFORE_DUT_STATE = 1u << 5;
constexpr u32 RESERVED4_STATUS_EVERY_POLL = 1u << 1;
constexpr u32 RESERVED4_DIE_RELATIVE = 1u << 12;

constexpr u32 POLL_SPIN = 10;
constexpr u32 REG_PER_SOCKET_ENABLE = 7;
constexpr u16 ALL_SOCKETS_OWN_BYTE = 0xFFFF;

}  // namespace

void StdNand::Spin(u32 iterations) {
  for (volatile u32 i = 0; i < iterations; i = i + 1) {
  }
}

// --- Bus cycles.

void StdNand::ChipEnable(bool high) { m_nand_api_p->PinSet(m_pinCE, high ? PIN_LEVEL_E(1) : PIN_LEVEL_E(0)); }

void StdNand::ChipEnablePulse() {
  ChipEnable(true);
  ChipEnable(false);
}

void StdNand::CmdWrite(u8 cmd) {
  m_nand_api_p->SetCLE(true);
  hwbus::Write16(m_BaseAddr[1], cmd);
  m_nand_api_p->SetCLE(false);
}

void StdNand::AddrWrite(u8 value) {
  const u16 bytes[MAX_SOCKET_NUM] = {value, value, value, value};
  AddrWriteSockets(bytes);
}

void StdNand::AddrWriteSockets(const u16 bytes[MAX_SOCKET_NUM]) {
  if (m_DevParms_p->reserved2 & RESERVED2_ADDR_IRQ_MASKED) {
    const u32 irq = hwbus::InterruptsDisable();
    m_nand_api_p->AddrWriteSet(bytes);
    hwbus::InterruptsRestore(irq);
  } else {
    m_nand_api_p->AddrWriteSet(bytes);
  }
}

// Sends the column and row cycles, with a separate row for each socket because the scheme may
// place a logical block differently on each. With style 5, 64 pages per block, block 3 and page 2,
// the row is 3 * 64 + 2 = 194 (C2h) and the five cycles are 00 00 C2 00 00; rowOnly starts at the
// third, as an erase needs.
void StdNand::AddrCycles(const u32* blocks, u32 page, u32 column, bool rowOnly) {
  // Styles 0 and 1: one column byte then three row bytes; the others two column bytes then four
  // row bytes (low bytes first). The style sets how many of them the part takes.
  static const u8 CYCLES[8] = {3, 4, 4, 5, 4, 5, 5, 5};
  if (m_AleStyle > 7) return;
  const u32 cols = m_AleStyle <= 1 ? 1 : 2;
  u8 bytes[MAX_SOCKET_NUM][6];
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    const u32 row = blocks[k] * m_PagesPerBlk + (page & 0xFFFF);
    u32 i = 0;
    bytes[k][i++] = u8(column);
    if (cols == 2) bytes[k][i++] = u8(column >> 8);
    for (u32 r = 0; i < 6; ++r) bytes[k][i++] = u8(row >> (8 * r));
  }
  for (u32 c = rowOnly ? cols : 0; c < CYCLES[m_AleStyle]; ++c) {
    const u16 cycle[MAX_SOCKET_NUM] = {bytes[0][c], bytes[1][c], bytes[2][c], bytes[3][c]};
    AddrWriteSockets(cycle);
  }
}

void StdNand::DataWrite(u16 value) { hwbus::Write16(m_BaseAddr[1], value); }

void StdNand::DataWriteSockets(const u16 values[MAX_SOCKET_NUM]) {
  // The per-socket registers give each socket its own byte of one gang data cycle.
  FlashProgAPI* api = m_FlashProgAPI_p;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) hwbus::Write16(api->FPGARegAddrGet(k), values[k]);
  const u32 enable = api->FPGARegAddrGet(REG_PER_SOCKET_ENABLE);
  const u16 saved = hwbus::Read16(enable);
  hwbus::Write16(enable, ALL_SOCKETS_OWN_BYTE);
  // The zero only produces the write cycle: with the enable register set, the sockets take the
  // bytes loaded above. The saved enable value goes back before those registers are cleared, so a
  // setting made elsewhere survives this call.
  DataWrite(0);
  hwbus::Write16(enable, saved);
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) hwbus::Write16(api->FPGARegAddrGet(k), 0);
}

void StdNand::CmpValueSet(u16 value) { hwbus::Write16(m_BaseAddr[6], value); }
void StdNand::CmpMaskSet(u16 mask) { hwbus::Write16(m_BaseAddr[7], mask); }
// The mask keeps the bits of the four sockets. Each call is also a read cycle that moves the
// devices on to their next output byte, so calls cannot be added or dropped in a data loop;
// SetChipECC makes some just to step past bytes.
u8 StdNand::GangRead() { return u8(hwbus::Read16(m_BaseAddr[1]) & 0xF); }

void StdNand::GetDutsValue(u16 out[MAX_SOCKET_NUM]) {
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) out[k] = hwbus::Read16(m_CmpReg_p[k]);
}

// --- Blocks and dies.

int StdNand::BlockNumTranslate(u32 logical, u32* phys, u32* dieBlock, u32* dieIndex) {
  const bool inRange = logical < m_bb_mgr_p->NumBlocksProgGet() || logical < m_bb_mgr_p->NumBlocksReadGet();
  u32 p[MAX_SOCKET_NUM];
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    // p has three sources: the logical number itself without phys, the scheme's answer for a block
    // in range, or the caller's own phys for a block beyond both ranges.
    p[k] = (phys && !inRange) ? phys[k] : logical;
    if (dieIndex) dieIndex[k] = 0;
  }
  if (phys && inRange) {
    m_bb_mgr_p->BlockNumTranslate(logical, phys);
    std::memcpy(p, phys, sizeof p);
  }
  // 0xFFFFFFFF (not placed) or past the last block: no address of the device. The row would wrap
  // onto a real block, so the jobs leave such a socket out (WindowGuard, WindowRun).
  m_WindowOutDuts = 0;
  m_WindowFailedDuts = 0;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    if (p[k] >= m_DevBlocks) m_WindowOutDuts |= u8(1u << k);
  if (m_WindowOutDuts)
    Debugf("StdNand::BlockNumTranslate(): logical block %d outside the device: 0x%X 0x%X 0x%X 0x%X\n", int(logical),
           unsigned(p[0]), unsigned(p[1]), unsigned(p[2]), unsigned(p[3]));
  const u32 dies = DieCount();
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    dieBlock[k] = p[k];
    for (u32 d = 0; d < dies; ++d) {
      const NandDieInfo& die = m_DieInfo_p[d];
      if (p[k] < die.first_block || p[k] > die.last_block) continue;
      if (dieIndex) dieIndex[k] = d;
      // With a second die that starts at block 2,048, physical block 2,050 gets die index 1 and,
      // when the bit is set, die block 2; without the bit it stays 2,050.
      if (m_DevParms_p->reserved4 & RESERVED4_DIE_RELATIVE) dieBlock[k] = p[k] - die.first_block;
      break;
    }
  }
  return 1;
}

bool StdNand::CheckDieExist(u32 die, u32* dieIndex) {
  if (DieCount() == 1 || !dieIndex) return true;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    if (dieIndex[k] == die) return true;
  return false;
}

bool StdNand::SwitchToDie(u32 die, u32* dieIndex) {
  const u32 dies = DieCount();
  if (dies == 1) return true;
  if (die >= dies) return false;
  // The order matters: this raises the enable of the die selected so far, while m_pinCE still
  // names it. The later ChipEnable(false) then acts on the new die's pin, so the two dies are not
  // enabled together. A null dieIndex leaves the mask at FFh, which brings back the sockets taken
  // out earlier.
  ChipEnable(true);
  u8 mask = 0xFF;
  if (dieIndex) {
    mask = 0;
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
      if (dieIndex[k] == die) mask |= u8(1u << k);
  }
  if (!SetDutsState(mask)) return false;
  m_pinCE = m_DieInfo_p[die].pin_ce;
  ChipEnable(false);
  m_DevParms_p->device_id = m_DieInfo_p[die].device_id;
  return true;
}

// --- Sockets.

bool StdNand::SetDutsState(u8 mask) {
  if (m_DevParms_p->reserved3 & RESERVED3_FF_BEFORE_DUT_STATE) DataWrite(0xFF);
  FlashProgAPI* api = m_FlashProgAPI_p;
  u32 active = 0;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    const u8 bit = u8(1u << k);
    const bool on = api->SocketStateGet(SocketNumber(k)) == SOCKET_ENABLE;
    if (!(mask & bit) && on) {
      api->SocketStateSet(SOCKET_DISABLE, SocketNumber(k));
      m_DisabledDuts |= bit;
      if (m_bLegacyAlgo) ChipEnablePulse();
    } else if ((mask & bit) && !on && (m_DisabledDuts & bit)) {
      api->SocketStateSet(SOCKET_ENABLE, SocketNumber(k));
      m_DisabledDuts &= u8(~bit);
      if (m_bLegacyAlgo) ChipEnable(false);
    }
    if (api->SocketStateGet(SocketNumber(k)) == SOCKET_ENABLE) ++active;
  }
  return active > 0;
}

// Notes the sockets it switches off in the caller's array and not in m_DisabledDuts, so MisCompare
// does not take them for sockets sitting out. EnableDutsExcept must get the same k and array
// afterwards, or sockets stay off.
void StdNand::DisableAllDutsExcept(u32 k, bool disabled[MAX_SOCKET_NUM]) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    disabled[s] = false;
    if (s == k || api->SocketStateGet(SocketNumber(s)) != SOCKET_ENABLE) continue;
    api->SocketStateSet(SOCKET_DISABLE, SocketNumber(s));
    disabled[s] = true;
  }
}

void StdNand::EnableDutsExcept(u32 k, const bool disabled[MAX_SOCKET_NUM]) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (s != k && disabled[s]) m_FlashProgAPI_p->SocketStateSet(SOCKET_ENABLE, SocketNumber(s));
}

// --- Commands and waits.

int StdNand::BlkAddSet(u8 cmd, bool wait, u32 logical, u32* phys, u32 page, u32 timeout, bool rowOnly) {
  const u32 address = DeviceAddrCompute(logical, page);
  if (BusyWait(int(timeout), AlgorithmTypes::READ, address, true)) return 1;
  // The optional reset must come after the ready wait and before the command, since a reset would
  // discard a command already latched. It has its own wait limit.
  if ((m_bResetBefore80h && cmd == nandcmd::PROGRAM) ||
      (m_bResetBeforeRead && (cmd == nandcmd::READ || cmd == nandcmd::READ_CONFIRM))) {
    ChipEnablePulse();
    CmdWrite(nandcmd::RESET);
    if (BusyWait(int(m_ResetTimeout), AlgorithmTypes::READ, 0, true)) return 1;
  }
  CmdWriteForAddress(cmd);
  AddrCycles(phys, page, 0, rowOnly);
  if (wait) {
    if (BusyWait(int(timeout), AlgorithmTypes::READ, address, true)) return 1;
    CmdWrite(cmd);  // back from status to data output
  }
  return 0;
}

int StdNand::BlkAddSet(u8 cmd, bool wait, u32 logical, u32 page, u32 timeout, bool rowOnly) {
  u32 phys[MAX_SOCKET_NUM];
  u32 dieBlock[MAX_SOCKET_NUM];
  BlockNumTranslate(logical, phys, dieBlock, nullptr);
  return BlkAddSet(cmd, wait, logical, dieBlock, page, timeout, rowOnly);
}

// Returns 1 when the device cannot be addressed and 2 when the array read does not finish. The
// column counts only on parts with the two-step read; the others start at column 0.
int StdNand::PageReadCmd(u32 logical, u32* phys, u32 page, u32 column, bool reread30) {
  const u32 address = DeviceAddrCompute(logical, page);
  if (!TwoByteReadCmd()) {
    if (BlkAddSet(nandcmd::READ, true, logical, phys, page, m_read_timeout, false)) return 1;
    return 0;
  }
  if (column == 0) {
    if (BlkAddSet(nandcmd::READ, false, logical, phys, page, m_read_timeout, false)) return 1;
  } else {
    // The same steps as BlkAddSet with a column inside the page.
    if (BusyWait(int(m_read_timeout), AlgorithmTypes::READ, address, true)) return 1;
    if (m_bResetBeforeRead) {
      ChipEnablePulse();
      CmdWrite(nandcmd::RESET);
      if (BusyWait(int(m_ResetTimeout), AlgorithmTypes::READ, 0, true)) return 1;
    }
    CmdWriteForAddress(nandcmd::READ);
    AddrCycles(phys, page, column, false);
  }
  CmdWrite(nandcmd::READ_CONFIRM);
  if (BusyWait(int(m_read_timeout), AlgorithmTypes::READ, address, true)) return 2;
  CmdWrite(nandcmd::READ);
  if (reread30 && (m_DevParms_p->reserved2 & RESERVED2_READ_30H_AGAIN)) CmdWrite(nandcmd::READ_CONFIRM);
  Spin(POLL_SPIN);
  return 0;
}

// Polls the status until every active socket shows the ready bits. Result 0 means go on, not
// ready: it also comes back for a count of 0 or less, for a timeout with report off, and for a
// timeout that MisCompare lets pass. The compare registers are overwritten, so callers load their
// own values afterwards.
int StdNand::BusyWait(int count, DEV_OP_E op, u32 address, bool report) {
  if (count <= 0) return 0;
  CmpValueSet(m_ReadyMask);
  // Set bits are ignored, so the inverted mask leaves just the ready bits to compare. With
  // m_ReadyMask 40h, a status of C0h and one of E0h both match.
  CmpMaskSet(u16(~m_ReadyMask));
  CmdWrite(nandcmd::STATUS);
  u8 busy = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (m_DevParms_p->reserved4 & RESERVED4_STATUS_EVERY_POLL)) CmdWrite(nandcmd::STATUS);
    busy = GangRead();
    Spin(POLL_SPIN);
    if (!busy) return 0;
  }
  if (report && !MisCompare(op, busy, address, 0)) return 1;
  return 0;
}

int StdNand::ResetDie() {
  ChipEnablePulse();
  CmdWrite(nandcmd::RESET);
  if (BusyWait(int(m_ResetTimeout), AlgorithmTypes::READ, 0, true)) return 1;
  u32 zero[MAX_SOCKET_NUM] = {0, 0, 0, 0};
  const int r = BlkAddSet(nandcmd::READ, true, 0, zero, 0, m_read_timeout, false);
  ChipEnable(true);
  return r ? 1 : 0;
}

int StdNand::ResetDevice() {
  int result = 0;
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies && !result; ++d) {
    SwitchToDie(d, nullptr);
    result |= ResetDie();
  }
  SwitchToDie(0, nullptr);
  ChipEnable(true);
  return result;
}

void StdNand::PageDataOut(const u8* data, u32 words) {
  if (m_DataWidth == 16) {
    // The high byte comes first in the buffer: 12h 34h goes out as 1234h. words counts bus words,
    // so a 16-bit part reads twice as many bytes from data.
    for (u32 i = 0; i < words; ++i) DataWrite(u16(data[2 * i] << 8 | data[2 * i + 1]));
  } else if (m_DevParms_p->reserved2 & RESERVED2_X8_IRQ_MASKED) {
    const u32 irq = hwbus::InterruptsDisable();
    for (u32 i = 0; i < words; ++i) DataWrite(data[i]);
    hwbus::InterruptsRestore(irq);
  } else {
    for (u32 i = 0; i < words; ++i) DataWrite(data[i]);
  }
}

int StdNand::PageProgramDut(u32 k, u32 logical, u32* phys, u32 page, const u8* data, u32 words) {
  bool disabled[MAX_SOCKET_NUM];
  ChipEnable(true);
  DisableAllDutsExcept(k, disabled);
  ChipEnablePulse();
  int result = 0;
  if (BlkAddSet(nandcmd::PROGRAM, false, logical, phys, page, m_DevParms_p->prog_timeout, false)) {
    result = 2;
  } else if (m_FlashProgAPI_p->SysEvtChk()) {
    result = 1;
  } else {
    PageDataOut(data, words);
    CmdWrite(nandcmd::PROGRAM_CONFIRM);
    Spin(POLL_SPIN);
    // A timeout is not reported here, so result 0 means the page was sent, not that it was
    // programmed well. Results 1 (job stopped) and 2 (not addressed) also pass through the cleanup
    // below, which switches the other sockets on again.
    BusyWait(int(m_DevParms_p->prog_timeout), AlgorithmTypes::PROGRAM, DeviceAddrCompute(logical, page), false);
  }
  EnableDutsExcept(k, disabled);
  ChipEnablePulse();
  return result;
}

// Builds the address words for the FPGA page state machine. With style 5, 64 pages per block, page
// 2 and blocks 3, 3, 3, 4, the rows are C2h three times and 102h, so out[2] is 02C2C2C2h and
// out[3] is 01000000h; the column words stay 0.
void StdNand::GenerateDevAddr(const u32* phys, u32 page, u32 out[5]) {
  if (m_AleStyle > 7) return;
  // Each word holds one address byte of every socket, socket k in bits 8k..8k+7.
  for (u32 i = 0; i < 5; ++i) out[i] = 0;
  const u32 first = m_AleStyle <= 1 ? 1 : 2;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    const u32 row = phys[k] * m_PagesPerBlk + (page & 0xFFFF);
    for (u32 r = 0; r < 3; ++r) out[first + r] |= ((row >> (8 * r)) & 0xFF) << (8 * k);
  }
}

// --- Failures.

u8 StdNand::WindowGuard(DEV_OP_E op, u32 block, u32 page, BadBlockMgr::DATA_MODE_E mode, u8* const* data, u8 sockets,
                        bool& stop) {
  stop = false;
  if (!m_WindowOutDuts) return sockets;
  // The sockets of the job: those on now and those this object took out for a page or a die.
  const u8 inJob = u8((LM_Phapi::ActiveDUTMaskGet() | m_DisabledDuts) & 0xF);
  u8 withData = 0;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    if (mode == BadBlockMgr::DATA_MODE_IMAGE ? data[0] : data[k]) withData |= u8(1u << k);
  // A socket fails here only if it has data for the page, is in the job and has not failed on this
  // block before. With socket 1 outside and all four staying active, the first page reports 2h and
  // returns Dh; the next page returns Dh without a report.
  const u8 fail = u8(withData & m_WindowOutDuts & inJob & ~m_WindowFailedDuts);
  if (fail) {
    m_WindowFailedDuts |= fail;
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
      if ((fail >> k) & 1) EvtLogf("Block %d maps outside the device on DUT%d\n", int(block), int(SocketNumber(k)));
    stop = !MisCompare(op, fail, DeviceAddrCompute(block, page), 0);
  }
  const u8 active = u8(LM_Phapi::ActiveDUTMaskGet() & 0xF);
  const u8 base = sockets == 0xFF ? active : sockets;
  if (!(base & m_WindowOutDuts)) return sockets;
  return u8(base & ~m_WindowOutDuts);
}

bool StdNand::MisCompare(DEV_OP_E op, u8 mask, u32 address, u16 expected) {
  bool answer = false;
  if (mask) {
    LM_Phapi::SocketFailStatusSet(op, mask, address);
    answer = m_FlashProgAPI_p->MisCompare(op, mask, address, expected);
  }
  // True tells the caller to carry on. While sockets sit out through SetDutsState the result is
  // true whatever the firmware answers; sockets switched off by DisableAllDutsExcept do not count
  // here.
  return m_DisabledDuts ? true : answer;
}

// --- On-chip ECC.

void StdNand::SetChipECC(u8 mask) {
  if (mask == m_ChipECCState) return;
  const u32 dies = DieCount();
  for (u32 d = 0; d < dies; ++d) {
    if (!SwitchToDie(d, nullptr)) continue;
    ChipEnable(false);
    CmdWrite(nandcmd::SET_FEATURES);
    AddrWrite(nandcmd::FEATURE_OPMODE);
    u16 p1[MAX_SOCKET_NUM];
    // Bit k of mask is for socket k: 5h turns ECC on in sockets 0 and 2 and off in 1 and 3.
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) p1[k] = (mask >> k) & 1 ? nandcmd::OPMODE_ECC : 0;
    DataWriteSockets(p1);
    for (int i = 0; i < 3; ++i) DataWrite(0);
    m_FlashProgAPI_p->DelayShort(1);
    CmdWrite(nandcmd::GET_FEATURES);
    AddrWrite(nandcmd::FEATURE_OPMODE);
    m_FlashProgAPI_p->DelayShort(1);
    GangRead();
    u16 v[MAX_SOCKET_NUM];
    // GetDutsValue takes the bytes latched by the single GangRead above, so it has to run before
    // the three reads that follow.
    GetDutsValue(v);
    Debugf("SetChipECC die%d, dut(0~3) value is 0x%X 0x%X 0x%X 0x%X\n", int(d), v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 3; ++i) GangRead();
  }
  m_ChipECCState = mask;
}

u8 StdNand::QueryExpOnChipECCState(u32 block) {
  u8 state = u8(m_bb_mgr_p->QueryExpOnChipECCState(int(block)));
  // Hardware ECC forces bits 0 to 3, all four sockets, whatever the scheme expects.
  if (m_bHardwareECC) state |= 0x0F;
  return state;
}
