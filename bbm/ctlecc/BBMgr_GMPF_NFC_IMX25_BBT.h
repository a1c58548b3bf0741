// Scheme 252, "Generic MPF NFC IMX25 BBT": the i.MX25 member of the NFC table family
// (BBNfcTableScheme). The table is always built: the last partition is the table area and selects
// its last four blocks; the device's last four logical blocks go to its four highest good blocks,
// from the top down (more than four bad blocks among them fail the socket, address = the
// partition's bad count, value 0x4444). Only the sectors that hold table bytes get their parity
// (sector 1 when the device has more than 2,048 blocks); pages 1..63 of the table blocks are
// blank. Progress lines go to the debug console, failures to the event log.
#ifndef BBMGR_GMPF_NFC_IMX25_BBT_H
#define BBMGR_GMPF_NFC_IMX25_BBT_H

#include "BBNfcTableScheme.h"

class BBMgr_GMPF_NFC_IMX25_BBT : public BBNfcTableScheme {
 public:
  BBMgr_GMPF_NFC_IMX25_BBT(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_GMPF_NFC_IMX25_BBT() override;

 protected:
  void TableSelect(const Partition& last) override;
  bool TablePlace(u32 s, u32 i, const Partition& p, bool failed) override;
  void OwnBlockFound(u32 s, u32 block, int index, u32 offset) override;
  void MarkListBuild() override;
};

#endif
