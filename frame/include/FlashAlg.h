// The flash-algorithm interface: the jobs of a flash device. Every job an algorithm does not
// implement raises "not supported" (33) to the firmware.
#ifndef FLASHALG_H
#define FLASHALG_H

#include "ExcCodes.h"
#include "KSAlgorithm.h"
#include "LM_Phapi.h"

class FlashAlg : public KSAlgorithm {
 public:
  FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors)
      : KSAlgorithm(parms, pins, AlgorithmTypes::ALGO_TYPE_FLASHALG, PROG_API_FLASH),
        m_DevSectors_p(sectors) {}

  void ProgApiPtrSet(ProgAPI* p) override {
    KSAlgorithm::ProgApiPtrSet(p);
    m_FlashProgAPI_p = static_cast<FlashProgAPI*>(p);
  }

  int Initialize() override {
    KSAlgorithm::Initialize();
    if (m_FlashProgAPI_p) DevParmsOverride(m_FlashProgAPI_p, m_DevParms_p);
    return 0;
  }

  int PowerUp() override { return int(NotSupported(__LINE__)); }
  int PowerDown() override { return int(NotSupported(__LINE__)); }
  virtual int IDCheck() { NotSupported(__LINE__); return 0; }
  virtual int BlankCheck() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
  virtual int Erase() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
  virtual int Program() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
  virtual int Protect() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
  virtual int Verify() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
  virtual DEVSECTORS* GetDevSectors() { return m_DevSectors_p; }
  virtual u32 GetNumSectors() { return m_DevParms_p->num_sectors; }
  virtual int Read() { NotSupported(__LINE__); return ALG_NOT_SUPPORTED; }
  virtual int Function1(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Function2(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Function3(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Op1(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Op2(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int Op3(void*, int) { NotSupported(__LINE__); return 0; }
  virtual int EraseBlock(int) { NotSupported(__LINE__); return 0; }
  virtual int ProgramBlock(int) { NotSupported(__LINE__); return 0; }
  virtual int ProtectBlock(int) { NotSupported(__LINE__); return 0; }
  // The deleting destructor of the KSAlgorithm table, after ProtectBlock.
  virtual ~FlashAlg() = default;

  // The "SFSPCFY: " settings that override fields of the parameter record; also run by algorithms
  // that replace Initialize.
  static void DevParmsOverride(FlashProgAPI* api, DEVPARMS* parms) {
    struct Override {
      const char* key;
      void* field;
      bool wide;  // 32-bit field; the others take the low 16 bits
    };
    const Override keys[] = {
        {"SFSPCFY: manufacturer_id", &parms->manufacturer_id, false},
        {"SFSPCFY: device_id", &parms->device_id, false},
        {"SFSPCFY: voltage_vcc", &parms->voltage_vcc, false},
        {"SFSPCFY: voltage_vpp", &parms->voltage_vpp, false},
        {"SFSPCFY: voltage_vih", &parms->voltage_vih, false},
        {"SFSPCFY: voltage_ref", &parms->voltage_ref, false},
        {"SFSPCFY: reserved1", &parms->reserved1, true},
        {"SFSPCFY: reserved2", &parms->reserved2, true},
        {"SFSPCFY: reserved3", &parms->reserved3, true},
        {"SFSPCFY: reserved4", &parms->reserved4, true},
        {"SFSPCFY: voltage_vcc_high", &parms->voltage_vcc_high, false},
        {"SFSPCFY: voltage_vpp_high", &parms->voltage_vpp_high, false},
        {"SFSPCFY: voltage_vih_high", &parms->voltage_vih_high, false},
        {"SFSPCFY: voltage_vcc_low", &parms->voltage_vcc_low, false},
        {"SFSPCFY: voltage_vpp_low", &parms->voltage_vpp_low, false},
        {"SFSPCFY: voltage_vih_low", &parms->voltage_vih_low, false},
        {"SFSPCFY: voltage_vcc_prog", &parms->voltage_vcc_prog, false},
        {"SFSPCFY: voltage_vpp_prog", &parms->voltage_vpp_prog, false},
        {"SFSPCFY: voltage_vih_prog", &parms->voltage_vih_prog, false},
    };
    ::Post2EvtLog("FlashAlg:Initialize()\n");
    u32 value = 0xA5A51234;  // preset once; a found key overwrites it
    bool found = false;
    for (const Override& k : keys) {
      if (!api->SFValueGet(k.key, &value)) continue;
      found = true;
      if (k.wide)
        *static_cast<u32*>(k.field) = value;
      else
        *static_cast<u16*>(k.field) = u16(value);
    }
    if (found) ::Post2EvtLog("FlashAlg:Initialize(), some SFSPCFY value found\n");
  }

 protected:
  // "Not supported" with the given source line of this file and no message.
  u32 NotSupported(u16 line) { return LM_Phapi::ExceptionThrow(EXC_NOT_SUPPORTED, line, LM_SRC_FILE, nullptr); }

  FlashProgAPI* m_FlashProgAPI_p = nullptr;
  DEVSECTORS* m_DevSectors_p;
};

#endif
