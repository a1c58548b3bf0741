// The NFC bad-block table family (schemes 220, 252, 234): up to 16 QMP partitions ("QMP Partition
// 1 Start" .. "QMP Partition 16 Length", blocks, all required) skip-mapped per socket, the last
// partition as the table area, and the MTD-style table page (BBTablePage: "Bbt0" in page 0 of
// logical n - 1, the mirror "1tbB" in page 0 of logical n - 2) in the controller's 528-byte
// segments, with table-style read-back of the last four blocks.
//
// A member is data over this mechanism: its texts, its event-log conventions, its page layout
// (the sector code: the Reed-Solomon parity of the i.MX controllers or a Hamming code), and three
// rules of its own: where the table blocks go in the table partition (TablePlace), what the last
// partition selects (TableSelect) and what a read-back table that marks its own block changes
// (OwnBlockFound).
//
// The maps stand for every block itself from Initialize and again from every scan's start
// (BB_InitialHandleBBMark), so that the read-back, which translates the blocks it reads, reads
// the device's last four blocks; a power-up then rebuilds them from the bad-block lists.
#ifndef BBNFCTABLESCHEME_H
#define BBNFCTABLESCHEME_H

#include "BBPartitionScheme.h"
#include "BBSchemePages.h"
#include "BBTablePage.h"
#include "BBTableReadBack.h"

class BBNfcTableScheme : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;
  static constexpr u32 SLOTS = 16;
  static constexpr u32 TABLE_READ_PAGES = 4;
  static constexpr u32 TABLE_BLOCKS = 2;
  static constexpr u32 SECTOR_BYTES = BBTablePage::NFC_SEGMENT_BYTES;
  static constexpr u32 SECTOR_DATA = BBTablePage::NFC_SEGMENT_DATA;
  static constexpr int NO_TABLE = -1;

  // A message of the family at an event-log detail level (0: always posted).
  struct Note {
    u32 level;
    const char* text;  // null: the member posts none
  };
  // A sector code's event-log line after the page is built.
  struct CodeNote {
    u32 sector;
    u32 level;
    const char* text;  // with the block first when `with_block`, then the nine bytes
    bool with_block;
  };

  // What a member is made of.
  struct Member {
    const char* name;                // the class, for the debug console
    bool console;                    // the progress and debug lines go to the debug console
    bool bbt_setting;                // "BBT Enabled" is read (else the table is always built)
    bool debug_setting;              // "Debug Messages in Eventlog" is read
    bool debug_zero_kept;            // a level of 0 stays 0 (else it is taken as 1)
    const char* banner;              // Initialize's first line (null: none)
    const char* banner_date;         // null: the build's date and time
    const char* banner_time;
    const PartitionSettings::Form* form;
    const char* shortage;            // the reserve check's line
    const char* assert_end;          // the mapping's check of End
    bool print_tables;               // the partition table and the mapped blocks posted after mapping
    bool mapped_single_form;         // "--> %d" also for blocks mapped to themselves
    int preprog_blocks;              // GetNumBlocksPreProg
    const char* preprog;             // GetPreProgBlock's line
    Note search;                     // the read-back's first line
    Note hello;                      // per socket read
    Note found;                      // a table found
    const BBTablePage::Layout* layout;
    bool rs_self_check;              // the encoder checked on the blank signature sector first
    bool x16_option_swap;            // on a 16-bit bus the page's words exchanged last when option 8 is off
    bool blank_upper_pages;          // pages 1..63 of the table blocks are FF (else the image's)
    bool inactive_blank;             // an inactive socket gets the blank page (else the image page)
    Note page_begin;                 // before a table page is built
    Note adding;                     // per bad block entered
    const CodeNote* code_notes;
    u32 code_note_count;
    Note added;                      // after the table page
  };

  BBNfcTableScheme(BBM_CTOR_PARAMS, const Member& member);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int HasSpecialBBmark() override { return 1; }
  int GetNumBlocksPreProg() override { return m_member.preprog_blocks; }
  int GetPreProgBlock(u32 index, u32* phys) override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** data) override;
  int BB_TableGetNumPages() override { return int(TABLE_READ_PAGES); }
  int BB_GetBadBlockInfo(u8* map) override;

  u32 m_PartBadCnt[MAX_SOCKET_NUM][SLOTS] = {};
  int m_TableFoundIndex = NO_TABLE;  // the last page index a table was read from
  u32 m_NumPartitions = 0;
  u32 m_BBTEnabled = 0;
  u32 m_DebugLevel = 1;

 protected:
  // --- The member's rules.
  // Program selection of the last partition when the table is built.
  virtual void TableSelect(const Partition& last) = 0;
  // The table blocks in the table partition (index i) of socket s; `failed`: the reserve check
  // failed the socket already. False when the firmware ended the job.
  virtual bool TablePlace(u32 s, u32 i, const Partition& p, bool failed) = 0;
  // A read-back table on socket s that marks the block it was read from (block, index, offset:
  // the byte of the pair within the page's spare bytes passed).
  virtual void OwnBlockFound(u32 s, u32 block, int index, u32 offset) = 0;
  // The mark list, built once.
  virtual void MarkListBuild() = 0;

  // A line of the member's conventions: on the debug console, or in the event log from its level
  // on (a null text says nothing).
  void SayAt(u32 level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // The table partition's failure: the line with the partition's bad count, address = that
  // count, value 0x4444; false when the firmware ended the job.
  bool TableAreaFail(u32 s, u32 i, const char* text);
  // The table blocks' failure posted with the reserve check's line (op 6, address 0, value 1).
  bool TableShort(u32 s, u32 i);

  const Member& m_member;
  BBSchemePages m_pages;              // one page a socket: table pages, read-back pages
  BBTableReadBack m_readback;         // the bad blocks each socket's table holds, the block it lay in

  bool MapBlocks() override;

 private:
  bool TableSettingsRead();
  void Selection();
  bool PartitionMapSkip(u32 s, u32 i, const Partition& p);
  void TablesPrint();
  // Page offset of the table byte that holds `block` (512 body bytes a sector).
  static u32 TableByteAt(u32 block);
  void TablePageBuild(u32 s, u32 block, u8* page);
  bool SelfCheck(BBTablePage::TABLE_E table, u32 block);
};

#endif
