// Scheme 116, "Generic Multiple Partition": the QMP partitions in blocks ("QMP Partition 1 Start"
// .. "QMP Partition 16 Length"; Start 0xFFFFFFFF = unused), whose program selection holds only the
// image part of each partition: every block leaves the selection, then Start .. Start + Length - 1
// of each partition in use is selected again. Each partition is skip-mapped per socket from its
// own Start; a socket short of good blocks in a partition is failed (DUT wording) and the others
// go on. Its 9-entry mark list (spare words 0 and 5) is handed out only on small-page parts.
//
// For subclasses (schemes 114 and 129 here; the table-block schemes built on it):
// - Initialize runs the base Initialize, posts the build line, reads the table (the End check of
//   every slot, then per slot in use the Start and Start + Length checks and the order checks),
//   selects in style (c) (SelectionImageParts), takes the maps and builds the mark list. A subclass
//   that adds blocks or checks runs it first.
// - BlockNumTranslate (the four map entries), BadBlocksReadNotify (base check, then MapBlocks),
//   PageDataGet (image page, unmapped sockets null) and the mapping hooks are BBPartitionScheme's;
//   a subclass that serves some blocks itself overrides them and calls these for the rest.
#ifndef BBMGR_GENERICMPF_H
#define BBMGR_GENERICMPF_H

#include "BBPartitionScheme.h"

class BBMgr_GenericMPF : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 9;

  BBMgr_GenericMPF(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  // Only small-page parts (512 main words or fewer) use the list.
  int HasSpecialBBmark() override { return m_page_size <= 512 && m_bb_mark_list_p; }
  ~BBMgr_GenericMPF() override;
};

#endif
