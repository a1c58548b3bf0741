// The bad-block scheme interface: the base class of every scheme, the registry of schemes and the
// factory that builds the one the operator chose, and the behaviours every scheme inherits
// (per-socket bad-block lists, the power-up fitness checks, skip translation, replacement blocks,
// image and scheme page data, settings lookup, special bad-block mark lists). The pieces the
// scheme families share beside the base - block maps, host memory, page buffers, the image
// reader, the 2-bit table body - have their own BB... headers.
//
// The NAND algorithm calls a scheme only through the virtual operations below, in this order of
// the table; a scheme overrides what it changes. Sockets are indexed 0..3 (bit s of every socket
// mask); messages and the firmware number them 4 down to 1 (SocketNumChange).
#ifndef BADBLOCKMGR_H
#define BADBLOCKMGR_H

#include <cstddef>
#include <cstdint>

#include "ExcCodes.h"
#include "FlashProgAPI.h"
#include "HammingEcc.h"
#include "KSAlgorithm.h"
#include "LM_Phapi.h"
#include "basetypes.h"

class BadBlockMgr;
class BBBlockMap;
class BBSchemePages;

// The 14 constructor arguments every scheme takes and hands on to its base, in record order and
// then the bad-block marker offset.
#define BBM_CTOR_PARAMS                                                                              \
  u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 main_words, u32 spare_words, \
      FlashProgAPI *flashapi_p, u8 data_width, u32 die_avail_start, u32 die_img_start, u32 die_avail_end, \
      u32 die_img_end, u32 dev_avail_size, u32 bbmark_offset
#define BBM_CTOR_ARGS                                                                                \
  dev_blocks, img_blocks, pages_per_blk, blk_bad_max, main_words, spare_words, flashapi_p, data_width, \
      die_avail_start, die_img_start, die_avail_end, die_img_end, dev_avail_size, bbmark_offset

// A required setting: error 553 "Missing parameter: <name>" at the caller's line when absent.
#define BBM_REQUIRED_SETTING(name, value_p) SFValueGetPrivate((name), (value_p), __LINE__, LM_SRC_FILE)
// A required setting of the schemes that report its absence as error 553 "Missed Special Feature
// '<name>'".
#define BBM_REQUIRED_FEATURE(name, value_p) SFValueGetFeature((name), (value_p), __LINE__, LM_SRC_FILE)

class BadBlockMgr {
 public:
  // What every scheme is built from, in this order.
  struct BB_SCHEME_PARAMS {
    u32 dev_blocks;     // blocks in the device
    u32 img_blocks;     // blocks the image occupies
    u32 pages_per_blk;
    u32 blk_bad_max;    // capacity of each socket's bad-block list
    u32 main_words;     // main-area bus words per page
    u32 spare_words;    // spare-area bus words per page
    FlashProgAPI* flashapi_p;
    u8 data_width;      // bus width in bits, 8 or 16
    // Byte counts for UserDataSizeCheck only; 0 everywhere means no size check.
    u32 die_avail_start;
    u32 die_img_start;
    u32 die_avail_end;
    u32 die_img_end;
    u32 dev_avail_size;
  };

  // What PageDataGet hands out: the image window (normally one page for all sockets), or buffers
  // the scheme built, one per socket. A null pointer leaves the page unprogrammed on that socket.
  enum DATA_MODE_E { DATA_MODE_IMAGE = 0, DATA_MODE_SCHEME = 1 };

  // The questions a scheme's query function answers.
  enum BB_SUPPORT_QUERY_E { BBQ_NAME = 0, BBQ_ID = 1, BBQ_FILE = 2, BBQ_CTOR = 3 };

  // The tag of the placement operator new: the object lives in LM_Phapi scratch memory.
  enum ALIGNED_BUF_E { ALIGNED_BUF = 1 };

  // How the power-up finds bad blocks (BB_QueryStyle).
  enum BB_MARK_STYLE_E { BBMARK_DEFAULT = 0, BBMARK_PAGECHECK = 1, BBMARK_TABLE = 2 };

  // Codes of a SpecialBBMarkList, one per spare bus word (x8: spare byte). The word of a bad block
  // compares equal under the mask; set mask bits are left out of the compare.
  enum BB_MARK_CODE_E : u16 {
    BBMARK_PASS = 0,     // read and passed over
    BBMARK_WORD = 1,     // mask 0x0000, AND-ed into the result
    BBMARK_WORD_OR = 2,  // mask 0x0000, OR-ed
    BBMARK_LOW = 3,      // mask 0xFF00: the low byte, AND-ed
    BBMARK_LOW_OR = 4,
    BBMARK_HIGH = 5,     // mask 0x00FF: the high byte, AND-ed
    BBMARK_HIGH_OR = 6,
    BBMARK_END = 15,     // no further word is compared
  };

  // A scheme's fixed mark list: its length, the codes of the spare words per bus width (a null
  // set refuses that width with the scheme's message), and whether a list the host has no memory
  // for is error 553 or simply no list.
  struct SpecialBBMarkCode {
    u32 word;
    u16 code;
  };
  struct SpecialBBMarkLayout {
    u32 entries;
    const SpecialBBMarkCode* x8;
    u32 x8_codes;
    const SpecialBBMarkCode* x16;
    u32 x16_codes;
    const char* width_error;
    bool required;
  };

  // One entry of a socket's bad-block list. `reserved` is 0 from the base; schemes that replace
  // bad blocks may keep the replacement there.
  struct BadBlkTable {
    u32 block;
    u32 reserved;
  };

  typedef bool (*BBQueryFunc)(BB_SUPPORT_QUERY_E question, void** answer);
  typedef BadBlockMgr* (*BBSchemeCtr)(BB_SCHEME_PARAMS* params);

  static constexpr int BBQ_MAX_ENTRIES = 256;
  static constexpr u32 SETTING_NAME_CHARS = 100;  // the factory's setting-name buffer
  static constexpr u32 NO_LIMIT = 0xFFFFFFFFu;     // error-bit answers: no budget of the scheme's
  static constexpr u32 NO_BLOCK = 0xFFFFFFFFu;     // no such block: unplaced, no replacement
  static constexpr u32 PAGE_ADDRESS_SPAN = 0x1000;   // failure addresses: block << 12 | page
  static constexpr u32 LARGE_PAGE_SPARE_WORDS = 64;

  BadBlockMgr(BBM_CTOR_PARAMS);

  // --- The interface, in table order.
  virtual void Initialize();
  virtual void BlockNumTranslate(u32 block, u32* phys) = 0;
  virtual u32 NumBlocksProgGet() = 0;
  virtual u32 NumBlocksReadGet() = 0;
  virtual u32 NumWordsProgPerPageGet(u32 block, u32 page) { return m_page_size + (m_prog_spare ? m_spare_sz : 0); }
  virtual u32 NumWordsReadPerPageGet(u32 block, u32 page) { return NumWordsProgPerPageGet(block, page); }
  virtual void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
  virtual void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info);
  virtual int ReportBadBlock(u16 sockets, u32 block);
  virtual int ReportBackBadBlock(u8* map) { return 0; }
  virtual void NewDevicesNotify();
  virtual int BadBlocksReadNotify();
  virtual void NewImageDataNotify() {}
  virtual u32 GetBadBlockMarkOffset() { return m_bbmark_offset; }
  virtual void PostBadBlockInfo();
  // counts[4] and lists[4]: blocks to mark bad per socket; page: the bytes that mark a block;
  // pages: how many pages get them. 2 = nothing to mark.
  virtual int GetBlocksToMarkBad(int* counts, u32** lists, u8* page, int* pages) { return 2; }
  virtual void CleanUpGetBlocksToMarkBad(int* counts, u32** lists) {}
  virtual int FillBadBlocksWithZeros() { return 0; }
  virtual int EraseBadBlockBeforeFillWithZeros() { return 0; }
  virtual int HasSpecialBBmark() { return 0; }
  virtual u16* GetSpecialBBmark() { return nullptr; }
  virtual void ResetVariantBeforeBBScan() {}
  virtual int GetNumBlocksPreProg() { return 0; }
  virtual int GetPreProgBlock(u32 index, u32* value) { return -1; }
  virtual void BlockNumTranslate_Skip(u32 block, u32* phys, u32 start);
  virtual void BBMgr_SwapEndian(u8* src, u32 count, u8* dst, u8 width);
  virtual int BBMDisturbBlankCheck() { return 0; }
  virtual void BBTable_Flexmemcpy(u8* dst, u8* src, u32 count, u8 width);
  virtual int BB_QueryStyle() { return BBMARK_DEFAULT; }
  virtual int BB_InitialHandleBBMark() { return 1; }
  virtual int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) { return 0; }
  // Low byte: findings; high byte: sockets whose scan stops.
  virtual int BB_MarkAnalyzePageResult(int index, int block, u16* result) { return 0xFF00; }
  virtual int BB_MarkGetNumPages(int block) { return 0; }
  virtual int BB_TableQueryPage(int index, int& block, int& page) { return 0; }
  virtual int BB_TableAnalyzeResult(int index, u16** data) { return 0; }
  virtual int BB_TableGetNumPages() { return 0; }
  virtual int BB_GetBadBlockInfo(u8* map) { return 0; }
  virtual int GetPIValue(u32* value, u32 index) { return 0; }
  virtual int QueryExpOnChipECCState(int block) { return 0; }
  virtual int NeedBBMStyleErase() { return 0; }
  virtual u32 ErrorBitsAllowedPerPage(int block) { return NO_LIMIT; }
  virtual u32 ErrorBitsAllowedPerSector(int block) { return ErrorBitsAllowedPerPage(block); }
  virtual u32 TotallyErrorBitsAllowedInBlock(int block) { return NO_LIMIT; }
  virtual ~BadBlockMgr();

  // --- The mark checks of pages whose spare bytes the scheme writes itself.
  // The page the data file's mark check reads for (block, page) of a program job: by default the
  // page as programmed (mode and data as PageDataGet gave them); a scheme that puts its own bytes
  // at the mark position answers with the image page it builds on.
  virtual void ImageMarkPageGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {}
  // Whether a mark the scan finds on this page may be a byte the scheme wrote there itself (on a
  // device it programmed); the scan then reads the page and asks OwnMarkPageCheck.
  virtual bool OwnMarkPageQuery(u32 block, u32 page) { return false; }
  // Whether the page's bytes (main and spare, as the device holds them) are the scheme's own page.
  virtual bool OwnMarkPageCheck(u32 block, u32 page, const u8* bytes) { return false; }

  // --- Registry and factory.
  // The scheme named by the setting (null: "Bad block handling type"), built in scratch memory.
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, const char* setting);
  // Lists the registry on the debug console; returns the number of entries.
  static int GetAllBBSchemes();
  // Appends a scheme's query function; the new count, or -1 when the registry is full.
  static int AddBBScheme(BBQueryFunc query);
  static bool GetBBSchemeCallBack(int id, BBQueryFunc& out);
  static bool BBSchemeGetName(BBQueryFunc query, const char*& name);
  static bool BBSchemeContruct(BBQueryFunc query, BB_SCHEME_PARAMS* params, BadBlockMgr*& object);

  // Objects live in scratch memory (LM_Phapi::AlignedBufGet).
  static void* operator new(std::size_t size, ALIGNED_BUF_E);
  // Undoes the allocation when a constructor ends with an error.
  static void operator delete(void* p, ALIGNED_BUF_E) noexcept;
  static void operator delete(void* p) noexcept;
  // Runs the destructor without freeing and releases the scratch block.
  void DeleteObj();

  // --- Services for schemes.
  bool SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file);
  static u32 SocketNumChange(u32 n) { return 5 - n; }
  u32 UserDataSizeCheck(u32 size);
  // Copies the socket's listed blocks into the shared flat list; returns their count.
  u32 GetBadBlockTable(u32 socket, u32** list);
  // Set by the NAND algorithm for the length of a read job. A read writes no device, so a logical
  // block that the scheme places on no block of a socket is no error then: the shared translation
  // helpers answer NO_BLOCK for that socket (the read leaves it out of the block) where a program
  // or verify ends with their error.
  void ReadJobSet(bool on) { m_read_job = on; }
  bool ReadJobGet() const { return m_read_job; }

  // Registration answer helpers: an id travels in the pointer-sized answer.
  static void* IdToAnswer(u32 id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
  static u32 AnswerToId(void* answer) { return static_cast<u32>(reinterpret_cast<std::uintptr_t>(answer)); }

  // Setting names shared by the schemes.
  static const char* const m_spec_func_RBA_start;
  static const char* const m_spec_func_RBA_size;
  static const char* const m_spec_func_UBA_start;
  static const char* const m_spec_func_BB_type;
  static const char* const m_spec_func_spare_area_type;
  static const char* const m_spec_func_needed_good_blk_start;
  static const char* const m_spec_func_needed_good_blk_size;

  // --- Common data, in this order; a scheme's own members follow.
  u32 m_dev_blocks;
  u32 m_img_blocks;
  u32 m_die_avail_start;
  u32 m_die_img_start;
  u32 m_dev_avail_size;
  u32 m_die_avail_end;
  u32 m_die_img_end;
  u32 m_pages_per_blk;
  u32 m_page_size;    // main words per page
  u32 m_mainarea_sz;  // the same
  u32 m_spare_sz;     // spare words per page
  u32 m_page_words;   // main + spare words
  u32 m_mainarea_sz_bytes;
  u32 m_spare_sz_bytes;
  u32 m_page_bytes;
  u32 m_page_sz_bytes;
  u32 m_dev_word_size;  // bytes per bus word
  u32 m_data_width;     // bits
  u32 m_prog_spare;     // 1 after Initialize: pages are programmed with their spare words
  u32 m_blk_bad_max;
  u32 m_needed_good_blk_start;
  u32 m_needed_good_blk_size;
  u8 m_initialized;
  FlashProgAPI* m_flashapi_p;
  BadBlkTable* m_BadBlkTable_p[MAX_SOCKET_NUM];  // m_blk_bad_max + 1 entries each
  u32* m_BadBlkList_p;                           // the flat list of GetBadBlockTable
  u32 m_BadBlkCnt[MAX_SOCKET_NUM];               // entries listed, at most m_blk_bad_max + 1
  u32 m_BadBlkFound[MAX_SOCKET_NUM];             // bad blocks reported, without a limit
  u32 m_bbmark_offset;
  u32 m_post_info_cnt;

 protected:
  // --- The skip-translation kernel shared by the skip families.
  enum SKIP_CHECK_E {
    SKIP_CHECK_ALL,     // a result at or past the device end is error 40 on any socket
    SKIP_CHECK_ACTIVE,  // only on sockets that are active
    SKIP_CHECK_NONE,
  };
  enum SKIP_DIRECTION_E {
    SKIP_UP,    // from the block upward: bad blocks in [start, result] push the result up
    SKIP_DOWN,  // from the block downward: bad blocks in [result, start] push the result down
  };
  static constexpr u32 SKIP_NO_CLAMP = 0xFFFFFFFFu;
  struct SkipRule {
    u32 start = 0;  // SKIP_UP: the first block counted; SKIP_DOWN: the last block counted
    SKIP_CHECK_E check = SKIP_CHECK_ALL;
    u32 clamp = SKIP_NO_CLAMP;  // results above are replaced by it (after the range check)
    SKIP_DIRECTION_E direction = SKIP_UP;
    // The blocks to skip, when not the socket's own list: `list_count` blocks at `list`, in any
    // order (a scheme that skips over a view of its list, in the view's numbers).
    const u32* list = nullptr;
    u32 list_count = 0;
  };
  // Socket s's block for `block` under the rule, before the range check and the clamp. A block on
  // the far side of `start` stays as it is; a walk below block 0 gives 0xFFFFFFFF.
  u32 SkipBlockGet(u32 s, u32 block, const SkipRule& rule) const;
  // phys[0..3] for `block` on every socket, with the rule's range check and clamp. In a read job
  // a checked result at or past the device end is NO_BLOCK instead of error 40.
  void SkipTranslate(u32 block, u32* phys, const SkipRule& rule);
  // Error 40 for a walk from `block` that ran past the device's last block on socket s.
  void SkipPastEndRaise(u32 s, u32 block, u16 line, const char* file);
  // phys[0..3] for `block` from a scheme's block map: an entry UNMAPPED on an active socket is
  // error 40 (BBBlockMap::PhysGetChecked), but in a read job stays UNMAPPED on that socket.
  void BlockMapTranslate(const BBBlockMap& map, u32 block, u32* phys) const;
  // The count of the skip schemes: every logical block fits a socket with m_blk_bad_max bad
  // blocks (unsigned: with more bad blocks allowed than blocks the image size counts).
  u32 SkipBlocksProgGet() const;
  // Listed bad blocks of socket s with lower <= block <= upper.
  u32 BadBlocksInRange(u32 s, u32 lower, u32 upper) const;
  // The same over the rule's list when it names one.
  u32 BadBlocksInRange(u32 s, u32 lower, u32 upper, const SkipRule& rule) const;
  // `count` entries of socket s's map from the skip kernel: logical first + i gets
  // SkipBlockGet(s, phys_first + i) under the rule - for SKIP_DOWN logical first - i gets
  // phys_first - i - so the logical blocks take the socket's good blocks counted from rule.start
  // (a block on the near side of rule.start is taken as it is). A walk past the device's end or
  // below block 0 leaves the entry unmapped; the result is the number of entries left so (a
  // socket short of good blocks). The rule's check and clamp are not applied. A range outside
  // the map is an internal error (32).
  u32 BlockMapSkipSet(BBBlockMap& map, u32 s, u32 first, u32 count, u32 phys_first, const SkipRule& rule) const;
  // The pair walk: the first pair (b, b + 1) with b = block + 2k, k >= 0, of which socket s lists
  // neither block; NO_BLOCK when the walk passes the top of 32 bits.
  u32 PairSkipGet(u32 s, u32 block) const;

  // --- Replacement blocks, kept in the `reserved` word of the socket's list entries.
  // Where the replacements of listed blocks come from: a walk over the blocks the socket does not
  // list, from `start` in `direction`, that takes no block outside [floor, ceiling] (nor outside
  // the device).
  struct ReplaceRule {
    u32 start = 0;
    SKIP_DIRECTION_E direction = SKIP_UP;
    u32 floor = 0;
    u32 ceiling = 0xFFFFFFFFu;
    // ReplacementsAssign: the listed blocks in [lower, upper] get replacements ...
    u32 lower = 0;
    u32 upper = 0xFFFFFFFFu;
    // ... the first after `taken` blocks of the walk (the special blocks a scheme put there) ...
    u32 taken = 0;
    // ... and the k-th block of the walk goes to the k-th entry replaced, or, by position, to the
    // entry at list position k (entries left without a replacement then use up a block too).
    bool by_position = false;
    // The listed blocks in [lower, upper] are their own replacement; nothing is walked.
    bool in_place = false;
  };
  // The k-th (from 0) block of the rule's walk on socket s; NO_BLOCK when the walk leaves
  // [floor, ceiling] or the device first.
  u32 ReplacementWalk(u32 s, u32 k, const ReplaceRule& rule) const;
  // Gives every listed block of socket s in [lower, upper] its replacement, in list order; an
  // entry the walk cannot serve gets NO_BLOCK. False when one got NO_BLOCK (the socket is short of
  // replacement blocks). `given`: the replacements given (NO_BLOCK ones not counted).
  bool ReplacementsAssign(u32 s, const ReplaceRule& rule, u32* given = nullptr);
  // The block that stands for `block` on socket s: the block itself when the socket does not list
  // it, else the `reserved` word of its first list entry.
  u32 ReplacementGet(u32 s, u32 block) const;
  // As ReplacementGet, following a replacement that is itself listed to its own replacement, at
  // most `steps` lookups in all; NO_BLOCK when the block reached is still listed then (a loop, or
  // a chain longer than the limit) or a replacement is NO_BLOCK.
  u32 ReplacementChainGet(u32 s, u32 block, u32 steps) const;
  // The skip scheme's translation: counted from `start`, error 40 on any socket, active or not,
  // whose result reaches the device end. A block computed past 32 bits is out of range as well.
  void SkipTranslateFrom(u64 block, u32* phys, u32 start);

  // --- Special bad-block mark lists.
  // `entries` codes from host memory: all BBMARK_PASS, the last BBMARK_END. Error 553 when the
  // host has no memory.
  u16* SpecialBBMarkListAlloc(u32 entries);
  // Spare word `word` gets `code`. The last entry keeps the end mark (setting it has no effect);
  // a word beyond the list is error 553 naming the setting it came from.
  void SpecialBBMarkSet(u16* list, u32 entries, u32 word, u16 code, const char* setting);
  // The check of SpecialBBMarkSet alone, for a setting read before its list exists.
  bool SpecialBBMarkWordCheck(u32 entries, u32 word, const char* setting);
  // The strict form, for lists whose end mark must stay where it is: a word at or beyond the end
  // entry (entries - 1) is error 553 naming the setting it came from.
  bool SpecialBBMarkWordCheckStrict(u32 entries, u32 word, const char* setting);
  // The code for the operator's "Bad Block Mark Masks" on a 16-bit bus: 0 whole word, 1 low
  // byte, 2 high byte; BBMARK_PASS for any other value.
  static u16 SpecialBBMarkCodeForMasks(u32 masks);
  // Builds the layout's list into `list` unless it exists. The bus is checked before any memory is
  // taken, so a refusal leaves no list behind.
  void SpecialBBMarkListBuild(u16*& list, const SpecialBBMarkLayout& layout);
  void SpecialBBMarkListFree(u16*& list);
  // As SpecialBBMarkListAlloc, but null when the host has no memory.
  u16* SpecialBBMarkListTake(u32 entries);

  // --- Settings and messages.
  u32 SFValueGetOptional(const char* name, u32 preset);
  // "Bad Block Marker Offset" = 1 moves the marker to `offset_2k` on parts with 2,048 main words
  // per page; on others it is error 553. Other values change nothing.
  void BBMarkerOffsetSettingApply(u32 offset_2k);
  void EvtLogPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Fails socket s for its bad blocks (READ, address 0, `value`); false: the firmware ends the job.
  bool SocketFail(u32 s, u16 value = 1);
  // A required setting whose absence the scheme reports as error 553 "Missed Special Feature
  // '<name>'" at the caller's line.
  bool SFValueGetFeature(const char* name, u32* value, u16 line, const char* file);
  // Schemes for large-page parts only: error 553 unless a page has 64 spare words.
  bool LargePageCheck();
  // The on-chip ECC state a scheme expects for a block (QueryExpOnChipECCState): on for the blocks
  // from `first` up, off below them.
  static constexpr int ONCHIP_ECC_ON = 15;
  static int OnChipEccFrom(u32 block, u32 first) { return block < first ? 0 : ONCHIP_ECC_ON; }

  // --- Shared variants of the base behaviours.
  // The base check of BadBlocksReadNotify; without `block0_fails` a bad block 0 neither fails a
  // socket nor counts in the required-good area.
  int BadBlocksCheck(bool block0_fails);
  // ReportBadBlock of schemes that refuse, while the scan reports, a bad block in an area that
  // must be good: such a block is not listed and fails each socket it is bad on at once (READ, at
  // block << 12 | 2048, value 0); `who` names the class in the debug line. Other blocks are listed
  // as the base lists them, without counting them as found. Non-zero when the firmware ends the
  // job.
  int ReportBadBlockOutsideArea(u16 sockets, u32 block, u32 start, u32 count, const char* who);
  // The image page, except for the listed pages of logical block 0, which stay unprogrammed on
  // every socket.
  void PageDataGetBlock0Gaps(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info,
                             const u32* gaps, u32 gap_count);
  template <u32 N>
  void PageDataGetBlock0Gaps(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info,
                             const u32 (&gaps)[N]) {
    PageDataGetBlock0Gaps(block, page, mode, data, info, gaps, N);
  }
  // Leaves the page unprogrammed on every socket.
  static void PageDataNone(u8** data);
  // Hands no data to each socket whose block in phys[] is NO_BLOCK (scheme mode then), so such a
  // block is never addressed where data is handed; the other sockets keep theirs.
  static void PageDataNoBlockDrop(const u32* phys, DATA_MODE_E& mode, u8** data);
  // The image page (image mode); in a program job a page whose bytes, main and spare area, equal
  // `ff_page` (m_page_sz_bytes of FFh) is left unprogrammed on every socket, so that it stays
  // erased, with a console line naming it. Verify and read get the image page, so an erased page
  // is compared with the image's FFh. True when the page was left out.
  bool PageDataGetErased(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info, const u8* ff_page);
  // PageDataGet of a scheme with built pages: for a (block, page) that the table of `pages` names,
  // scheme mode with the table's pointer per socket (a null one leaves that socket's page
  // unprogrammed), the image not looked at; for any other page the base's image page. True when
  // the table answered.
  bool PageDataGetPages(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info,
                        const BBSchemePages& pages);
  // The image page of (block, page), through the base PageDataGet, copied into the four page
  // buffers of `pages` for the scheme to patch: scheme mode, data[s] = socket s's buffer.
  void PageDataGetCopy(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info, BBSchemePages& pages);
  // Exchanges the two bytes of every 16-bit word in the first `len` bytes; an odd last byte stays.
  static void BytePairsSwap(u8* buf, u32 len);

  // --- The firmware's selection lists (0 erase, 1 program, verify, read and blank check).
  // Blocks first .. end - 1 of `list` set selected or not, one SectorSelSet each in ascending
  // order; nothing when end <= first. The caller issues SectorSelUpdate when its changes are done.
  void SectorSelRangeSet(u32 list, u32 first, u32 end, bool selected);
  // The debug-console banner with the module's build time that some schemes write at Initialize.
  static void BuildBannerPrint();

  // --- The registry (registration order) and its count.
  static BBQueryFunc BBQ_Ptrs[BBQ_MAX_ENTRIES];
  static int iNumBBQEntries;

  static const char* const ErrMsgQueryBBScheme;
  static const char* const ErrMsgConBBScheme;
  // The schemes' error 553 text for a bus of neither 8 nor 16 bits.
  static const char* const ErrMsgDataWidth;

  // The object of class T from the record, in scratch memory, marker offset 0. Null when the
  // scratch memory is exhausted; a constructor that ends with an error gives its block back.
  template <class T>
  static BadBlockMgr* SchemeConstruct(BB_SCHEME_PARAMS* p) {
    void* mem = operator new(sizeof(T), ALIGNED_BUF);
    if (!mem) return nullptr;
    struct Release {
      void* mem;
      ~Release() {
        if (mem) LM_Phapi::AlignedBufFree(mem);
      }
    } release{mem};
    T* object = ::new (mem)
        T(p->dev_blocks, p->img_blocks, p->pages_per_blk, p->blk_bad_max, p->main_words, p->spare_words,
          p->flashapi_p, p->data_width, p->die_avail_start, p->die_img_start, p->die_avail_end, p->die_img_end,
          p->dev_avail_size, 0);
    release.mem = nullptr;
    return object;
  }

 private:
  // Socket s's first list entry for `block`, or null.
  const BadBlkTable* ListEntryFind(u32 s, u32 block) const;
  void ListsFree();
  bool ListsReady(u16 line);
  void BadBlockListAppend(u32 s, u32 block);
  bool SFValueRequire(const char* name, u32* value, u16 line, const char* file, const char* before, const char* after);

  bool m_read_job = false;
};

// The registration skeleton of a scheme source file: the scheme's name, source file and id, its
// query function, and the static initialiser that registers it. `ctor` is a static Construct of
// any scheme class (a file may register another file's class under its own id).
#define BBM_REGISTER_SCHEME(ctor, id, name, file)                                                \
  namespace {                                                                                    \
  const char* const _BBSchemeName = (name);                                                      \
  const char* const _BBFileName = (file);                                                        \
  const u32 _BBUniqueID = (id);                                                                  \
  const BadBlockMgr::BBSchemeCtr _fpBBSchemeCtr = (ctor);                                        \
  bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E question, void** answer) {                  \
    switch (question) {                                                                          \
      case BadBlockMgr::BBQ_NAME: *answer = const_cast<char*>(_BBSchemeName); return true;       \
      case BadBlockMgr::BBQ_ID: *answer = BadBlockMgr::IdToAnswer(_BBUniqueID); return true;     \
      case BadBlockMgr::BBQ_FILE: *answer = const_cast<char*>(_BBFileName); return true;         \
      case BadBlockMgr::BBQ_CTOR: *answer = reinterpret_cast<void*>(_fpBBSchemeCtr); return true; \
    }                                                                                            \
    return false;                                                                                \
  }                                                                                              \
  const int _BBDummy = BadBlockMgr::AddBBScheme(QueryBBScheme);                                  \
  }

// The operations of a scheme that skips as the skip scheme does without deriving from it: the
// translation from block 0 through its own three-argument form, which it declares after the
// common interface as the skip scheme does.
#define BBM_SKIP_TRANSLATION                                                                 \
  void BlockNumTranslate(u32 block, u32* phys) override { BlockNumTranslate(block, phys, 0); } \
  virtual void BlockNumTranslate(u32 block, u32* phys, u32 start) { SkipTranslateFrom(block, phys, start); }

// The skip scheme's counts: room for the maximum of bad blocks, verify and read as program.
#define BBM_SKIP_COUNTS                                               \
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet(); } \
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

// A scheme class's static Construct: the object built from the record in scratch memory.
#define BBM_SCHEME_CONSTRUCT(Class) \
  BadBlockMgr* Class::Construct(BB_SCHEME_PARAMS* p) { return SchemeConstruct<Class>(p); }

#endif
