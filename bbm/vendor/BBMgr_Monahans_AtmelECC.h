// Scheme 201: the Monahans relocation table with two 3-byte Hamming codes per 512-byte sector in
// the table page's spare area; "ECC Byte Swap Enable" keeps their byte order on a 16-bit bus.
#ifndef BBMGR_MONAHANS_ATMELECC_H
#define BBMGR_MONAHANS_ATMELECC_H

#include "MonahansNr.h"

class BBMgr_Monahans_AtmelECC : public MonahansNr {
 public:
  BBMgr_Monahans_AtmelECC(BBM_CTOR_PARAMS) : MonahansNr(BBM_CTOR_ARGS, "BBMgr_Monahans_AtmelECC"), m_EccByteSwap(0) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;

  u8 m_EccByteSwap;

 protected:
  void SpareCodesSet(u8* page) override;
};

#endif
