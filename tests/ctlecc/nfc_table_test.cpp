// The NFC table family 220, 252, 234: settings and refusals, selection, the table placements, the
// table pages byte by byte, and the read-back of the last four blocks.
#include <gtest/gtest.h>

#include "AddressParity.h"
#include "BBMgr_GMPF_NFC_IMX25_BBT.h"
#include "BBMgr_GMPF_NFC_IMX35_BBT.h"
#include "BBMgr_MPF_MECC.h"
#include "CtlEccFixture.h"
#include "ImxRs.h"

namespace {

constexpr u32 UNUSED = 0xFFFFFFFFu;
constexpr u32 N = 4096;
constexpr u32 UN = BBBlockMap::UNMAPPED;

class NfcTable : public CtlEccTest {
 protected:
  using Row = QmpRow;
  void SetUp() override {
    CtlEccTest::SetUp();
    ImageSet(32);
    Table({{0, 15, 8}, {4088, 4095, 2}});
  }
  void Table(const std::vector<Row>& rows) { QmpTable(rows); }
  BBNfcTableScheme& Nfc() { return *dynamic_cast<BBNfcTableScheme*>(scheme); }
  // Page offset of table byte t (four 512-byte areas, each followed by 16 spare bytes).
  static u32 At(u32 t) { return t + t / 512 * 16; }
  static Bytes Parity(const Bytes& page, u32 sector) {
    Bytes p(9);
    ComputeNFC_ECC(page.data() + 528 * sector, p.data());
    return p;
  }
  static Bytes Slice(const Bytes& b, u32 from, u32 n) { return Bytes(b.begin() + from, b.begin() + from + n); }
  // The blank main page as stored: FF, the descriptor and the blank sector's parity at 512..527.
  static const Bytes& MainHead() {
    static const Bytes head = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
    return head;
  }
  std::vector<u32> Selected() {
    std::vector<u32> out;
    for (u32 b = 0; b < N; ++b)
      if (fw.SectorSelGet(1, b)) out.push_back(b);
    return out;
  }
  static std::vector<u32> Run(u32 first, u32 last) {
    std::vector<u32> out;
    for (u32 b = first; b <= last; ++b) out.push_back(b);
    return out;
  }
  static std::vector<u32> Cat(std::vector<u32> a, const std::vector<u32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

// --- Settings and selection.

const char* const OFFSET_63 =
    "Invalid setting for \"Bad Block Marker Offset\": 63 is not below the end of the 64-entry bad block mark list";
const char* const OFFSET_HIGH =
    "Invalid setting for \"Bad Block Marker Offset\": 2147483648 is not below the end of the 64-entry bad block mark list";

TEST_F(NfcTable, TableSettingAndPartitionRefusals) {
  struct Case {
    u32 id;
    std::vector<Row> rows;
    std::vector<std::pair<const char*, u32>> set;
    const char* message;
    bool before_selection = true;
  } cases[] = {
      {220, {{0, 4097, 8}}, {}, "Partition End Address exceeds device size."},
      {220, {{20, 10, 1}}, {}, "Partition Start address exceeds end address."},
      {220, {{0, 9, 11}}, {}, "Partition length exceeds partition size."},
      {252, {{0, 9, 11}}, {}, "Partition length exceeds part size."},
      {234, {{0, 9, 8}, {9, 20, 2}}, {}, "Partition overlap."},
      // A used partition after an unused one overlaps the unused End 0xFFFFFFFF.
      {220, {{0, 9, 8}, {UNUSED, UNUSED, UNUSED}, {20, 30, 2}}, {}, "Partition overlap."},
      // No partition at all: no table area either.
      {220, {}, {}, "No partition in use: the partition table is empty."},
      {252, {}, {}, "No partition in use: the partition table is empty."},
      // The value chooses partitions: 0 and 1 only.
      {234, {{0, 9, 8}}, {{"BBT Enabled", 2}}, "Invalid setting for \"BBT Enabled\": 0 or 1"},
      // The marker word indexes the 64-entry mark list, whose last entry ends it.
      {220, {{0, 9, 8}}, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}, OFFSET_63, false},
      {234, {{0, 9, 8}}, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 0x80000000u}}, OFFSET_HIGH, false},
      {252, {{0, 9, 8}}, {{"Bad Block Marker Offset", 63}}, OFFSET_63, false},
  };
  for (const Case& c : cases) {
    Table(c.rows);
    for (const auto& [key, value] : c.set) fw.SetValue(key, value);
    Build(c.id);
    fw.sel_set_calls.clear();
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << c.id << " " << c.message;
    EXPECT_EQ(e.message, c.message) << c.id;
    if (c.before_selection) {
      EXPECT_TRUE(fw.sel_set_calls.empty()) << c.message;
    }
    Destroy();
    for (const auto& [key, value] : c.set) fw.ClearSetting(key);
  }
}

TEST_F(NfcTable, BbtEnabledAbsentBuildsTablesAndTheBannerSaysSo) {
  Start(220);
  EXPECT_EQ(Nfc().m_BBTEnabled, 0u);
  const std::string banner = fw.EventLog().at(1);
  EXPECT_EQ(banner.rfind("BBMgr_GMPF_NFC_BBT_ECC was built on ", 0), 0u) << banner;
  EXPECT_NE(banner.find("    Bbt-P?:0 dbg:1"), std::string::npos) << banner;
  Destroy();
  fw.SetValue("Debug Messages in Eventlog", 0);
  Start(234);
  EXPECT_EQ(fw.EventLog().back(), "BBMgr_MPF_MECC was built on Jul 12 2018 22:14:25    Bbt-P?:0 dbg:0");
  EXPECT_EQ(Nfc().m_DebugLevel, 0u);
}

TEST_F(NfcTable, Selection) {
  Table({{0, 15, 8}, {20, 30, 3}, {4088, 4095, 2}});
  Start(220);
  EXPECT_EQ(Selected(), Cat(Cat(Run(0, 7), Run(20, 22)), Run(4094, 4095)));
  Destroy();
  fw.SelectAll(1, true);
  fw.SetValue("BBT Enabled", 1);
  Start(234);
  EXPECT_EQ(Selected(), Cat(Cat(Run(0, 7), Run(20, 22)), Run(4088, 4089)));
  Destroy();
  fw.SelectAll(1, true);
  Start(252);
  EXPECT_EQ(Selected(), Cat(Cat(Run(0, 7), Run(20, 22)), Run(4092, 4095)));
}

TEST_F(NfcTable, MarkLists) {
  struct Case {
    u32 id;
    std::vector<std::pair<const char*, u32>> set;
    std::vector<u32> marked;  // entries of the 64 with code 3 (low byte)
  } cases[] = {
      {220, {}, {0}},
      {220, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 7}}, {0, 7}},
      {234, {{"Bad Block Marker Offset", 7}}, {0}},
      {252, {}, {0}},
      {252, {{"Bad Block Marker Offset", 10}}, {0, 10}},
  };
  for (const Case& c : cases) {
    for (const auto& [key, value] : c.set) fw.SetValue(key, value);
    Start(c.id);
    std::vector<u16> want(64, 0);
    for (u32 e : c.marked) want[e] = BadBlockMgr::BBMARK_LOW;
    want[63] = BadBlockMgr::BBMARK_END;
    EXPECT_EQ(scheme->HasSpecialBBmark(), 1);
    EXPECT_EQ(std::vector<u16>(scheme->GetSpecialBBmark(), scheme->GetSpecialBBmark() + 64), want) << c.id;
    Destroy();
    for (const auto& [key, value] : c.set) fw.ClearSetting(key);
  }
  // On a 16-bit bus 252 takes the offset in bytes: the word it names gets the whole-word code, and
  // a byte offset whose word is the end entry is refused.
  params.data_width = 16;
  params.main_words = 1024;
  params.spare_words = 32;
  ImageSet(32);
  fw.SetValue("Bad Block Marker Offset", 124);
  Start(252);
  std::vector<u16> want(64, 0);
  want[0] = want[62] = BadBlockMgr::BBMARK_WORD;
  want[63] = BadBlockMgr::BBMARK_END;
  EXPECT_EQ(std::vector<u16>(scheme->GetSpecialBBmark(), scheme->GetSpecialBBmark() + 64), want);
  Destroy();
  fw.SetValue("Bad Block Marker Offset", 126);
  Build(252);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, OFFSET_63);
}

// --- Placement.

TEST_F(NfcTable, Imx35TablePlacementRowsAndTheWalkBeyondThem) {
  // Table partition 4080..4095 with Length 2: a reserve of 14.
  Table({{0, 15, 8}, {4080, 4095, 2}});
  constexpr u32 E = 4095;
  struct Case {
    std::vector<u32> bad;
    u32 to_e, to_e1;
    bool fails;
  } cases[] = {
      {{}, E, E - 1, false},
      {{E - 2}, E, E - 1, false},
      {{E}, E - 1, E - 2, false},
      {{E - 1}, E, E - 2, false},
      {{E - 1, E}, E - 2, E - 3, false},
      {{E - 2, E}, E - 1, E - 3, false},
      {{E - 3, E}, E - 1, E - 2, false},
      {{E - 2, E - 1}, E, E - 3, false},
      // Beyond the listed rows: the walk, and the last four blocks hold fewer than two good ones.
      {{E - 3, E - 1}, E, E - 2, false},
      {{E - 5, E - 1}, E, E - 2, false},
      {{E - 2, E - 1, E}, E - 3, E - 4, true},
  };
  for (const Case& c : cases) {
    Start(220);
    BadLists bad;
    bad[1] = c.bad;
    fw.miscompares.clear();
    EXPECT_EQ(PowerUp(bad), 0);
    EXPECT_EQ(Translate(E)[1], c.to_e) << c.bad.size();
    EXPECT_EQ(Translate(E - 1)[1], c.to_e1) << c.bad.size();
    EXPECT_EQ(Translate(E)[0], E);
    EXPECT_EQ(fw.miscompares.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
      EXPECT_EQ(fw.miscompares[0].mask, 0x2);
      EXPECT_EQ(fw.miscompares[0].address, 0u);
      EXPECT_EQ(fw.miscompares[0].value, 1u);
      EXPECT_EQ(LogCount("Not enough blocks in partition 1 on DUT3 \n", check_log_from), 1u);
    }
    Destroy();
  }
  // A table partition of two blocks whose reserve holds its one bad block: the mirror would land
  // on the partition before it, so the socket is failed instead.
  Table({{0, 4093, 8}, {4094, 4095, 1}});
  Start(220);
  BadLists bad;
  bad[1] = {4095};
  fw.miscompares.clear();
  EXPECT_EQ(PowerUp(bad), 0);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  EXPECT_EQ(LogCount("Not enough blocks in partition 1 on DUT3 \n", check_log_from), 1u);
}

TEST_F(NfcTable, Imx35ShortPartitionAndSkipMapping) {
  Table({{0, 15, 8}, {4092, 4095, 2}});
  Start(220);
  BadLists bad;
  bad[0] = {3, 4, 4093, 4094, 4095};  // one more than the table partition's reserve
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(3)[0], 5u);
  EXPECT_EQ(Translate(2)[0], 2u);
  EXPECT_EQ(LogCount("Not enough blocks in partition 1 on DUT4 \n", check_log_from), 1u);
  // The partition table and the blocks mapped, posted after mapping.
  EXPECT_EQ(LogCount("Skt P StartB EndB Size BB", check_log_from), 4u);
  EXPECT_EQ(LogCount("  4 1 4092 4095    2    3", check_log_from), 1u);
  EXPECT_EQ(LogCount("SKT:4, Blocks mapped 3 --> 5", check_log_from), 1u);
  EXPECT_EQ(LogCount("SKT:4, Blocks mapped 4093 --> Not used", check_log_from), 1u);
  Destroy();
  Table({{0, 4096, 8}});
  fw.SetValue("BBT Enabled", 1);
  Start(220);
  EXPECT_EQ(ErrorOf([&] { PowerUp({}); }).message, "assert failed: endPart<m_dev_blocks");
}

TEST_F(NfcTable, Imx25FourTopBlocksFromTheTop) {
  struct Case {
    std::vector<u32> bad;
    std::vector<u32> top;  // logical 4095, 4094, 4093, 4092
    bool fails;
  } cases[] = {
      {{}, {4095, 4094, 4093, 4092}, false},
      {{4095}, {4094, 4093, 4092, 4091}, false},
      {{4094, 4092}, {4095, 4093, 4091, 4090}, false},
      {{4091, 4092, 4093, 4094, 4095}, {4090, 4089, 4088, 4087}, true},
  };
  for (const Case& c : cases) {
    Start(252);
    BadLists bad;
    bad[2] = c.bad;
    fw.miscompares.clear();
    console.Clear();
    EXPECT_EQ(PowerUp(bad), 0);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(Translate(4095 - k)[2], c.top[k]) << c.bad.size() << " " << k;
    if (c.bad.size() == 1) {
      EXPECT_TRUE(console.Contains("Mapped socket: 2  BB/PP-table 4092 blocks to: 4091 \n"));
    }
    ASSERT_EQ(fw.miscompares.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(fw.miscompares[0].address, 5u);
      EXPECT_EQ(fw.miscompares[0].value, 0x4444u);
      EXPECT_EQ(LogCount("Too many bad (5) blocks in part 1 on DUT2", check_log_from), 1u);
    }
    Destroy();
  }
  // A table partition that starts above n - 4: every socket is failed.
  Table({{0, 15, 8}, {4094, 4095, 1}});
  Start(252);
  fw.miscompares.clear();
  EXPECT_EQ(PowerUp({}), 0);
  EXPECT_EQ(fw.miscompares.size(), 4u);
  EXPECT_EQ(Translate(4094)[0], 4094u);
}

TEST_F(NfcTable, MeccRelocatesTheMainTableAndPutsTheMirrorBelowIt) {
  struct Case {
    std::vector<u32> bad;
    u32 main, mirror;
  } cases[] = {
      {{}, 4095, 4094},
      {{4095}, 4094, 4093},
      {{4094}, 4095, 4093},  // the mirror is never put on a bad block
      {{4095, 4094}, 4093, 4092},
  };
  for (const Case& c : cases) {
    Start(234);
    BadLists bad;
    bad[3] = c.bad;
    EXPECT_EQ(PowerUp(bad), 0);
    EXPECT_EQ(Translate(4095)[3], c.main);
    EXPECT_EQ(Translate(4094)[3], c.mirror);
    EXPECT_EQ(Translate(4093)[3], 4093u) << "the other blocks of the table partition keep their numbers";
    EXPECT_EQ(LogCount("Mapped socket: 1  BB/PP-table blocks to: 4094 ", check_log_from), c.main == 4094 ? 1u : 0u);
    Destroy();
  }
  // A table partition of one block, or one whose walk leaves it.
  for (const Row& last : {Row{4095, 4095, 1}, Row{4093, 4095, 1}}) {
    Table({{0, 15, 8}, last});
    Start(234);
    BadLists bad;
    bad[0] = {4094, 4095};
    fw.miscompares.clear();
    EXPECT_EQ(PowerUp(bad), 0);
    // A one-block table partition fails every socket; the address is each socket's bad count.
    std::vector<std::pair<u8, u32>> failures;
    for (const sim::MisCompareCall& m : fw.miscompares)
      if (m.value == 0x4444) failures.push_back({m.mask, m.address});
    const u32 count = last.start == 4095 ? 1 : 2;  // the partition's bad blocks on DUT4
    if (last.start == 4095) {
      EXPECT_EQ(failures, (std::vector<std::pair<u8, u32>>{{0x1, 1}, {0x2, 0}, {0x4, 0}, {0x8, 0}}));
    } else {
      EXPECT_EQ(failures, (std::vector<std::pair<u8, u32>>{{0x1, 2}}));
    }
    EXPECT_EQ(LogCount("Too many bad (" + std::to_string(count) + ") blocks in partition 1 on DUT4", check_log_from), 1u);
    EXPECT_EQ(LogCount("blocks in partition 1 on DUT4", check_log_from), last.start == 4095 ? 2u : 1u);
    Destroy();
  }
}

// --- Table pages.

TEST_F(NfcTable, Imx35PagesByteForByte) {
  Start(220);
  BadLists bad;
  bad[1] = {5};
  bad[2] = {2048};
  ASSERT_EQ(PowerUp(bad), 0);
  // The pages are the scheme's buffers until the next page: each is taken at once.
  const Page mirror = PageGet(4094, 0);
  const Bytes mirror0 = mirror.Of(0, 2112);
  const Page main = PageGet(4095, 0);
  EXPECT_EQ(main.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const Bytes blank = main.Of(0, 2112);
  EXPECT_EQ(Slice(blank, 512, 16), MainHead());
  EXPECT_EQ(Slice(mirror0, 512, 16),
            (Bytes{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}));
  for (u32 k = 1; k < 4; ++k) {
    EXPECT_EQ(Slice(blank, 528 * k, 519), Bytes(519, 0xFF));
    EXPECT_EQ(Slice(blank, 528 * k + 519, 9), Bytes(9, 0xFF)) << "sector " << k;
  }
  const Bytes five = main.Of(1, 2112);
  EXPECT_EQ(five[1], 0xF3);
  EXPECT_EQ(Slice(five, 519, 9), Parity(five, 0));
  const Bytes far = main.Of(2, 2112);
  EXPECT_EQ(far[528], 0xFC);
  EXPECT_EQ(Slice(far, 512, 16), MainHead()) << "sector 0 untouched";
  EXPECT_EQ(Slice(far, 528 + 519, 9), Parity(far, 1));
  EXPECT_NE(Slice(far, 528 + 519, 9), Bytes(9, 0xFF));
  // Other pages of the table blocks, and every page without tables, are the image's.
  EXPECT_EQ(PageGet(4095, 1).mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(PageGet(4095, 1).data[1], ImagePage(4095, 1));
}

TEST_F(NfcTable, InactiveSocketKeepsTheImagePage) {
  Start(220);
  ASSERT_EQ(PowerUp({}), 0);
  ActiveSocketsSet(0x7);
  const Page p = PageGet(4095, 0);
  EXPECT_EQ(p.data[3], ImagePage(4095, 0));
  EXPECT_NE(p.data[2], ImagePage(4095, 0));
}

TEST_F(NfcTable, SixteenBitBus) {
  params.data_width = 16;
  params.main_words = 1024;
  params.spare_words = 32;
  ImageSet(32);
  // 220: the words exchanged after the parity, unless option 8 says the image's order is kept.
  for (bool option : {false, true}) {
    fw.SetOption(8, option);
    Start(220);
    ASSERT_EQ(PowerUp({}), 0);
    const Bytes b = PageGet(4095, 0).Of(0, 2112);
    EXPECT_EQ(Slice(b, 512, 2), option ? (Bytes{0x42, 0x62}) : (Bytes{0x62, 0x42}));
    EXPECT_EQ(Slice(b, 518, 2), option ? (Bytes{0xFF, 0xC8}) : (Bytes{0xC8, 0xFF}));
    Destroy();
  }
  // 252: exchanged before the parity, which is that of the exchanged bytes, stored as computed.
  Start(252);
  ASSERT_EQ(PowerUp({}), 0);
  const Bytes b = PageGet(4095, 0).Of(0, 2112);
  EXPECT_EQ(Slice(b, 512, 4), (Bytes{0x62, 0x42, 0x30, 0x74}));
  EXPECT_EQ(Slice(b, 519, 9), Parity(b, 0));
}

TEST_F(NfcTable, Imx25PagesEncodeOnlyTheSectorsWithBlocks) {
  Start(252);
  BadLists bad;
  bad[0] = {2048};
  ASSERT_EQ(PowerUp(bad), 0);
  const Page main = PageGet(4095, 0);
  const Bytes b = main.Of(0, 2112);
  EXPECT_EQ(b[528], 0xFC);
  EXPECT_EQ(Slice(b, 528 + 519, 9), Parity(b, 1));
  EXPECT_EQ(Slice(b, 1056, 1056), Bytes(1056, 0xFF)) << "sectors 2 and 3 not encoded";
  EXPECT_EQ(Slice(main.Of(1, 2112), 512, 16), MainHead());
  // Pages from 1 on are blank.
  const Page upper = PageGet(4094, 3);
  EXPECT_EQ(upper.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(upper.Of(0, 2112), Bytes(2112, 0xFF));
  Destroy();
  // A 2,048-block device: sector 0 only.
  params.dev_blocks = 2048;
  params.img_blocks = 2048;
  Table({{0, 15, 8}, {2040, 2047, 2}});
  ImageSet(32);
  Start(252);
  bad[0] = {7};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Slice(PageGet(2047, 0).Of(0, 2112), 528, 1584), Bytes(1584, 0xFF));
}

TEST(MeccCode, KnownAnswersAtAnOffset) {
  struct Case {
    u32 byte;
    u8 value;
    std::vector<u8> code;
  } cases[] = {
      {0, 0x00, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0, 0x01, {0xFF, 0xFF, 0xF0, 0x00}},
      {300, 0x20, {0xF6, 0x9A, 0xF9, 0x65}},
  };
  for (const Case& c : cases) {
    std::vector<u8> page(1056, 0xFF);
    std::fill(page.begin() + 528, page.begin() + 1040, 0x00);
    page[528 + c.byte] = c.value;
    std::vector<u8> code(4);
    BBMgr_MPF_MECC::ComputeECC_V1(page.data(), code.data(), 528);
    EXPECT_EQ(code, c.code) << c.byte;
  }
}

TEST_F(NfcTable, MeccPagesCarryTheHammingCodeOfSectorsZeroAndOne) {
  Start(234);
  BadLists bad;
  bad[1] = {2100};
  ASSERT_EQ(PowerUp(bad), 0);
  const Bytes mirror = PageGet(4094, 0).Of(0, 2112);
  EXPECT_EQ(Slice(mirror, 512, 16), (Bytes{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x9A,
                                           0xEB, 0x9B, 0x35}));
  const Page main = PageGet(4095, 0);
  const Bytes blank = main.Of(0, 2112);
  // Sector 0's spare as stored for the blank table, its first four code bytes replaced by the
  // Hamming code (FF FF FF FF over an all-FF area).
  EXPECT_EQ(Slice(blank, 512, 16), (Bytes{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF5, 0xD9,
                                          0x62, 0xB7, 0xEB}));
  EXPECT_EQ(Slice(blank, 1040, 16), Bytes(16, 0xFF));
  const Bytes b = main.Of(1, 2112);
  EXPECT_EQ(b[541], 0xFC);  // table byte 525
  EXPECT_EQ(Slice(b, 519, 4), Slice(blank, 519, 4));
  const u32 code = ecc_parity::PackedCode(ecc_parity::COMPUTE_ECC_V1, b.data() + 528, 512);
  EXPECT_EQ(Slice(b, 1047, 4), (Bytes{u8(code), u8(code >> 8), u8(code >> 16), u8(code >> 24)}));
  EXPECT_NE(Slice(b, 1047, 4), Bytes(4, 0xFF));
  EXPECT_EQ(Slice(b, 1056, 1056), Bytes(1056, 0xFF));
  EXPECT_EQ(LogCount("PageDataGet Blk:4095 P:0 S:2112 BBT-enabled? 0"), 1u);
}

// --- Read-back.

TEST_F(NfcTable, ReadBackOfTwoTablesAndTwoBlankSockets) {
  for (u32 id : {220u, 252u, 234u}) {
    Start(id);
    EXPECT_EQ(Translate(4093), (Phys{4093, 4093, 4093, 4093})) << "maps stand for the blocks before any power-up";
    BadLists bad;
    bad[0] = {9};
    bad[1] = {2050, 4095};
    ASSERT_EQ(PowerUp(bad), 0);
    Cells read = CellsOf(PageGet(4095, 0));
    // Blocks 8..11 as 11, 00, 01, 10: only the pair of 00 is a bad block.
    read[0][2] = 0x93;
    const Cells mirror = CellsOf(PageGet(4094, 0));
    read[2] = mirror[2];  // a mirror page is no table
    read[3] = ErasedCells()[3];

    EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
    EXPECT_EQ(Translate(4095), (Phys{4095, 4095, 4095, 4095})) << "maps stand for the blocks read";
    int block = -1, page = -1;
    EXPECT_EQ(scheme->BB_TableQueryPage(3, block, page), 1);
    EXPECT_EQ(block, 4095);
    EXPECT_EQ(scheme->BB_TableQueryPage(4, block, page), 0);
    Cells erased = ErasedCells();
    EXPECT_EQ(Analyze(0, erased), 1);
    EXPECT_EQ(Analyze(3, read), 1);
    fw.miscompares.clear();
    const size_t from = fw.EventLog().size();
    std::vector<u8> map(N, 0);
    ASSERT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1) << id;
    EXPECT_EQ(map[9], 0x1);
    EXPECT_EQ(map[10] | map[11], 0x0);
    EXPECT_EQ(map[2050], 0x2);
    EXPECT_EQ(map[4095], 0x0) << "a table does not mark the block it lies in";
    ASSERT_EQ(fw.miscompares.size(), 2u) << id;
    EXPECT_EQ(fw.miscompares[0].mask, 0x4);
    EXPECT_EQ(fw.miscompares[1].mask, 0x8);
    EXPECT_EQ(fw.miscompares[0].address, 0x4242u);
    EXPECT_EQ(fw.miscompares[0].value, 1u);
    EXPECT_EQ(LogCount("Fresh and Reprogram devices are mixed 3", from), 2u);

    // The next devices: what the earlier ones held counts for nothing.
    scheme->BB_InitialHandleBBMark();
    EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0);
    Cells one = ErasedCells();
    one[1] = read[1];
    EXPECT_EQ(Analyze(3, one), 1);
    fw.miscompares.clear();
    EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
    EXPECT_EQ(fw.miscompares.size(), 3u) << id;
    Destroy();
  }
}

TEST_F(NfcTable, ReadBackTableMarkingItsOwnBlock) {
  struct Case {
    u32 id;
    u32 level;
    bool changes;
    bool selected;
    u32 block;  // the logical block selected or left
  } cases[] = {
      {220, 1, true, false, 4095}, {220, 2, true, true, 4095}, {234, 0, false, false, 4095},
      {234, 1, true, true, 4095},  {252, 1, true, true, 4093},
  };
  for (const Case& c : cases) {
    fw.SetValue("Debug Messages in Eventlog", c.level);
    Start(c.id);
    BadLists bad;
    bad[0] = {4093};  // the table lies in 4093's page read as index 1
    ASSERT_EQ(PowerUp(bad), 0);
    Cells read = CellsOf(PageGet(4095, 0));
    scheme->BB_InitialHandleBBMark();
    fw.sel_set_calls.clear();
    EXPECT_EQ(Analyze(1, read), 1);
    std::vector<std::pair<u32, bool>> calls;
    for (const sim::SectorSelSetCall& call : fw.sel_set_calls) calls.push_back({call.sector, call.selected});
    if (c.changes) {
      EXPECT_EQ(calls, (std::vector<std::pair<u32, bool>>{{c.block, c.selected}, {c.block, c.selected}})) << c.id;
    } else {
      EXPECT_TRUE(calls.empty()) << c.id;
    }
    Destroy();
  }
}

// --- The rest of the interface.

TEST_F(NfcTable, TranslationRangeAndPreProgrammedBlock) {
  for (u32 id : {220u, 252u, 234u}) {
    Start(id);
    ASSERT_EQ(PowerUp({}), 0);
    EXPECT_EQ(scheme->NumBlocksProgGet(), N);
    EXPECT_EQ(scheme->NumBlocksReadGet(), N);
    EXPECT_EQ(ErrorOf([&] { Translate(N); }).message, "Wrong Block # Passed In");
    EXPECT_EQ(scheme->GetNumBlocksPreProg(), id == 252 ? 0 : 1);
    Phys phys{};
    EXPECT_EQ(scheme->GetPreProgBlock(7, phys.data()), int(N - 1));
    EXPECT_EQ(phys, (Phys{N - 1, N - 1, N - 1, N - 1}));
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 4);
    Destroy();
  }
}

}  // namespace
