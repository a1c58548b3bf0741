#include "Board.h"

namespace sim {

Board::Board(const BoardConfig& config) : m_mc(config.board, config.wait_states) {
  m_bus.SprSet(SPR_IMMR, IMMR_BASE);
  m_bus.Map(IMMR_BASE, IMMR_SIZE, &m_mc);
  m_bus.Map(FPGA_BASE, FPGA_SIZE, &m_fpga);
  m_bus.Map(MASS_STORAGE_BASE, MASS_STORAGE_SIZE, &m_mass_storage);
}

Board::~Board() {
  if (Bus::Installed() == &m_bus) Bus::Install(nullptr);
}

void Board::Install() { Bus::Install(&m_bus); }

}  // namespace sim
