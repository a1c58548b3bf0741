// Controls of the OS stand-in for the host side: the virtual clock, waiting for processes, and
// where the debug console goes.
#ifndef OSE_SIM_H
#define OSE_SIM_H

#include <functional>
#include <string>

#include "ose.h"

namespace sim {

u64 VirtualClockUs();
void VirtualClockAdvanceUs(u64 us);

bool ProcessEnded(ose::PROCESS pid);
bool WaitProcessEnded(ose::PROCESS pid, unsigned timeout_ms);
// Every process of the block has ended.
bool WaitBlockEnded(ose::PROCESS bid, unsigned timeout_ms);
// Joins the threads of processes that have ended and forgets them.
void JoinEndedProcesses();
// receive() with a real-time limit, so that a host test never hangs on a missing reply.
bool ReceiveWithin(const ose::SIGSELECT* selection, unsigned timeout_ms, ose::SIGNAL** out);

// Every debug-console line goes to the sink; with none it is dropped.
using ConsoleSink = std::function<void(const char*)>;
void SetConsoleSink(ConsoleSink sink);

}  // namespace sim

#endif
