/*
 * Holds the device parameters, pins and firmware interface an algorithm works with, switches its
 * voltages and destroys it as its concrete class. ProgApiPtrSet has to come before Initialize,
 * PowerUp and PowerDown, which do nothing and still return 0 while the interface pointer is null.
 * The API type decides whether the interface is also registered with LM_Phapi, and the stored type
 * word decides how AlgorithmDestruct releases the object.
 */
#include "KSAlgorithm.h"

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "ose.h"

KSAlgorithm::KSAlgorithm(DEVPARMS* parms, DEVPINS* pins)
    : KSAlgorithm(parms, pins, AlgorithmTypes::ALGO_TYPE_KSALG, PROG_API_PLAIN) {}

KSAlgorithm::KSAlgorithm(DEVPARMS* parms, DEVPINS* pins, AlgorithmTypes::ALGO_TYPE_E type, PROG_API_TYPE_E api)
    : m_DevParms_p(parms), m_DevPins_p(pins), m_AlgoType(type), m_APIType(api), m_BaseAddr{} {
  dbgprintf("KSAlgorithm Constructed\n");
}

void KSAlgorithm::ProgApiPtrSet(ProgAPI* p) {
  m_ProgAPI_p = p;
  // The first registration also runs LM_Phapi::Initialize, so p must already be able to answer
  // register and port address queries here.
  if (APITypeGet() == PROG_API_FLASH) LM_Phapi::LMRegisterAPI(static_cast<FlashProgAPI*>(p));
}

int KSAlgorithm::Initialize() {
  if (!m_ProgAPI_p) return 0;
  // The firmware object is always a FlashProgAPI; the plain interface has no operations of its own.
  FlashProgAPI* api = static_cast<FlashProgAPI*>(m_ProgAPI_p);
  // Slots 0, 2 and 4 get the AltSkt address and slots 1, 3 and 5 the GangSkt address.
  for (int i = 0; i < 3; ++i) {
    m_BaseAddr[2 * i] = api->AltSktBaseAddrGet();
    m_BaseAddr[2 * i + 1] = api->GangSktBaseAddrGet();
  }
  m_BaseAddr[6] = api->GangCmpBaseAddrGet();
  m_BaseAddr[7] = api->ExtBaseAddrGet();
  dbgprintf("KSAlgorithm Initialized\n");
  return 0;
}

DEVPARMS* KSAlgorithm::GetDevParms() { return m_DevParms_p; }
DEVPINS* KSAlgorithm::GetDevPins() { return m_DevPins_p; }
u32 KSAlgorithm::AlgoTypeGet() { return m_AlgoType; }
PROG_API_TYPE_E KSAlgorithm::APITypeGet() { return m_APIType; }

int KSAlgorithm::PowerUp() {
  FlashProgAPI* api = static_cast<FlashProgAPI*>(m_ProgAPI_p);
  if (!api) return 0;
  // With an interface set, m_DevParms_p must be valid, as the three levels are read from it.
  api->VccSet(m_DevParms_p->voltage_vcc, 1);
  api->VppSet(m_DevParms_p->voltage_vpp, 1);
  api->VihSet(m_DevParms_p->voltage_vih, 1);
  return 0;
}

int KSAlgorithm::PowerDown() {
  FlashProgAPI* api = static_cast<FlashProgAPI*>(m_ProgAPI_p);
  if (!api) return 0;
  api->VccSet(0, 1);
  api->VppSet(0, 1);
  api->VihSet(0, 1);
  return 0;
}

void KSAlgorithm::AlgorithmDestruct(KSAlgorithm* alg) {
  if (!alg) return;
  // Decided from the stored type word: the firmware-facing AlgoTypeGet hides bit 31, and a
  // scratch-memory object handed to delete would corrupt the heap.
  const u32 word = alg->m_AlgoType;
  // While this scope lives, LM_Phapi::ExceptionThrow writes errors raised by the destructors to
  // the debug console instead of calling the firmware.
  LM_Phapi::TeardownScope teardown;
  // The mask takes the scratch flag off the type number. A number without a case is not destroyed,
  // so a new class needs its own case.
  switch (word & ALGO_TYPE_MASK) {
    case 3:
    case 4:
      delete static_cast<FlashAlg*>(alg);
      break;
    case 5:
    case 8:
    case 9:
    case 10: {
      FlashAlg64* full = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(alg));
      if (word & ALGO_TYPE_SCRATCH_BIT) {
        dbgprintf("KSAlg Destruct: manual delete from LM_Phapi buffer\n");
        LM_Phapi::PlaceDelete(full);
      } else {
        delete full;
      }
      break;
    }
    case 6:
      delete static_cast<FlashAlg64*>(static_cast<FlashAlg*>(alg));
      break;
    default:
      break;
  }
}
