// Scheme 120, "Skip with Partition style": scheme 66 with 16 slots and no mark list, whose
// partition 0 receives copies of image block 0: every logical block of partition 0 but its last is
// selected and programmed with the first block of the image (read into the host's work space at
// Initialize), placed on the socket's good blocks in order, so partition 0 tolerates one bad
// block. The other partitions' reserves leave the selection; the blocks outside the partitions
// keep the firmware's selection (and, unmapped, are written on no socket).
#ifndef BBMGR_SKIP_PARTITION_OMAP_BOOT_H
#define BBMGR_SKIP_PARTITION_OMAP_BOOT_H

#include "BBPartitionScheme.h"

class BBMgr_SkipMPF_OMAP : public BBPartitionScheme<BBMgr_Skip> {
 public:
  BBMgr_SkipMPF_OMAP(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_SkipMPF_OMAP() override;

 protected:
  bool PartitionMap(u32 s, u32 n) override;

 private:
  u8* m_boot_blk_p = nullptr;  // the host's work space, holding image block 0 (not ours to free)
};

#endif
