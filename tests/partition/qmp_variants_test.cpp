// The QMP variants: the main-area mark of 219 and the console lines of 231, the XOR view of 86,
// the on-chip ECC state of 259 and 257, 261's block-0 map page, and 257's checks, identity maps,
// report and table-style answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "BBMgr_QN700_Broadcom.h"
#include "Hamming256.h"
#include "PartitionFixture.h"

namespace {

// --- 219: the mark in the main area, by the page-check scan.

class MainAreaMark : public PartitionTest {
 protected:
  std::vector<u16> data, mask;
  int Query(int index, int block) {
    const u32 words = params.main_words + params.spare_words;
    data.assign(words, 0x1234);
    mask.assign(words, 0x1234);
    int page = -1;
    EXPECT_EQ(scheme->BB_MarkQueryPage(index, block, page, data.data(), mask.data()), 1);
    return page;
  }
};

TEST_F(MainAreaMark, DefaultsCheckByte0OfPages0And1) {
  TableSet({{0, 99, 90}});
  console.Clear();
  fw.ClearEventLog();
  Start(219);
  EXPECT_TRUE(console.Contains("BBMgr_QMP_spBBM construct\n"));
  EXPECT_TRUE(console.Contains("BBMgr_QMP_spBBM Initialize()\n"));
  const std::vector<std::string> log(fw.EventLog().end() - 4, fw.EventLog().end());
  EXPECT_EQ(log, (std::vector<std::string>{
                     "If use the BBM specified BBM detection, then:\n",
                     "BB location in Main Area: #0(byte or word, depends on device, 0 based), takes #1 bytes\n",
                     "In page #0 to #1, (0 based) of each block\n", "----------------------------------------------\n"}));
  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
  EXPECT_EQ(scheme->BB_MarkGetNumPages(17), 2);
  EXPECT_EQ(Query(1, 17), 1);
  EXPECT_EQ(mask[0], 0xFF00) << "the mark byte is compared with FFh";
  for (u32 i = 1; i < 2048; ++i) ASSERT_EQ(mask[i], 0xFFFF) << i;
  for (u32 i = 0; i < 2048; ++i) ASSERT_EQ(data[i], 0xFFFF) << i;
}

TEST_F(MainAreaMark, SettingsKeptOnlyInsideTheirBounds) {
  struct Row {
    u32 page_start, pages, offset, bytes;
    u32 want_start, want_pages, want_offset, want_bytes;
  } rows[] = {
      {1, 64, 0, 1, 1, 2, 0, 1},             // 63 pages at most from page 1
      {1, 63, 2047, 1, 1, 63, 2047, 1},      // the last main byte
      {64, 2, 2048, 2, 0, 2, 0, 2},          // page and offset out of the block and the page
      {0, 2, 2000, 49, 0, 2, 2000, 1},       // 48 bytes at most from byte 2000
      {0, 2, 2000, 48, 0, 2, 2000, 48},
  };
  for (const Row& r : rows) {
    fw.SetValue("BBM location Page within Block", r.page_start);
    fw.SetValue("BBM location Pages", r.pages);
    fw.SetValue("BBM location in Main Area", r.offset);
    fw.SetValue("BBM bytes in Main Area", r.bytes);
    TableSet({{0, 99, 90}});
    Start(219);
    EXPECT_EQ(scheme->BB_MarkGetNumPages(0), int(r.want_pages));
    EXPECT_EQ(Query(0, 0), int(r.want_start));
    std::vector<u16> want(2048, 0xFFFF);
    for (u32 i = 0; i < r.want_bytes; ++i) want[r.want_offset + i] = 0xFF00;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), mask.begin())) << r.page_start << " " << r.offset;
    Destroy();
  }
}

TEST_F(MainAreaMark, SixteenBitBusMasksWholeWordsAndAnOddLastByte) {
  params.main_words = 1024;
  params.spare_words = 32;
  params.data_width = 16;
  fw.SetValue("BBM location in Main Area", 10);
  fw.SetValue("BBM bytes in Main Area", 3);
  TableSet({{0, 99, 90}});
  Start(219);
  Query(0, 0);
  EXPECT_EQ(mask[10], 0x0000);
  EXPECT_EQ(mask[11], 0xFF00);
  // Every main-area word of both buffers is filled, not only the first half.
  for (u32 i : {0u, 9u, 12u, 600u, 1023u}) {
    EXPECT_EQ(mask[i], 0xFFFF) << i;
    EXPECT_EQ(data[i], 0xFFFF) << i;
  }
  // The results of both words count.
  std::vector<u16> result(1056, 0);
  result[11] = 0x0008;
  EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 5, result.data()), 0x8);
}

TEST_F(MainAreaMark, AMismatchOnAnyCheckedPageMakesTheBlockBadOnThatSocket) {
  TableSet({{0, 99, 90}});
  Start(219);
  EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
  std::vector<u16> result(2112, 0);
  result[1] = 0x000F;  // not a mark word
  EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 30, result.data()), 0);
  result[0] = 0x0004;  // socket index 2, page 1
  EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(1, 30, result.data()), 0x4);
  std::vector<u8> map(4096, 0xAA);
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
  EXPECT_EQ(map[30], 0x4);
  EXPECT_EQ(std::count(map.begin(), map.end(), 0), 4095);
  // The next scan starts clean.
  scheme->BB_InitialHandleBBMark();
  scheme->BB_GetBadBlockInfo(map.data());
  EXPECT_EQ(map[30], 0);
}

// 231 is scheme 26 on the device; only its console lines differ.
TEST_F(MainAreaMark, BrcmSchemeMapsAsScheme26) {
  BadLists bad;
  bad[0] = {5, 6, 95};
  bad[3] = {120};
  std::vector<std::vector<u32>> maps;
  for (u32 id : {26u, 231u}) {
    TableSet({{0, 99, 90}, {100, 199, 95}});
    console.Clear();
    Start(id);
    ASSERT_EQ(PowerUp(bad), 0);
    std::vector<u32> all;
    for (u32 s = 0; s < 4; ++s) {
      const std::vector<u32> m = MapOf(s, 0, 255);
      all.insert(all.end(), m.begin(), m.end());
    }
    maps.push_back(all);
    if (id == 231) {
      EXPECT_TRUE(console.Contains("BBMgr_QMP_BRCM_ECC construct\nBBMgr_QMP_BRCM_ECC Initialize()\n"));
      EXPECT_EQ(MarkList(), Marks(64, {{0, BadBlockMgr::BBMARK_LOW}}));
    }
    Destroy();
  }
  EXPECT_EQ(maps[0], maps[1]);
}

// --- 86: partitions in the XOR view.

class XorView : public PartitionTest {};

TEST_F(XorView, ConversionsOnThisPart) {
  TableSet({{0, 31, 30}});
  Start(86);
  auto* x = dynamic_cast<BBMgr_QN700_Broadcom*>(scheme);
  ASSERT_NE(x, nullptr);
  struct Row {
    u32 phys, view;
  } rows[] = {{0, 4064}, {4064, 0}, {32, 4032}, {4065, 1}, {4095, 31}};
  for (const Row& r : rows) {
    EXPECT_EQ(x->PhysToView(r.phys), r.view);
    EXPECT_EQ(x->ViewToPhys(r.view), r.phys);
  }
  EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
}

TEST_F(XorView, PartitionsSkipMappedInTheViewAndProgrammedBackInPhysicalBlocks) {
  TableSet({{0, 31, 30}, {40, 99, 50}});
  Start(86);
  BadLists bad;
  bad[1] = {4065};          // view 1
  bad[2] = {9, 4070, 4071};  // views 4073, 6, 7: reported in physical order, sorted in the view
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(0, 0, 31), Run(4064, 4095));
  EXPECT_EQ(MapOf(1, 0, 2), (std::vector<u32>{4064, 4066, 4067}));
  EXPECT_EQ(MapOf(2, 5, 8), (std::vector<u32>{4069, 4072, 4073, 4074}));
  EXPECT_EQ(MapOf(0, 40, 41), (std::vector<u32>{40 ^ 4064, 41 ^ 4064}));
  EXPECT_EQ(MapOf(0, 32, 33), (std::vector<u32>{UNUSED, UNUSED}));
}

TEST_F(XorView, SmallerDevicesStartTheViewAtAnOffset) {
  struct Row {
    u32 blocks;
    const char* line;
    u32 first_phys;  // logical 0
  } rows[] = {
      {1024, "m_dev_blocks = 1024, m_dwStartOffset = 0x18000000\n", 992},  // 128 MiB
      {2048, "m_dev_blocks = 2048, m_dwStartOffset = 0x10000000\n", 2016},  // 256 MiB
      {4096, "m_dev_blocks = 4096, m_dwStartOffset = 0x   0\n", 4064},
  };
  for (const Row& r : rows) {
    params.dev_blocks = r.blocks;
    params.img_blocks = r.blocks;
    TableSet({{0, 31, 30}});
    console.Clear();
    Start(86);
    EXPECT_TRUE(console.Contains(r.line)) << console.Text();
    ASSERT_EQ(PowerUp(BadLists()), 0);
    EXPECT_EQ(Translate(0)[0], r.first_phys) << r.blocks;
    EXPECT_EQ(Translate(31)[3], r.first_phys + 31) << r.blocks;
    Destroy();
  }
}

// --- On-chip ECC state: 259 from partition 2 on, 257 from its setting on.

class OnChipEcc : public PartitionTest {};

TEST_F(OnChipEcc, StateFromTheFirstBlockSet) {
  struct Row {
    u32 id;
    std::vector<Slot> table;
    u32 setting;  // "Internal ECC Starting Block #"; UNUSED: absent
    std::vector<std::pair<u32, int>> states;
  } rows[] = {
      {259, {{0, 199, 190}, {200, 299, 90}}, UNUSED, {{0, 0}, {199, 0}, {200, 15}, {4095, 15}}},
      {259, {{0, 199, 190}}, UNUSED, {{0, 0}, {200, 0}, {4095, 0}}},
      {257, {{0, 199, 190}}, UNUSED, {{0, 15}, {4095, 15}}},
      {257, {{0, 199, 190}}, 100, {{99, 0}, {100, 15}, {4095, 15}}},
  };
  for (const Row& r : rows) {
    if (r.setting != UNUSED) fw.SetValue("Internal ECC Starting Block #", r.setting);
    TableSet(r.table);
    Start(r.id);
    for (const auto& st : r.states) EXPECT_EQ(scheme->QueryExpOnChipECCState(int(st.first)), st.second) << r.id;
    Destroy();
  }
}

// --- 261: block 0 page 0 with the map of logical blocks 1 to 32 and the SmartMedia code.

// The code as its definition reads: T(d) per byte, P the XOR of the column parities, Q and R the
// XOR of the indexes (and of their complements) of the odd-parity bytes, interleaved and inverted.
u8 T(u8 d) {
  const auto b = [&](int k) { return (d >> k) & 1; };
  const int parity = b(0) ^ b(1) ^ b(2) ^ b(3) ^ b(4) ^ b(5) ^ b(6) ^ b(7);
  return u8((b(0) ^ b(2) ^ b(4) ^ b(6)) | (b(1) ^ b(3) ^ b(5) ^ b(7)) << 1 | (b(0) ^ b(1) ^ b(4) ^ b(5)) << 2 |
            (b(2) ^ b(3) ^ b(6) ^ b(7)) << 3 | (b(0) ^ b(1) ^ b(2) ^ b(3)) << 4 | (b(4) ^ b(5) ^ b(6) ^ b(7)) << 5 |
            parity << 6);
}

std::array<u8, 3> SmartMediaEcc21(const u8* chunk) {
  u8 p = 0, q = 0, r = 0;
  for (u32 i = 0; i < 256; ++i) {
    const u8 t = T(chunk[i]);
    p ^= t & 0x3F;
    if (t & 0x40) {
      q ^= u8(i);
      r ^= u8(~i);
    }
  }
  u8 o1 = 0, o2 = 0;
  for (int k = 0; k < 4; ++k) {
    o1 |= u8(((q >> (7 - k)) & 1) << (7 - 2 * k) | ((r >> (7 - k)) & 1) << (6 - 2 * k));
    o2 |= u8(((q >> (3 - k)) & 1) << (7 - 2 * k) | ((r >> (3 - k)) & 1) << (6 - 2 * k));
  }
  return {u8(~o1), u8(~o2), u8(u8(~p) << 2 | 0x03)};
}

TEST(SmartMediaCode, KnownAnswersAndTheLandedHamming) {
  const u8 t_start[] = {0x00, 0x55, 0x56, 0x03, 0x59, 0x0C, 0x0F, 0x5A};
  for (u8 d = 0; d < 8; ++d) EXPECT_EQ(T(d), t_start[d]) << int(d);
  for (u8 fill : {0x00, 0xFF}) {
    std::vector<u8> chunk(256, fill);
    EXPECT_EQ(SmartMediaEcc21(chunk.data()), (std::array<u8, 3>{0xFF, 0xFF, 0xFF})) << int(fill);
  }
  std::vector<u8> chunk(256);
  u32 x = 12345;
  for (int round = 0; round < 50; ++round) {
    for (u8& b : chunk) {
      x = x * 1103515245u + 12345u;
      b = u8(x >> 16);
    }
    u8 ecc[3];
    Compute256(chunk.data(), ecc);
    EXPECT_EQ(SmartMediaEcc21(chunk.data()), (std::array<u8, 3>{ecc[0], ecc[1], ecc[2]})) << round;
  }
}

class BootMap : public PartitionTest {};

TEST_F(BootMap, Block0Page0CarriesEachSocketsMapAndTheCodeAfterIt) {
  params.blk_bad_max = 300;
  params.img_blocks = 2;
  std::vector<u8> image(size_t(2) * 64 * 2112);
  for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i * 7 + 3);
  ImagePageInfo info = Window(image, 0);
  TableSet({{0, 999, 500}});
  Start(261);
  BadLists bad;
  for (u32 b = 1; b <= 255; ++b) bad[0].push_back(b);  // logical 5 on block 260
  bad[2] = {3};
  ASSERT_EQ(PowerUp(bad), 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(0, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  for (u32 s = 0; s < 4; ++s) {
    ASSERT_NE(data[s], nullptr);
    const u8* page = data[s];
    std::vector<u8> want(image.begin(), image.begin() + 2112);
    for (u32 i = 0; i < 32; ++i) want[8 + i] = u8(Translate(i + 1)[s]);
    for (u32 i = 2048; i < 2112; ++i) want[i] = 0xFF;
    for (u32 j = 0; j < 8; ++j) {
      const std::array<u8, 3> ecc = SmartMediaEcc21(want.data() + 256 * j);
      want[2048 + 4 * j] = ecc[1];
      want[2048 + 4 * j + 1] = ecc[0];
      want[2048 + 4 * j + 2] = ecc[2];
    }
    EXPECT_TRUE(std::equal(want.begin(), want.end(), page)) << "socket index " << s;
  }
  EXPECT_EQ(data[0][12], 0x04) << "logical 5 -> physical 260";
  EXPECT_EQ(data[1][12], 0x05);
  EXPECT_EQ(data[2][8 + 2], 0x04) << "logical 3 -> physical 4 on the socket with block 3 bad";
  // Every other page is the image's.
  scheme->PageDataGet(0, 1, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(data[0], image.data() + 2112);
}

TEST_F(BootMap, MarkChecksReadTheImagePageAndKnowTheSchemesOwnPage) {
  params.img_blocks = 2;
  std::vector<u8> image(size_t(2) * 64 * 2112, 0x5A);
  for (u32 p = 0; p < 128; ++p) std::fill_n(image.begin() + 2112 * p + 2048, 64, 0xFF);
  image[2048 + 5] = 0x00;  // the image's spare byte 5 of block 0 page 0: the boot page does not take it
  ImagePageInfo info = Window(image, 0);
  TableSet({{0, 999, 500}});
  Start(261);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(0, 0, mode, data, info);
  ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8> boot(data[0], data[0] + 2112);
  // The data file's mark check reads the image page, not the page the scheme built.
  scheme->ImageMarkPageGet(0, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], image.data()) << s;
  scheme->PageDataGet(0, 1, mode, data, info);
  scheme->ImageMarkPageGet(0, 1, mode, data, info);
  EXPECT_EQ(data[0], image.data() + 2112) << "every other page as programmed";

  // The scan: only block 0 page 0 may carry the scheme's own byte at the mark; a boot page of the
  // scheme is its own, a factory mark on an erased or zeroed page is not, nor a page whose data no
  // longer matches its code.
  EXPECT_TRUE(scheme->OwnMarkPageQuery(0, 0));
  EXPECT_FALSE(scheme->OwnMarkPageQuery(0, 1));
  EXPECT_FALSE(scheme->OwnMarkPageQuery(1, 0));
  std::vector<u8> erased(2112, 0xFF);
  erased[2048] = 0x00;
  std::vector<u8> flipped = boot;
  flipped[300] ^= 0x10;
  std::vector<u8> spare = boot;
  spare[2048 + 3] = 0x00;
  const std::vector<u8> zeroed(2112, 0x00);
  const struct {
    const char* what;
    const std::vector<u8>& page;
    bool own;
  } rows[] = {{"boot page", boot, true},
              {"factory mark", erased, false},
              {"zeroed page", zeroed, false},
              {"data off its code", flipped, false},
              {"spare byte 3", spare, false}};
  for (const auto& row : rows) EXPECT_EQ(scheme->OwnMarkPageCheck(0, 0, row.page.data()), row.own) << row.what;
  EXPECT_FALSE(scheme->OwnMarkPageCheck(1, 0, boot.data()));
}

// --- 257: checks keyed on End, identity maps, the report and the table-style answers.

class Iecc : public PartitionTest {};

TEST_F(Iecc, ChecksInOrderKeyedOnEnd) {
  struct Row {
    const char* name;
    std::vector<Slot> rows;
    const char* message;  // null: accepted
  } rows[] = {
      {"End past the device", {{0, 4096, 10}}, "Partition End Address exceeds device size."},
      {"partition 3 starts at partition 2's End", {{0, 99, 90}, {100, 199, 90}, {199, 299, 10}}, "Partition overlap."},
      {"unused written Start FFFFFFFF, End 0", {{0, 99, 90}, {UNUSED, 0, UNUSED}},
       "Partition Start address exceeds end address."},
      {"a used partition after an unused one", {{0, 99, 90}, {UNUSED, UNUSED, UNUSED}, {200, 299, 10}},
       "Partition overlap."},
      {"Length above the size", {{0, 99, 100}, {100, 199, 101}}, "Partition length exceeds partition size."},
      {"unused with End FFFFFFFF", {{0, 99, 90}, {UNUSED, UNUSED, 5}}, nullptr},
  };
  for (const Row& r : rows) {
    TableSet(r.rows);
    Build(257);
    if (r.message) {
      EXPECT_EQ(InitError().message, r.message) << r.name;
    } else {
      scheme->Initialize();
    }
    Destroy();
  }
}

TEST_F(Iecc, IdentityOutsideThePartitionsReportAndTableAnswers) {
  TableSet({{10, 99, 80}, {100, 199, 90}});
  fw.SetValue("Debug Messages in Eventlog", 3);
  fw.ClearEventLog();
  Build(257);
  fw.sel_set_calls.clear();
  scheme->Initialize();
  EXPECT_EQ(fw.EventLog().at(1).rfind("BBMgr_MPF_IECC was built on ", 0), 0u);
  EXPECT_NE(fw.EventLog().at(1).find("  Int. ECC Block# :0 dbg:3"), std::string::npos) << fw.EventLog().at(1);
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 4095, false}, {10, 89, true}, {100, 189, true}}));
  ActiveSocketsSet(0x5);
  BadLists bad;
  bad[0] = {12, 3000};
  bad[2] = {150};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(3), (Phys{3, 3, 3, 3})) << "outside every partition: itself";
  EXPECT_EQ(Translate(3000), (Phys{3000, 3000, 3000, 3000}));
  EXPECT_EQ(Translate(12)[0], 13u);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{
                            "Skt P StartB EndB Size BB", "  2 0   10   99   80    0", "  2 1  100  199   90    1",
                            "Skt P StartB EndB Size BB", "  4 0   10   99   80    1", "  4 1  100  199   90    0",
                            "SKT:2, Blocks mapped 150 --> 151", "SKT:4, Blocks mapped 12 --> 13",
                            "SKT:4, Blocks mapped 3000 --> 3000"}));
  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  for (int i = 0; i < 5; ++i) {
    int block = -1, page = -1;
    EXPECT_EQ(scheme->BB_TableQueryPage(i, block, page), i < 4 ? 1 : 0);
    if (i < 4) {
      EXPECT_EQ(block, 4092 + i);
      EXPECT_EQ(page, 0);
    }
  }
  EXPECT_EQ(scheme->BB_TableGetNumPages(), 0);
  const sim::FirmwareError e = ErrorOf([&] { Translate(4096); });
  EXPECT_EQ(e.code, EXC_DEVICE_STATE);
  EXPECT_EQ(e.message, "Wrong Block # Passed In");
}

TEST_F(Iecc, MarkListOnSmallPagesHasWord5Only) {
  params.main_words = 512;
  params.spare_words = 16;
  TableSet({{0, 99, 90}});
  Start(257);
  EXPECT_EQ(MarkList(), Marks(64, {{5, BadBlockMgr::BBMARK_LOW}}));
  Destroy();
  params.data_width = 32;
  params.main_words = 2048;
  params.spare_words = 64;
  Build(257);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, "device data width specified nither 16 nor 8!?");
}

}  // namespace
