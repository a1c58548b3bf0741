// The OS stand-in: every process is a thread with its own signal queue; time is a virtual clock
// that runs on only when a process delays.
#include "ose.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ose_sim.h"

namespace ose {
namespace {

struct Buffer {
  PROCESS from = NO_PROCESS;
  OSBUFSIZE size = 0;
  // The signal itself follows the header; SIGNAL* points at it.
  alignas(16) unsigned char data[1];
};

Buffer* HeaderOf(SIGNAL* sig) {
  return reinterpret_cast<Buffer*>(reinterpret_cast<unsigned char*>(sig) - offsetof(Buffer, data));
}

struct Process {
  PROCESS pid = NO_PROCESS;
  PROCESS block = NO_PROCESS;
  std::string name;
  OSENTRYPOINT entry = nullptr;
  std::deque<SIGNAL*> queue;
  std::condition_variable wake;
  std::thread thread;
  bool started = false;
  bool killed = false;
  bool ended = false;
  bool foreign = false;  // a host thread adopted as a process, not started by the stand-in
};

// Unwinds a killed process back to its thread's start.
struct Killed {};

std::mutex g_mutex;
std::map<PROCESS, std::shared_ptr<Process>> g_procs;
PROCESS g_next_pid = 0x10001;
// Read without the lock by the simulated devices, which look at it on every busy check.
std::atomic<u64> g_clock_us{0};
thread_local std::shared_ptr<Process> t_self;
std::mutex g_console_mutex;
sim::ConsoleSink g_console_sink;

std::shared_ptr<Process> Self() {
  if (!t_self) {
    // A host thread (the firmware, a test) that calls into the OS becomes a process of its own.
    auto p = std::make_shared<Process>();
    std::lock_guard<std::mutex> lock(g_mutex);
    p->pid = g_next_pid++;
    p->block = p->pid;
    p->name = "host";
    p->started = true;
    p->foreign = true;
    g_procs[p->pid] = p;
    t_self = p;
  }
  return t_self;
}

void CheckKilled(const Process& p) {
  if (p.killed && !p.foreign) throw Killed{};
}

bool Matches(const SIGSELECT* sel, SIGSELECT no) {
  if (sel[0] == 0) return true;
  for (SIGSELECT i = 1; i <= sel[0]; ++i)
    if (sel[i] == no) return true;
  return false;
}

void Run(std::shared_ptr<Process> p) {
  t_self = p;
  try {
    p->entry();
  } catch (const Killed&) {
  } catch (const std::exception& e) {
    dbgprintf("ose: process %s ended by an uncaught error: %s\n", p->name.c_str(), e.what());
  } catch (...) {
    dbgprintf("ose: process %s ended by an uncaught error\n", p->name.c_str());
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  p->ended = true;
  for (SIGNAL* s : p->queue) std::free(HeaderOf(s));
  p->queue.clear();
}

}  // namespace

PROCESS create_process(const char* name, OSENTRYPOINT entry, OSBUFSIZE stack_size, OSPRIORITY priority,
                       PROCESS block) {
  auto creator = Self();
  auto p = std::make_shared<Process>();
  std::lock_guard<std::mutex> lock(g_mutex);
  p->pid = g_next_pid++;
  p->block = block == NEW_BLOCK ? p->pid : block != NO_PROCESS ? block : creator->block;
  p->name = name;
  p->entry = entry;
  g_procs[p->pid] = p;
  return p->pid;
}

void start(PROCESS pid) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_procs.find(pid);
  if (it == g_procs.end() || it->second->started) return;
  it->second->started = true;
  it->second->thread = std::thread(Run, it->second);
}

PROCESS current_process() { return Self()->pid; }

PROCESS get_bid(PROCESS pid) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_procs.find(pid);
  return it == g_procs.end() ? NO_PROCESS : it->second->block;
}

bool hunt(const char* name, PROCESS* pid) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& [id, p] : g_procs)
    if (p->name == name && !p->ended && !p->killed) {
      *pid = id;
      return true;
    }
  return false;
}

void kill_proc(PROCESS pid) {
  auto self = Self();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& [id, p] : g_procs)
      if (id == pid || p->block == pid) {
        p->killed = true;
        p->wake.notify_all();
      }
  }
  CheckKilled(*self);
}

void stop(PROCESS pid) {
  auto self = Self();
  if (pid != self->pid) return;
  std::unique_lock<std::mutex> lock(g_mutex);
  self->wake.wait(lock, [&] { return self->killed; });
  lock.unlock();
  CheckKilled(*self);
}

SIGNAL* alloc(OSBUFSIZE size, SIGSELECT signo) {
  if (size < sizeof(SIGSELECT)) size = sizeof(SIGSELECT);
  void* mem = std::calloc(1, offsetof(Buffer, data) + size);
  if (!mem) std::abort();
  Buffer* b = new (mem) Buffer;
  b->size = size;
  b->from = current_process();
  SIGNAL* sig = reinterpret_cast<SIGNAL*>(b->data);
  sig->sig_no = signo;
  return sig;
}

void send(SIGNAL** sig, PROCESS to) {
  Buffer* b = HeaderOf(*sig);
  b->from = current_process();
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_procs.find(to);
  if (it == g_procs.end() || it->second->ended) {
    std::free(b);  // a signal to a process that is gone is lost, as on the target
  } else {
    it->second->queue.push_back(*sig);
    it->second->wake.notify_all();
  }
  *sig = nullptr;
}

SIGNAL* receive(const SIGSELECT* selection) {
  auto self = Self();
  std::unique_lock<std::mutex> lock(g_mutex);
  for (;;) {
    if (self->killed && !self->foreign) {
      lock.unlock();
      throw Killed{};
    }
    for (auto it = self->queue.begin(); it != self->queue.end(); ++it)
      if (Matches(selection, (*it)->sig_no)) {
        SIGNAL* s = *it;
        self->queue.erase(it);
        return s;
      }
    self->wake.wait(lock);
  }
}

PROCESS sender(SIGNAL** sig) { return HeaderOf(*sig)->from; }
OSBUFSIZE sigsize(SIGNAL** sig) { return HeaderOf(*sig)->size; }

void free_buf(SIGNAL** sig) {
  if (!*sig) return;
  std::free(HeaderOf(*sig));
  *sig = nullptr;
}

void delay(u32 ms) {
  auto self = Self();
  g_clock_us += u64(ms) * 1000;
  std::this_thread::yield();
  CheckKilled(*self);
}

u32 get_systime_us() { return u32(g_clock_us.load(std::memory_order_relaxed)); }

}  // namespace ose

namespace sim {

u64 VirtualClockUs() { return ose::g_clock_us.load(std::memory_order_relaxed); }

void VirtualClockAdvanceUs(u64 us) { ose::g_clock_us += us; }

bool ProcessEnded(ose::PROCESS pid) {
  std::lock_guard<std::mutex> lock(ose::g_mutex);
  auto it = ose::g_procs.find(pid);
  return it == ose::g_procs.end() || it->second->ended;
}

bool ReceiveWithin(const ose::SIGSELECT* selection, unsigned timeout_ms, ose::SIGNAL** out) {
  auto self = ose::Self();
  std::unique_lock<std::mutex> lock(ose::g_mutex);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    for (auto it = self->queue.begin(); it != self->queue.end(); ++it)
      if (ose::Matches(selection, (*it)->sig_no)) {
        *out = *it;
        self->queue.erase(it);
        return true;
      }
    if (self->wake.wait_until(lock, deadline) == std::cv_status::timeout) {
      *out = nullptr;
      for (auto it = self->queue.begin(); it != self->queue.end(); ++it)
        if (ose::Matches(selection, (*it)->sig_no)) {
          *out = *it;
          self->queue.erase(it);
          return true;
        }
      return false;
    }
  }
}

void JoinEndedProcesses() {
  std::vector<std::shared_ptr<ose::Process>> done;
  {
    std::lock_guard<std::mutex> lock(ose::g_mutex);
    for (auto it = ose::g_procs.begin(); it != ose::g_procs.end();) {
      if (it->second->ended && it->second->thread.joinable()) {
        done.push_back(it->second);
        it = ose::g_procs.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& p : done) p->thread.join();
}

bool BlockEnded(ose::PROCESS bid) {
  std::lock_guard<std::mutex> lock(ose::g_mutex);
  for (auto& [id, p] : ose::g_procs)
    if (p->block == bid && !p->ended && !p->foreign) return false;
  return true;
}

bool WaitBlockEnded(ose::PROCESS bid, unsigned timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!BlockEnded(bid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool WaitProcessEnded(ose::PROCESS pid, unsigned timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ProcessEnded(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void SetConsoleSink(ConsoleSink sink) {
  std::lock_guard<std::mutex> lock(ose::g_console_mutex);
  ose::g_console_sink = std::move(sink);
}

}  // namespace sim

extern "C" void dbgprintf(const char* format, ...) {
  char buf[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(ose::g_console_mutex);
  if (ose::g_console_sink)
    ose::g_console_sink(buf);
}
