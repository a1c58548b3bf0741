#include "MemoryController.h"

#include "AddressMap.h"
#include "ose_sim.h"

namespace sim {

namespace {
constexpr u32 BR_VALID = 1;
constexpr u32 OR_MASK_1MB = 0xFFF00000;
}  // namespace

MemoryController::MemoryController(Board board, u32 wait_states) {
  const u32 orv = OR_MASK_1MB | ((wait_states & 0xF) << 4);
  // The boot flash sits on the chip select the FPGA does not use.
  if (board == Board::FpgaOnCs3) {
    m_br3 = FPGA_BASE | BR_VALID;
    m_or3 = orv;
    m_br0 = 0xFE000000 | BR_VALID;
  } else if (board == Board::FpgaOnCs0) {
    m_br0 = FPGA_BASE | BR_VALID;
    m_or0 = orv;
  } else {
    m_br0 = 0xFE000000 | BR_VALID;
  }
}

u32 MemoryController::Reg(u32 offset) const {
  switch (offset) {
    case BR0: return m_br0;
    case OR0: return m_or0;
    case BR3: return m_br3;
    case OR3: return m_or3;
    default: return 0;
  }
}

u32 MemoryController::Read(u32 offset, int width) {
  if (offset == TCN1) {
    if (width != 2) throw BusFault("TCN1 is a 16-bit register");
    if (m_timer_stopped) return 0x1234;
    // Timer 1 counts microseconds of the virtual clock; each read lets a microsecond pass, so a
    // poll on it always sees the counter move on.
    VirtualClockAdvanceUs(1);
    return u32(VirtualClockUs() & 0xFFFF);
  }
  if (offset == BR0 || offset == OR0 || offset == BR3 || offset == OR3) {
    if (width != 4) throw BusFault("memory controller registers are 32-bit");
    return Reg(offset);
  }
  return 0;
}

void MemoryController::Write(u32 offset, u32 value, int width) {
  if (offset == BR0 || offset == OR0 || offset == BR3 || offset == OR3) {
    if (width != 4) throw BusFault("memory controller registers are 32-bit");
    switch (offset) {
      case BR0: m_br0 = value; break;
      case OR0: m_or0 = value; break;
      case BR3: m_br3 = value; break;
      default: m_or3 = value; break;
    }
  }
}

}  // namespace sim
