#include "FpgaController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "HostVector.h"
#include "StreamEngine.h"

namespace sim {

namespace {

// Registers written with 32-bit accesses; every other numbered register is 16-bit.
bool Reg32(u32 index) { return index == 4 || index == 8 || index == 12 || index == 21; }
constexpr u32 REG_VERSION = 12;
constexpr u32 REG_READBACK0 = 13;  // 13..16: the byte each socket returned in the last read
constexpr u32 REG_PER_SOCKET_ENABLE = 7;

std::string Hex(u32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", unsigned(v));
  return buf;
}

[[noreturn]] __attribute__((noinline, cold)) void WidthFault(int width, int expected, u32 offset) {
  throw BusFault("FPGA: " + std::to_string(width * 8) + "-bit access to the " + std::to_string(expected * 8) +
                 "-bit register at offset " + Hex(offset));
}

inline void Width(int width, int expected, u32 offset) {
  if (width != expected) WidthFault(width, expected, offset);
}

u32 Popcount(u64 v) {
  u32 n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

// Bus words to page RAM bytes and back, most significant byte first. A big-endian host holds a
// word in that order already; on another host the bytes of each word change places.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
void WordsToBytes(u8* dst, const u32* src, u32 words) { std::memcpy(dst, src, 4 * size_t(words)); }
void BytesToWords(u32* dst, const u8* src, u32 words) { std::memcpy(dst, src, 4 * size_t(words)); }
#else
void WordsToBytes(u8* dst, const u32* src, u32 words) {
  for (u32 i = 0; i < words; ++i) {
    const u32 v = __builtin_bswap32(src[i]);
    std::memcpy(dst + 4 * i, &v, 4);
  }
}
void BytesToWords(u32* dst, const u8* src, u32 words) {
  for (u32 i = 0; i < words; ++i) {
    u32 v;
    std::memcpy(&v, src + 4 * i, 4);
    dst[i] = __builtin_bswap32(v);
  }
}
#endif

// The sockets (bit k for got[k]) whose n bytes differ from want anywhere; a null got[k] is not
// compared. All four read side by side, eight bytes a step (an XOR does not care for byte order).
SIM_VECTOR_CLONES u32 Differing(const u8* const got[4], const u8* want, u32 n) {
  const u8* g[4];
  for (int k = 0; k < 4; ++k) g[k] = got[k] ? got[k] : want;
  u64 d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  u32 i = 0;
  for (; i + 8 <= n; i += 8) {
    u64 w, a, b, c, e;
    std::memcpy(&w, want + i, 8);
    std::memcpy(&a, g[0] + i, 8);
    std::memcpy(&b, g[1] + i, 8);
    std::memcpy(&c, g[2] + i, 8);
    std::memcpy(&e, g[3] + i, 8);
    d0 |= a ^ w;
    d1 |= b ^ w;
    d2 |= c ^ w;
    d3 |= e ^ w;
  }
  for (; i < n; ++i) {
    d0 |= u8(g[0][i] ^ want[i]);
    d1 |= u8(g[1][i] ^ want[i]);
    d2 |= u8(g[2][i] ^ want[i]);
    d3 |= u8(g[3][i] ^ want[i]);
  }
  return u32(d0 != 0) | u32(d1 != 0) << 1 | u32(d2 != 0) << 2 | u32(d3 != 0) << 3;
}

}  // namespace

FpgaController::FpgaController(const std::array<NandDevice*, SOCKETS>& devices, u16 version, u8 revision)
    : m_dev(devices), m_ram(FPGA_RAM_SIZE, 0) {
  m_reg[4] = PIN_CE_MASK;  // every chip enable high
  m_reg[6] = 0xF000;       // all four sockets active
  VersionSet(version, revision);
}

void FpgaController::VersionSet(u16 version, u8 revision) {
  m_version = version;
  m_revision = revision;
  m_reg[REG_VERSION] = u32(revision) << 24 | version;
}

bool FpgaController::HasStateMachine() const {
  switch (m_version) {
    case 0xF110:
    case 0xF111:
    case 0xF116:
    case 0xF112:
    case 0xF117:
      return true;
    default:
      return false;
  }
}

void FpgaController::StuckBitSet(u32 offset, u32 mask, bool high) { m_stuck.push_back({offset, mask, high}); }

u32 FpgaController::ApplyStuck(u32 offset, u32 value) const {
  if (m_stuck.empty()) return value;
  for (const Stuck& s : m_stuck)
    if (s.offset == offset) value = s.high ? value | s.mask : value & ~s.mask;
  return value;
}

u32 FpgaController::PageReg(u32 offset) {
  if (offset < SM_CTRL || offset > SM_START_ADDR || offset % 4) return 0;
  return m_page[(offset - SM_CTRL) / 4];
}

void FpgaController::Cycle(NandDevice& d, u8 value) {
  if (m_reg[4] & PIN_CLE)
    d.Command(value);
  else if (m_reg[4] & PIN_ALE)
    d.Address(value);
  else
    d.DataIn(value);
}

// A read of the gang port: one data-out cycle on every selected socket, each byte latched in its
// read-back register and compared with the expected value (register k while the per-socket enable
// holds bit k, else the compare value) in the bits the compare mask leaves free.
u16 FpgaController::GangRead() {
  u16 mismatch = 0;
  for (int k = 0; k < SOCKETS; ++k) {
    if (!Selected(k)) continue;
    const u8 b = m_dev[k]->DataOut();
    m_reg[REG_READBACK0 + k] = b;
    const u16 expected = (m_reg[REG_PER_SOCKET_ENABLE] >> k) & 1 ? u16(m_reg[k]) : m_cmp_value;
    if ((b ^ expected) & ~m_cmp_mask & 0xFF) mismatch |= u16(1u << k);
  }
  return mismatch;
}

u32 FpgaController::Read(u32 offset, int width) {
  const u32 v = ReadRaw(offset, width);
  return m_stuck.empty() ? v : ApplyStuck(offset, v);
}

u32 FpgaController::ReadRaw(u32 offset, int width) {
  if (offset >= FPGA_REG_BASE - FPGA_BASE && offset < FPGA_REG_BASE - FPGA_BASE + 4 * FPGA_REG_COUNT &&
      offset % 4 == 0) {
    const u32 i = (offset - (FPGA_REG_BASE - FPGA_BASE)) / 4;
    Width(width, Reg32(i) ? 4 : 2, offset);
    return m_reg[i];
  }
  if (InRam(offset, u32(width))) {
    Width(width, 4, offset);
    const u8* p = &m_ram[offset - FPGA_RAM_BASE];
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
  }
  if (offset >= SM_CTRL && offset <= SM_START_ADDR && offset % 4 == 0) {
    Width(width, 4, offset);
    if (offset == SM_CTRL) {
      u32 v = m_page[0];
      if (m_sm_hang && (v & CTRL_BUSY)) return v;
      if (m_busy_reads > 0) {
        --m_busy_reads;
        return v;
      }
      m_page[0] &= ~CTRL_BUSY;
      return m_page[0];
    }
    return m_page[(offset - SM_CTRL) / 4];
  }
  switch (offset) {
    case FPGA_SCOPE:
      Width(width, 2, offset);
      return m_scope;
    case FPGA_SINGLE_PORT - FPGA_BASE: {
      Width(width, 2, offset);
      const int k = int((m_reg[6] >> 8) & 3);
      if ((m_reg[4] >> k) & 1) return 0;
      const u8 b = m_dev[k]->DataOut();
      m_reg[REG_READBACK0 + k] = b;
      return b;
    }
    case FPGA_GANG_PORT - FPGA_BASE:
      Width(width, 2, offset);
      return GangRead();
    case FPGA_CMP_VALUE - FPGA_BASE:
      Width(width, 2, offset);
      return m_cmp_value;
    case FPGA_CMP_MASK - FPGA_BASE:
      Width(width, 2, offset);
      return m_cmp_mask;
    case FPGA_ALT_PORT - FPGA_BASE:
      Width(width, 2, offset);
      return m_alt;
    case STREAM_RAM_ADDR:
      Width(width, 4, offset);
      // The low three bits do not read back what was written.
      return (m_stream_addr & ~7u) | 0x5;
    default:
      throw BusFault("FPGA: no register at offset " + Hex(offset));
  }
}

void FpgaController::Write(u32 offset, u32 value, int width) {
  if (offset >= FPGA_REG_BASE - FPGA_BASE && offset < FPGA_REG_BASE - FPGA_BASE + 4 * FPGA_REG_COUNT &&
      offset % 4 == 0) {
    const u32 i = (offset - (FPGA_REG_BASE - FPGA_BASE)) / 4;
    Width(width, Reg32(i) ? 4 : 2, offset);
    // The version and the read-back registers are read-only.
    if (i != REG_VERSION && (i < REG_READBACK0 || i >= REG_READBACK0 + SOCKETS)) m_reg[i] = value;
    return;
  }
  if (InRam(offset, u32(width))) {
    Width(width, 4, offset);
    u8* p = &m_ram[offset - FPGA_RAM_BASE];
    p[0] = u8(value >> 24);
    p[1] = u8(value >> 16);
    p[2] = u8(value >> 8);
    p[3] = u8(value);
    return;
  }
  if (offset >= SM_CTRL && offset <= SM_START_ADDR && offset % 4 == 0) {
    Width(width, 4, offset);
    if (offset == SM_CTRL)
      ControlWrite(value);
    else if (offset != SM_COMP_Q && offset != SM_BITERR)  // results are read-only
      m_page[(offset - SM_CTRL) / 4] = value;
    return;
  }
  switch (offset) {
    case FPGA_SCOPE:
      Width(width, 2, offset);
      m_scope = u16(value);
      return;
    case FPGA_SINGLE_PORT - FPGA_BASE: {
      Width(width, 2, offset);
      const int k = int((m_reg[6] >> 8) & 3);
      if (!((m_reg[4] >> k) & 1)) Cycle(*m_dev[k], u8(value));
      return;
    }
    case FPGA_GANG_PORT - FPGA_BASE:
      Width(width, 2, offset);
      // A write goes to every selected socket as a command, address or data cycle by CLE and ALE;
      // while the per-socket enable (register 7) holds bit k, socket k takes register k's byte.
      for (int k = 0; k < SOCKETS; ++k)
        if (Selected(k))
          Cycle(*m_dev[k], u8((m_reg[REG_PER_SOCKET_ENABLE] >> k) & 1 ? m_reg[k] : value));
      return;
    case FPGA_CMP_VALUE - FPGA_BASE:
      Width(width, 2, offset);
      m_cmp_value = u16(value);
      return;
    case FPGA_CMP_MASK - FPGA_BASE:
      Width(width, 2, offset);
      m_cmp_mask = u16(value);
      return;
    case FPGA_ALT_PORT - FPGA_BASE:
      Width(width, 2, offset);
      m_alt = u16(value);
      return;
    case STREAM_RAM_ADDR:
      Width(width, 4, offset);
      m_stream_addr = value;
      if (m_stream) m_stream->AddressSet(value / 2);
      return;
    default:
      throw BusFault("FPGA: no register at offset " + Hex(offset));
  }
}

void FpgaController::ReadBlock32(u32 offset, u32* dst, u32 words) {
  if (!InRam(offset, 4 * words)) {
    BusDevice::ReadBlock32(offset, dst, words);
    return;
  }
  BytesToWords(dst, &m_ram[offset - FPGA_RAM_BASE], words);
  if (!m_stuck.empty())
    for (u32 i = 0; i < words; ++i) dst[i] = ApplyStuck(offset + 4 * i, dst[i]);
}

void FpgaController::WriteBlock32(u32 offset, const u32* src, u32 words) {
  if (!InRam(offset, 4 * words)) {
    BusDevice::WriteBlock32(offset, src, words);
    return;
  }
  WordsToBytes(&m_ram[offset - FPGA_RAM_BASE], src, words);
}

void FpgaController::WriteBytes32(u32 offset, const u8* src, u32 words) {
  if (!InRam(offset, 4 * words)) {
    BusDevice::WriteBytes32(offset, src, words);
    return;
  }
  std::memcpy(&m_ram[offset - FPGA_RAM_BASE], src, 4 * size_t(words));
}

// --- The page state machine.

void FpgaController::SmReset() {
  m_page[0] = 0;
  m_page[(SM_COMP_Q - SM_CTRL) / 4] = 0;
  m_page[(SM_BITERR - SM_CTRL) / 4] = 0;
  m_busy_reads = 0;
}

void FpgaController::ControlWrite(u32 value) {
  const u32 status = m_page[0] & (CTRL_BUSY | 0xF0u);
  if (value & CTRL_RESET) {
    SmReset();
    m_page[0] = value & (CTRL_RESET | CTRL_INPUT_SELECT);
    return;
  }
  // Bits 0-7 are status; the start bits clear themselves.
  m_page[0] = status | (value & CTRL_INPUT_SELECT);
  const u32 start = value & (CTRL_START_PROGRAM | CTRL_START_COMPARE_A | CTRL_START_COMPARE_B);
  if (!start) return;
  if (!HasStateMachine()) throw BusFault("FPGA version " + Hex(m_version) + " has no page state machine");
  Run(start);
}

void FpgaController::Compare(int k, const u8* got, const u8* want, u32 n, std::vector<u8>* nibbles) {
  const u8 mask = u8(m_page[(SM_SWITCH_DATA - SM_CTRL) / 4]);
  if (std::memcmp(got, want, n) == 0) return;
  // Eight bytes at a time, each byte's differing bits under the data mask; only the count of
  // bits matters, which the byte order of a u64 does not change.
  const u64 mask8 = u64(mask) * 0x0101010101010101ull;
  u32 errors = 0;
  auto count = [&](u32 i, u32 e) {
    errors += e;
    if (nibbles) {
      if (nibbles->empty()) nibbles->assign(size_t(n) * SOCKETS, 0);
      u8& nib = (*nibbles)[size_t(i) * SOCKETS + k];
      nib = u8(std::min<u32>(15, nib + e));
    }
  };
  u32 i = 0;
  for (; i + 8 <= n; i += 8) {
    u64 g, w;
    std::memcpy(&g, got + i, 8);
    std::memcpy(&w, want + i, 8);
    const u64 diff = (g ^ w) & mask8;
    if (!diff) continue;
    if (!nibbles) {
      errors += Popcount(diff);
      continue;
    }
    for (u32 j = 0; j < 8; ++j)
      if (const u32 e = Popcount(u8((got[i + j] ^ want[i + j]) & mask))) count(i + j, e);
  }
  for (; i < n; ++i)
    if (const u32 e = Popcount(u8((got[i] ^ want[i]) & mask))) count(i, e);
  if (!errors) return;
  m_page[(SM_COMP_Q - SM_CTRL) / 4] |= 1u << k;
  u32& result = m_page[(SM_BITERR - SM_CTRL) / 4];
  if (HasErrBitRecords()) {
    const u32 old = (result >> (8 * k)) & 0xFF;
    result = (result & ~(0xFFu << (8 * k))) | std::min<u32>(255, old + errors) << (8 * k);
  } else {
    const u32 old = (result >> (4 * k)) & 0xF;
    result = (result & ~(0xFu << (4 * k))) | std::min<u32>(15, old + errors) << (4 * k);
  }
}

void FpgaController::Run(u32 start) {
  ++m_sm_runs;
  u32& ctrl = m_page[0];
  const u32 config = m_page[(SM_CONFIG - SM_CTRL) / 4];
  const u32 count = m_page[(SM_COUNT - SM_CTRL) / 4];
  const u32 data_mask = m_page[(SM_SWITCH_DATA - SM_CTRL) / 4];
  ctrl &= ~(0xF0u | CTRL_BUSY);
  m_page[(SM_COMP_Q - SM_CTRL) / 4] = 0;
  m_page[(SM_BITERR - SM_CTRL) / 4] = 0;

  const u32 unit = (config & CFG_WIDTH_MASK) == CFG_WIDTH_16 ? 2 : 1;
  const u32 bytes = (count & 0xFFFF) * unit;
  const bool two_banks = (count & COUNT_TWO_BANKS) != 0;
  // The page data: on Nand-RL from the start address (wrapping in its page RAM), else from bank 1
  // or, with the second bank, from the second-bank offset into the page RAM.
  const u8* src = nullptr;
  if (IsNandRl()) {
    const u32 base = (m_page[(SM_START_ADDR - SM_CTRL) / 4] * unit) % RL_PAGE_RAM_SIZE;
    if (bytes <= RL_PAGE_RAM_SIZE - base) {
      src = Ram(RL_PAGE_RAM) + base;
    } else {
      // A page that wraps at the end of the Nand-RL page RAM is put together first.
      m_src.resize(bytes);
      for (u32 i = 0; i < bytes;) {
        const u32 at = (base + i) % RL_PAGE_RAM_SIZE;
        const u32 k = std::min(bytes - i, RL_PAGE_RAM_SIZE - at);
        std::memcpy(&m_src[i], Ram(RL_PAGE_RAM) + at, k);
        i += k;
      }
      src = m_src.data();
    }
  } else {
    const u32 at = PAGE_RAM + (two_banks ? ((count & ~COUNT_TWO_BANKS) >> 16) * unit : 0);
    if (!InRam(at, bytes)) throw BusFault("FPGA: state machine transfer past the page RAM");
    src = Ram(at);
  }
  // Address word i carries socket k's byte i in its bits 8k..8k+7: byte 3 - k of the word as the
  // address RAM holds it, most significant byte first.
  const u8* addr = Ram(ADDR_RAM + (two_banks ? 32 : 0));
  const u32 addr_bytes = config & CFG_ADDR_BYTES;

  std::vector<u8> nibbles;
  m_buf.resize(bytes);
  u32 timeouts = 0;
  const u8* pending[SOCKETS] = {};
  // Without the data switch mask the machine does not drive the sockets' pins.
  for (int k = 0; k < SOCKETS && data_mask; ++k) {
    if (!Selected(k)) continue;
    NandDevice& d = *m_dev[k];
    u8 cycles[8];
    for (u32 i = 0; i < 8; ++i) cycles[i] = addr[4 * i + 3 - k];
    // defer: the socket's bytes are compared after every socket has been read, all four in one
    // pass, where they can stay in the device's data register until then.
    auto read_back = [&](bool defer) {
      const u8* got = nullptr;
      if (d.MachineRead(cycles, addr_bytes, config & CFG_TWO_BYTE_READ, SM_POLL_LIMIT, bytes, &got) < 0) return false;
      if (got && defer) {
        // Its lines are fetched (each second one: the neighbour comes along) while the other
        // sockets take their cycles.
        for (u32 i = 0; i < bytes; i += 128) __builtin_prefetch(got + i);
        pending[k] = got;
        return true;
      }
      if (!got) {
        d.DataOutBlock(m_buf.data(), bytes);
        got = m_buf.data();
      }
      Compare(k, got, src, bytes, HasErrBitRecords() ? &nibbles : nullptr);
      return true;
    };
    if (start & CTRL_START_PROGRAM) {
      // A failed program never shows the pass status the machine waits for: it times out.
      const int s = d.MachineProgram(cycles, addr_bytes, src, bytes, SM_POLL_LIMIT);
      bool ok = s >= 0 && !(s & NandDevice::ST_FAIL);
      // The interleaved verify reads the page back at once; a difference fails the socket the
      // same way, so that the program result carries it.
      if (ok && (config & CFG_INTERLEAVED_VERIFY))
        ok = read_back(false) && !((m_page[(SM_COMP_Q - SM_CTRL) / 4] >> k) & 1);
      if (!ok) timeouts |= 1u << k;
    } else if (!read_back(true)) {
      timeouts |= 1u << k;
    }
  }
  const bool deferred = pending[0] || pending[1] || pending[2] || pending[3];
  if (const u32 differ = deferred ? Differing(pending, src, bytes) : 0)
    for (int k = 0; k < SOCKETS; ++k)
      if ((differ >> k) & 1) Compare(k, pending[k], src, bytes, HasErrBitRecords() ? &nibbles : nullptr);
  if (!nibbles.empty()) {
    u8* rec = Ram(ERRBIT_RECORDS);
    u32 n = 0;
    for (u32 i = 0; i < bytes && n < ERRBIT_RECORD_MAX; ++i) {
      const u8* g = &nibbles[size_t(i) * SOCKETS];
      if (!(g[0] | g[1] | g[2] | g[3])) continue;
      const u32 r = i / unit << 16 | u32(g[3]) << 12 | u32(g[2]) << 8 | u32(g[1]) << 4 | g[0];
      rec[4 * n] = u8(r >> 24);
      rec[4 * n + 1] = u8(r >> 16);
      rec[4 * n + 2] = u8(r >> 8);
      rec[4 * n + 3] = u8(r);
      ++n;
    }
  }
  ctrl |= CTRL_BUSY | timeouts << CTRL_TIMEOUT_SHIFT;
  m_busy_reads = SM_BUSY_READS;
}

}  // namespace sim
