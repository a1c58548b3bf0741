// The programmer with a module loaded: the firmware stand-in and the simulated board, the module
// started, and the pointer exchange by signals done, as the firmware does before any job.
#ifndef SIM_SESSION_H
#define SIM_SESSION_H

#include <memory>
#include <string>

#include "Board.h"
#include "Firmware.h"
#include "ModuleLoader.h"

class KSAlgorithm;

namespace sim {

class Session {
 public:
  // Loads the module file and starts it; the board is installed on the bus.
  Session(const std::string& module_path, const BoardConfig& board = {});
  ~Session();

  // Signal 3 with the firmware object; true when the module answered with its algorithm.
  bool ExchangePointers(unsigned timeout_ms = 5000);
  // Signal 4; true when answered.
  bool Destroy(unsigned timeout_ms = 5000);
  // Signal 252; true when every process of the module has ended.
  bool End(unsigned timeout_ms = 5000) { return m_module->End(timeout_ms); }

  KSAlgorithm* algorithm() const { return m_alg; }
  ose::PROCESS alg_process() const { return m_alg_pid; }
  LoadedModule& module() { return *m_module; }
  Firmware& firmware() { return m_fw; }
  Board& board() { return *m_board; }

 private:
  std::unique_ptr<Board> m_board;
  Firmware m_fw;
  std::unique_ptr<LoadedModule> m_module;
  ose::PROCESS m_alg_pid = ose::NO_PROCESS;
  KSAlgorithm* m_alg = nullptr;
};

}  // namespace sim

#endif
