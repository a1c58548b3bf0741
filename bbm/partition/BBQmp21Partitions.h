// What the QMP v2.1 schemes (115 and 266, 182) share: "QMP Max Partitions" partitions numbered
// from 0 ("QMP Partition 0 Start" ..) in blocks, and an image that begins "QMP Data Offset" words
// (main and spare counted) early, a whole number D of blocks: image block D + b belongs to device
// block b. The image part of each partition, shifted by D, is selected (style (d)) and placed on
// each socket's good blocks inside the partition: logical Start + D + i on the i-th good block from
// Start. The mark list has 64 entries: the default mark word p0 (5 on 512-byte x8 pages, else 0)
// and the "BB Mark position" word.
//
// The piece writes nothing to the console; its schemes' destructors do. A scheme changes the
// placement through PartitionMap and the room each partition gives the image through
// ImageRoomGet.
#ifndef BBQMP21PARTITIONS_H
#define BBQMP21PARTITIONS_H

#include "BBPartitionScheme.h"

class BBQmp21Partitions : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;

  void Initialize() override;

  u32 DataOffsetBlocksGet() const { return m_data_offset_blocks; }

 protected:
  // `position_in_words`: on a 16-bit bus "BB Mark position" names a word (else a byte, halved).
  BBQmp21Partitions(BBM_CTOR_PARAMS, bool position_in_words)
      : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT), m_position_in_words(position_in_words) {}

  bool PartitionMap(u32 s, u32 n) override;
  // The blocks from Start that the shifted image part may occupy: the partition's size.
  virtual u32 ImageRoomGet(u32 n) const { return m_parts[n].size; }

  u32 m_data_offset = 0;         // "QMP Data Offset" as given
  u32 m_data_offset_blocks = 0;  // D

 private:
  void MarkListBuild();

  bool m_position_in_words;
};

#endif
