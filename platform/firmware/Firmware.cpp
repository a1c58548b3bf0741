/*
 * Answers the module's service calls from data the host sets beforehand, and keeps calls such as
 * pin, supply and miscompare calls in public vectors to be read afterwards. The image has two
 * possible backings, m_image alone or the larger m_filled, and reads of it go through ImageData
 * and ImageSize, which pick the right one. Delays cost no waiting here but are passed to the
 * virtual clock, and socket states are carried on to the FPGA when a bus is installed. Errors the
 * module raises leave as C++ exceptions, so a job ends by unwinding to whoever runs it.
 */
#include "Firmware.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "AddressMap.h"
#include "Bus.h"
#include "FilledImage.h"
#include "hwbus.h"
#include "ose_sim.h"

namespace sim {

namespace {
constexpr u32 MAX_FPGA_REG_INDEX = 26;
}  // namespace

// The arguments are moved into the members first, so the body has to build the text from file and
// message, not from f and m.
FirmwareError::FirmwareError(u32 c, u16 l, std::string f, std::string m)
    : code(c), line(l), file(std::move(f)), message(std::move(m)) {
  text = "error " + std::to_string(code) + " at " + file + " line " + std::to_string(line);
  if (!message.empty()) text += ": " + message;
}

SettingNotNumber::SettingNotNumber(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {
  text = "setting '" + name + "' is read as a number: '" + value + "' is not one";
}

// All sectors start selected on all lists with none marked as the module's own choice, so
// SelectedByModule is empty until SectorSelSet is called.
Firmware::Firmware() : m_workspace(DEFAULT_WORKSPACE_BYTES, 0) {
  SetSectorCount(DEFAULT_SECTORS);
  m_options[8] = true;
  m_job_info[18] = "0";
}

// Blocks the module did not give back are released here, so no pointer from MemAlloc may outlive
// this object.
Firmware::~Firmware() {
  for (auto& b : m_blocks) std::free(b.first);
}

void Firmware::ClearSetting(const std::string& name) {
  m_values.erase(name);
  m_strings.erase(name);
}

// m_filled holds a copy of the old image, so it is dropped and then rebuilt from the new bytes
// with the remembered fill size. Pointers taken earlier from ImageData or PageInfo are stale
// afterwards.
void Firmware::SetImage(std::vector<u8> image) {
  m_filled.reset();
  m_image = std::move(image);
  SetImageFill(m_fill_bytes);
}

void Firmware::SetImageFill(u64 bytes) {
  m_fill_bytes = bytes;
  m_filled.reset();
  // A 100-byte image with a fill of 4096 gets a 4096-byte buffer; a fill of 0 or 100 gets none,
  // and m_image is used directly.
  if (bytes > m_image.size()) m_filled.reset(new FilledImage(m_image.data(), m_image.size(), bytes));
}

u8* Firmware::ImageData() { return m_filled ? m_filled->data() : m_image.data(); }

u64 Firmware::ImageSize() const { return m_filled ? m_filled->size() : m_image.size(); }

u32 Firmware::ImageCopy(u64 offset, u8* dst, u32 n) const {
  const u64 size = ImageSize();
  // Testing the offset first keeps size - offset from wrapping. With 1000 bytes, offset 990 and n
  // 32, 10 bytes are copied and the rest of dst is left as it was.
  if (offset >= size) return 0;
  const u32 k = u32(std::min<u64>(n, size - offset));
  std::memcpy(dst, ImageData() + offset, k);
  return k;
}

ImagePageInfo Firmware::PageInfo(u32 start_sector, u32 num_sectors, u64 offset, u32 bytes) {
  ImagePageInfo info{};
  const u64 size = ImageSize();
  // The offset is clamped before the length, so the subtraction below cannot go negative. With
  // 1000 bytes, offset 990 and length 32, the length becomes 10 and end_data_p points at byte 999.
  if (offset > size) offset = size;
  if (bytes > size - offset) bytes = u32(size - offset);
  info.beg_data_p = ImageData() + offset;
  // The last valid byte; an empty window ends before its start.
  info.end_data_p = bytes ? info.beg_data_p + bytes - 1 : info.beg_data_p - (size == 0 ? 0 : 1);
  info.img_offset_lo = u32(offset);
  info.img_offset_hi = u32(offset >> 32);
  info.img_offset64 = offset;
  info.start_sector = start_sector;
  info.num_sectors = num_sectors;
  return info;
}

// Both tables are replaced together and keep equal lengths, which lets other methods check an
// index against m_sel alone. Earlier selections are lost.
void Firmware::SetSectorCount(u32 sectors) {
  m_sel.assign(SELECTION_LISTS, std::vector<bool>(sectors, true));
  m_sel_by_module.assign(SELECTION_LISTS, std::vector<bool>(sectors, false));
}

std::vector<u32> Firmware::SelectedByModule(u32 list, u32 first, u32 end) const {
  std::vector<u32> out;
  if (list >= SELECTION_LISTS) return out;
  for (u32 s = first; s < end && s < m_sel[list].size(); ++s)
    if (m_sel[list][s] && m_sel_by_module[list][s]) out.push_back(s);
  return out;
}

// The module's own marks stay: a sector it selected is still reported by SelectedByModule after
// SelectAll(true), but not while SelectAll(false) has it cleared.
void Firmware::SelectAll(u32 list, bool selected) {
  if (list < SELECTION_LISTS) m_sel[list].assign(m_sel[list].size(), selected);
}

u64 Firmware::LiveBytes() const {
  u64 n = 0;
  for (auto& b : m_blocks) n += b.second;
  return n;
}

// The storage may move, so a pointer handed out by WorkSpaceGet must be fetched again.
void Firmware::SetWorkSpaceSize(u32 bytes) { m_workspace.assign(bytes, 0); }

int Firmware::VccSet(u16 level, u8 flag) {
  supplies.push_back({'c', level, flag});
  return 0;
}
int Firmware::VppSet(u16 level, u8 flag) {
  supplies.push_back({'p', level, flag});
  return 0;
}
int Firmware::VihSet(u16 level, u8 flag) {
  supplies.push_back({'i', level, flag});
  return 0;
}

int Firmware::PinSet(u32 pin, u32 level, u32 arg2, u32 arg3) {
  pins.push_back({"PinSet", {pin, level, arg2, arg3}});
  return 0;
}

u32 Firmware::SysEvtChk() {
  ++sys_evt_calls;
  // The callback runs before the abort test, so an AbortAfter(0) made inside it already takes
  // effect in this call.
  if (progress) progress(sys_evt_calls);
  // After AbortAfter(2) the answers are 0, 0, 1, 1 and so on: the count stops at 0 and stays
  // there, while a negative count never aborts.
  if (m_abort_in < 0) return 0;
  if (m_abort_in == 0) return 1;
  --m_abort_in;
  return 0;
}

int Firmware::PinConfigSet(u32 pin, u32 mode, u32 level) {
  pins.push_back({"PinConfigSet", {pin, mode, level}});
  return 0;
}

void Firmware::DelayLong(u32 us) {
  delay_us += us;
  VirtualClockAdvanceUs(us);
}
void Firmware::DelayShort(u32 us) {
  delay_us += us;
  VirtualClockAdvanceUs(us);
}

u32 Firmware::AltSktBaseAddrGet() { return FPGA_ALT_PORT; }
u32 Firmware::GangSktBaseAddrGet() { return FPGA_GANG_PORT; }
u32 Firmware::GangCmpBaseAddrGet() { return FPGA_CMP_VALUE; }
u32 Firmware::ExtBaseAddrGet() { return FPGA_CMP_MASK; }
u32 Firmware::SingleSktBaseAddrGet() { return FPGA_SINGLE_PORT; }

// The text belongs to the map entry and is valid until that item is set again. An unset item reads
// as empty text, not null.
const char* Firmware::JobInfoGet(u32 item) {
  auto it = m_job_info.find(item);
  return it == m_job_info.end() ? "" : it->second.c_str();
}

bool Firmware::OptionGet(u32 option) {
  auto it = m_options.find(option);
  return it != m_options.end() && it->second;
}

int Firmware::CtrlPinsSet(u32 count, u32 we, u32 oe, u32 ale, u32 cle) {
  pins.push_back({"CtrlPinsSet", {count, we, oe, ale, cle}});
  return 0;
}

bool Firmware::MisCompare(AlgorithmTypes::DEV_OP_E op, u8 socket_mask, u32 address, u16 value) {
  miscompares.push_back({op, socket_mask, address, value});
  // Mask 0x5 has bits 0 and 2 set, so sockets 4 and 2 are given state 4. Any state but 1 also
  // clears the socket's bit in the FPGA mask.
  if (disable_failed_sockets && miscompare_answer)
    for (u32 k = 0; k < 4; ++k)
      if (socket_mask & (1u << k)) SocketStateSet(4, 4 - k);
  return miscompare_answer;
}

bool Firmware::SectorSelGet(u32 list, u32 sector) {
  return list < SELECTION_LISTS && sector < m_sel[list].size() && m_sel[list][sector];
}

void Firmware::SectorSelSet(u32 list, u32 sector, bool selected) {
  // Calls outside the tables are recorded too, though they change nothing.
  sel_set_calls.push_back({list, sector, selected});
  if (list < SELECTION_LISTS && sector < m_sel[list].size()) {
    m_sel[list][sector] = selected;
    m_sel_by_module[list][sector] = selected;
  }
}

int Firmware::HWModeSet(u32 mode) {
  pins.push_back({"HWModeSet", {mode}});
  return 0;
}

void* Firmware::MemAlloc(u32 bytes) {
  ++alloc_calls;
  // The counter returns to -1, so just one allocation fails: after FailAllocationAfter(2) two
  // succeed, the third returns null and later ones go to malloc again.
  if (m_fail_alloc_in == 0) {
    m_fail_alloc_in = -1;
    return nullptr;
  }
  if (m_fail_alloc_in > 0) --m_fail_alloc_in;
  // Fresh host memory holds whatever was there before: a pattern, so that code relying on zeroed
  // memory shows.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  std::memset(p, 0xA5, bytes);
  // The size asked for is kept, so a zero-byte request counts as a live block of 0 bytes.
  m_blocks[p] = bytes;
  return p;
}

void Firmware::MemFree(void* p) {
  if (!p) return;
  // Only a pointer still in the table reaches free; an unknown or already released one is counted
  // instead of corrupting the host heap.
  auto it = m_blocks.find(p);
  if (it == m_blocks.end()) {
    ++bad_frees;
    return;
  }
  std::free(p);
  m_blocks.erase(it);
}

// A numeric setting wins over a text one of the same name. On false, *value is untouched, so the
// caller's default survives.
bool Firmware::SFValueGet(const char* name, u32* value) {
  m_asked.insert(name);
  auto it = m_values.find(name);
  if (it == m_values.end()) {
    auto text = m_strings.find(name);
    if (text == m_strings.end()) return false;
    // Recorded before the throw, so the list is complete even when the job ends here.
    text_for_number.emplace_back(name, text->second);
    if (stop_on_text_for_number) throw text_for_number.back();
    return false;
  }
  *value = it->second;
  return true;
}

bool Firmware::SFStringGet(const char* name, const char** text) {
  m_asked.insert(name);
  auto it = m_strings.find(name);
  if (it == m_strings.end()) return false;
  *text = it->second.c_str();
  return true;
}

void Firmware::Post2EvtLog(const char* text) { m_log.emplace_back(text ? text : ""); }

bool Firmware::PinValid(u32 pin) { return valid_pins.count(pin) != 0; }

u32 Firmware::ExceptionThrow(u32 code, u16 line, const char* file, const char* message) {
  FirmwareError e(code, line, file ? file : "", message ? message : "");
  // A copy is stored first, so the error stays on record even if something between here and the
  // job runner catches it.
  errors.push_back(e);
  throw e;
}

void Firmware::SocketStateSet(u32 state, u32 socket) {
  if (socket < 1 || socket > 4) return;
  socket_state[socket - 1] = state;
  // The firmware drives the FPGA's active-socket mask (register 6 bits 12-15, bit k = socket
  // index k = socket number 4 - k): a disabled socket takes part in no further bus cycle.
  if (Bus::Installed()) {
    const u32 reg6 = FpgaRegAddr(6);
    // Socket 1 maps to bit 15 and socket 4 to bit 12. The register is read first so that its other
    // bits are written back unchanged.
    const u16 bit = u16(1u << (12 + 4 - socket));
    const u16 v = hwbus::Read16(reg6);
    hwbus::Write16(reg6, state == 1 ? u16(v | bit) : u16(v & ~bit));
  }
}

u32 Firmware::DevOpGet() { return m_dev_op; }

u32 Firmware::SocketStateGet(u32 socket) { return socket >= 1 && socket <= 4 ? socket_state[socket - 1] : 0; }

// The module gets the buffer itself, not a copy, and its writes persist between calls.
u32 Firmware::WorkSpaceGet(void** buf) {
  *buf = m_workspace.data();
  return u32(m_workspace.size());
}

u32 Firmware::ImageDataGet(u64 offset, u8** dest, u32 length) {
  // Only bytes inside the buffer are copied; the count says how many.
  return ImageCopy(offset, *dest, length);
}

int Firmware::SktAccessModeSet(u32 mode) {
  pins.push_back({"SktAccessModeSet", {mode}});
  return 0;
}

u32 Firmware::FPGARegAddrGet(u32 index) { return index <= MAX_FPGA_REG_INDEX ? FpgaRegAddr(index) : 0; }

void Firmware::BBScanStateSet(u32 state) { bbscan_states.push_back(state); }
void Firmware::PowerStateSet(u32 state) { power_states.push_back(state); }
void Firmware::SectorSelUpdate() { ++sel_update_calls; }
u32 Firmware::JobTypeGet() { return m_job_type; }

// Without a stream hook the answer is false and the output arguments are not written.
bool Firmware::RL_Control(u32 command, u32 status[2], u64* position, u32 extra[2]) {
  if (rl_control) return rl_control(command, status, position, extra);
  return false;
}

}  // namespace sim
