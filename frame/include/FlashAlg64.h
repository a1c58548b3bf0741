// The image-paging job interface and the 64-bit address-map view, joined with FlashAlg into the
// base of the NAND algorithm.
#ifndef FLASHALG64_H
#define FLASHALG64_H

#include "FlashAlg.h"

class AlgImagePaging {
 public:
  virtual ~AlgImagePaging() = default;
  virtual int Program(ImagePageInfo& info) = 0;
  virtual int Verify(ImagePageInfo& info) = 0;
  virtual int VerifySecProt() = 0;
  virtual int Read(ImagePageInfo& info) = 0;
  virtual bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) {
    if (out) *out = nullptr;
    return query == AlgorithmTypes::SUPPORT_BASIC;
  }
};

class Alg64 {
 public:
  Alg64(DEVSECTORGROUPS* groups, DEVPARMS_64* parms64) : m_DevSectorGroups_p(groups), m_DevParms64_p(parms64) {}
  virtual DEVSECTORGROUPS* GetDevSectorGroups() { return m_DevSectorGroups_p; }
  virtual DEVPARMS_64* GetDevParms64() { return m_DevParms64_p; }
  virtual ~Alg64() = default;

 protected:
  DEVSECTORGROUPS* m_DevSectorGroups_p;
  DEVPARMS_64* m_DevParms64_p;
};

// The full algorithm object starts with its AlgImagePaging part; its KSAlgorithm view is the
// FlashAlg base.
class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
 public:
  FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups)
      : FlashAlg(parms, pins, nullptr), Alg64(groups, nullptr) {}
  ~FlashAlg64() override = default;

  // The firmware sees the algorithm type only, never the scratch-memory bit.
  u32 AlgoTypeGet() override { return m_AlgoType & ALGO_TYPE_MASK; }

  using FlashAlg::Program;
  using FlashAlg::Read;
  using FlashAlg::Verify;

  int Program(ImagePageInfo&) override { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }
  int Verify(ImagePageInfo&) override { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }
  int VerifySecProt() override { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }
  int Read(ImagePageInfo&) override { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }
  virtual int ReadSecProt() { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }

  // The KSAlgorithm view's defaults, reported from this file.
  int PowerUp() override { return int(NotSupported64(__LINE__)); }
  int PowerDown() override { return int(NotSupported64(__LINE__)); }
  int IDCheck() override { NotSupported64(__LINE__); return 0; }
  int BlankCheck() override { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }
  int Erase() override { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }
  int Protect() override { NotSupported64(__LINE__); return ALG_NOT_SUPPORTED; }
  int Function1(void*, int) override { NotSupported64(__LINE__); return 0; }
  int Function2(void*, int) override { NotSupported64(__LINE__); return 0; }
  int Function3(void*, int) override { NotSupported64(__LINE__); return 0; }
  int Op1(void*, int) override { NotSupported64(__LINE__); return 0; }
  int Op2(void*, int) override { NotSupported64(__LINE__); return 0; }
  int Op3(void*, int) override { NotSupported64(__LINE__); return 0; }
  int EraseBlock(int) override { NotSupported64(__LINE__); return 0; }
  int ProgramBlock(int) override { NotSupported64(__LINE__); return 0; }
  int ProtectBlock(int) override { NotSupported64(__LINE__); return 0; }

 protected:
  u32 NotSupported64(u16 line) { return LM_Phapi::ExceptionThrow(EXC_NOT_SUPPORTED, line, LM_SRC_FILE, nullptr); }
};

#endif
