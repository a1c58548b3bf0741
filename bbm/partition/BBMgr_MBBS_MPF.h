// Scheme 243, "Multi bad block scheme multi partition style": up to 16 partitions ("ALG_MBBS:
// Partition 0 Start", .. "Length", .. "Size", in blocks; a slot is in use only with all three)
// handled in three consecutive groups: partitions 0 .. "ALG_MBBS: BBS 0 partition" keep every good
// block at its own address and leave bad blocks unprogrammed, the next ones up to "ALG_MBBS: BBS 1
// partition" do the same with aligned block pairs (a pair is used only when both blocks are good),
// and the rest are skip-mapped as scheme 26 does. A socket whose block has no place gets no page
// data for it; the blank check leaves such sockets out.
#ifndef BBMGR_MBBS_MPF_H
#define BBMGR_MBBS_MPF_H

#include "BBPartitionScheme.h"

class BBMgr_MBBS_MPF : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 SLOTS = 16;

  BBMgr_MBBS_MPF(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_SKT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BBMDisturbBlankCheck() override { return 1; }
  ~BBMgr_MBBS_MPF() override;

 protected:
  bool MapBlocks() override;

 private:
  // The three strategies over partitions first .. last (in use) of socket s; false when the
  // firmware ended the job.
  bool MapBlocks_Branch1(u32 s, u32 first, u32 last);
  bool MapBlocks_Branch2(u32 s, u32 first, u32 last);
  bool MapBlocks_Branch3(u32 s, u32 first);
  bool Listed(u32 s, u32 block) const { return BadBlocksInRange(s, block, block) != 0; }

  u32 m_bbs_last[2] = {0, 1};  // the last partition of the first and of the second group
};

#endif
