// The firmware's loader: reads the configuration and signature blocks out of the module file,
// loads the module into the process and starts its main process.
#ifndef SIM_MODULELOADER_H
#define SIM_MODULELOADER_H

#include <string>
#include <utility>
#include <vector>

#include "ose.h"

namespace sim {

using NameValues = std::vector<std::pair<std::string, std::string>>;

struct LmconBlock {
  u32 magic = 0;
  u32 text_area_bytes = 0;
  u32 text_used_bytes = 0;
  u32 self_address = 0;
  std::string title;
  NameValues lines;
  std::vector<u8> raw;
  std::string Get(const std::string& name) const;
};

struct AlgoSigBlock {
  std::string title;
  NameValues lines;
  std::vector<u8> raw;  // the section, padding included
  std::string Get(const std::string& name) const;
};

// Reads both blocks from an ELF file; throws std::runtime_error with a clear reason.
LmconBlock ReadLmcon(const std::string& path);
AlgoSigBlock ReadAlgoSig(const std::string& path);

// Parses the two blocks from their raw bytes (also used on what ReadLmcon/ReadAlgoSig found).
LmconBlock ParseLmcon(const std::vector<u8>& raw);
AlgoSigBlock ParseAlgoSig(const std::vector<u8>& raw);

class LoadedModule {
 public:
  // Checks the blocks, loads the file and starts its main process.
  explicit LoadedModule(const std::string& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const LmconBlock& lmcon() const { return m_lmcon; }
  const AlgoSigBlock& algo_sig() const { return m_sig; }
  ose::PROCESS main_process() const { return m_main; }

  // Signal 252 to the main process, then wait until the module's processes have ended.
  bool End(unsigned timeout_ms);

 private:
  LmconBlock m_lmcon;
  AlgoSigBlock m_sig;
  void* m_handle = nullptr;
  ose::PROCESS m_main = ose::NO_PROCESS;
  bool m_ended = false;
};

}  // namespace sim

#endif
