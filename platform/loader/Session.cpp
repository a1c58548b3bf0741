#include "Session.h"

#include <chrono>
#include <thread>

#include "ose_sim.h"

namespace sim {
namespace {

constexpr ose::SIGSELECT SIG_PTR_EXCHANGE = 3;
constexpr ose::SIGSELECT SIG_DESTRUCT = 4;
constexpr const char* ALG_PROCESS = "lm_alg_main";

struct PtrSignal {
  ose::SIGSELECT sig_no;
  void* ptr;
};

}  // namespace

Session::Session(const std::string& module_path, const BoardConfig& board) : m_board(new Board(board)) {
  m_board->Install();
  m_module.reset(new LoadedModule(module_path));
}

Session::~Session() { m_module.reset(); }

bool Session::ExchangePointers(unsigned timeout_ms) {
  // The module's main process creates "lm_alg_main"; look for it as the firmware does.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ose::hunt(ALG_PROCESS, &m_alg_pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ose::SIGNAL* sig = ose::alloc(sizeof(PtrSignal), SIG_PTR_EXCHANGE);
  reinterpret_cast<PtrSignal*>(sig)->ptr = static_cast<FlashProgAPI*>(&m_fw);
  ose::send(&sig, m_alg_pid);
  const ose::SIGSELECT sel[] = {1, SIG_PTR_EXCHANGE};
  ose::SIGNAL* reply = nullptr;
  if (!ReceiveWithin(sel, timeout_ms, &reply)) return false;
  m_alg = static_cast<KSAlgorithm*>(reinterpret_cast<PtrSignal*>(reply)->ptr);
  ose::free_buf(&reply);
  return m_alg != nullptr;
}

bool Session::Destroy(unsigned timeout_ms) {
  if (!m_alg_pid) return false;
  ose::SIGNAL* sig = ose::alloc(sizeof(ose::SIGSELECT), SIG_DESTRUCT);
  ose::send(&sig, m_alg_pid);
  const ose::SIGSELECT sel[] = {1, SIG_DESTRUCT};
  ose::SIGNAL* reply = nullptr;
  if (!ReceiveWithin(sel, timeout_ms, &reply)) return false;
  ose::free_buf(&reply);
  m_alg = nullptr;
  return true;
}

}  // namespace sim
