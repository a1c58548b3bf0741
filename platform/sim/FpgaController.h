// The simulated FPGA NAND controller in its chip-select window: the numbered register file, the
// data ports with the gang compare, register 4's page (page state machine, switch masks, pin
// routing, bit-error result) and its RAMs (page RAM, address RAM, page RAM 3, bit-error records,
// the Nand-RL page RAM the streaming engine fills).
//
// Bus cycles reach the four devices of the sockets that are active (register 6 bits 12-15) and
// whose chip enable is low (register 4 bits 0-3, active low); register 4 bit 4 is CLE and bit 5
// ALE, the fixed pins of the legacy wiring (CLE on pin 164, ALE on pin 165).
//
// The controller presents one FPGA version at a time (register 12); the features follow from it as
// the driver expects them: the page state machine on the accelerated (0xF110, 0xF111, 0xF116) and
// Nand-RL (0xF112, 0xF117) versions, bit-error records on 0xF116 and 0xF117, the Nand-RL page RAM
// and streaming on 0xF112 and 0xF117.
#ifndef SIM_FPGACONTROLLER_H
#define SIM_FPGACONTROLLER_H

#include <array>
#include <vector>

#include "AddressMap.h"
#include "Bus.h"
#include "NandDevice.h"

namespace sim {

class StreamEngine;

class FpgaController : public BusDevice {
 public:
  static constexpr int SOCKETS = 4;
  // Control and status register bits.
  static constexpr u32 CTRL_BUSY = 0x1;
  static constexpr u32 CTRL_TIMEOUT_SHIFT = 4;  // bits 4-7: sockets that timed out
  static constexpr u32 CTRL_START_PROGRAM = 0x100;
  static constexpr u32 CTRL_START_COMPARE_A = 0x200;
  static constexpr u32 CTRL_START_COMPARE_B = 0x400;
  static constexpr u32 CTRL_RESET = 0x10000;
  static constexpr u32 CTRL_INPUT_SELECT = 0x20000;
  // Configuration register bits.
  static constexpr u32 CFG_ADDR_BYTES = 0x7;
  static constexpr u32 CFG_TWO_BYTE_READ = 0x10;
  static constexpr u32 CFG_INTERLEAVED_VERIFY = 0x20;
  static constexpr u32 CFG_WIDTH_MASK = 0x700;
  static constexpr u32 CFG_WIDTH_16 = 0x400;
  // Count register: bits 0-15 transfer count, bit 29 second bank, the other bits from 16 up the
  // second bank's offset in the page RAM.
  static constexpr u32 COUNT_TWO_BANKS = 0x20000000;
  // Register 4 (control pins).
  static constexpr u32 PIN_CE_MASK = 0xF;
  static constexpr u32 PIN_CLE = 0x10;
  static constexpr u32 PIN_ALE = 0x20;
  // How long the machine shows busy after a start, in reads of the control register.
  static constexpr u32 SM_BUSY_READS = 2;
  // Status polls the machine makes per socket before it counts the socket as timed out.
  static constexpr u32 SM_POLL_LIMIT = 1000;
  static constexpr u32 ERRBIT_RECORD_MAX = 2048;

  FpgaController(const std::array<NandDevice*, SOCKETS>& devices, u16 version, u8 revision);

  void VersionSet(u16 version, u8 revision);
  u16 Version() const { return m_version; }
  bool HasStateMachine() const;
  bool IsNandRl() const { return m_version == 0xF112 || m_version == 0xF117; }
  bool HasErrBitRecords() const { return m_version == 0xF116 || m_version == 0xF117; }
  bool HasPageRam3() const { return IsNandRl() || (HasStateMachine() && m_revision > 3); }
  void StreamAttach(StreamEngine* stream) { m_stream = stream; }

  // The register file as the hardware holds it, for tests.
  u32 Reg(u32 index) const { return index < FPGA_REG_COUNT ? m_reg[index] : 0; }
  u32 PageReg(u32 offset);  // a register of register 4's page, read without side effects
  // The RAMs of register 4's page (FPGA_RAM_BASE..), bytes in bus order.
  u8* Ram(u32 offset) { return &m_ram[offset - FPGA_RAM_BASE]; }
  u8* RlPageRam() { return Ram(RL_PAGE_RAM); }
  u32 StateMachineRuns() const { return m_sm_runs; }

  // --- Fault hooks.
  // A bit of the register or RAM word at this window offset reads stuck at 0 or 1.
  void StuckBitSet(u32 offset, u32 mask, bool high);
  void StuckBitsClear() { m_stuck.clear(); }
  // The state machine never finishes (busy for ever).
  void StateMachineHangSet(bool on) { m_sm_hang = on; }

  // BusDevice
  u32 Read(u32 offset, int width) override;
  void Write(u32 offset, u32 value, int width) override;
  void ReadBlock32(u32 offset, u32* dst, u32 words) override;
  void WriteBlock32(u32 offset, const u32* src, u32 words) override;
  void WriteBytes32(u32 offset, const u8* src, u32 words) override;

 private:
  struct Stuck {
    u32 offset;
    u32 mask;
    bool high;
  };

  u32 ReadRaw(u32 offset, int width);
  u32 ApplyStuck(u32 offset, u32 value) const;
  bool InRam(u32 offset, u32 bytes) const {
    return offset >= FPGA_RAM_BASE && u64(offset) + bytes <= u64(FPGA_RAM_BASE) + FPGA_RAM_SIZE;
  }
  u32 ActiveMask() const { return (m_reg[6] >> 12) & 0xF; }
  bool Selected(int k) const { return ((ActiveMask() >> k) & 1) && !((m_reg[4] >> k) & 1); }
  void Cycle(NandDevice& d, u8 value);
  u16 GangRead();
  void ControlWrite(u32 value);
  void Run(u32 start);
  void Compare(int k, const u8* got, const u8* want, u32 n, std::vector<u8>* nibbles);
  void SmReset();

  std::array<NandDevice*, SOCKETS> m_dev;
  StreamEngine* m_stream = nullptr;
  u16 m_version = 0;
  u8 m_revision = 0;

  u32 m_reg[FPGA_REG_COUNT] = {};
  u16 m_scope = 0;
  u16 m_cmp_value = 0;
  u16 m_cmp_mask = 0;
  u16 m_alt = 0;
  u32 m_ctrl = 0;
  u32 m_page[(SM_START_ADDR - SM_CTRL) / 4 + 1] = {};  // SM_CTRL..SM_START_ADDR
  u32 m_stream_addr = 0;
  std::vector<u8> m_ram;

  u32 m_busy_reads = 0;
  bool m_sm_hang = false;
  u32 m_sm_runs = 0;
  std::vector<u8> m_buf;
  std::vector<u8> m_src;
  std::vector<Stuck> m_stuck;
};

}  // namespace sim

#endif
