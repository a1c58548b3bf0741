// The process "lm_alg_main": creates the algorithm, exchanges pointers with the firmware by signal
// 3 and destroys the algorithm on signal 4.
#include "lm_alg.h"

#include "KSAlgorithm.h"
#include "ose.h"

namespace {

// Signal 3 in both directions: the number, then one pointer.
struct PtrSignal {
  ose::SIGSELECT sig_no;
  void* ptr;
};

}  // namespace

void LmAlgInit() {
  KSAlgorithm* alg = AlgoCreate();
  if (!alg) {
    dbgprintf("LmAlgInit():  Unable to create algorithm.\n");
  } else {
    // The first element counts the signal numbers that follow, so this receive takes signal 3
    // alone and a signal 4 that comes early stays queued for the loop below.
    static const ose::SIGSELECT first_sel[] = {1, LM_SIG_PTR_EXCHANGE};
    ose::SIGNAL* sig = ose::receive(first_sel);
    if (sig->sig_no == LM_SIG_PTR_EXCHANGE) {
      dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
      alg->ProgApiPtrSet(static_cast<ProgAPI*>(reinterpret_cast<PtrSignal*>(sig)->ptr));
      ose::SIGNAL* reply = ose::alloc(sizeof(PtrSignal), LM_SIG_PTR_EXCHANGE);
      reinterpret_cast<PtrSignal*>(reply)->ptr = alg;
      // The sender is looked up in the received buffer, so sig is freed only after this call. The
      // reply buffer passes to the receiver and is not freed here.
      ose::send(&reply, ose::sender(&sig));
      dbgprintf("LmAlgInit():  Sent ptr to KSAlgorithm.\n");
    } else {
      dbgprintf("LmAlgInit():  Received unknown signal.\n");
    }
    ose::free_buf(&sig);
  }

  static const ose::SIGSELECT any_sel[] = {0};
  for (;;) {
    ose::SIGNAL* sig = ose::receive(any_sel);
    if (sig->sig_no == LM_SIG_DESTRUCT) {
      // alg is null after a failed creation or an earlier signal 4; the destruct is then skipped,
      // but the reply still goes out.
      if (alg) {
        KSAlgorithm::AlgorithmDestruct(alg);
        alg = nullptr;
      }
      ose::SIGNAL* reply = ose::alloc(sizeof(ose::SIGSELECT), LM_SIG_DESTRUCT);
      ose::send(&reply, ose::sender(&sig));
    } else {
      dbgprintf("LmAlgInit(): Received unknown signal\n");
    }
    ose::free_buf(&sig);
  }
}

void lm_alg_main() {
  LmAlgInit();
  ose::stop(ose::current_process());
}
