// The simulated programmer board: the processor bus with its memory controller, the FPGA NAND
// controller's window and the streaming engine's registers.
#ifndef SIM_BOARD_H
#define SIM_BOARD_H

#include <memory>

#include "AddressMap.h"
#include "Bus.h"
#include "MemoryController.h"

namespace sim {

struct BoardConfig {
  MemoryController::Board board = MemoryController::Board::FpgaOnCs3;
  u32 wait_states = 3;
};

class Board {
 public:
  explicit Board(const BoardConfig& config = {});
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Makes this board the one the module's bus accesses reach (and stops being it on destruction).
  void Install();

  Bus& bus() { return m_bus; }
  MemoryController& memory_controller() { return m_mc; }
  RamDevice& fpga() { return m_fpga; }

 private:
  Bus m_bus;
  MemoryController m_mc;
  RamDevice m_fpga{FPGA_SIZE};
  RamDevice m_mass_storage{MASS_STORAGE_SIZE};
};

}  // namespace sim

#endif
