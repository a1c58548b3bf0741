#include "NandDevice.h"

#include <algorithm>
#include <cstring>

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

// Programming can only clear bits: the page becomes page AND data, eight bytes at a time.
void AndInto(u8* page, const u8* data) {
  static_assert(NandDevice::PAGE_BYTES % 8 == 0, "whole 64-bit chunks");
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; i += 8) {
    u64 a, b;
    std::memcpy(&a, page + i, 8);
    std::memcpy(&b, data + i, 8);
    a &= b;
    std::memcpy(page + i, &a, 8);
  }
}

bool AllErased(const u8* p, u32 n) {
  for (u32 i = 0; i < n; ++i)
    if (p[i] != 0xFF) return false;
  return true;
}

}  // namespace

const std::vector<u8>& NandDevice::DefaultId() {
  static const std::vector<u8> id = {0x2C, 0xAC, 0x90, 0x15, 0x56};
  return id;
}

NandDevice::NandDevice(u32 serial) : m_pages(ROWS), m_id(DefaultId()) {
  // A unique ID of the device's own, from its serial number.
  for (u32 i = 0; i < UID_BYTES; ++i) m_uid[i] = u8(serial * 0x9E + i * 0x3B + 0x11);
}

void NandDevice::PowerCycle() {
  m_features.clear();
  m_cmd = NO_SETUP;
  m_output = Output::NONE;
  m_status_fail = 0;
  m_busy = false;
}

bool NandDevice::Busy() const {
  if (!m_busy) return false;
  if (m_busy_forever) return true;
  return m_busy_polls > 0 && VirtualClockUs() < m_busy_until;
}

void NandDevice::StartBusy(BusyTime t) {
  m_busy = true;
  m_busy_polls = t.polls;
  m_busy_until = VirtualClockUs() + t.us;
}

u8 NandDevice::Status() const { return u8((Busy() ? ST_WP_N : ST_IDLE) | m_status_fail); }

u8 NandDevice::Feature(u8 address, u32 param) const {
  const auto it = m_features.find(address);
  return it == m_features.end() || param > 3 ? 0 : it->second[param];
}

u32 NandDevice::AddrRow(bool row_only) const {
  const u8* r = row_only ? m_addr : m_addr + 2;
  return (u32(r[0]) | u32(r[1]) << 8 | u32(r[2]) << 16) % ROWS;
}

void NandDevice::Command(u8 cmd) {
  if (m_dead) return;
  Record(NandCycle::COMMAND, cmd);
  if (cmd == CMD_RESET) {
    m_cmd = NO_SETUP;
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
      if (m_cmd == CMD_READ || m_cmd == CMD_OTP_READ) Confirm(cmd);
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
  if (m_addr_count < m_addr_needed) return;
  switch (m_cmd) {
    case CMD_PROGRAM:
    case CMD_OTP_PROGRAM:
      m_column = AddrColumn();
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
    if (m_column < PAGE_BYTES) m_data[m_column] = value;
    ++m_column;
  } else if (m_cmd == CMD_SET_FEATURE && m_addr_count == 1) {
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
        v = m_column < PAGE_BYTES ? m_data[m_column] : 0xFF;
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
        const u32 i = m_out_index++ % (2 * UID_BYTES);
        v = i < UID_BYTES ? m_uid[i] : u8(~m_uid[i - UID_BYTES]);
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
  std::memcpy(&m_data[m_column], src, k);
  m_column += n;
}

void NandDevice::FillData() {
  if (!m_data_fill) return;
  m_data.fill(0xFF);
  m_data_fill = false;
}

const u8* NandDevice::DataOutSpan(u32 n) {
  if (m_trace_on || m_dead || Busy() || m_output != Output::DATA || m_column > PAGE_BYTES || n > PAGE_BYTES - m_column)
    return nullptr;
  const u8* p = &m_data[m_column];
  m_column += n;
  return p;
}

void NandDevice::DataOutBlock(u8* dst, u32 n) {
  if (m_trace_on || m_dead || Busy() || m_output != Output::DATA) {
    for (u32 i = 0; i < n; ++i) dst[i] = DataOut();
    return;
  }
  const u32 k = m_column < PAGE_BYTES ? std::min(n, PAGE_BYTES - m_column) : 0;
  std::memcpy(dst, &m_data[m_column], k);
  std::memset(dst + k, 0xFF, n - k);
  m_column += n;
}

bool NandDevice::OtpTarget(u32 row, bool legacy, u32* index) const {
  if (!legacy && !OtpMode()) return false;
  const u32 page = row % PAGES_PER_BLOCK;
  if (row / PAGES_PER_BLOCK != 0 || page < OTP_FIRST_PAGE || page >= OTP_FIRST_PAGE + OTP_PAGES) return false;
  *index = page - OTP_FIRST_PAGE;
  return true;
}

void NandDevice::Confirm(u8 cmd) {
  const u8 setup = m_cmd;
  m_cmd = NO_SETUP;
  if (cmd == CMD_READ_CONFIRM) {
    LoadDataRegister(setup == CMD_OTP_READ);
    StartBusy(T_READ);
  } else if (cmd == CMD_ERASE_CONFIRM) {
    Erase();
    StartBusy(T_ERASE);
  } else if (setup == CMD_OTP_PROTECT) {
    m_otp_protected = true;
    StartBusy(T_PROG);
  } else {
    Program(setup == CMD_OTP_PROGRAM);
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
    src = m_pages[m_row].get();
  }
  if (src)
    std::memcpy(m_data.data(), src, PAGE_BYTES);
  else
    m_data.fill(0xFF);
  // On-chip ECC corrects the flips a read would show.
  if (!legacy_otp && !OtpMode() && !EccEnabled()) ApplyFlips(m_row);
}

void NandDevice::ApplyFlips(u32 row) {
  if (m_flips.empty()) return;
  const auto it = m_flips.find(row);
  if (it == m_flips.end()) return;
  for (const auto& f : it->second) m_data[f.first] ^= f.second;
}

u8* NandDevice::PageFor(u32 row) {
  if (!m_pages[row]) {
    m_pages[row].reset(new u8[PAGE_BYTES]);
    std::memset(m_pages[row].get(), 0xFF, PAGE_BYTES);
    ++m_programmed;
  }
  return m_pages[row].get();
}

void NandDevice::Program(bool legacy_otp) {
  FillData();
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
    if (row == OTP_PROTECT_PAGE && m_data[0] == 0x00)
      m_otp_protected = true;
    else
      ok = false;
  } else if (legacy_otp) {
    ok = false;
  } else if (m_fail_program.count({block, page}) || m_fail_program.count({block, -1})) {
    ok = false;
  } else if (m_pages[row] || !AllErased(m_data.data(), PAGE_BYTES)) {
    dst = PageFor(row);
  }
  if (dst) AndInto(dst, m_data.data());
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
  if (PageProgrammed(block, page)) std::memcpy(out.data(), m_pages[Row(block, page)].get(), PAGE_BYTES);
  return out;
}

void NandDevice::PageWrite(u32 block, u32 page, const std::vector<u8>& bytes) {
  if (block >= BLOCKS || page >= PAGES_PER_BLOCK) return;
  const u32 row = Row(block, page);
  if (AllErased(bytes.data(), u32(std::min<size_t>(bytes.size(), PAGE_BYTES))) && bytes.size() >= PAGE_BYTES) {
    if (m_pages[row]) {
      m_pages[row].reset();
      --m_programmed;
    }
    return;
  }
  u8* dst = PageFor(row);
  std::memset(dst, 0xFF, PAGE_BYTES);
  std::memcpy(dst, bytes.data(), std::min<size_t>(bytes.size(), PAGE_BYTES));
}

void NandDevice::BlockErase(u32 block) {
  if (block >= BLOCKS) return;
  for (u32 p = 0; p < PAGES_PER_BLOCK; ++p) {
    auto& slot = m_pages[Row(block, p)];
    if (slot) {
      slot.reset();
      --m_programmed;
    }
  }
}

void NandDevice::MarkFactoryBad(u32 block) {
  if (block >= BLOCKS) return;
  std::vector<u8> page(PAGE_BYTES, 0xFF);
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
  for (u32 b = 0; b < BLOCKS; ++b) BlockErase(b);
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
  m_id = DefaultId();
}

}  // namespace sim
