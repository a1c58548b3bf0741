// The QMP v2.1 schemes (115, 266, 182): the partition count and data offset, the shifted
// selection and mapping, 182's partition 0 and block 7, and the mark lists.
#include <gtest/gtest.h>

#include "PartitionFixture.h"

namespace {

constexpr u32 BLOCK_BYTES = 64 * 2112;

class V21 : public PartitionTest {
 protected:
  void TableWithOffset(const std::vector<Slot>& rows, u32 offset_blocks) {
    TablesFor(TABLE_V21, rows);
    fw.SetValue("QMP Data Offset", offset_blocks * BLOCK_BYTES);
  }
};

// One partition, Start 0, End 99, Length 90, D = 2: image blocks 2 to 91 selected, on device blocks
// 0 to 89 without bad blocks; image blocks 0, 1 and 92 up deselected.
TEST_F(V21, DataOffsetShiftsSelectionAndMapping) {
  for (u32 id : {115u, 266u, 182u}) {
    TableWithOffset({{0, 99, 90}}, 2);
    Build(id);
    fw.sel_set_calls.clear();
    fw.sel_update_calls = 0;
    scheme->Initialize();
    EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 1, false}, {0, 1, false}, {92, 4095, false}})) << id;
    EXPECT_EQ(fw.sel_update_calls, 1u);
    ASSERT_EQ(PowerUp(BadLists()), 0);
    EXPECT_EQ(MapOf(0, 2, 91), Run(0, 89)) << id;
    Destroy();
  }
}

TEST_F(V21, CountAndOffsetRefusals) {
  struct Row {
    const char* name;
    u32 count;
    u32 offset;
    const char* message;
  } rows[] = {
      {"no partition", 0, 0, "Image Error: Number of Partitions set to 0."},
      {"one page of offset", 1, 2112, "This algorithm only supports data beginning at a block offset."},
  };
  for (const Row& r : rows) {
    TablesFor(TABLE_V21, {{0, 99, 90}});
    fw.SetValue("QMP Max Partitions", r.count);
    fw.SetValue("QMP Data Offset", r.offset);
    Build(115);
    EXPECT_EQ(InitError().message, r.message) << r.name;
    Destroy();
  }
  // Two partitions read the keys of slots 0 and 1, never 2.
  TablesFor(TABLE_V21, {{0, 99, 90}, {100, 199, 90}});
  fw.ClearSetting("QMP Partition 2 Start");
  Start(115);
  Destroy();
  fw.ClearSetting("QMP Partition 1 End");
  Build(115);
  EXPECT_EQ(InitError().message, "Missing parameter: QMP Partition 1 End");
}

// An offset larger than a partition's reserve would select blocks its pass never maps.
TEST_F(V21, OffsetBeyondAReserveIsRefused) {
  struct Row {
    u32 id;
    std::vector<Slot> rows;
    u32 offset;
    bool refused;
  } rows[] = {
      {115, {{0, 99, 90}, {100, 199, 95}}, 5, false},
      {115, {{0, 99, 90}, {100, 199, 95}}, 6, true},
      // 182's partition 0 never maps its last block.
      {182, {{0, 99, 90}, {100, 199, 90}}, 9, false},
      {182, {{0, 99, 90}, {100, 199, 90}}, 10, true},
  };
  for (const Row& r : rows) {
    TableWithOffset(r.rows, r.offset);
    Build(r.id);
    if (r.refused) {
      const sim::FirmwareError e = InitError();
      EXPECT_EQ(e.code, EXC_CONFIG);
      EXPECT_EQ(e.message.rfind("QMP Data Offset (" + std::to_string(r.offset) + " blocks) exceeds the reserve", 0),
                0u)
          << e.message;
    } else {
      scheme->Initialize();
    }
    Destroy();
  }
}

// A bad block in [Start - D, Start): 115 passes it over, 182 steps over it.
TEST_F(V21, WalkBelowStart115And182) {
  struct Row {
    u32 id;
    std::vector<u32> map;  // logical 50 .. 54
    const char* line;      // null: none
  } rows[] = {
      {115, {48, 49, 50, 51, 52}, nullptr},
      {182, {48, 50, 51, 52, 53}, nullptr},
  };
  for (const Row& r : rows) {
    TableWithOffset({{0, 49, 40}, {50, 99, 40}}, 2);
    Start(r.id);
    BadLists bad;
    bad[1] = {49};
    ASSERT_EQ(PowerUp(bad), 0);
    EXPECT_EQ(MapOf(1, 50, 54), r.map) << r.id;
    EXPECT_EQ(MapOf(0, 52, 53), (std::vector<u32>{50, 51})) << r.id;
    EXPECT_TRUE(fw.miscompares.empty()) << r.id;
    Destroy();
  }
}

// 182's walk from Start - D uses up the reserve with a bad block below Start: the socket whose image
// part would land in the next partition is short.
TEST_F(V21, WalkFromBelowStartThatPushesPastEndFailsTheSocket) {
  TableWithOffset({{0, 49, 40}, {50, 99, 48}, {100, 199, 50}}, 2);
  BadLists bad;
  bad[1] = {49, 60, 61};  // one below Start, the reserve (2) in the partition
  Start(182);
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 1 on DUT3 \n"}));
  Destroy();
  Start(115);
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(CheckLog().empty()) << "115 does not step over the block below Start";
  EXPECT_EQ(Translate(99)[1], 99u);
}

TEST_F(V21, Partition0OneToOneAndBlock7) {
  TableWithOffset({{0, 9, 5}, {10, 49, 30}, {50, 99, 30}}, 0);
  Start(182);
  BadLists bad;
  bad[0] = {3};
  bad[2] = {7, 12};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(0, 0, 9), (std::vector<u32>{0, 1, 2, UNUSED, 4, 5, 6, 7, 8, UNUSED}));
  EXPECT_EQ(MapOf(2, 6, 8), (std::vector<u32>{6, UNUSED, 8}));
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Block#7 is bad on DUT2 \n", "Block#7 is bad on DUT2 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x4);
  EXPECT_EQ(MapOf(2, 12, 13), (std::vector<u32>{13, 14}));
  // A page of a block left out on one socket: that socket gets none.
  std::vector<u8> bytes(size_t(4) * BLOCK_BYTES, 0x42);
  ImagePageInfo info = Window(bytes, 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(3, 9, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  EXPECT_EQ(data[0], nullptr);
  EXPECT_EQ(data[1], bytes.data() + (3 * 64 + 9) * 2112);
  EXPECT_EQ(scheme->BBMDisturbBlankCheck(), 1);
}

TEST_F(V21, MarkListByPosition) {
  using M = BadBlockMgr::BB_MARK_CODE_E;
  struct Row {
    u32 id;
    u8 width;
    u32 position;  // UNUSED: absent
    std::vector<u16> list;
  } rows[] = {
      {115, 8, 5, Marks(64, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {115, 8, UNUSED, Marks(64, {{0, M::BBMARK_LOW}})},
      {115, 16, 10, Marks(64, {{0, M::BBMARK_WORD}, {5, M::BBMARK_WORD}})},
      {182, 16, 10, Marks(64, {{0, M::BBMARK_WORD}, {10, M::BBMARK_WORD}})},
      {115, 16, 125, Marks(64, {{0, M::BBMARK_WORD}, {62, M::BBMARK_WORD}})},
  };
  for (const Row& r : rows) {
    params.data_width = r.width;
    params.main_words = r.width == 8 ? 2048 : 1024;
    params.spare_words = r.width == 8 ? 64 : 32;
    if (r.position == UNUSED)
      fw.ClearSetting("BB Mark position");
    else
      fw.SetValue("BB Mark position", r.position);
    TableWithOffset({{0, 99, 90}}, 0);
    Start(r.id);
    EXPECT_EQ(MarkList(), r.list) << r.id << " " << r.position;
    Destroy();
  }
  // A position at the end entry would overwrite the end code.
  for (u32 id : {115u, 182u}) {
    fw.SetValue("BB Mark position", id == 115 ? 126 : 63);
    Build(id);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_NE(e.message.find("\"BB Mark position\""), std::string::npos) << e.message;
    EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
    Destroy();
  }
}

// Slots beyond the 28 of the object live in host memory; a second Initialize gives them back.
TEST_F(V21, ManyPartitionsInHostMemoryAreNotLeaked) {
  std::vector<Slot> rows;
  for (u32 i = 0; i < 40; ++i) rows.push_back({i * 100, i * 100 + 99, 90});
  TableWithOffset(rows, 0);
  Start(115);
  const size_t live = fw.LiveAllocations();
  scheme->Initialize();
  EXPECT_EQ(fw.LiveAllocations(), live);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(Translate(3950)[2], 3950u);
}

}  // namespace
