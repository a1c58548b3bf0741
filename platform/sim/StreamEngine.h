// The simulated mass-storage (streaming) engine of the Nand-RL controller: it loads the image
// stream, in units of 512 bytes, into the Nand-RL page RAM, from which the page state machine
// programs or compares, and it answers the firmware's stream control (status, position, seek).
//
// Registers (32-bit, from MASS_STORAGE_BASE): 0x218 control and status; 0x224..0x24C transfer
// counts and the streaming path's other registers, kept as written. The page RAM reads back through
// the window at 0x24000, addresses modulo its size.
//
// Writing the FPGA's streaming RAM address register sets where the next load goes and preloads as
// many units as the control register's page count (bits 24-29, plus one) from the stream's current
// position, so that the stream runs that far ahead of the pages the machine takes. Loads complete at
// once; the busy bit shows only with the busy fault.
#ifndef SIM_STREAMENGINE_H
#define SIM_STREAMENGINE_H

#include <functional>

#include "AddressMap.h"
#include "Bus.h"

namespace sim {

class FpgaController;

class StreamEngine : public BusDevice {
 public:
  static constexpr u32 UNIT = 512;
  static constexpr u32 MS_BUSY = 0x400;
  static constexpr u32 MS_ERRORS = 0x3800;  // bits 11-13
  static constexpr u32 MS_ERR_OVERRUN = 0x800;
  static constexpr u32 MS_BUFFER = 0x4000;
  static constexpr u32 MS_LOAD = 0x20000;
  static constexpr u32 MS_WRAP = 0x800000;
  static constexpr u32 MS_PAGES_SHIFT = 24;
  static constexpr u32 MS_PAGES_MASK = 0x3F000000;
  static constexpr u32 DEFAULT_PAGES = 16;

  // Copies up to n stream bytes from offset into dst; returns how many there were.
  using Source = std::function<u32(u64 offset, u8* dst, u32 n)>;

  explicit StreamEngine(FpgaController& fpga);

  void SourceSet(Source source) { m_source = std::move(source); }
  // The firmware's stream control: 1 status {0, 1} and position, 2 position after a pass, 3 seek.
  bool Control(u32 command, u32 status[2], u64* position, u32 extra[2]);
  void AddressSet(u32 ram_address);

  u64 Position() const { return m_position; }
  u64 FetchOffset() const { return m_fetch; }
  u32 LoadAddress() const { return m_load_addr; }
  u32 UnitsLoaded() const { return m_units; }
  u32 Reg(u32 offset) const { return offset >= MS_REG_FIRST && offset <= MS_REG_LAST ? m_reg[(offset - MS_REG_FIRST) / 4] : 0; }

  // --- Fault hooks.
  void BusyForeverSet(bool on) { m_busy_forever = on; }
  void ErrorSet(u32 bits) { m_errors = bits & MS_ERRORS; }
  void SeekFailSet(bool on) { m_seek_fail = on; }

  // BusDevice
  u32 Read(u32 offset, int width) override;
  void Write(u32 offset, u32 value, int width) override;

 private:
  void Fetch(u32 bytes);

  FpgaController& m_fpga;
  Source m_source;
  u32 m_reg[(MS_REG_LAST - MS_REG_FIRST) / 4 + 1] = {};
  u64 m_position = 0;
  u64 m_fetch = 0;
  u32 m_load_addr = 0;
  u32 m_units = 0;
  bool m_busy_forever = false;
  u32 m_errors = 0;
  bool m_seek_fail = false;
};

}  // namespace sim

#endif
