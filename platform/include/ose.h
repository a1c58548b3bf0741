// The real-time OS services the module uses: processes, signals, delays and the debug console.
//
// On the programmer these are the OS's system calls; here they are the stand-in of platform/ose,
// where a process is a thread with its own signal queue and time is a virtual clock.
#ifndef OSE_H
#define OSE_H

#include "basetypes.h"

#include <cstddef>

namespace ose {

typedef u32 SIGSELECT;
typedef u32 PROCESS;
typedef u32 OSBUFSIZE;
typedef u8 OSPRIORITY;
typedef void (*OSENTRYPOINT)();

// A signal buffer starts with its number; the body follows. Users view a buffer through their own
// struct whose first member is the SIGSELECT number.
struct SIGNAL {
  SIGSELECT sig_no;
};

constexpr PROCESS NO_PROCESS = 0;
constexpr PROCESS NEW_BLOCK = 0xFFFFFFFF;

// Processes. A process joins its creator's block (block NO_PROCESS), the block named, or a block of
// its own (NEW_BLOCK).
PROCESS create_process(const char* name, OSENTRYPOINT entry, OSBUFSIZE stack_size,
                       OSPRIORITY priority, PROCESS block = NO_PROCESS);
void start(PROCESS pid);
PROCESS current_process();
PROCESS get_bid(PROCESS pid);  // the block a process belongs to
bool hunt(const char* name, PROCESS* pid);
void kill_proc(PROCESS pid);   // a block id kills every process of the block
void stop(PROCESS pid);        // the calling process may stop itself; it then never runs again

// Signals. receive() takes a selection list {count, numbers...}: count 0 accepts any signal; the
// first queued signal that matches is taken and the others stay queued in their order.
SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo);
void send(SIGNAL** sig, PROCESS to);
SIGNAL* receive(const SIGSELECT* selection);
PROCESS sender(SIGNAL** sig);
OSBUFSIZE sigsize(SIGNAL** sig);
void free_buf(SIGNAL** sig);

// Time, on the virtual clock: delay() lets the clock run on by that many milliseconds.
void delay(u32 ms);
u32 get_systime_us();  // the system clock count in microseconds; wraps at 2^32

}  // namespace ose

// The BIOS debug-print service: formatted text to the programmer's debug console.
extern "C" void dbgprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
