// The simulated programmer board: the processor bus with its memory controller, the FPGA NAND
// controller with its streaming engine, and the four sockets' NAND devices.
#ifndef SIM_BOARD_H
#define SIM_BOARD_H

#include <array>
#include <memory>
#include <string>

#include "AddressMap.h"
#include "Bus.h"
#include "DeviceFile.h"
#include "FpgaController.h"
#include "MemoryController.h"
#include "NandDevice.h"
#include "StreamEngine.h"

namespace sim {

class Firmware;

struct BoardConfig {
  MemoryController::Board board = MemoryController::Board::FpgaOnCs3;
  u32 wait_states = 3;
  // The controller presented in register 12. The default is the newest the driver knows: the
  // Nand-RL FPGA with the page state machine, bit-error records and streaming.
  u16 fpga_version = 0xF117;
  u8 fpga_revision = 3;
};

class Board {
 public:
  static constexpr int SOCKETS = 4;

  explicit Board(const BoardConfig& config = {});
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Makes this board the one the module's bus accesses reach (and stops being it on destruction).
  void Install();

  Bus& bus() { return m_bus; }
  MemoryController& memory_controller() { return m_mc; }
  FpgaController& fpga() { return m_fpga; }
  StreamEngine& stream() { return m_stream; }
  // The device in socket index k (0..3; socket number 4 - k in the firmware's messages).
  NandDevice& device(int k) { return *m_devices.at(size_t(k)); }
  const NandDevice& device(int k) const { return *m_devices.at(size_t(k)); }

  void FpgaVersionSet(u16 version, u8 revision) { m_fpga.VersionSet(version, revision); }
  // The firmware's image feeds the streaming engine, and its stream control (RL_Control) is
  // answered by it.
  void StreamConnect(Firmware& fw);
  // Power off and on: the devices lose their features and any operation in progress.
  void PowerCycle();

 private:
  Bus m_bus;
  MemoryController m_mc;
  std::array<std::unique_ptr<NandDevice>, SOCKETS> m_devices;
  FpgaController m_fpga;
  StreamEngine m_stream;
};

}  // namespace sim

#endif
