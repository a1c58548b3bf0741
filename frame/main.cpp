// The module's main process: creates "lm_alg_main" and waits for the end of the module. The heap
// and the static initialisers are set up by the loader before it starts this process.
#include "lm_alg.h"
#include "ose.h"

extern "C" void lm_main() {
  const ose::PROCESS alg = ose::create_process(LM_ALG_PROCESS_NAME, lm_alg_main, LM_ALG_PROCESS_STACK,
                                               LM_ALG_PROCESS_PRIORITY);
  ose::start(alg);
  static const ose::SIGSELECT any_sel[] = {0};
  for (;;) {
    ose::SIGNAL* sig = ose::receive(any_sel);
    const bool end = sig->sig_no == LM_SIG_END_MODULE;
    ose::free_buf(&sig);
    if (end) ose::kill_proc(ose::get_bid(ose::current_process()));
  }
}
