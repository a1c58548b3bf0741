// Scheme 173, "Generic MPF NFC_IMX_ECC & BBT": up to 16 QMP partitions in blocks ("QMP
// Partition 1 Start" .. "QMP Partition 16 Length", all required), every one but the last
// skip-mapped per socket from its Start, the last kept in place. The image marks where the
// bad-block table goes: page 0 of its last block begins "Bbt0", 01h, FFh. That page is programmed
// before the job's blocks (a pre-programmed block), per socket with the socket's table over the
// image page: the 2-bit body in its first M bytes (M = a quarter of the main words), the
// descriptor at M, and 1-bit Hamming codes of the body (make_ecc_512byte) and of "Bbt"
// (make_ecc_3byte) behind it; a 16-bit bus has the page's words exchanged before the codes. The
// table goes on the last partition's End, or below the run of bad blocks that ends there.
//
// With "bad block detection" the power-up reads page 0 of the last four blocks back and takes
// the bad blocks from the tables found (table style); a socket without a table beside sockets
// with one is failed as a fresh device among re-programmed ones.
//
// The body must fit before the descriptor: devices of more than 4 x M blocks are refused at
// Initialize (this part, 4,096 blocks with M = 512, is one).
#ifndef BBMGR_GMPF_NFC_IMX_ECC_BBT_H
#define BBMGR_GMPF_NFC_IMX_ECC_BBT_H

#include "BBPartitionScheme.h"
#include "BBSchemePages.h"
#include "BBTablePage.h"
#include "BBTableReadBack.h"

class BBMgr_GMPF_NFC_IMX_ECC_BBT : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;
  static constexpr u32 TABLE_PAGES = 4;  // the read-back: page 0 of the last four blocks

  BBMgr_GMPF_NFC_IMX_ECC_BBT(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBPartitionScheme::BlockNumTranslate;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int GetNumBlocksPreProg() override { return 1; }
  int GetPreProgBlock(u32 index, u32* phys) override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** data) override;
  int BB_TableGetNumPages() override { return TABLE_PAGES; }
  int BB_GetBadBlockInfo(u8* map) override;
  ~BBMgr_GMPF_NFC_IMX_ECC_BBT() override;

  // The codes as stored, low byte first: 3 bytes of 512, 2 bytes of 3.
  static void make_ecc_512byte(const u8* data, u8* code);
  static void make_ecc_3byte(const u8* data, u8* code);

  // The first table byte's offset of the descriptor: a quarter of the main words.
  u32 DescriptorOffsetGet() const { return m_page_size / BBBlockBitmap::BLOCKS_PER_BYTE; }
  const u8* TablePageGet(u32 s) const { return m_tables.BuffersReady() ? m_tables.BufferGet(s) : nullptr; }

 protected:
  bool MapBlocks() override;
  void MapFill(u32 s) override { m_map.IdentityFill(s); }
  u32 MapSlotsGet() const override { return m_max_partitions; }
  bool PartitionMap(u32 s, u32 n) override;

 private:
  void LayoutSet();
  void PartitionTablePrint(u32 s, u32 n);
  void MappedBlocksPrint(u32 s);

  // The page's layout, from M: body, descriptor and codes.
  BBTablePage::Field m_fields[1];
  BBTablePage::Code m_codes[2];
  BBTablePage::Layout m_layout;
  BBSchemePages m_tables;        // the table pages, also the pages read back
  BBTableReadBack m_readback;    // the state of a socket: the block its table was read from
  u32 m_table_page_idx;          // the last table page index found in this scan; NO_BLOCK: none
  u32 m_max_partitions;          // 1 + the index of the last partition in use
  u32 m_alg_debug;
  u32 m_bad_cnt[MAX_SOCKET_NUM][16];
};

#endif
