// Scheme 234, "MPF MECC": the NFC table family (BBNfcTableScheme) for a controller that guards
// each 512-byte area with a 1-bit Hamming code: the table pages carry ComputeECC_V1 of sectors 0
// and 1 (bytes 519..522 and 1047..1050), sectors 2 and 3 are not encoded. Only the main table block
// is relocated in the table partition, to the highest good block from its End; the mirror takes
// the next good block below it. A debug level of 0 is kept: nothing level-dependent is posted,
// and a read-back table that marks its own block changes no selection.
#ifndef BBMGR_MPF_MECC_H
#define BBMGR_MPF_MECC_H

#include "BBNfcTableScheme.h"

class BBMgr_MPF_MECC : public BBNfcTableScheme {
 public:
  BBMgr_MPF_MECC(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_MPF_MECC() override;

  // The 4-byte code of the 512-byte area at page + offset into ecc.
  static void ComputeECC_V1(const u8* page, u8* ecc, u32 offset);

 protected:
  void TableSelect(const Partition& last) override;
  bool TablePlace(u32 s, u32 i, const Partition& p, bool failed) override;
  void OwnBlockFound(u32 s, u32 block, int index, u32 offset) override;
  void MarkListBuild() override;
};

#endif
