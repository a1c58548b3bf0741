// Scheme 257, "MPF IECC": the QMP partitions with stricter checks (each End given is checked for
// the device, its Start, the Length and the slot before, in this order), only the image parts
// selected, each socket's map starting as the identity (a block outside every partition translates
// to itself), the device's on-chip ECC expected from "Internal ECC Starting Block #" on, a
// partition report in the event log after every mapping, and the table-style answers of the
// bad-block scan (the last four blocks' page 0, no table read).
#ifndef BBMGR_MPF_IECC_H
#define BBMGR_MPF_IECC_H

#include "BBPartitionScheme.h"

class BBMgr_MPF_IECC : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;
  static constexpr u32 TABLE_PAGES = 4;

  BBMgr_MPF_IECC(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int QueryExpOnChipECCState(int block) override { return OnChipEccFrom(u32(block), m_iecc_start); }

 protected:
  void MapFill(u32 s) override { m_map.IdentityFill(s); }
  u32 MapSlotsGet() const override { return m_part_used_num; }

 private:
  void PartitionReport();

  u32 m_part_used_num = 0;  // 1 + the last slot in use
  u32 m_iecc_start = 0;
  u32 m_debug_level = 1;
};

#endif
