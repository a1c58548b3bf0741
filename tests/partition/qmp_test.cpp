// The QMP master (scheme 26) and the generic partition scheme (116): the operator's table and its
// refusals, the program selection, the per-socket maps, socket failures and the mark lists.
#include <gtest/gtest.h>

#include "BBMgr_GenericMPF.h"
#include "BBMgr_QualcommMPF.h"
#include "PartitionFixture.h"

namespace {

class Qmp : public PartitionTest {
 protected:
  // Scheme `id` initialised on the table, powered up with `bad`; BadBlocksReadNotify's result.
  int Mapped(u32 id, const std::vector<Slot>& rows, const BadLists& bad) {
    TableSet(rows);
    Start(id);
    return PowerUp(bad);
  }
};

// --- Program selection, style (a): the blocks outside the image parts leave, slot by slot from the
// last down, each range from its highest block; 16 updates.

TEST_F(Qmp, SelectionLeavesOutTheBlocksOutsideTheImageParts) {
  struct Row {
    const char* name;
    std::vector<Slot> rows;
    std::vector<SelRun> removed;
  } rows[] = {
      // Two partitions: the device's tail after the last image part, then partition 1's reserve.
      {"example", {{0, 99, 90}, {100, 4095, 3900}}, {{4095, 4000, false}, {99, 90, false}}},
      {"gaps before, between and after",
       {{10, 19, 5}, {30, 39, 10}, {50, 59, 8}},
       {{4095, 58, false}, {49, 40, false}, {29, 15, false}, {9, 0, false}}},
      // Slot 16 in use and its image part reaching the device's end: nothing after it.
      {"slot 16 at the end",
       {{0, 99, 100}, {100, 199, 100}, {200, 299, 100}, {300, 399, 100}, {400, 499, 100}, {500, 599, 100},
        {600, 699, 100}, {700, 799, 100}, {800, 899, 100}, {900, 999, 100}, {1000, 1099, 100}, {1100, 1199, 100},
        {1200, 1299, 100}, {1300, 1399, 100}, {1400, 1499, 100}, {1500, 4095, 2596}},
       {}},
      {"slot 16 short of the end",
       {{0, 99, 100}, {100, 199, 100}, {200, 299, 100}, {300, 399, 100}, {400, 499, 100}, {500, 599, 100},
        {600, 699, 100}, {700, 799, 100}, {800, 899, 100}, {900, 999, 100}, {1000, 1099, 100}, {1100, 1199, 100},
        {1200, 1299, 100}, {1300, 1399, 100}, {1400, 1499, 100}, {1500, 4095, 2000}},
       {{4095, 3500, false}}},
  };
  for (const Row& row : rows) {
    TableSet(row.rows);
    Build(26);
    fw.sel_set_calls.clear();
    fw.sel_update_calls = 0;
    scheme->Initialize();
    EXPECT_EQ(SelRuns(), row.removed) << row.name;
    EXPECT_EQ(fw.sel_update_calls, 16u) << row.name;
    Destroy();
  }
}

// --- Maps: each partition skip-mapped per socket from its own Start.

TEST_F(Qmp, MapsEachPartitionOnTheSocketsGoodBlocksFromItsStart) {
  const std::vector<Slot> table = {{0, 99, 90}, {100, 199, 95}, {300, 4095, 3000}};
  BadLists bad;
  bad[0] = {5, 6};                // a run inside partition 1
  bad[1] = {99, 100, 101, 102};   // at partition 1's end and at partition 2's start
  bad[2] = {250, 260, 4095};      // outside every partition, and the device's last block
  bad[3] = {110, 111, 112, 113, 114};  // exactly partition 2's reserve
  ASSERT_EQ(Mapped(26, table, bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(MapOf(0, 0, 9), (std::vector<u32>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11}));
  EXPECT_EQ(MapOf(0, 89, 99), Run(91, 101)) << "the reserve's logical blocks are mapped too";
  EXPECT_EQ(MapOf(0, 100, 102), Run(100, 102)) << "each partition counts from its own Start";
  EXPECT_EQ(MapOf(1, 97, 99), (std::vector<u32>{97, 98, 103})) << "a run at End is stepped over whole";
  EXPECT_EQ(MapOf(1, 100, 101), (std::vector<u32>{103, 104}));
  EXPECT_EQ(MapOf(2, 199, 201), (std::vector<u32>{199, UNUSED, UNUSED})) << "between partitions: unmapped";
  EXPECT_EQ(MapOf(2, 300, 301), (std::vector<u32>{300, 301})) << "bad blocks below Start are not stepped over";
  EXPECT_EQ(MapOf(2, 4094, 4095), (std::vector<u32>{4094, UNUSED})) << "the last block walks past the device";
  EXPECT_EQ(MapOf(3, 109, 110), (std::vector<u32>{109, 115}));
  EXPECT_EQ(MapOf(3, 194, 199), (std::vector<u32>{199, 200, 201, 202, 203, 204}))
      << "the image part ends on the partition's last good block, the reserve's logical blocks beyond it";
  EXPECT_EQ(Translate(4096 + 10), (Phys{UNUSED, UNUSED, UNUSED, UNUSED})) << "outside the map";
}

// A socket with one bad block more than a partition's reserve is failed alone, with the SKT wording.
TEST_F(Qmp, ShortSocketIsFailedAndTheOthersGoOn) {
  BadLists bad;
  for (u32 b = 10; b < 21; ++b) bad[0].push_back(b);  // 11 in partition 1, reserve 10
  for (u32 b = 10; b < 20; ++b) bad[1].push_back(b);  // exactly the reserve
  bad[2] = {150, 151, 152};                            // partition 2, reserve 2
  ASSERT_EQ(Mapped(26, {{0, 99, 90}, {100, 199, 98}}, bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 0 on SKT 4 \n",
                                                  "Not enough blocks in partition 1 on SKT 2 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 0x1);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(fw.miscompares[1].mask, 0x4);
  EXPECT_EQ(Translate(89)[1], 99u) << "exactly the reserve fits";
  EXPECT_EQ(Translate(89)[0], 100u) << "the failed socket's map is still built";
}

// The firmware ending the job on a socket failure ends the power-up as the base check does.
TEST_F(Qmp, FalseAnswerToASocketFailureEndsThePowerUp) {
  BadLists bad;
  for (u32 b = 10; b < 21; ++b) bad[2].push_back(b);
  TableSet({{0, 99, 90}});
  Start(26);
  fw.miscompare_answer = false;
  EXPECT_NE(PowerUp(bad), 0);
  EXPECT_EQ(fw.miscompares.size(), 1u);
}

// --- Refusals at Initialize: error 553 before the selection is touched.

struct RefusalRow {
  const char* name;
  std::vector<Slot> rows;
  const char* message;
};

const RefusalRow QMP_REFUSALS[] = {
    {"End at the device's end", {{0, 99, 90}, {100, 4096, 10}}, "Partition End Address exceeds device size."},
    {"used after unused",
     {{0, 99, 90}, {UNUSED, UNUSED, UNUSED}, {200, 299, 10}},
     "Partition in use after an unused one: QMP Partition 3 Start"},
    {"End below Start", {{0, 99, 90}, {200, 150, 10}}, "Partition Start address exceeds end address."},
    {"Length above size", {{0, 99, 101}}, "Partition length exceeds partition size."},
    {"overlap", {{0, 99, 90}, {99, 199, 10}}, "Partition overlap."},
};

class QmpRefusals : public Qmp, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(QmpRefusals, BeforeAnySelection) {
  for (u32 id : {26u, 116u}) {
    TableSet(GetParam().rows);
    Build(id);
    const sim::FirmwareError e = InitError();
    EXPECT_EQ(e.code, EXC_CONFIG) << id;
    EXPECT_EQ(e.message, GetParam().message) << id;
    Destroy();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, QmpRefusals, ::testing::ValuesIn(QMP_REFUSALS),
                         [](const ::testing::TestParamInfo<RefusalRow>& i) {
                           std::string n = i.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST_F(Qmp, EveryPartitionKeyIsRequiredAndReadInOrder) {
  TableSet({{0, 99, 90}});
  fw.ClearSetting("QMP Partition 7 End");
  Build(26);
  const sim::FirmwareError e = InitError();
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Missing parameter: QMP Partition 7 End");
}

TEST_F(Qmp, EndUnusedPassesTheDeviceCheckAndStopsTheMapping) {
  TableSet({{0, 99, 90}, {100, UNUSED, 10}});
  Start(26);
  const sim::FirmwareError e = ErrorOf([&] { PowerUp(BadLists()); });
  EXPECT_EQ(e.code, EXC_ASSERT);
  EXPECT_EQ(e.message, "assert failed: endPart<m_dev_blocks");
}

TEST_F(Qmp, PageSizeAndBusWidth) {
  struct Row {
    u32 main_words;
    u32 spare_words;
    u8 width;
    const char* message;  // null: accepted
  } rows[] = {
      {512, 16, 8, nullptr}, {2048, 64, 8, nullptr}, {1024, 32, 8, "Page Size is not supported"},
      {1024, 32, 16, nullptr}, {2048, 64, 32, "device data width specified niether 16 nor 8!?"},
  };
  for (const Row& row : rows) {
    params.main_words = row.main_words;
    params.spare_words = row.spare_words;
    params.data_width = row.width;
    TableSet({{0, 99, 90}});
    Build(26);
    if (row.message) {
      const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
      EXPECT_EQ(e.message, row.message) << row.main_words;
      EXPECT_EQ(scheme->HasSpecialBBmark(), 0) << "no list after a refusal";
    } else {
      scheme->Initialize();
      EXPECT_EQ(scheme->HasSpecialBBmark(), 1) << row.main_words;
    }
    Destroy();
  }
}

// --- The QMP mark list: one entry per spare byte, the end code last.

TEST_F(Qmp, MarkListFromTheMarkSettings) {
  using M = BadBlockMgr::BB_MARK_CODE_E;
  struct Row {
    const char* name;
    u32 main_words;
    u32 spare_words;
    u8 width;
    u32 valid, offset, masks;
    std::vector<u16> list;
  } rows[] = {
      {"x8 small page", 512, 16, 8, 0, 0, 0, Marks(16, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {"x8 large page", 2048, 64, 8, 0, 9, 0, Marks(64, {{0, M::BBMARK_LOW}})},
      {"x8 marker word", 2048, 64, 8, 1, 9, 2, Marks(64, {{0, M::BBMARK_LOW}, {9, M::BBMARK_LOW}})},
      {"x8 marker word 62", 2048, 64, 8, 1, 62, 0, Marks(64, {{0, M::BBMARK_LOW}, {62, M::BBMARK_LOW}})},
      {"x16 small page, masks 2", 256, 8, 16, 1, 3, 2,
       Marks(16, {{0, M::BBMARK_HIGH}, {3, M::BBMARK_HIGH}, {5, M::BBMARK_HIGH}})},
      {"x16 masks 1", 1024, 32, 16, 1, 3, 1, Marks(64, {{0, M::BBMARK_LOW}, {3, M::BBMARK_LOW}})},
      {"x16 masks ignored without the marker", 1024, 32, 16, 0, 3, 2, Marks(64, {{0, M::BBMARK_WORD}})},
      {"x16 masks 7 keeps the whole word", 1024, 32, 16, 1, 3, 7, Marks(64, {{0, M::BBMARK_WORD}, {3, M::BBMARK_WORD}})},
  };
  for (const Row& row : rows) {
    params.main_words = row.main_words;
    params.spare_words = row.spare_words;
    params.data_width = row.width;
    fw.SetValue("Special BB Mark Valid", row.valid);
    fw.SetValue("Bad Block Marker Offset", row.offset);
    fw.SetValue("Bad Block Mark Masks", row.masks);
    TableSet({{0, 99, 90}});
    Start(26);
    EXPECT_EQ(MarkList(), row.list) << row.name;
    Destroy();
  }
}

// A marker word at or past the end entry would overwrite the end code: refused, no list taken.
TEST_F(Qmp, MarkerWordAtTheEndEntryIsRefused) {
  fw.SetValue("Special BB Mark Valid", 1);
  fw.SetValue("Bad Block Marker Offset", 63);
  TableSet({{0, 99, 90}});
  Build(26);
  const u32 allocations = fw.alloc_calls;
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_NE(e.message.find("\"Bad Block Marker Offset\""), std::string::npos) << e.message;
  EXPECT_EQ(fw.alloc_calls - allocations, 9u) << "the lists and the maps, no mark list";
  EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
  // Without "Special BB Mark Valid" the offset is not used and not checked.
  Destroy();
  fw.SetValue("Special BB Mark Valid", 0);
  Start(26);
  EXPECT_EQ(MarkList(), Marks(64, {{0, BadBlockMgr::BBMARK_LOW}}));
}

TEST_F(Qmp, NoMemoryForTheMapsOrTheListIsRefused) {
  for (int n : {5, 8, 9}) {  // after the base's five lists: the first map, the last map, the mark list
    TableSet({{0, 99, 90}});
    Build(26);
    fw.FailAllocationAfter(n);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    fw.FailAllocationAfter(-1);
    EXPECT_EQ(e.code, EXC_CONFIG) << n;
    EXPECT_EQ(scheme->HasSpecialBBmark(), 0) << n;
    Destroy();
  }
}

// A second Initialize reads the table and sets the selection again, keeping maps and list.
TEST_F(Qmp, SecondInitializeKeepsMapsAndList) {
  TableSet({{0, 99, 90}});
  Start(26);
  const u16* list = scheme->GetSpecialBBmark();
  const size_t live = fw.LiveAllocations();
  TableSet({{0, 49, 40}});
  fw.SetValue("Special BB Mark Valid", 1);
  fw.SetValue("Bad Block Marker Offset", 7);
  fw.sel_set_calls.clear();
  scheme->Initialize();
  EXPECT_EQ(fw.LiveAllocations(), live);
  EXPECT_EQ(scheme->GetSpecialBBmark(), list);
  EXPECT_EQ(MarkList(), Marks(64, {{0, BadBlockMgr::BBMARK_LOW}})) << "the mark settings are not read again";
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{4095, 40, false}}));
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(MapOf(0, 48, 50), (std::vector<u32>{48, 49, UNUSED}));
}

// --- Page data: the image page; a socket whose map has no block gets none.

TEST_F(Qmp, UnmappedSocketGetsNoPageData) {
  params.img_blocks = 8;
  std::vector<u8> image(size_t(8) * 64 * 2112, 0x5A);
  ImagePageInfo info = Window(image, 0);
  TableSet({{0, 5, 4}});
  Start(26);
  BadLists bad;
  bad[1] = {5};
  bad[3] = {1, 2};
  ASSERT_EQ(PowerUp(bad), 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(2, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], image.data() + (2 * 64 + 3) * 2112);
  scheme->PageDataGet(6, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], nullptr) << "block 6 lies in no partition";
}

// --- The object: scratch memory, host memory, destructor lines.

TEST_F(Qmp, ObjectsFitTheScratchMemoryAndSayGoodbye) {
  EXPECT_LT(sizeof(BBMgr_QualcommMPF), 2048u);
  EXPECT_LT(sizeof(BBMgr_GenericMPF), 2048u);
  struct Row {
    u32 id;
    const char* name;
    const char* dtor;
  } rows[] = {
      {26, "Qualcomm Multiple Partition style", "BBMgr_QualcommMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
      {116, "Generic Multiple Partition", "BBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\n"},
  };
  for (const Row& row : rows) {
    TableSet({{0, 99, 90}});
    fw.ClearEventLog();
    Start(row.id);
    EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + row.name);
    EXPECT_NE(dynamic_cast<BBMgr_Qualcomm*>(scheme), nullptr);
    PowerUp(BadLists());
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), std::string(row.dtor) + "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n") << row.id;
    EXPECT_EQ(fw.LiveAllocations(), 0u) << row.id;
  }
}

// --- Scheme 116: only the image parts selected.

TEST_F(Qmp, GenericSelectsOnlyTheImageParts) {
  TableSet({{0, 9, 8}, {20, 29, 5}});
  Build(116);
  fw.sel_set_calls.clear();
  fw.sel_update_calls = 0;
  fw.ClearEventLog();
  scheme->Initialize();
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 4095, false}, {0, 7, true}, {20, 24, true}}));
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(fw.EventLog().at(0).rfind("Generic Multiple Partition was built on ", 0), 0u);

  BadLists bad;
  bad[0] = {3, 4};
  bad[1] = {3, 4, 5};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(0, 3, 9), Run(5, 11));
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 0 on DUT3 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
}

TEST_F(Qmp, GenericStartChecksFollowEveryEndCheck) {
  struct Row {
    const char* name;
    std::vector<Slot> rows;
    const char* message;  // null: accepted
  } rows[] = {
      {"Start past the device", {{4097, UNUSED, 0}}, "Partition Start Address is invalid value."},
      {"Start + Length past the device", {{4000, UNUSED, 97}}, "Partition Length is invalid value."},
      {"an End anywhere comes first", {{4097, UNUSED, 0}, {100, 4096, 1}}, "Partition End Address exceeds device size."},
      {"Start at the device with Length 0", {{4096, UNUSED, 0}}, nullptr},
      {"Start + Length at the device", {{4000, 4095, 96}}, nullptr},
  };
  for (const Row& row : rows) {
    TableSet(row.rows);
    Build(116);
    if (row.message) {
      EXPECT_EQ(InitError().message, row.message) << row.name;
    } else {
      fw.sel_set_calls.clear();
      scheme->Initialize();
      EXPECT_EQ(SelRuns().size(), row.rows[0].length ? 2u : 1u) << row.name;
    }
    Destroy();
  }
}

TEST_F(Qmp, GenericMarkListOnlyOnSmallPages) {
  using M = BadBlockMgr::BB_MARK_CODE_E;
  struct Row {
    u32 main_words;
    u32 spare_words;
    u8 width;
    int has;
    std::vector<u16> list;
  } rows[] = {
      {2048, 64, 8, 0, Marks(7, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {512, 16, 8, 1, Marks(7, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {256, 8, 16, 1, Marks(7, {{0, M::BBMARK_WORD}, {5, M::BBMARK_WORD}})},
  };
  for (const Row& row : rows) {
    params.main_words = row.main_words;
    params.spare_words = row.spare_words;
    params.data_width = row.width;
    TableSet({{0, 99, 90}});
    Start(116);
    EXPECT_EQ(scheme->HasSpecialBBmark(), row.has) << row.main_words;
    EXPECT_EQ(MarkList(), row.list) << row.main_words;
    Destroy();
  }
  // No memory for the list: no list and no error.
  params = PartParams();
  params.main_words = 512;
  params.spare_words = 16;
  TableSet({{0, 99, 90}});
  Build(116);
  fw.FailAllocationAfter(9);
  scheme->Initialize();
  fw.FailAllocationAfter(-1);
  EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
}

}  // namespace
