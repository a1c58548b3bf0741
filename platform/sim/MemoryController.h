// The processor's internal memory map as the module reads it: the chip-select base and option
// registers (board recognition, FPGA bus wait states) and the 16-bit timer 1 counter.
#ifndef SIM_MEMORYCONTROLLER_H
#define SIM_MEMORYCONTROLLER_H

#include "Bus.h"

namespace sim {

class MemoryController : public BusDevice {
 public:
  static constexpr u32 BR0 = 0x100, OR0 = 0x104, BR3 = 0x118, OR3 = 0x11C;
  static constexpr u32 TCN1 = 0x99C;

  enum class Board { FpgaOnCs3, FpgaOnCs0, None };
  // wait_states: bits 4-7 of the FPGA's option register at start-up.
  explicit MemoryController(Board board = Board::FpgaOnCs3, u32 wait_states = 3);

  u32 Read(u32 offset, int width) override;
  void Write(u32 offset, u32 value, int width) override;

  u32 Reg(u32 offset) const;
  // Fault hook: timer 1 stops and TCN1 keeps its value.
  void TimerStopSet(bool stopped) { m_timer_stopped = stopped; }

 private:
  u32 m_br0 = 0, m_or0 = 0, m_br3 = 0, m_or3 = 0;
  bool m_timer_stopped = false;
};

}  // namespace sim

#endif
