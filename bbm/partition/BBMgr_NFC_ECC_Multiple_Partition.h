// Scheme 129, "NFC MPF": scheme 116 whose bad-block scan always uses its own 64-entry mark list
// (the factory mark in spare byte 0 and 53 on an 8-bit bus, words 0 and 5 on a 16-bit bus, built
// with the object) and whose first program job after a power-up fills the bad blocks with zeros.
#ifndef BBMGR_NFC_ECC_MULTIPLE_PARTITION_H
#define BBMGR_NFC_ECC_MULTIPLE_PARTITION_H

#include "BBMgr_GenericMPF.h"

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_GenericMPF {
 public:
  static constexpr u32 NFC_MARK_LIST_ENTRIES = 64;

  BBMgr_NFC_ECC_Multiple_Parition(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  int FillBadBlocksWithZeros() override { return 1; }
  int HasSpecialBBmark() override { return m_nfc_mark_list_p != nullptr; }
  u16* GetSpecialBBmark() override { return m_nfc_mark_list_p; }
  ~BBMgr_NFC_ECC_Multiple_Parition() override;

 private:
  u16* m_nfc_mark_list_p = nullptr;
};

#endif
