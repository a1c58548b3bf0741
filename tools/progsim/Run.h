// `progsim run`: a sequence of jobs on the simulated programmer, as an operator starts them.
#ifndef PROGSIM_RUN_H
#define PROGSIM_RUN_H

#include <string>
#include <vector>

#include "RunSpec.h"

namespace progsim {

struct RunOptions {
  std::string module;
  int scheme = -1;  // -1: not given
  std::vector<std::string> sets;
  std::string settings_file;
  std::string image_file;
  std::string sockets = "1,2,3,4";
  std::string devices_file;
  std::vector<std::string> bad;
  std::vector<std::string> faults;
  std::vector<std::string> jobs;
  bool debug = false;
};

enum Exit { EXIT_PASS = 0, EXIT_SOCKET_FAILED = 1, EXIT_USAGE = 2, EXIT_FATAL = 3 };

// Runs the jobs and prints the event log and the per-socket table; returns the exit status.
int Run(const RunOptions& options);

// The image used when none is given: a fixed pseudo-random pattern of this many blocks.
constexpr u32 DEFAULT_IMAGE_BLOCKS = 32;
std::vector<u8> DefaultImage(u32 blocks);

}  // namespace progsim

#endif
