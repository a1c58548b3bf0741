// Scheme 182, "Tolvane R520 0.4": the QMP v2.1 partitions and data offset with three changes.
// Partition 0 is placed one to one, shifted by the offset (logical k on block k - D), with the
// socket's listed bad blocks left unprogrammed there and the partition's last block unused. The
// other partitions count their walk from Start - D over the whole list, and a socket whose block 7
// is bad is failed once for each of them. On a 16-bit bus "BB Mark position" names a word.
#ifndef BBMGR_TV_R520_04_H
#define BBMGR_TV_R520_04_H

#include "BBQmp21Partitions.h"

class BBMgr_TV_R520_04 : public BBQmp21Partitions {
 public:
  static constexpr u32 REQUIRED_GOOD_BLOCK = 7;

  BBMgr_TV_R520_04(BBM_CTOR_PARAMS) : BBQmp21Partitions(BBM_CTOR_ARGS, true) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  // The blank check leaves out the sockets that get no data (partition 0's bad blocks).
  int BBMDisturbBlankCheck() override { return 1; }
  ~BBMgr_TV_R520_04() override;

 protected:
  bool PartitionMap(u32 s, u32 n) override;
  // Partition 0's last block is never mapped.
  u32 ImageRoomGet(u32 n) const override { return n == 0 ? m_parts[0].size - 1 : m_parts[n].size; }

 private:
  bool Listed(u32 s, s64 block) const { return block >= 0 && BadBlocksInRange(s, u32(block), u32(block)); }
};

#endif
