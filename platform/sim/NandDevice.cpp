#include "NandDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "HostVector.h"
#include "ose_sim.h"

namespace sim {

namespace {

// No set-up command is taking address or data cycles (FFh is never one).
constexpr u8 NO_SETUP = 0xFF;

// Address cycles: two column bytes and three row bytes; an erase takes the three row bytes only.
constexpr u32 PAGE_ADDR_CYCLES = 5;
constexpr u32 ROW_ADDR_CYCLES = 3;
constexpr u8 ID_ADDR_ONFI = 0x20;
constexpr u32 UID_BYTES = 16;

constexpr u64 ALL_ONES = ~u64(0);
static_assert(NandDevice::PAGE_BYTES % 8 == 0, "a page is whole 64-bit chunks");

// Programming can only clear bits: the page becomes page AND data, eight bytes at a time (bytes
// moved through a u64 by memcpy, so the host's byte order does not matter to an AND). True when the
// page then equals the data (it had no bit the data clears), so that the data register can read
// the page in place.
SIM_VECTOR_CLONES bool AndIntoEquals(u8* page, const u8* data) {
  u64 diff = 0;
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; i += 8) {
    u64 a, b;
    std::memcpy(&a, page + i, 8);
    std::memcpy(&b, data + i, 8);
    diff |= ~a & b;
    a &= b;
    std::memcpy(page + i, &a, 8);
  }
  return diff == 0;
}

// A whole page copied in vectors (inlined as a string move, a page copy takes about twice as long).
SIM_VECTOR_CLONES void PageCopy(u8* dst, const u8* src) {
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; i += 8) {
    u64 b;
    std::memcpy(&b, src + i, 8);
    std::memcpy(dst + i, &b, 8);
  }
}

bool AllErased(const u8* p, u32 n) {
  u32 i = 0;
  for (; i + 8 <= n; i += 8) {
    u64 b;
    std::memcpy(&b, p + i, 8);
    if (b != ALL_ONES) return false;
  }
  for (; i < n; ++i)
    if (p[i] != 0xFF) return false;
  return true;
}

// What an erased page reads; the data register reads it in place after a read of one.
const u8* ErasedPage() {
  static const std::array<u8, NandDevice::PAGE_BYTES> page = [] {
    std::array<u8, NandDevice::PAGE_BYTES> p;
    p.fill(0xFF);
    return p;
  }();
  return page.data();
}

}  // namespace

const std::vector<u8>& NandDevice::DefaultId() {
  static const std::vector<u8> id = {0x2C, 0xAC, 0x90, 0x15, 0x56};
  return id;
}

NandDevice::NandDevice(u32 serial)
    : m_pages(static_cast<u8**>(std::calloc(ROWS, sizeof(u8*)))), m_id(DefaultId()) {
  if (!m_pages) throw std::bad_alloc();
  // A unique ID of the device's own, from its serial number.
  for (u32 i = 0; i < UID_BYTES; ++i) m_uid[i] = u8(serial * 0x9E + i * 0x3B + 0x11);
}

void NandDevice::PowerCycle() {
  m_features.clear();
  m_opmode = 0;
  m_entry_pending = m_otp_access = false;
  m_cmd = NO_SETUP;
  m_output = Output::NONE;
  m_status_fail = 0;
  m_busy = false;
}

bool NandDevice::BusyByClock() const {
  m_busy_elapsed = VirtualClockUs() >= m_busy_until;
  return !m_busy_elapsed;
}

void NandDevice::StartBusy(BusyTime t) {
  m_busy = true;
  m_busy_polls = t.polls;
  m_busy_elapsed = false;
  m_busy_until = VirtualClockUs() + t.us;
}

u8 NandDevice::Status() const { return u8((Busy() ? ST_WP_N : ST_IDLE) | m_status_fail); }

u8 NandDevice::Feature(u8 address, u32 param) const {
  const auto it = m_features.find(address);
  return it == m_features.end() || param > 3 ? 0 : it->second[param];
}

void NandDevice::Command(u8 cmd) {
  if (m_dead) return;
  Record(NandCycle::COMMAND, cmd);
  const bool entry = m_entry_pending;
  m_entry_pending = false;
  if (cmd == CMD_RESET) {
    m_cmd = NO_SETUP;
    m_otp_access = false;
    m_output = Output::NONE;
    m_status_fail = 0;
    StartBusy(T_RESET);
    return;
  }
  if (cmd == CMD_STATUS) {
    if (m_output != Output::STATUS) m_before_status = m_output;
    m_output = Output::STATUS;
    return;
  }
  if (Busy()) return;  // the part takes only status and reset while busy

  auto setup = [this](u8 c, u32 cycles) {
    m_cmd = c;
    m_addr_count = 0;
    m_addr_needed = cycles;
    std::memset(m_addr, 0, sizeof m_addr);
  };
  switch (cmd) {
    case CMD_READ:
      // Without address cycles, 00h after 70h returns the output to the data register.
      if (m_output == Output::STATUS) m_output = m_before_status;
      setup(cmd, PAGE_ADDR_CYCLES);
      break;
    case CMD_OTP_READ:
      setup(cmd, PAGE_ADDR_CYCLES);
      break;
    case CMD_PROGRAM:
    case CMD_OTP_PROGRAM:
    case CMD_OTP_PROTECT:
      setup(cmd, PAGE_ADDR_CYCLES);
      m_data_fill = true;  // the data register reads FFh; filled when a cycle needs it
      m_column = 0;
      m_status_fail = 0;
      break;
    case CMD_ERASE:
      setup(cmd, ROW_ADDR_CYCLES);
      m_status_fail = 0;
      break;
    case CMD_ID:
    case CMD_SET_FEATURE:
    case CMD_GET_FEATURE:
    case CMD_UNIQUE_ID:
      setup(cmd, 1);
      break;
    case CMD_READ_CONFIRM:
      if ((m_cmd == CMD_READ || m_cmd == CMD_OTP_READ) && m_addr_count > 0) {
        Confirm(cmd);
      } else {
        m_cmd = NO_SETUP;
        m_entry_pending = true;
      }
      break;
    case CMD_OTP_ACCESS:
      m_cmd = NO_SETUP;
      if (entry) m_otp_access = true;
      break;
    case CMD_PROGRAM_CONFIRM:
      if (m_cmd == CMD_PROGRAM || m_cmd == CMD_OTP_PROGRAM || m_cmd == CMD_OTP_PROTECT) Confirm(cmd);
      break;
    case CMD_ERASE_CONFIRM:
      if (m_cmd == CMD_ERASE) Confirm(cmd);
      break;
    default:
      m_cmd = NO_SETUP;  // a command the part does not know ends any set-up
      break;
  }
}

void NandDevice::Address(u8 value) {
  if (m_dead) return;
  Record(NandCycle::ADDRESS, value);
  if (Busy() || m_cmd == NO_SETUP || m_addr_count >= m_addr_needed) return;
  m_addr[m_addr_count++] = value;
  if (m_addr_count == m_addr_needed) AddressComplete(value);
}

void NandDevice::CommandAddress(u8 cmd, const u8* a, u32 n) {
  Command(cmd);
  if (m_trace_on || m_dead || Busy() || m_cmd == NO_SETUP || m_addr_count >= m_addr_needed) {
    for (u32 i = 0; i < n; ++i) Address(a[i]);
    return;
  }
  // Nothing can make the part busy before the last address cycle it takes, and it ignores the
  // cycles after that one.
  const u32 k = std::min(n, m_addr_needed - m_addr_count);
  if (!k) return;
  for (u32 i = 0; i < k; ++i) m_addr[m_addr_count + i] = a[i];
  m_addr_count += k;
  if (m_addr_count == m_addr_needed) AddressComplete(a[k - 1]);
}

// The last address cycle of a set-up command: value is its byte.
void NandDevice::AddressComplete(u8 value) {
  switch (m_cmd) {
    case CMD_PROGRAM:
    case CMD_OTP_PROGRAM:
      m_column = AddrColumn();
      break;
    case CMD_READ:
      if (m_otp_access) {
        LoadDataRegister(true);
        StartBusy(T_OTP_ACCESS_READ);
      }
      break;
    case CMD_ID:
      m_output = Output::ID;
      m_out_index = 0;
      m_cmd = NO_SETUP;
      break;
    case CMD_SET_FEATURE:
      m_feature_addr = value;
      m_out_index = 0;
      break;
    case CMD_GET_FEATURE: {
      const auto it = m_features.find(value);
      for (u32 i = 0; i < 4; ++i) m_feature_out[i] = it == m_features.end() ? 0 : it->second[i];
      m_output = Output::FEATURE;
      m_out_index = 0;
      m_cmd = NO_SETUP;
      StartBusy(T_FEATURE);
      break;
    }
    case CMD_UNIQUE_ID:
      m_output = Output::UID;
      m_out_index = 0;
      m_cmd = NO_SETUP;
      StartBusy(T_READ);
      break;
    default:
      break;
  }
}

void NandDevice::DataIn(u8 value) {
  if (m_dead) return;
  Record(NandCycle::DATA_IN, value);
  if (Busy()) return;
  if (m_cmd == CMD_PROGRAM || m_cmd == CMD_OTP_PROGRAM) {
    FillData();
    DataOwn();
    if (m_column < PAGE_BYTES) m_data[m_column] = value;
    ++m_column;
  } else if (m_cmd == CMD_SET_FEATURE && m_addr_count == 1) {
    if (m_feature_addr == FEATURE_OPMODE && m_out_index == 0) m_opmode = value;
    m_features[m_feature_addr][m_out_index++] = value;
    if (m_out_index == 4) {
      m_cmd = NO_SETUP;
      StartBusy(T_FEATURE);
    }
  }
}

u8 NandDevice::DataOut() {
  if (m_dead) return m_dead_value;
  u8 v = 0;
  if (m_output == Output::STATUS) {
    v = Status();
    if (m_busy && m_busy_polls > 0) --m_busy_polls;
  } else if (!Busy()) {
    switch (m_output) {
      case Output::DATA:
        v = m_column < PAGE_BYTES ? DataBytes()[m_column] : 0xFF;
        ++m_column;
        break;
      case Output::ID:
        v = m_out_index < m_id.size() ? m_id[m_out_index] : 0;
        ++m_out_index;
        break;
      case Output::FEATURE:
        v = m_feature_out[m_out_index++ & 3];
        break;
      case Output::UID: {
        // 16 copies of the ID followed by its complement.
        const u32 copy = m_out_index / (2 * UID_BYTES) % UID_COPIES;
        const u32 i = m_out_index++ % (2 * UID_BYTES);
        v = i < UID_BYTES ? m_uid[i] : u8(~m_uid[i - UID_BYTES]);
        if (i == UID_BYTES && (m_uid_spoilt >> copy) & 1) v = m_uid[0];
        break;
      }
      default:
        break;
    }
  }
  Record(NandCycle::DATA_OUT, v);
  return v;
}

void NandDevice::DataInBlock(const u8* src, u32 n) {
  if (m_dead) return;
  if (m_trace_on || Busy() || m_cmd != CMD_PROGRAM || m_column >= PAGE_BYTES) {
    for (u32 i = 0; i < n; ++i) DataIn(src[i]);
    return;
  }
  const u32 k = std::min(n, PAGE_BYTES - m_column);
  if (m_column != 0 || k != PAGE_BYTES) FillData();  // a whole page needs no fill
  m_data_fill = false;
  DataOwn();
  std::memcpy(&m_data[m_column], src, k);
  m_column += n;
}

void NandDevice::DataInConfirm(const u8* src, u32 n) {
  // A whole page of data cycles goes straight into the program; anything else cycle by cycle.
  if (m_dead || m_trace_on || Busy() || m_cmd != CMD_PROGRAM || m_column != 0 || n != PAGE_BYTES || m_otp_access) {
    DataInBlock(src, n);
    Command(CMD_PROGRAM_CONFIRM);
    return;
  }
  m_data_fill = false;
  m_data_view = nullptr;  // the program writes the whole register
  m_column = n;
  m_cmd = NO_SETUP;
  Program(false, src);
  StartBusy(T_PROG);
}

int NandDevice::StatusPollReady(u32 limit) {
  if (m_trace_on || m_dead || m_output != Output::STATUS || limit == 0) {
    for (u32 i = 0; i < limit; ++i) {
      const u8 s = DataOut();
      if (s & ST_RDY) return s;
    }
    return -1;
  }
  // Every poll counts down the busy polls; the virtual clock stands still meanwhile, so the polls
  // left decide: busy while they last (for ever with the fault), ready at the poll after them.
  const bool busy = Busy();
  const u32 polls = m_busy ? m_busy_polls : 0;
  const u32 busy_polls = !busy ? 0 : m_busy_forever ? limit : std::min(polls, limit);
  if (m_busy) m_busy_polls = polls - std::min(polls, busy_polls < limit ? busy_polls + 1 : limit);
  return busy_polls < limit ? Status() : -1;
}

// The fast forms below take the path of the cycles unless the part is plainly idle; they then set
// the state the cycles would, without the checks each cycle makes again.
int NandDevice::MachineProgram(const u8* a, u32 n, const u8* src, u32 bytes, u32 limit) {
  if (m_trace_on || m_dead || Busy() || n < PAGE_ADDR_CYCLES || bytes != PAGE_BYTES || a[0] || a[1] & 0x0F ||
      m_otp_access) {
    CommandAddress(CMD_PROGRAM, a, n);
    DataInConfirm(src, bytes);
    Command(CMD_STATUS);
    return StatusPollReady(limit);
  }
  for (u32 i = 0; i < PAGE_ADDR_CYCLES; ++i) m_addr[i] = a[i];
  m_addr_count = m_addr_needed = PAGE_ADDR_CYCLES;
  m_cmd = NO_SETUP;
  m_data_fill = false;
  m_data_view = nullptr;  // the program writes the whole register
  m_column = bytes;
  Program(false, src);
  StartBusy(T_PROG);
  if (m_output != Output::STATUS) m_before_status = m_output;
  m_output = Output::STATUS;
  return StatusPollReady(limit);
}

int NandDevice::MachineRead(const u8* a, u32 n, bool confirm, u32 limit, u32 bytes, const u8** data) {
  *data = nullptr;
  int s;
  if (m_trace_on || m_dead || Busy() || n < PAGE_ADDR_CYCLES || !confirm || m_otp_access) {
    CommandAddress(CMD_READ, a, n);
    if (confirm) Command(CMD_READ_CONFIRM);
    Command(CMD_STATUS);
    s = StatusPollReady(limit);
  } else {
    for (u32 i = 0; i < PAGE_ADDR_CYCLES; ++i) m_addr[i] = a[i];
    m_addr_count = m_addr_needed = PAGE_ADDR_CYCLES;
    m_cmd = NO_SETUP;
    LoadDataRegister(false);
    StartBusy(T_READ);
    m_before_status = m_output;
    m_output = Output::STATUS;
    s = StatusPollReady(limit);
  }
  if (s < 0) return s;
  Command(CMD_READ);
  *data = DataOutSpan(bytes);
  return s;
}

void NandDevice::FillData() {
  if (!m_data_fill) return;
  m_data_view = nullptr;
  m_data.fill(0xFF);
  m_data_fill = false;
}

void NandDevice::DataOwn() {
  if (!m_data_view) return;
  PageCopy(m_data.data(), m_data_view);
  m_data_view = nullptr;
}

const u8* NandDevice::DataOutSpan(u32 n) {
  if (m_trace_on || m_dead || Busy() || m_output != Output::DATA || m_column > PAGE_BYTES || n > PAGE_BYTES - m_column)
    return nullptr;
  const u8* p = DataBytes() + m_column;
  m_column += n;
  return p;
}

void NandDevice::DataOutBlock(u8* dst, u32 n) {
  if (m_trace_on || m_dead || Busy() || m_output != Output::DATA) {
    for (u32 i = 0; i < n; ++i) dst[i] = DataOut();
    return;
  }
  const u32 k = m_column < PAGE_BYTES ? std::min(n, PAGE_BYTES - m_column) : 0;
  if (k) std::memcpy(dst, DataBytes() + m_column, k);
  std::memset(dst + k, 0xFF, n - k);
  m_column += n;
}

void NandDevice::Confirm(u8 cmd) {
  const u8 setup = m_cmd;
  m_cmd = NO_SETUP;
  if (cmd == CMD_READ_CONFIRM) {
    LoadDataRegister(setup == CMD_OTP_READ || m_otp_access);
    StartBusy(T_READ);
  } else if (cmd == CMD_ERASE_CONFIRM) {
    Erase();
    StartBusy(T_ERASE);
  } else if (setup == CMD_OTP_PROTECT) {
    m_otp_protected = true;
    StartBusy(T_PROG);
  } else {
    Program(setup == CMD_OTP_PROGRAM || m_otp_access);
    StartBusy(T_PROG);
  }
}

void NandDevice::LoadDataRegister(bool legacy_otp) {
  m_data_fill = false;
  m_row = AddrRow();
  m_column = AddrColumn();
  m_output = Output::DATA;
  u32 otp = 0;
  const u8* src = nullptr;
  if (OtpTarget(m_row, legacy_otp, &otp)) {
    src = m_otp[otp].get();
  } else if (legacy_otp || OtpMode()) {
    src = nullptr;  // outside the OTP pages the OTP area reads erased
  } else {
    src = m_pages[m_row];
  }
  if (!src) src = ErasedPage();
  // On-chip ECC corrects the flips a read would show; without flips the register reads the page
  // in place.
  if (!legacy_otp && !OtpMode() && !EccEnabled() && HasFlips(m_row)) {
    m_data_view = nullptr;
    PageCopy(m_data.data(), src);
    ApplyFlips(m_row);
  } else {
    m_data_view = src;
  }
}

void NandDevice::ApplyFlips(u32 row) {
  const auto it = m_flips.find(row);
  if (it == m_flips.end()) return;
  for (const auto& f : it->second) m_data[f.first] ^= f.second;
}

u8* NandDevice::PageAlloc() {
  if (!m_free_pages.empty()) {
    u8* p = m_free_pages.back();
    m_free_pages.pop_back();
    return p;
  }
  if (m_chunk_left == 0) {
    static_assert(PAGE_BYTES % CACHE_LINE == 0, "every page of a chunk starts a cache line");
    u8* chunk = static_cast<u8*>(std::aligned_alloc(CACHE_LINE, size_t(CHUNK_PAGES) * PAGE_BYTES));
    if (!chunk) throw std::bad_alloc();
    m_chunks.emplace_back(chunk);
    m_chunk_left = CHUNK_PAGES;
  }
  return m_chunks.back().get() + size_t(CHUNK_PAGES - m_chunk_left--) * PAGE_BYTES;
}

void NandDevice::PageFree(u32 row) {
  u8*& slot = m_pages[row];
  if (!slot) return;
  DataDetach(slot);
  m_free_pages.push_back(slot);
  slot = nullptr;
  --m_programmed;
}

u8* NandDevice::PageFor(u32 row) {
  if (!m_pages[row]) {
    m_pages[row] = PageAlloc();
    std::memset(m_pages[row], 0xFF, PAGE_BYTES);
    ++m_programmed;
  }
  return m_pages[row];
}

// src: a whole page of data cycles not yet in the data register (the state machine's program). The
// register then reads the programmed page in place where that holds the same bytes, else it takes
// its own copy: either way each byte is moved once.
void NandDevice::Program(bool legacy_otp, const u8* src) {
  FillData();
  const u8* data = src ? src : m_data.data();
  const u32 row = AddrRow();
  const u32 block = row / PAGES_PER_BLOCK;
  const int page = int(row % PAGES_PER_BLOCK);
  bool ok = true;
  u32 otp = 0;
  u8* dst = nullptr;
  if (OtpTarget(row, legacy_otp, &otp)) {
    if (m_otp_protected) {
      ok = false;
    } else {
      if (!m_otp[otp]) {
        m_otp[otp].reset(new u8[PAGE_BYTES]);
        std::memset(m_otp[otp].get(), 0xFF, PAGE_BYTES);
      }
      dst = m_otp[otp].get();
    }
  } else if (OtpMode() && !legacy_otp) {
    // In OTP mode a program of page 1 of block 0 with data 00h protects the OTP area; any other
    // address is outside the OTP area and fails.
    if (row == OTP_PROTECT_PAGE && data[0] == 0x00)
      m_otp_protected = true;
    else
      ok = false;
  } else if (legacy_otp) {
    ok = false;
  } else if (!m_fail_program.empty() && (m_fail_program.count({block, page}) || m_fail_program.count({block, -1}))) {
    ok = false;
  } else if (m_pages[row]) {
    dst = m_pages[row];
  } else if (src) {
    // A page never programmed becomes the data itself, unless that is all FFh.
    if (AllErased(src, PAGE_BYTES)) {
      m_data_view = ErasedPage();
    } else {
      u8* fresh = PageAlloc();
      PageCopy(fresh, src);
      m_pages[row] = fresh;
      ++m_programmed;
      m_data_view = fresh;
    }
    src = nullptr;
  } else {
    if (!AllErased(data, PAGE_BYTES)) {
      m_pages[row] = PageAlloc();
      PageCopy(m_pages[row], m_data.data());
      ++m_programmed;
    }
  }
  DataDetach(dst);
  if (dst && src) {
    if (AndIntoEquals(dst, src))
      m_data_view = dst;
    else
      PageCopy(m_data.data(), src);
  } else if (src) {
    PageCopy(m_data.data(), src);
  } else if (dst) {
    AndIntoEquals(dst, m_data.data());  // the register has its own copy already
  }
  m_status_fail = ok ? 0 : u8(ST_FAIL | ST_FAILC);
}

void NandDevice::Erase() {
  const u32 block = AddrRow(true) / PAGES_PER_BLOCK;
  if (OtpMode() || m_fail_erase.count(block)) {
    m_status_fail = u8(ST_FAIL | ST_FAILC);
    return;
  }
  BlockErase(block);
}

bool NandDevice::PageProgrammed(u32 block, u32 page) const {
  return block < BLOCKS && page < PAGES_PER_BLOCK && m_pages[Row(block, page)] != nullptr;
}

std::vector<u8> NandDevice::PageRead(u32 block, u32 page) const {
  std::vector<u8> out(PAGE_BYTES, 0xFF);
  if (PageProgrammed(block, page)) std::memcpy(out.data(), m_pages[Row(block, page)], PAGE_BYTES);
  return out;
}

void NandDevice::PageWrite(u32 block, u32 page, const std::vector<u8>& bytes) {
  if (block >= BLOCKS || page >= PAGES_PER_BLOCK) return;
  const u32 row = Row(block, page);
  if (AllErased(bytes.data(), u32(std::min<size_t>(bytes.size(), PAGE_BYTES))) && bytes.size() >= PAGE_BYTES) {
    PageFree(row);
    return;
  }
  u8* dst = PageFor(row);
  DataDetach(dst);
  std::memset(dst, 0xFF, PAGE_BYTES);
  std::memcpy(dst, bytes.data(), std::min<size_t>(bytes.size(), PAGE_BYTES));
}

void NandDevice::BlockErase(u32 block) {
  if (block >= BLOCKS) return;
  for (u32 p = 0; p < PAGES_PER_BLOCK; ++p) PageFree(Row(block, p));
}

void NandDevice::MarkFactoryBad(u32 block, FactoryMark mark) {
  if (block >= BLOCKS) return;
  std::vector<u8> page(PAGE_BYTES, mark == FactoryMark::PAGE_ZERO ? 0x00 : 0xFF);
  page[MAIN_BYTES] = 0x00;
  PageWrite(block, 0, page);
  m_factory_bad.insert(block);
}

std::vector<u8> NandDevice::OtpPageRead(u32 index) const {
  std::vector<u8> out(PAGE_BYTES, 0xFF);
  if (OtpProgrammed(index)) std::memcpy(out.data(), m_otp[index].get(), PAGE_BYTES);
  return out;
}

void NandDevice::OtpPageWrite(u32 index, const std::vector<u8>& bytes) {
  if (index >= OTP_PAGES) return;
  DataDetach(m_otp[index].get());
  m_otp[index].reset(new u8[PAGE_BYTES]);
  std::memset(m_otp[index].get(), 0xFF, PAGE_BYTES);
  std::memcpy(m_otp[index].get(), bytes.data(), std::min<size_t>(bytes.size(), PAGE_BYTES));
}

void NandDevice::FlipOnRead(u32 block, u32 page, u32 byte, u8 mask) {
  if (block >= BLOCKS || page >= PAGES_PER_BLOCK || byte >= PAGE_BYTES) return;
  m_flips[Row(block, page)].push_back({u16(byte), mask});
}

void NandDevice::FlipBitsOnRead(u32 block, u32 page, u32 n) {
  for (u32 i = 0; i < n; ++i) FlipOnRead(block, page, i * PAGE_BYTES / n, u8(1u << (i % 8)));
}

void NandDevice::Clear() {
  if (m_data_view != ErasedPage()) DataOwn();
  std::memset(m_pages.get(), 0, sizeof(u8*) * ROWS);
  m_chunks.clear();
  m_free_pages.clear();
  m_chunk_left = 0;
  m_programmed = 0;
  for (auto& p : m_otp) p.reset();
  m_otp_protected = false;
  m_factory_bad.clear();
  FaultsClear();
  PowerCycle();
}

void NandDevice::FaultsClear() {
  m_fail_program.clear();
  m_fail_erase.clear();
  m_flips.clear();
  m_busy_forever = false;
  m_dead = false;
  m_uid_spoilt = 0;
  m_id = DefaultId();
}

}  // namespace sim
