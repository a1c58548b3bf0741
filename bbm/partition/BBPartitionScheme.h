// What the partition schemes share, over the skip scheme or the Qualcomm scheme as their base
// class: the operator's partition table (PartitionSettings, one form per key family), the four
// styles of program selection, the per-socket block maps and the partition passes that fill them
// at every power-up, the QMP special bad-block mark list, and page data that leaves a socket's page
// unprogrammed where its map holds no block.
//
// A scheme derives from BBPartitionScheme<BBMgr_Skip> or BBPartitionScheme<BBMgr_Qualcomm> (the
// base whose behaviours it keeps; the piece itself writes nothing to the console) and is a few lines of
// its own:
// - Initialize: composed in the scheme's order from PartitionsRead (its form: key names, slots,
//   unit and checks), one Selection... style, MapsTake and a mark-list builder. Every refusal of
//   the table is error 553 before the first selection call.
// - BadBlocksReadNotify: the base check, then MapBlocks. Non-zero when the base check failed or the
//   firmware answered a socket failure with false (it ends the power-up).
// - MapBlocks: per socket MapFill (unmapped), then PartitionMap for every slot below MapSlotsGet()
//   that is in use. The default PartitionMap is the QMP pass (PartitionSkipMap): logical Start + i
//   goes to the socket's (i + 1)-th good block from Start. A scheme with another rule for a
//   partition overrides PartitionMap and builds it from the pieces (ShortageCheck, PartitionAssert,
//   EntriesSkipSet, ImagePartCheck).
// - BlockNumTranslate: the four map entries, UNMAPPED (0xFFFFFFFF) where no block is mapped; the
//   skip translation counted from a start block stays the base's three-argument form.
// - PageDataGet: the image page; every socket whose map holds no block for the logical block gets
//   a null pointer (scheme mode), so an unmapped block is never addressed where data is handed.
//   PageDataUnmappedDrop does the same to a scheme's own pages.
//
// The maps and the mark list live in host memory and are given back by the destructor; the table
// lives in the object (up to 28 slots, more in host memory).
#ifndef BBPARTITIONSCHEME_H
#define BBPARTITIONSCHEME_H

#include "BBBlockMap.h"
#include "BadBlockMgr.h"
#include "PartitionSettings.h"
#include "basetypes.h"

// The forms and checks the partition families share.
namespace BBPartition {

using PS = PartitionSettings;

// An End given (not 0xFFFFFFFF) at or past the device's end, refused as the slot is read.
extern const PS::Check END_CHECKS[1];
// Error 553 for each invariant the mapping relies on, in this order, over the slots in use: a slot
// in use after an unused one, End below Start, Length above the partition's size, a Start not
// above the End of the slot in use before it.
extern const PS::Check ORDER_CHECKS[4];
// "QMP Partition 1 Start" .. "QMP Partition 16 Length" in blocks, read slot by slot (Start, End,
// Length); an End given (not 0xFFFFFFFF) at or past the device's end is refused as it is read.
extern const PS::Form QMP_FORM;
// "SMP Partition Number", then "SMP Partition 1 Start" .. in pages (Start and End rounded down to
// their block, Length up to whole blocks), at most 28 slots or 16; the End check as QMP_FORM's.
extern const PS::Form SMP_FORM;
extern const PS::Form SMP16_FORM;

// The event-log line of a socket short of good blocks in a partition: the partition's index from
// 0, then the socket number (4 down to 1).
extern const char* const SHORTAGE_SKT;
extern const char* const SHORTAGE_DUT;
// Error 553 when the host has no memory for the block maps.
extern const char* const MAPS_FAIL;

}  // namespace BBPartition

template <class Base>
class BBPartitionScheme : public Base {
 public:
  using PS = PartitionSettings;
  using Partition = PartitionSettings::Partition;
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

  // `shortage`: the scheme's wording of the shortage line (BBPartition::SHORTAGE_SKT or _DUT).
  BBPartitionScheme(BBM_CTOR_PARAMS, const char* shortage) : Base(BBM_CTOR_ARGS), m_shortage_p(shortage) {}
  ~BBPartitionScheme() override { this->SpecialBBMarkListFree(m_bb_mark_list_p); }

  using Base::BlockNumTranslate;
  void BlockNumTranslate(u32 block, u32* phys) override { m_map.PhysGet(block, phys); }
  u32 NumBlocksProgGet() override { return this->m_dev_blocks; }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  // A list is handed out only when one was built.
  int HasSpecialBBmark() override { return m_bb_mark_list_p != nullptr; }
  u16* GetSpecialBBmark() override { return m_bb_mark_list_p; }

  const PS& PartitionsGet() const { return m_parts; }

 protected:
  using SkipRule = BadBlockMgr::SkipRule;

  // --- Initialize.
  // Reads the table of `form` into m_parts with its checks; false after an error.
  bool PartitionsRead(const PS::Form& form);
  // As PartitionsRead with a slot count the scheme read itself (BBM_PARTITION_COUNT_GET).
  bool PartitionsReadCount(const PS::Form& form, u32 count);
  // The QMP steps: the base Initialize, the table of `form`, the selection of style (a) and the
  // maps (BBPartition::MAPS_FAIL); false after an error.
  bool QmpInitialize(const PS::Form& form);

  // The four styles of program selection, on list 1 (program, verify, read, blank check). Each
  // names blocks of the device only; nothing else of the firmware's selection changes.
  // (a) Slot by slot from the last down: the blocks after the image part of the slot before (or of
  //     the last slot in use) up to this slot's Start (or the device's end), then for slot 0 the
  //     blocks before its Start, leave the selection, each range from its highest block down; one
  //     SectorSelUpdate per slot, whether or not anything left.
  void SelectionGaps();
  // (b) The reserve of slots Count() - 1 down to `first` (the blocks after the image part, from
  //     the partition's End down); then, with `outside`, every block outside the partitions, from
  //     block 0 up; one SectorSelUpdate.
  void SelectionReserves(u32 first, bool outside);
  // (c) Every block of the device leaves the selection, from block 0 up; then the image part of
  //     each slot in use below `slots` is selected, in slot order; one SectorSelUpdate.
  void SelectionImageParts(u32 slots);
  // (d) An image that begins `offset` blocks early (image block offset + b belongs to device block
  //     b): blocks 0 .. offset - 1 leave the selection, then every block that is not the image part
  //     of a slot in use, shifted by the offset; one SectorSelUpdate.
  void SelectionOffset(u32 offset);
  // Blocks [first, end) of the device set in list 1, from the highest down or the lowest up.
  void SelectionRangeSet(u64 first, u64 end, bool selected, bool downward);

  // The four maps of m_dev_blocks entries, all unmapped; maps already held are kept (and cleared).
  // No memory from the host: error 553 with `fail`.
  void MapsTake(const char* fail);

  // The QMP mark list of `entries` codes, built once: the factory mark at spare word 0 (and 5 on
  // small pages), and with "Special BB Mark Valid" the word "Bad Block Marker Offset"; on a 16-bit
  // bus "Bad Block Mark Masks" 1 or 2 turn those words to the low- or high-byte code (other values
  // keep the whole-word code). The three settings are read in this order, and the marker word is
  // checked against the end entry before the list is taken. `small_page_only5`: on an 8-bit small
  // page bus only word 5 carries the factory mark. `width_error`: the scheme's text for a bus of
  // neither 8 nor 16 bits.
  void QmpMarkListBuild(u32 entries, bool small_page_only5, const char* width_error);
  // A fixed list of `entries` codes: the factory mark at spare words 0 and 5 (the low byte on an
  // 8-bit bus, the whole word on a 16-bit bus), the end code at word 6; for SpecialBBMarkListBuild.
  static BadBlockMgr::SpecialBBMarkLayout MarksAt0And5(u32 entries, bool required);
  // The list from (word, code) pairs, built once, the end entry last; every word is checked against
  // the end entry first (naming `setting`).
  void MarkListFromWords(u32 entries, const BadBlockMgr::SpecialBBMarkCode* codes, u32 count, const char* setting);

  // --- Mapping (at every power-up, after the base check).
  // All four maps rebuilt from the current bad-block lists; false when the firmware ended the job.
  virtual bool MapBlocks();
  virtual void MapFill(u32 s) { m_map.UnmappedFill(s); }
  virtual u32 MapSlotsGet() const { return m_parts.Count(); }
  // Slot n (in use) of socket s; false when the firmware ended the job.
  virtual bool PartitionMap(u32 s, u32 n);

  // The QMP pass of partition `p` (slot n) on socket s: the bad blocks that `rule` lists in
  // [Start, End] against the reserve (ShortageCheck), the internal checks, then logical Start ..
  // End on the socket's blocks from `phys_first` (a signed start: blocks below 0 stay unmapped)
  // under `rule`, and the image part from `image_first` checked to end inside the partition.
  bool PartitionSkipMap(u32 s, u32 n, const Partition& p, const SkipRule& rule, s64 phys_first, u32 image_first);
  // The shortage of slot n on socket s when `bad` exceeds the reserve (size - Length, unsigned):
  // the event-log line and the socket's failure. `failed` tells whether it was reported; false
  // when the firmware ended the job.
  bool ShortageCheck(u32 s, u32 n, const Partition& p, u32 bad, bool& failed);
  // The shortage line of slot n for socket s, then the socket's failure (op 6, address 0, value
  // 1); false when the firmware ended the job.
  bool ShortageReport(u32 s, u32 n);
  // Error 32 for a partition the mapping cannot walk: End at or past the device, Start negative.
  bool PartitionAssert(const Partition& p);
  // Logical first .. first + count - 1 of socket s: SkipBlockGet(phys_first + i) under the rule;
  // an entry whose start lies below block 0 stays unmapped.
  void EntriesSkipSet(u32 s, u32 first, u32 count, s64 phys_first, const SkipRule& rule);
  // A socket whose image part (Length blocks from `image_first`) reaches past End lands on the
  // blocks of another partition, or of none: it is short as well, whatever the count said (pairs
  // lost whole, a walk that starts below the partition). Nothing when `failed` (the count already
  // reported it); false when the firmware ended the job.
  bool ImagePartCheck(u32 s, u32 n, const Partition& p, u32 image_first, bool failed);

  // --- Page data.
  // A null pointer (scheme mode) for every socket whose map holds no block for `block`.
  void PageDataUnmappedDrop(u32 block, DATA_MODE_E& mode, u8** data) const;

  PS m_parts;
  BBBlockMap m_map;
  u16* m_bb_mark_list_p = nullptr;
  const char* m_shortage_p;
};

// The two bases the families use; the members are compiled once, in BBPartitionScheme.cpp.
#include "BBMgr_Qualcomm.h"
#include "BBMgr_Skip.h"
extern template class BBPartitionScheme<BBMgr_Skip>;
extern template class BBPartitionScheme<BBMgr_Qualcomm>;

#endif
