// Scheme 26, "Qualcomm Multiple Partition style", the QMP master: up to 16 operator partitions in
// blocks ("QMP Partition 1 Start" .. "QMP Partition 16 Length"; Start 0xFFFFFFFF = unused), each
// skip-mapped per socket from its own Start. Only the first Length blocks of a partition carry
// image data: the blocks between image parts, before the first partition and after the last image
// part leave the program selection. A socket with more bad blocks in a partition than its reserve
// (size - Length) is failed and the others go on.
//
// For subclasses (schemes 219 and 231, and the families built on the QMP master):
// - Initialize runs the base Initialize, reads the QMP table (BBPartition::QMP_FORM: the End
//   check, then the order checks), selects in style (a) (SelectionGaps), takes the maps, checks the
//   page size (PageSizeCheck) and builds the mark list (one entry per spare byte). A subclass that
//   only adds settings runs it first; one with another table or selection composes its own
//   Initialize from the BBPartitionScheme pieces.
// - The maps are rebuilt by MapBlocks at every successful base check; MapFill (start state),
//   MapSlotsGet (slots visited) and PartitionMap (one partition) are where a subclass changes the
//   mapping. BlockNumTranslate, PageDataGet and the mark list are BBPartitionScheme's.
// - The shortage line has the SKT wording; the protected constructor takes another.
#ifndef BBMGR_QUALCOMMMPF_H
#define BBMGR_QUALCOMMMPF_H

#include "BBPartitionScheme.h"

class BBMgr_QualcommMPF : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  BBMgr_QualcommMPF(BBM_CTOR_PARAMS) : BBMgr_QualcommMPF(BBM_CTOR_ARGS, BBPartition::SHORTAGE_SKT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_QualcommMPF() override;

  bool IsPartitionUsed(u32 n) const { return m_parts.IsPartitionUsed(n); }

 protected:
  BBMgr_QualcommMPF(BBM_CTOR_PARAMS, const char* shortage) : BBPartitionScheme(BBM_CTOR_ARGS, shortage) {}
  // Error 553 "Page Size is not supported" unless the main area is 512, 2048, 4096 or 8192 bytes.
  bool PageSizeCheck();
};

#endif
