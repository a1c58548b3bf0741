// Scheme 156: partition settings and styles, NO PADDING, the exchange of block 0 with the map
// block while programming, the map pages, and their read-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BBMgr_MixedStyleMPF.h"
#include "BinaryGaloisField.h"
#include "TablePageFixture.h"

// The scheme's partitions, its map block and each socket's last map page read.
struct MixedStyleState {
  static const BBMgr_MixedStyleMPF::Part& Part(const BBMgr_MixedStyleMPF& s, u32 n) { return s.m_part[n]; }
  static u32 MapBlock(const BBMgr_MixedStyleMPF& s) { return s.m_bbmap_block; }
  static u32 LastPageRead(const BBMgr_MixedStyleMPF& s, u32 k) { return s.m_readback.StateGet(k); }
};

namespace {

constexpr u32 ID = 156;
constexpr u32 DEVOP_PROGRAM = 3;
constexpr u32 DEVOP_VERIFY = 5;

struct MixedSlot {
  u32 start;
  u32 end;
  u32 length;
  u32 style;      // UNUSED: no key
  u32 attribute;  // UNUSED: no key
  u32 max_bb;     // UNUSED: no key
};

class Mixed : public TablePageTest {
 protected:
  BBMgr_MixedStyleMPF& Scheme() { return *dynamic_cast<BBMgr_MixedStyleMPF*>(scheme); }

  void Table(const std::vector<MixedSlot>& rows) {
    for (u32 i = 0; i < 16; ++i) {
      const std::string key = "QMP Partition " + std::to_string(i + 1) + " ";
      for (const char* f : {"Start", "End", "Length", "Style", "Attribute", "maxBB"}) fw.ClearSetting(key + f);
      if (i >= rows.size()) continue;
      const MixedSlot& r = rows[i];
      fw.SetValue(key + "Start", r.start);
      fw.SetValue(key + "End", r.end);
      fw.SetValue(key + "Length", r.length);
      if (r.style != UNUSED) fw.SetValue(key + "Style", r.style);
      if (r.attribute != UNUSED) fw.SetValue(key + "Attribute", r.attribute);
      if (r.max_bb != UNUSED) fw.SetValue(key + "maxBB", r.max_bb);
    }
  }
  int Started(const std::vector<MixedSlot>& rows, const BadLists& bad) {
    Table(rows);
    Start(ID);
    return PowerUp(bad);
  }
  // The page as the algorithm reads it back: one 16-bit cell per byte on an 8-bit bus.
  static std::vector<u16> Cells(const u8* page) { return std::vector<u16>(page, page + PAGE_BYTES); }
};

// Skip, none, and a map partition whose image part is its top 10 blocks.
const std::vector<MixedSlot> THREE = {{0, 99, 90, 1, UNUSED, UNUSED},
                                      {100, 199, 90, 0, UNUSED, UNUSED},
                                      {200, 299, 10, 2, UNUSED, UNUSED}};

TEST_F(Mixed, StyleAndMaximumFromTheirKeysOrTheAttribute) {
  struct Row {
    const char* name;
    MixedSlot slot;
    u32 style;
    bool no_padding;
    u32 max_bb;
  } rows[] = {
      {"Attribute 0x82 and 5", {0, 99, 90, UNUSED, 0x00050082, UNUSED}, 2, true, 5},
      {"Style over Attribute", {0, 99, 90, 3, 0xFFFF0001, UNUSED}, 3, false, 98},
      {"maxBB over Attribute", {0, 99, 90, UNUSED, 0x00070001, 4}, 1, false, 4},
      {"no Attribute", {0, 99, 90, UNUSED, UNUSED, UNUSED}, 1, false, 10},
      {"Attribute with no style", {0, 99, 90, UNUSED, 0xFFFFFFFF, UNUSED}, 1, false, 10},
      {"style 0 default", {0, 99, 90, 0, UNUSED, UNUSED}, 0, false, 99},
      {"style 2 default", {0, 99, 90, 2, UNUSED, UNUSED}, 2, false, 10},
      {"style 3 of one block", {5, 5, 1, 3, UNUSED, UNUSED}, 3, false, 0},
  };
  for (const Row& row : rows) {
    Table({row.slot});
    Start(ID);
    const BBMgr_MixedStyleMPF::Part& p = MixedStyleState::Part(Scheme(), 0);
    EXPECT_EQ(p.style, row.style) << row.name;
    EXPECT_EQ(p.no_padding, row.no_padding) << row.name;
    EXPECT_EQ(p.max_bb, row.max_bb) << row.name;
    Destroy();
  }
  // Length 0 or absent: not in use.
  Table({{0, 99, 0, 1, UNUSED, UNUSED}});
  Start(ID);
  EXPECT_FALSE(Scheme().IsPartitionUsed(0));
}

// The first partition keeps no reserve in the image: the second one's image begins 10 blocks
// before its Start, and those image blocks are found in it by their device position.
TEST_F(Mixed, NoPaddingMovesTheLaterImageParts) {
  ASSERT_EQ(Started({{0, 99, 90, UNUSED, 0xFFFF0081, UNUSED}, {100, 199, 90, 0, UNUSED, UNUSED}}, BadLists()), 0);
  EXPECT_EQ(MixedStyleState::Part(Scheme(), 1).datafile_start, 90u);
  EXPECT_EQ(Scheme().FindPartition(89), 0u);
  EXPECT_EQ(Scheme().FindPartition(90), 1u);
  EXPECT_EQ(Translate(90), (Phys{100, 100, 100, 100}));
  EXPECT_EQ(Translate(179), (Phys{189, 189, 189, 189}));
  EXPECT_EQ(Translate(180), (Phys{UNUSED, UNUSED, UNUSED, UNUSED})) << "past the image: no block";
  for (const auto& c : fw.sel_set_calls) EXPECT_FALSE(c.sector >= 90 && c.sector < 180) << c.sector;
  EXPECT_NE(fw.EventLog().end(), std::find(fw.EventLog().begin(), fw.EventLog().end(),
                                           "Partition#0: start = 0x0, end = 0x63, length = 0x5A, (datafile start = #0) "
                                           "NO PADDING style = 0x1, maxBB = #10 [IN BLOCK]\n"));
}

TEST_F(Mixed, TranslationByStyle) {
  BadLists bad;
  bad[0] = {3, 4};        // style 1: skipped upward
  bad[1] = {150};         // style 0: stays in place
  bad[2] = {295, 299};    // style 2: skipped downward from End
  ASSERT_EQ(Started(THREE, bad), 0);
  EXPECT_EQ(Translate(3)[0], 5u);
  EXPECT_EQ(Translate(150)[1], 150u);
  EXPECT_EQ(Translate(299)[2], 298u);
  EXPECT_EQ(Translate(295)[2], 293u);
  EXPECT_EQ(Translate(290)[2], 288u);
  EXPECT_EQ(Translate(250), (Phys{UNUSED, UNUSED, UNUSED, UNUSED})) << "style 2 reserve: no image block";
  EXPECT_EQ(Translate(4000), (Phys{UNUSED, UNUSED, UNUSED, UNUSED})) << "outside every partition";
  Destroy();
  Table({{0, 99, 90, 5, UNUSED, UNUSED}});
  Start(ID);
  PowerUp(BadLists());
  EXPECT_EQ(ErrorOf([&] { Translate(7); }).code, EXC_RANGE) << "an unknown style";
}

TEST_F(Mixed, BadBlocksOfStylesZeroAndThreeStayUnprogrammed) {
  BadLists bad;
  bad[1] = {150};
  ASSERT_EQ(Started(THREE, bad), 0);
  const Page p = PageOf(150, 5);
  EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME);
  EXPECT_EQ(p.data[1], nullptr);
  EXPECT_EQ(p.data[0], ImagePage(150, 5));
  EXPECT_EQ(PageOf(151, 5).mode, BadBlockMgr::DATA_MODE_IMAGE);
}

// The map pages: page 0 of every image block of the map partition; with 4,096 blocks sector 0
// holds blocks 0..2047, sector 1 2048..4095, sectors 2 and 3 FFh bodies; the signature in every
// sector the reader reads, 01h at byte 512 of sector 1, each sector's parity; the image's bytes
// elsewhere.
TEST_F(Mixed, MapPages) {
  BadLists bad;
  bad[0] = {1, 2048, 4095};
  ASSERT_EQ(Started({{0, 99, 90, 1, UNUSED, UNUSED}, {3996, 4095, 10, 2, UNUSED, UNUSED}}, bad), 0);
  ImageSet(10, 0x5A, 4086);
  for (u32 block : {4086u, 4095u}) {
    const Page p = PageOf(block, 0);
    ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME);
    const u8* m = p.data[0];
    EXPECT_EQ(m[0], 0xF3);
    EXPECT_EQ(m[528], 0xFC);
    EXPECT_EQ(m[528 + 511], 0x3F);
    EXPECT_EQ(At(m, 1056, 512), Bytes(512, 0xFF));
    const std::string sig = block == 4095 ? "Bbt0" : "1tbB";
    for (u32 s = 0; s < 3; ++s) EXPECT_EQ(std::string(m + 528 * s + 514, m + 528 * s + 518), sig) << block << " " << s;
    EXPECT_EQ(At(m, 3 * 528 + 514, 4), Bytes(4, 0x5A)) << "sector 3 begins past the device";
    EXPECT_EQ(m[528 + 512], 0x01);
    EXPECT_EQ(m[512], 0x5A);
    EXPECT_EQ(m[513], 0x5A);
    EXPECT_EQ(m[528 + 513], 0x5A);
    for (u32 s = 0; s < 4; ++s) {
      u8 parity[10];
      RsSectorEncode(m + 528 * s, parity);
      EXPECT_EQ(At(m, 528 * s + 518, 10), Bytes(parity, parity + 10)) << s;
    }
  }
  const Page later = PageOf(4095, 1);
  EXPECT_EQ(later.mode, BadBlockMgr::DATA_MODE_IMAGE) << "one map page per block for 4,096 blocks";
}

// Programming exchanges logical block 0 and the last map block: each on the other's place with
// the other's data, so that the map block is written first; verify does not.
TEST_F(Mixed, ProgrammingExchangesBlockZeroAndTheMapBlock) {
  ASSERT_EQ(Started(THREE, BadLists()), 0);
  EXPECT_EQ(MixedStyleState::MapBlock(Scheme()), 299u);
  for (u32 b = 0; b < 300; ++b) std::fill(ImagePage(b, 3), ImagePage(b, 3) + PAGE_BYTES, u8(b));
  fw.SetDevOp(DEVOP_PROGRAM);
  EXPECT_EQ(Translate(0), (Phys{299, 299, 299, 299}));
  EXPECT_EQ(Translate(299), (Phys{0, 0, 0, 0}));
  EXPECT_EQ(PageOf(0, 3).data[0][0], u8(299));
  EXPECT_EQ(PageOf(299, 3).data[0][0], u8(0));
  const Page map = PageOf(0, 0);
  EXPECT_EQ(map.mode, BadBlockMgr::DATA_MODE_SCHEME) << "block 0 carries the map block's map page";
  EXPECT_EQ(std::string(map.data[0] + 514, map.data[0] + 518), "1tbB");
  EXPECT_EQ(PageOf(299, 0).mode, BadBlockMgr::DATA_MODE_IMAGE);
  fw.SetDevOp(DEVOP_VERIFY);
  EXPECT_EQ(Translate(0), (Phys{0, 0, 0, 0}));
  EXPECT_EQ(PageOf(299, 3).data[0][0], u8(299));
}

TEST_F(Mixed, SelectionStyleAndTablePages) {
  Table(THREE);
  SelectionRecorded(ID);
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{90, 99, false}, {190, 289, false}, {290, 299, true}, {300, 4095, false}}));
  EXPECT_EQ(fw.sel_update_calls, 10u + 100u + 10u + 3796u) << "an update after each change";
  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  EXPECT_EQ(scheme->BBMDisturbBlankCheck(), 1) << "a style 0 partition";
  EXPECT_EQ(scheme->BB_TableGetNumPages(), 10);
  int block = -1, page = -1;
  EXPECT_EQ(scheme->BB_TableQueryPage(0, block, page), 1);
  EXPECT_EQ(block, 290);
  EXPECT_EQ(page, 0);
  scheme->BB_TableQueryPage(9, block, page);
  EXPECT_EQ(block, 299);
  EXPECT_EQ(scheme->BB_TableQueryPage(10, block, page), 0);
  Destroy();

  Table({{0, 99, 90, 1, UNUSED, UNUSED}, {100, 199, 5, 3, UNUSED, UNUSED}});
  Start(ID);
  scheme->BB_TableQueryPage(4, block, page);
  EXPECT_EQ(block, 104) << "style 3: from Start";
  EXPECT_EQ(scheme->BBMDisturbBlankCheck(), 1);
  Destroy();
  Table({{0, 99, 90, 1, UNUSED, UNUSED}});
  Start(ID);
  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
  EXPECT_EQ(scheme->BBMDisturbBlankCheck(), 0);
  EXPECT_EQ(scheme->BB_TableQueryPage(0, block, page), 0);
}

// The map pages read back: every sector checked, the bad blocks of the whole device taken, those
// above 2,047 included; a page with a sector that fails does not count.
TEST_F(Mixed, ReadBack) {
  BadLists bad;
  bad[0] = {7, 2100, 4000};
  bad[1] = {5};
  ASSERT_EQ(Started({{0, 99, 90, 1, UNUSED, UNUSED}, {3996, 4095, 10, 2, UNUSED, UNUSED}}, bad), 0);
  ImageSet(10, 0x5A, 4086);
  const Page p = PageOf(4090, 0);
  std::vector<u16> cells[MAX_SOCKET_NUM];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) cells[s] = Cells(p.data[s]);

  struct Row {
    const char* name;
    u32 socket;      // whose page is changed
    u32 offset;      // the byte changed; PAGE_BYTES: none
    int info;        // BB_GetBadBlockInfo
    std::vector<u8> at_7_5_2100_4000;  // the map bytes there
  } rows[] = {
      {"all pages whole", 0, PAGE_BYTES, 1, {0x1, 0x2, 0x1, 0x1}},
      {"one wrong parity byte in sector 1", 0, 528 + 520, 0, {0x1, 0x2, 0, 0}},
      {"a signature missing in sector 2", 1, 2 * 528 + 515, 0, {0x1, 0x2, 0x1, 0x1}},
  };
  for (const Row& row : rows) {
    scheme->BB_InitialHandleBBMark();
    u16* words[MAX_SOCKET_NUM];
    std::vector<u16> copy[MAX_SOCKET_NUM];
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      copy[s] = cells[s];
      if (s == row.socket && row.offset < PAGE_BYTES) copy[s][row.offset] ^= 0x40;
      words[s] = copy[s].data();
    }
    EXPECT_EQ(scheme->BB_TableAnalyzeResult(0, words), 1) << row.name;
    std::vector<u8> map(N_BLOCKS, 0xEE);
    EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), row.info) << row.name;
    if (row.info) {
      EXPECT_EQ((std::vector<u8>{map[7], map[5], map[2100], map[4000]}), row.at_7_5_2100_4000) << row.name;
      EXPECT_EQ(map[8], 0) << row.name;
    }
  }
  EXPECT_EQ(MixedStyleState::LastPageRead(Scheme(), 0), 0u);
  std::vector<u8> map(N_BLOCKS);
  scheme->BB_InitialHandleBBMark();
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0) << "no table read: the mark scan stands";
  u16* none[MAX_SOCKET_NUM] = {};
  EXPECT_EQ(scheme->BB_TableAnalyzeResult(10, none), 0);
}

TEST_F(Mixed, TooManyBadBlocksInAPartition) {
  BadLists bad;
  bad[2] = {110, 120, 130};
  bad[3] = {290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 289};  // style 2 allows 90
  bad[1] = {295, 296};
  std::vector<MixedSlot> rows = THREE;
  rows[1].max_bb = 2;
  rows[2].max_bb = 10;
  ASSERT_EQ(Started(rows, bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{
                            "There are too many bad blocks(3) in partition#1 on DUT2, only #2 BB allowed\n",
                            "There are too many bad blocks(11) in partition#2 on DUT3, only #10 BB allowed\n"}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::BBMARK_STYLE);
  EXPECT_EQ(fw.miscompares[0].mask, 0x4);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  Destroy();
  fw.miscompares.clear();
  fw.miscompare_answer = false;
  EXPECT_EQ(Started(rows, bad), 1);
  EXPECT_EQ(fw.miscompares.size(), 1u) << "ends at the first false answer";
}

TEST_F(Mixed, InitializeRefusesAnEndPastTheDevice) {
  Table({{0, 4097, 90, 1, UNUSED, UNUSED}});
  Build(ID);
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Partition End Address exceeds device size.");
}

TEST_F(Mixed, DestructorAndSize) {
  Started(THREE, BadLists());
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_MixedStyleMPF: dtor\nBadBlockMgr: dtor\n");
  EXPECT_LT(sizeof(BBMgr_MixedStyleMPF), 4096u);
}

}  // namespace
