// One simulated NAND device in a socket: 4,096 blocks of 64 pages of 2,048 + 64 bytes on an 8-bit
// bus, one die, 30 OTP pages. The controller hands it the bus cycles its socket sees (command,
// address, data in, data out); the device answers as the part does, with its busy time counted in
// status polls and on the virtual clock.
//
// Storage is sparse: only programmed pages are held and an erased page reads 0xFF, so four full
// devices fit in memory. Tests and the host tool reach the device's state and its fault hooks
// directly; the module reaches it only through the bus cycles.
//
// The state machine's runs take whole pages: a page program ANDs the data straight into the stored
// page (an erased page takes a copy), and a page read leaves the data register reading the stored
// page in place until a data-in cycle or a change to the storage needs a copy of its own; after a
// program the register reads the page in place too wherever that holds the same bytes. Fault hooks
// (flips on read, program FAIL) take the ordinary path.
#ifndef SIM_NANDDEVICE_H
#define SIM_NANDDEVICE_H

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basetypes.h"

namespace sim {

// One bus cycle as the device saw it, for traces.
struct NandCycle {
  enum Kind : u8 { COMMAND, ADDRESS, DATA_IN, DATA_OUT };
  Kind kind;
  u8 value;
  bool operator==(const NandCycle& o) const { return kind == o.kind && value == o.value; }
};

class NandDevice {
 public:
  static constexpr u32 BLOCKS = 4096;
  static constexpr u32 PAGES_PER_BLOCK = 64;
  static constexpr u32 MAIN_BYTES = 2048;
  static constexpr u32 SPARE_BYTES = 64;
  static constexpr u32 PAGE_BYTES = MAIN_BYTES + SPARE_BYTES;
  static constexpr u32 ROWS = BLOCKS * PAGES_PER_BLOCK;
  // In OTP mode pages 2..31 of block 0 are the OTP pages; page 1 is the protect page.
  static constexpr u32 OTP_PAGES = 30;
  static constexpr u32 OTP_FIRST_PAGE = 2;
  static constexpr u32 OTP_PROTECT_PAGE = 1;

  // Commands of the part.
  static constexpr u8 CMD_READ = 0x00;
  static constexpr u8 CMD_READ_CONFIRM = 0x30;
  static constexpr u8 CMD_PROGRAM = 0x80;
  static constexpr u8 CMD_PROGRAM_CONFIRM = 0x10;
  static constexpr u8 CMD_ERASE = 0x60;
  static constexpr u8 CMD_ERASE_CONFIRM = 0xD0;
  static constexpr u8 CMD_STATUS = 0x70;
  static constexpr u8 CMD_ID = 0x90;
  static constexpr u8 CMD_RESET = 0xFF;
  static constexpr u8 CMD_SET_FEATURE = 0xEF;
  static constexpr u8 CMD_GET_FEATURE = 0xEE;
  static constexpr u8 CMD_UNIQUE_ID = 0xED;
  // The older OTP command set: data read, program and protect of the OTP area without OTP mode.
  static constexpr u8 CMD_OTP_READ = 0xAF;
  static constexpr u8 CMD_OTP_PROGRAM = 0xA0;
  static constexpr u8 CMD_OTP_PROTECT = 0xA5;
  // OTP access: 30h that confirms no read (no address taken) followed by 65h. Then 00h and 80h
  // with an address read (the data register loads at the last address cycle) and program the OTP
  // pages; a reset or power cycle leaves it.
  static constexpr u8 CMD_OTP_ACCESS = 0x65;

  // Status register bits (70h).
  static constexpr u8 ST_FAIL = 0x01;   // the last program or erase failed
  static constexpr u8 ST_FAILC = 0x02;  // mirrors FAIL of the failed operation
  static constexpr u8 ST_ARDY = 0x20;   // array ready
  static constexpr u8 ST_RDY = 0x40;    // ready for a new command
  static constexpr u8 ST_WP_N = 0x80;   // not write protected
  static constexpr u8 ST_IDLE = ST_WP_N | ST_RDY | ST_ARDY;  // E0h

  // Feature address 90h (array operation mode), parameter P1.
  static constexpr u8 FEATURE_OPMODE = 0x90;
  static constexpr u8 OPMODE_OTP = 0x01;
  static constexpr u8 OPMODE_ECC = 0x08;

  // Busy periods: ready after this many status polls or this much virtual time, whichever first.
  struct BusyTime {
    u32 polls;
    u32 us;
  };
  static constexpr BusyTime T_READ{2, 25};
  static constexpr BusyTime T_PROG{4, 200};
  static constexpr BusyTime T_ERASE{8, 700};
  static constexpr BusyTime T_RESET{1, 5};
  static constexpr BusyTime T_FEATURE{1, 1};
  static constexpr BusyTime T_OTP_ACCESS_READ{1, 5};
  // The unique-ID read (EDh, address 00h) answers 16 copies of the ID's 16 bytes followed by
  // their complements.
  static constexpr u32 UID_COPIES = 16;

  explicit NandDevice(u32 serial = 0);

  // --- The bus side: one cycle each, as the controller strobes them.
  void Command(u8 cmd);
  void Address(u8 value);
  // A command and its address cycles: the same as Command(cmd) then Address(a[i]) for i < n.
  void CommandAddress(u8 cmd, const u8* a, u32 n);
  void DataIn(u8 value);
  u8 DataOut();
  // A run of data cycles without a call per byte (the controller's page state machine).
  void DataInBlock(const u8* src, u32 n);
  void DataOutBlock(u8* dst, u32 n);
  // The same data-out cycles without a copy: the data register's bytes, or null when the n cycles
  // would not all come from it (then use DataOutBlock).
  const u8* DataOutSpan(u32 n);
  // The data cycles of a program from src and its confirm (10h): the same as DataInBlock(src, n)
  // then Command(10h).
  void DataInConfirm(const u8* src, u32 n);
  // Data-out cycles of the status register (after 70h), at most limit, up to the first that shows
  // RDY: that status byte, or -1 when none did (the controller's wait on a socket).
  int StatusPollReady(u32 limit);
  // The page state machine's whole sequences on one socket, in one call each.
  // A page program: CommandAddress(80h, a, n), DataInConfirm(src, bytes), Command(70h) and
  // StatusPollReady(limit), whose result it returns.
  int MachineProgram(const u8* a, u32 n, const u8* src, u32 bytes, u32 limit);
  // A page read: CommandAddress(00h, a, n), Command(30h) when confirm, Command(70h),
  // StatusPollReady(limit) and, once ready, Command(00h) and DataOutSpan(bytes) into *data. The
  // status byte, or -1 on time-out (then *data is null and no 00h follows).
  int MachineRead(const u8* a, u32 n, bool confirm, u32 limit, u32 bytes, const u8** data);

  // --- Power: a power cycle resets the features (OTP mode, on-chip ECC) and any operation.
  void PowerCycle();
  bool Busy() const {
    if (!m_busy) return false;
    if (m_busy_forever) return true;
    if (m_busy_polls == 0 || m_busy_elapsed) return false;
    return BusyByClock();
  }

  // --- State, without bus cycles (tests, save/load, the host tool's dump).
  static u32 Row(u32 block, u32 page) { return block * PAGES_PER_BLOCK + page; }
  bool PageProgrammed(u32 block, u32 page) const;
  // The stored bytes, no faults applied; an erased page reads 0xFF.
  std::vector<u8> PageRead(u32 block, u32 page) const;
  void PageWrite(u32 block, u32 page, const std::vector<u8>& bytes);
  void BlockErase(u32 block);
  u32 ProgrammedPages() const { return m_programmed; }
  // The two markings parts ship with: 00h at byte 2,048 of page 0 (the first spare byte), the rest
  // erased; or the whole of page 0, data and spare, at 00h.
  enum class FactoryMark { SPARE_BYTE, PAGE_ZERO };
  // Factory bad block: page 0 of the block carries the mark.
  void MarkFactoryBad(u32 block, FactoryMark mark = FactoryMark::SPARE_BYTE);
  const std::set<u32>& FactoryBadBlocks() const { return m_factory_bad; }
  void FactoryBadListAdd(u32 block) { m_factory_bad.insert(block); }
  std::vector<u8> OtpPageRead(u32 index) const;  // index 0..29
  void OtpPageWrite(u32 index, const std::vector<u8>& bytes);
  bool OtpProgrammed(u32 index) const { return index < OTP_PAGES && m_otp[index] != nullptr; }
  bool OtpProtected() const { return m_otp_protected; }
  void OtpProtectSet(bool on) { m_otp_protected = on; }
  u8 Feature(u8 address, u32 param = 0) const;
  bool OtpMode() const { return (m_opmode & OPMODE_OTP) != 0; }
  bool OtpAccess() const { return m_otp_access; }
  bool EccEnabled() const { return (m_opmode & OPMODE_ECC) != 0; }
  u8 Status() const;

  // The bytes the ID command (90h, address 00h) returns: 2Ch, ACh and the extra bytes. Setting
  // other bytes is the wrong-ID fault.
  static const std::vector<u8>& DefaultId();
  const std::vector<u8>& Id() const { return m_id; }
  void IdSet(std::vector<u8> id) { m_id = std::move(id); }
  const std::array<u8, 16>& UniqueId() const { return m_uid; }
  void UniqueIdSet(const std::array<u8, 16>& uid) { m_uid = uid; }
  // Back to a fresh device: erased, no OTP data, no factory marks, no faults, powered up.
  void Clear();

  // --- Fault hooks.
  // Program FAIL at a page of the block (page -1: every page of the block).
  void FailProgramAt(u32 block, int page = -1) { m_fail_program.insert({block, page}); }
  void FailEraseAt(u32 block) { m_fail_erase.insert(block); }
  // Every busy period from now on lasts for ever.
  void BusyForeverSet(bool on) { m_busy_forever = on; }
  // Bits flipped (XOR mask at a byte) whenever the page is read into the data register.
  void FlipOnRead(u32 block, u32 page, u32 byte, u8 mask);
  // n single-bit flips spread over the page (byte i * 2112 / n, bit i % 8).
  void FlipBitsOnRead(u32 block, u32 page, u32 n);
  // A dead socket: no cycle reaches the device and every read sees the floating bus value.
  // Copy `copy` (0..15) of the unique-ID read fails its check: its first complement byte repeats
  // the ID's first byte. Not saved with the device.
  void UniqueIdCopySpoil(u32 copy) {
    if (copy < UID_COPIES) m_uid_spoilt |= u16(1u << copy);
  }
  void DeadSet(bool on, u8 bus_value = 0x00) {
    m_dead = on;
    m_dead_value = bus_value;
  }
  bool Dead() const { return m_dead; }
  void FaultsClear();

  // Fault state for save/load.
  const std::set<std::pair<u32, int>>& ProgramFaults() const { return m_fail_program; }
  const std::set<u32>& EraseFaults() const { return m_fail_erase; }
  const std::map<u32, std::vector<std::pair<u16, u8>>>& ReadFlips() const { return m_flips; }
  bool BusyForever() const { return m_busy_forever; }
  u8 DeadValue() const { return m_dead_value; }

  // --- Trace of the cycles the device saw (for bus-cycle tests).
  void TraceSet(bool on) { m_trace_on = on; }
  const std::vector<NandCycle>& Trace() const { return m_trace; }
  void TraceClear() { m_trace.clear(); }

 private:
  enum class Output : u8 { NONE, DATA, STATUS, ID, FEATURE, UID };

  void StartBusy(BusyTime t);
  bool BusyByClock() const;
  void AddressComplete(u8 value);
  void Confirm(u8 cmd);
  void LoadDataRegister(bool otp);
  void FillData();
  void Program(bool otp, const u8* src = nullptr);
  void Erase();
  bool OtpTarget(u32 row, bool legacy, u32* index) const {
    if (!legacy && !OtpMode()) return false;
    const u32 page = row % PAGES_PER_BLOCK;
    if (row / PAGES_PER_BLOCK != 0 || page < OTP_FIRST_PAGE || page >= OTP_FIRST_PAGE + OTP_PAGES) return false;
    *index = page - OTP_FIRST_PAGE;
    return true;
  }
  bool HasFlips(u32 row) const { return !m_flips.empty() && m_flips.count(row) != 0; }
  void ApplyFlips(u32 row);
  u8* PageFor(u32 row);
  u8* PageAlloc();
  void PageFree(u32 row);
  // The data register's bytes: the stored page it reads in place, else its own copy.
  const u8* DataBytes() const { return m_data_view ? m_data_view : m_data.data(); }
  void DataOwn();
  // Before a stored page changes or goes: the data register stops reading it in place.
  void DataDetach(const u8* page) {
    if (page && page == m_data_view) DataOwn();
  }
  u32 AddrRow(bool row_only = false) const {
    const u8* r = row_only ? m_addr : m_addr + 2;
    return (u32(r[0]) | u32(r[1]) << 8 | u32(r[2]) << 16) % ROWS;
  }
  u32 AddrColumn() const { return u32(m_addr[0]) | u32(m_addr[1] & 0x0F) << 8; }
  void Record(NandCycle::Kind kind, u8 value) {
    if (m_trace_on) m_trace.push_back({kind, value});
  }

  // Storage: the programmed pages by row (null: erased), taken from a pool of chunks of pages, so
  // that neither a program nor a fresh device allocates page by page.
  struct FreeDelete {
    void operator()(void* p) const { std::free(p); }
  };
  static constexpr u32 CHUNK_PAGES = 512;  // 1 MiB and more: the allocator's own rounding stays small
  static constexpr size_t CACHE_LINE = 64;
  std::unique_ptr<u8*[], FreeDelete> m_pages;
  std::vector<std::unique_ptr<u8[], FreeDelete>> m_chunks;  // cache-line aligned, as a page's size is
  u32 m_chunk_left = 0;  // pages of the last chunk not yet handed out
  std::vector<u8*> m_free_pages;
  u32 m_programmed = 0;
  std::array<std::unique_ptr<u8[]>, OTP_PAGES> m_otp;
  bool m_otp_protected = false;
  std::set<u32> m_factory_bad;
  std::vector<u8> m_id;
  std::array<u8, 16> m_uid{};

  // Operation in progress.
  u8 m_cmd = 0xFF;        // the set-up command whose address and data cycles are being taken
  u8 m_addr[5] = {};
  u32 m_addr_count = 0;
  u32 m_addr_needed = 0;
  u32 m_column = 0;
  u32 m_row = 0;
  bool m_data_fill = false;  // the data register is to read FFh (a program set-up), not yet done
  alignas(64) std::array<u8, PAGE_BYTES> m_data{};  // the page (data) register
  const u8* m_data_view = nullptr;       // non-null: the register reads these bytes, not m_data
  u8 m_feature_addr = 0;
  std::map<u8, std::array<u8, 4>> m_features;
  u8 m_opmode = 0;  // P1 of feature 90h, kept apart for the reads that check it
  bool m_entry_pending = false;  // the last command was the first of OTP access
  bool m_otp_access = false;
  u8 m_feature_out[4] = {};
  Output m_output = Output::NONE;
  Output m_before_status = Output::NONE;
  u32 m_out_index = 0;
  u8 m_status_fail = 0;
  u32 m_busy_polls = 0;
  u64 m_busy_until = 0;
  bool m_busy = false;
  mutable bool m_busy_elapsed = false;  // the virtual clock has passed m_busy_until (it never goes back)

  // Faults.
  std::set<std::pair<u32, int>> m_fail_program;
  std::set<u32> m_fail_erase;
  std::map<u32, std::vector<std::pair<u16, u8>>> m_flips;
  bool m_busy_forever = false;
  bool m_dead = false;
  u8 m_dead_value = 0;
  u16 m_uid_spoilt = 0;  // bit c: copy c of the unique ID fails its check

  bool m_trace_on = false;
  std::vector<NandCycle> m_trace;
};

}  // namespace sim

#endif
