// Scheme 220, "Generic MPF NFC BBT ECC", the master of the NFC table family (BBNfcTableScheme):
// for an i.MX35 NAND driver. With "BBT Enabled" 0 (or absent) the last partition is the table
// area: its last Length blocks are programmed, its last two logical blocks (the table blocks) go to
// the two highest good blocks of the partition counted down from its End, and page 0 of logical
// n - 1 and n - 2 carry the socket's "Bbt0" and "1tbB" pages in the controller's layout with the
// Reed-Solomon parity of all four sectors. With 1 every partition is placed alike and no table
// is built. Logical n - 1 is programmed ahead of the job.
#ifndef BBMGR_GMPF_NFC_IMX35_BBT_H
#define BBMGR_GMPF_NFC_IMX35_BBT_H

#include "BBNfcTableScheme.h"

class BBMgr_GMPF_NFC_IMX35_BBT : public BBNfcTableScheme {
 public:
  BBMgr_GMPF_NFC_IMX35_BBT(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_GMPF_NFC_IMX35_BBT() override;

 protected:
  void TableSelect(const Partition& last) override;
  bool TablePlace(u32 s, u32 i, const Partition& p, bool failed) override;
  void OwnBlockFound(u32 s, u32 block, int index, u32 offset) override;
  void MarkListBuild() override;
};

#endif
