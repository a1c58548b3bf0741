// Scheme 244: the TQ_BBTable of scheme 227, with the image mapped partition by partition: up to
// 16 operator partitions ("QMP Partition %d Start/End/Length/Attribute", blocks), each skipping
// its own bad blocks inside its range. Only the partitions' image blocks and the two table blocks
// are selected for programming; a socket with more bad blocks in a partition than its spare
// blocks fails.
#ifndef BBMGR_SKIP_TQ_BBT_MPF_H
#define BBMGR_SKIP_TQ_BBT_MPF_H

#include "BBMgr_TQ_Table.h"
#include "PartitionSettings.h"

class BBMgr_TQ_BBT_MPF : public BBMgr_TQ_Table {
 public:
  static constexpr u32 PARTITIONS = 16;
  static constexpr u32 TEXT_CHARS = 100;

  BBMgr_TQ_BBT_MPF(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_TQ_BBT_MPF() override;

  bool IsPartitionUsed(u32 slot) const { return m_parts.IsPartitionUsed(slot); }

  char m_text[TEXT_CHARS] = {};  // the event-log and work-space error text
  PartitionSettings m_parts;
  u32 m_part_bad[MAX_SOCKET_NUM][PARTITIONS] = {};  // listed bad blocks inside each partition
};

#endif
