// The shared mechanism of the partition schemes: table, selection styles, maps and passes, mark
// lists, page data.
#include "BBPartitionScheme.h"

#include "BBError.h"
#include "ose.h"

namespace BBPartition {

// The mapping arithmetic is unsigned and leans on these refusals: an End below Start would wrap
// the block count in PartitionSkipMap, and a Length above the size would wrap the reserve in
// ShortageCheck.
const PS::Check ORDER_CHECKS[4] = {
    {PS::CHECK_USED_AFTER_UNUSED},
    {PS::CHECK_END_BELOW_START},
    {PS::CHECK_LENGTH_ABOVE_SIZE},
    {PS::CHECK_OVERLAP_END},
};

const PS::Check END_CHECKS[1] = {{PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN}};

const PS::Form QMP_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, END_CHECKS, ORDER_CHECKS};

const PS::Form SMP_FORM = {"SMP Partition ", 1,        28, PS::QMP_FIELDS, END_CHECKS, ORDER_CHECKS, PS::UNIT_PAGES,
                           PS::COUNT_KEY,    "SMP Partition Number"};
const PS::Form SMP16_FORM = {"SMP Partition ", 1,        16, PS::QMP_FIELDS, END_CHECKS, ORDER_CHECKS, PS::UNIT_PAGES,
                             PS::COUNT_KEY,    "SMP Partition Number"};

// ShortageReport uses the chosen text as its format string with exactly two int arguments,
// partition index then socket number, so a new wording must keep two %d in that order.
const char* const SHORTAGE_SKT = "Not enough blocks in partition %d on SKT %d \n";
const char* const SHORTAGE_DUT = "Not enough blocks in partition %d on DUT%d \n";
const char* const MAPS_FAIL = "Not enough memory for the partition block maps";

}  // namespace BBPartition

namespace {

const char* const MARK_VALID = "Special BB Mark Valid";
const char* const MARKER_OFFSET = "Bad Block Marker Offset";
const char* const MARK_MASKS = "Bad Block Mark Masks";

// The factory mark's spare words: word 0, and on small pages word 5 too.
constexpr u32 FACTORY_MARK_WORD = 0;
constexpr u32 SMALL_PAGE_MARK_WORD = 5;
// Compared with m_page_size, which counts device words: an 8-bit small page shows as 512, a 16-bit
// one as 256.
constexpr u32 SMALL_PAGE_BYTES = 512;

// The first block number that would turn negative as a signed 32-bit value.
constexpr u32 SIGNED_LIMIT = 0x80000000u;

const BadBlockMgr::SpecialBBMarkCode MARKS_0_5_X8[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {5, BadBlockMgr::BBMARK_LOW}, {6, BadBlockMgr::BBMARK_END}};
const BadBlockMgr::SpecialBBMarkCode MARKS_0_5_X16[] = {
    {0, BadBlockMgr::BBMARK_WORD}, {5, BadBlockMgr::BBMARK_WORD}, {6, BadBlockMgr::BBMARK_END}};

}  // namespace

// --- Interface.

template <class Base>
void BBPartitionScheme<Base>::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  // The qualified call goes straight to BadBlockMgr and passes over any override in Base. It has
  // to come first, because the drop below works on the pointers it leaves in data.
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  PageDataUnmappedDrop(block, mode, data);
}

template <class Base>
int BBPartitionScheme<Base>::BadBlocksReadNotify() {
  // The maps are rebuilt only after the base check has passed; when it fails, its own code is
  // returned and the maps stay as they were.
  const int result = Base::BadBlocksReadNotify();
  if (result) return result;
  return MapBlocks() ? 0 : 1;
}

// --- Initialize.

template <class Base>
bool BBPartitionScheme<Base>::PartitionsRead(const PS::Form& form) {
  return BBM_PARTITIONS_READ(m_parts, form);
}

template <class Base>
bool BBPartitionScheme<Base>::PartitionsReadCount(const PS::Form& form, u32 count) {
  return BBM_PARTITIONS_READ_COUNT(m_parts, form, count);
}

template <class Base>
bool BBPartitionScheme<Base>::QmpInitialize(const PS::Form& form) {
  // Names BadBlockMgr directly, so an Initialize of Base does not run here. The table has to be
  // read before the selection step, which works from m_parts.
  BadBlockMgr::Initialize();
  if (!PartitionsRead(form)) return false;
  SelectionGaps();
  MapsTake(BBPartition::MAPS_FAIL);
  return true;
}

template <class Base>
void BBPartitionScheme<Base>::SelectionRangeSet(u64 first, u64 end, bool selected, bool downward) {
  // The bounds are 64-bit so that a caller's Start + Length cannot wrap. The end is clipped to the
  // device, and an empty or reversed range does nothing.
  const u64 last = end < this->m_dev_blocks ? end : this->m_dev_blocks;
  if (first >= last) return;
  if (!downward) {
    this->SectorSelRangeSet(1, u32(first), u32(last), selected);
    return;
  }
  // b stays one above the block being set, so the unsigned counter can stop at first even when
  // that is 0. Range 2 to 5 sets blocks 4, 3, 2.
  for (u64 b = last; b > first; --b) this->m_flashapi_p->SectorSelSet(1, u32(b - 1), selected);
}

template <class Base>
void BBPartitionScheme<Base>::SelectionGaps() {
  // With 100 blocks, slot 0 at 10 for 20 blocks and slot 1 at 50 for 30, slot 1 clears 99 down to
  // 80 and then 49 down to 30, and slot 0 clears 9 down to 0.
  const u32 slots = m_parts.Count();
  const u64 device = this->m_dev_blocks;
  // The first block after a slot's image part, in 64 bits.
  const auto image_end = [&](u32 n) { return u64(m_parts[n].start) + m_parts[n].length; };
  for (u32 n = slots; n-- > 0;) {
    // Among several unused slots, only the one right after a slot in use clears the tail, so the
    // tail is cleared once.
    if (!m_parts.IsPartitionUsed(n)) {
      // The tail of the device after the last slot in use.
      if (n > 0 && m_parts.IsPartitionUsed(n - 1)) SelectionRangeSet(image_end(n - 1), device, false, true);
    } else {
      if (n + 1 == slots) SelectionRangeSet(image_end(n), device, false, true);
      // The slot before is not tested for use: ORDER_CHECKS has refused a table with a used slot
      // after an unused one.
      SelectionRangeSet(n > 0 ? image_end(n - 1) : 0, m_parts[n].start, false, true);
    }
    this->m_flashapi_p->SectorSelUpdate();
  }
}

template <class Base>
void BBPartitionScheme<Base>::SelectionReserves(u32 first, bool outside) {
  const u32 count = m_parts.Count();
  for (u32 j = count; j-- > first;) {
    const Partition& p = m_parts[j];
    // End is inclusive, hence the + 1, made in 64 bits. A partition whose Length fills it gives an
    // empty range.
    SelectionRangeSet(u64(p.start) + p.length, u64(p.end) + 1, false, true);
  }
  if (outside) {
    // Past each partition at once, so that the walk leaves out exactly the blocks in none.
    u32 j = 0;
    for (u32 k = 0; k < this->m_dev_blocks; ++k) {
      if (j == count || k < m_parts[j].start) {
        this->m_flashapi_p->SectorSelSet(1, k, false);
      } else {
        // The loop's own ++k then moves on to the block after End: for a partition of 10 to 19, k
        // goes from 10 to 19 and on to 20. This needs partitions in ascending order without
        // overlap, since j only moves forward.
        k = m_parts[j].end;
        ++j;
      }
    }
  }
  this->m_flashapi_p->SectorSelUpdate();
}

template <class Base>
void BBPartitionScheme<Base>::SelectionImageParts(u32 slots) {
  // Clearing has to come before selecting, or the image parts would be taken out again.
  SelectionRangeSet(0, this->m_dev_blocks, false, false);
  for (u32 n = 0; n < slots && n < m_parts.Count(); ++n)
    if (m_parts.IsPartitionUsed(n)) SelectionRangeSet(m_parts[n].start, u64(m_parts[n].start) + m_parts[n].length, true, false);
  this->m_flashapi_p->SectorSelUpdate();
}

template <class Base>
void BBPartitionScheme<Base>::SelectionOffset(u32 offset) {
  SelectionRangeSet(0, offset, false, false);
  for (u32 b = 0; b < this->m_dev_blocks; ++b) {
    bool keep = false;
    for (u32 n = 0; b >= offset && !keep && n < m_parts.Count(); ++n) {
      if (!m_parts.IsPartitionUsed(n)) continue;
      // With offset 2, Start 10 and Length 5, blocks 12 to 16 are kept. A kept block is not
      // touched rather than selected, so one that was already out of the selection stays out.
      const u64 first = u64(m_parts[n].start) + offset;
      keep = b >= first && b < first + m_parts[n].length;
    }
    if (!keep) this->m_flashapi_p->SectorSelSet(1, b, false);
  }
  this->m_flashapi_p->SectorSelUpdate();
}

template <class Base>
void BBPartitionScheme<Base>::MapsTake(const char* fail) {
  m_map.Allocate(this->m_flashapi_p, this->m_dev_blocks, this->m_dev_blocks, BB_ERROR(EXC_CONFIG, fail));
  // The fill is reached only when the maps exist. Until MapBlocks runs, a lookup then finds no
  // block for any socket.
  if (m_map.Ready()) m_map.UnmappedFill();
}

template <class Base>
void BBPartitionScheme<Base>::QmpMarkListBuild(u32 entries, bool small_page_only5, const char* width_error) {
  // A list already held is kept, so a repeated Initialize neither leaks it nor reads the settings
  // again.
  if (m_bb_mark_list_p) return;
  const u32 valid = this->SFValueGetOptional(MARK_VALID, 0);
  const u32 offset = this->SFValueGetOptional(MARKER_OFFSET, 0);
  const u32 masks = this->SFValueGetOptional(MARK_MASKS, 0);
  u16 code = BadBlockMgr::BBMARK_PASS;
  bool small = false;
  if (this->m_dev_word_size == 1) {
    code = BadBlockMgr::BBMARK_LOW;
    small = this->m_page_size == SMALL_PAGE_BYTES;
  } else if (this->m_dev_word_size == 2) {
    // Masks picks the byte of the words only when the marker word is given; other values keep the
    // whole word.
    code = BadBlockMgr::BBMARK_WORD;
    if (valid && masks == 1) code = BadBlockMgr::BBMARK_LOW;
    if (valid && masks == 2) code = BadBlockMgr::BBMARK_HIGH;
    small = this->m_page_size == SMALL_PAGE_BYTES / 2;
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, width_error);
    return;
  }
  // Checked before the list is taken, so a refusal leaves nothing to free.
  if (valid && !this->SpecialBBMarkWordCheckStrict(entries, offset, MARKER_OFFSET)) return;
  u16* list = this->SpecialBBMarkListAlloc(entries);
  if (!list) return;
  const auto set = [&](u32 word) {
    // The last entry belongs to the end code and must not be overwritten: with 64 entries, word 62
    // is the highest that can be set.
    if (word + 1 < entries) list[word] = code;
  };
  if (!(small && small_page_only5 && this->m_dev_word_size == 1)) set(FACTORY_MARK_WORD);
  if (small) set(SMALL_PAGE_MARK_WORD);
  // An offset equal to a factory word just writes the same code again.
  if (valid) set(offset);
  m_bb_mark_list_p = list;
}

template <class Base>
BadBlockMgr::SpecialBBMarkLayout BBPartitionScheme<Base>::MarksAt0And5(u32 entries, bool required) {
  // The two counts of 3 include the end pair and must follow the lengths of the two tables.
  return {entries, MARKS_0_5_X8, 3, MARKS_0_5_X16, 3, BadBlockMgr::ErrMsgDataWidth, required};
}

template <class Base>
void BBPartitionScheme<Base>::MarkListFromWords(u32 entries, const BadBlockMgr::SpecialBBMarkCode* codes, u32 count,
                                                const char* setting) {
  // Works in two passes, so one bad word refuses the whole set before any memory is taken. If two
  // pairs name the same word, the later code stays.
  if (m_bb_mark_list_p) return;
  for (u32 i = 0; i < count; ++i)
    if (!this->SpecialBBMarkWordCheckStrict(entries, codes[i].word, setting)) return;
  u16* list = this->SpecialBBMarkListAlloc(entries);
  if (!list) return;
  for (u32 i = 0; i < count; ++i) list[codes[i].word] = codes[i].code;
  m_bb_mark_list_p = list;
}

// --- Mapping.

template <class Base>
bool BBPartitionScheme<Base>::MapBlocks() {
  // A failure is remembered but does not stop the loops, so the remaining partitions and sockets
  // are still mapped and their own shortages reported.
  bool go = true;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Clears the socket's entries first; otherwise logical blocks that no partition writes would
    // keep the mapping of the last power-up.
    MapFill(s);
    for (u32 n = 0; n < MapSlotsGet(); ++n)
      if (m_parts.IsPartitionUsed(n) && !PartitionMap(s, n)) go = false;
  }
  return go;
}

template <class Base>
bool BBPartitionScheme<Base>::PartitionMap(u32 s, u32 n) {
  // With Start 10 and block 11 bad, logical 10 goes to block 10, logical 11 to block 12 and
  // logical 12 to block 13.
  const Partition& p = m_parts[n];
  SkipRule rule;
  rule.start = p.start;
  return PartitionSkipMap(s, n, p, rule, p.start, p.start);
}

template <class Base>
bool BBPartitionScheme<Base>::PartitionSkipMap(u32 s, u32 n, const Partition& p, const SkipRule& rule, s64 phys_first,
                                               u32 image_first) {
  bool failed = false;
  // The result is held rather than returned at once, so the map is filled even for a socket that
  // is short.
  const bool go = ShortageCheck(s, n, p, this->BadBlocksInRange(s, p.start, p.end, rule), failed);
  if (!PartitionAssert(p)) return false;
  // Both ends belong to the partition: Start 10 and End 19 give 10 entries.
  EntriesSkipSet(s, p.start, p.end - p.start + 1, phys_first, rule);
  // The check stands left of && so that it runs even when go is already false.
  return ImagePartCheck(s, n, p, image_first, failed) && go;
}

template <class Base>
bool BBPartitionScheme<Base>::ShortageCheck(u32 s, u32 n, const Partition& p, u32 bad, bool& failed) {
  // With size 20 and Length 15 the reserve is 5: five bad blocks pass, six are reported. The
  // subtraction relies on Length not exceeding the size.
  failed = bad > p.size - p.length;
  return !failed || ShortageReport(s, n);
}

template <class Base>
bool BBPartitionScheme<Base>::ShortageReport(u32 s, u32 n) {
  this->EvtLogPrintf(m_shortage_p, int(n), int(BadBlockMgr::SocketNumChange(s + 1)));
  return this->SocketFail(s);
}

template <class Base>
bool BBPartitionScheme<Base>::PartitionAssert(const Partition& p) {
  // End is the last block itself, so it must be below the block count. This runs before entries
  // are written, as the maps hold just m_dev_blocks entries per socket.
  if (p.end >= this->m_dev_blocks) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: endPart<m_dev_blocks");
    return false;
  }
  if (p.start >= SIGNED_LIMIT) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: logBlock>=0");
    return false;
  }
  return true;
}

template <class Base>
void BBPartitionScheme<Base>::EntriesSkipSet(u32 s, u32 first, u32 count, s64 phys_first, const SkipRule& rule) {
  u32 below = 0;
  // A start of -3 with count 10 leaves the first 3 entries unmapped and walks the other 7 from
  // block 0. With count 2, below is capped at 2 and nothing is left to walk.
  if (phys_first < 0) below = u64(-phys_first) < count ? u32(-phys_first) : count;
  for (u32 i = 0; i < below; ++i) m_map.EntrySet(s, first + i, BBBlockMap::UNMAPPED);
  this->BlockMapSkipSet(m_map, s, first + below, count - below, u32(phys_first + below), rule);
}

template <class Base>
bool BBPartitionScheme<Base>::ImagePartCheck(u32 s, u32 n, const Partition& p, u32 image_first, bool failed) {
  // Length 0 has no last block to look up, and the subtraction below would then name the entry
  // before the image part.
  if (failed || p.length == 0) return true;
  // Testing the last block is enough because the walk only goes upward: if it lies at or below
  // End, so do the earlier ones. An image part from 10 with Length 5 is judged by entry 14.
  const u32 last = m_map.EntryGet(s, u32(u64(image_first) + p.length - 1));
  if (last != BBBlockMap::UNMAPPED && last <= p.end) return true;
  return ShortageReport(s, n);
}

// --- Page data.

template <class Base>
void BBPartitionScheme<Base>::PageDataUnmappedDrop(u32 block, DATA_MODE_E& mode, u8** data) const {
  u32 phys[MAX_SOCKET_NUM];
  // The map's answers are passed unchanged to a function that looks for NO_BLOCK, so the two
  // values must be equal.
  static_assert(BBBlockMap::UNMAPPED == BadBlockMgr::NO_BLOCK, "an unmapped entry is no block");
  m_map.PhysGet(block, phys);
  BadBlockMgr::PageDataNoBlockDrop(phys, mode, data);
}

// The member bodies are visible only in this source, so a further base class needs an
// instantiation here and its extern line in the header.
template class BBPartitionScheme<BBMgr_Skip>;
template class BBPartitionScheme<BBMgr_Qualcomm>;
