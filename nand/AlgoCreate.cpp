// The module's algorithm factory. Until the NAND algorithm is in place the module offers the bare
// image-paging algorithm: it loads, takes part in the pointer exchange and answers every job with
// "not supported".
#include "FlashAlg64.h"
#include "lm_alg.h"

namespace {

DEVPARMS g_parms = {};
DEVPINS g_pins[1] = {};
DEVSECTORGROUPS g_groups[1] = {};

class BareAlgorithm : public FlashAlg64 {
 public:
  BareAlgorithm() : FlashAlg64(&g_parms, g_pins, g_groups) { m_AlgoType = AlgorithmTypes::ALGO_TYPE_FLASHALG64; }
};

}  // namespace

KSAlgorithm* AlgoCreate() {
  BareAlgorithm* alg = LM_Phapi::PlaceNew<BareAlgorithm>();
  if (!alg) return nullptr;
  alg->ScratchMemorySet();
  return static_cast<FlashAlg*>(alg);
}
