// `progsim run`: a sequence of jobs on the simulated programmer, as an operator starts them.
#ifndef PROGSIM_RUN_H
#define PROGSIM_RUN_H

#include <string>
#include <vector>

#include "RunRequest.h"

namespace progsim {

// 4: the devices file could not be saved; it holds what it held before the run.
enum Exit { EXIT_PASS = 0, EXIT_SOCKET_FAILED = 1, EXIT_USAGE = 2, EXIT_FATAL = 3, EXIT_SAVE_FAILED = 4 };

// "block N" or "blocks A-B", as the lines of a run and of a dump name a range of blocks.
std::string BlocksText(u32 first, u32 last);

// Runs the jobs and prints the event log and the per-socket table; returns the exit status.
int Run(const RunOptions& options);

}  // namespace progsim

#endif
