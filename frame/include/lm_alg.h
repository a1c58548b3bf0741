// The load module's door: the process that creates the algorithm and the signals that hand the
// firmware's service pointer in and the algorithm pointer out.
#ifndef LM_ALG_H
#define LM_ALG_H

#include "basetypes.h"

class KSAlgorithm;

constexpr u32 LM_SIG_PTR_EXCHANGE = 3;  // body: one pointer (ProgAPI* in, KSAlgorithm* out)
constexpr u32 LM_SIG_DESTRUCT = 4;      // no body
constexpr u32 LM_SIG_END_MODULE = 252;  // to the module's main process

// "lm_alg_main": stack 4,000 bytes, priority 13.
constexpr const char* LM_ALG_PROCESS_NAME = "lm_alg_main";
constexpr u32 LM_ALG_PROCESS_STACK = 4000;
constexpr u8 LM_ALG_PROCESS_PRIORITY = 13;

// Supplied by the part descriptor: the new algorithm's KSAlgorithm view, or null.
KSAlgorithm* AlgoCreate();

void LmAlgInit();
void lm_alg_main();

// The entry of the module's main process, started by the loader.
extern "C" void lm_main();

#endif
