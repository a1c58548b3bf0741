// The SMP schemes: partitions in pages (66), the special pair range (215), the boot copies of
// image block 0 (120) and the partition-0 reserve kept (149).
#include <gtest/gtest.h>

#include "PartitionFixture.h"

namespace {

class Smp : public PartitionTest {
 protected:
  // The table in pages as the operator writes it.
  void PagesSet(const std::vector<Slot>& rows, u32 count) {
    fw.SetValue("SMP Partition Number", count);
    TableSet(rows, "SMP Partition ", 1, u32(rows.size()));
  }
  void ImageOfBlocks(u32 blocks) {
    image.resize(size_t(blocks) * 64 * 2112);
    for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i / 2112 * 31 + i);
    fw.SetImage(image);
    params.img_blocks = blocks;
  }
  std::vector<u8> image;
};

TEST_F(Smp, PagesRoundToBlocks) {
  struct Row {
    const char* name;
    Slot pages;
    std::vector<SelRun> runs;  // reserves, then the blocks outside
    const char* message;
  } rows[] = {
      // Start 0, End 191, Length 65 pages: blocks 0 to 2, 2 blocks of image, block 2 the reserve.
      {"length rounded up", {0, 191, 65}, {{2, 4095, false}}, nullptr},  // block 2, then 3 .. 4095
      {"64 pages is one block", {0, 191, 64}, {{2, 1, false}, {3, 4095, false}}, nullptr},
      {"End 262143 is block 4095", {64, 262143, 64}, {{4095, 2, false}, {0, 0, false}}, nullptr},
      {"End 262144 is block 4096", {0, 262144, 64}, {}, "Partition End Address exceeds device size."},
  };
  for (const Row& r : rows) {
    PagesSet({r.pages}, 1);
    Build(66);
    if (r.message) {
      EXPECT_EQ(InitError().message, r.message) << r.name;
    } else {
      fw.sel_set_calls.clear();
      fw.sel_update_calls = 0;
      scheme->Initialize();
      EXPECT_EQ(SelRuns(), r.runs) << r.name;
      EXPECT_EQ(fw.sel_update_calls, 1u);
    }
    Destroy();
  }
}

TEST_F(Smp, MapsEachPartitionFromItsFirstBlock) {
  TablesFor(TABLE_SMP, {{0, 7, 8}, {8, 19, 10}});
  Start(66);
  BadLists bad;
  bad[0] = {10, 11};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(0, 8, 11), (std::vector<u32>{8, 9, 12, 13}));
  EXPECT_EQ(MapOf(1, 8, 11), Run(8, 11));
  EXPECT_EQ(MapOf(0, 20, 21), (std::vector<u32>{UNUSED, UNUSED}));
}

TEST_F(Smp, NoPartitionDeselectsEverythingAndMapsNothing) {
  for (u32 id : {66u, 215u}) {
    fw.SetValue("SMP Partition Number", 0);
    Build(id);
    fw.sel_set_calls.clear();
    scheme->Initialize();
    EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 4095, false}})) << id;
    ASSERT_EQ(PowerUp(BadLists()), 0);
    EXPECT_EQ(Translate(0), (Phys{UNUSED, UNUSED, UNUSED, UNUSED}));
    Destroy();
  }
}

TEST_F(Smp, MorePartitionsThanSlotsAreRefused) {
  struct Row {
    u32 id;
    u32 count;
  } rows[] = {{66, 29}, {215, 29}, {149, 17}, {120, 17}};
  for (const Row& r : rows) {
    ImageOfBlocks(1);
    fw.SetValue("SMP Partition Number", r.count);
    Build(r.id);
    const sim::FirmwareError e = InitError();
    EXPECT_EQ(e.code, EXC_CONFIG) << r.id;
    EXPECT_EQ(e.message.rfind("SMP Partition Number = " + std::to_string(r.count) + " exceeds", 0), 0u) << e.message;
    Destroy();
  }
}

// --- 215: the special range in pairs of good blocks.

TEST_F(Smp, SpecialRangeMapsPairsOfGoodBlocks) {
  struct Row {
    const char* name;
    std::vector<u32> bad;
    std::vector<std::pair<u32, u32>> map;  // logical -> physical
  } rows[] = {
      {"singly before the range", {}, {{0, 0}, {508, 508}, {509, 509}, {510, 510}}},
      {"510 bad: the pair 509, 510 passed over", {510}, {{508, 508}, {509, 511}, {510, 512}, {511, 513}}},
      {"509 and 510 bad", {509, 510}, {{509, 511}, {510, 512}}},
      {"a later bad block in the range", {509, 510, 600}, {{509, 511}, {595, 597}, {596, 598}, {597, 601}, {598, 602}}},
      {"after the range: singly", {3710}, {{3708, 3708}, {3709, 3709}, {3710, 3711}}},
  };
  for (const Row& r : rows) {
    TablesFor(TABLE_SMP, {{0, 4095, 4000}});
    Start(215);
    BadLists bad;
    bad[1] = r.bad;
    ASSERT_EQ(PowerUp(bad), 0) << r.name;
    for (const auto& m : r.map) EXPECT_EQ(Translate(m.first)[1], m.second) << r.name << " logical " << m.first;
    Destroy();
  }
}

TEST_F(Smp, SpecialRangeOfOddLengthIsRefused) {
  fw.SetValue("SWP: Special Range End Block", 3709);
  TablesFor(TABLE_SMP, {{0, 4095, 4000}});
  Build(215);
  EXPECT_EQ(InitError().message, "The special Range must have even number of blocks!");
}

// A pair lost whole costs two blocks while the count sees one: a socket whose image part is pushed
// past the partition's End would write into the next partition; it is short instead.
TEST_F(Smp, PairsPushingTheImagePartPastEndFailTheSocket) {
  fw.SetValue("SWP: Special Range Start Block", 510);
  fw.SetValue("SWP: Special Range End Block", 519);
  TablesFor(TABLE_SMP, {{500, 529, 29}, {530, 599, 60}});
  Start(215);
  BadLists bad;
  bad[0] = {511};  // one bad block, the reserve: the pair 510, 511 is lost
  bad[1] = {525};  // outside the range: fits
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 0 on DUT4 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x1);
  EXPECT_EQ(Translate(528)[1], 529u);
}

// --- 120: partition 0 carries copies of image block 0.

TEST_F(Smp, BootCopiesOnPartition0) {
  ImageOfBlocks(8);
  ImagePageInfo info = Window(image, 0);
  TablesFor(TABLE_SMP, {{0, 3, 0}, {4, 7, 3}});
  Build(120);
  fw.sel_set_calls.clear();
  scheme->Initialize();
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 2, true}, {3, 3, false}, {7, 7, false}}));
  BadLists bad;
  bad[1] = {1};
  bad[2] = {1, 2};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(MapOf(0, 0, 2), Run(0, 2));
  EXPECT_EQ(MapOf(1, 0, 2), (std::vector<u32>{0, 2, 3}));
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 0 on DUT2 \n"}));
  // Every page of partition 0's blocks is image block 0's page, main and spare bytes.
  for (u32 block : {0u, 1u, 2u}) {
    for (u32 page : {0u, 17u, 63u}) {
      BadBlockMgr::DATA_MODE_E mode;
      u8* data[4] = {};
      scheme->PageDataGet(block, page, mode, data, info);
      EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
      ASSERT_NE(data[0], nullptr);
      EXPECT_TRUE(std::equal(data[0], data[0] + 2112, image.begin() + long(page) * 2112)) << block << " " << page;
      EXPECT_EQ(data[3], data[0]);
    }
  }
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(5, 1, mode, data, info);
  EXPECT_EQ(data[0], image.data() + (5 * 64 + 1) * 2112) << "the other partitions carry their image blocks";
}

TEST_F(Smp, BootCopiesNeedAWorkSpaceAndAnImageOfOneBlock) {
  struct Row {
    u32 workspace;
    u32 image_bytes;
    u32 count;
    u32 code;
  } rows[] = {
      {135168 - 1, 135168, 1, EXC_WORKSPACE},
      {135168, 135168 - 1, 1, EXC_CONFIG},
      {135168, 135168, 0, EXC_CONFIG},
  };
  for (const Row& r : rows) {
    fw.SetWorkSpaceSize(r.workspace);
    fw.SetImage(std::vector<u8>(r.image_bytes, 0x11));
    TablesFor(TABLE_SMP, {{0, 3, 0}});
    fw.SetValue("SMP Partition Number", r.count);
    Build(120);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, r.code) << r.workspace << " " << r.image_bytes << " " << r.count;
    Destroy();
  }
  fw.SetWorkSpaceSize(135168);
  fw.SetImage(std::vector<u8>(135168, 0x11));
  fw.SetValue("SMP Partition Number", 1);
  Start(120);
}

// --- 149: partition 0's reserve and the blocks outside keep the firmware's selection.

TEST_F(Smp, NoBootCopiesKeepPartition0sReserveSelected) {
  params.img_blocks = 40;
  std::vector<u8> bytes(size_t(40) * 64 * 2112, 0x77);
  ImagePageInfo info = Window(bytes, 0);
  TablesFor(TABLE_SMP, {{0, 9, 8}, {10, 19, 8}});
  Build(149);
  fw.sel_set_calls.clear();
  scheme->Initialize();
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{19, 18, false}}));
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(MapOf(0, 8, 9), Run(8, 9)) << "partition 0's reserve takes its image blocks";
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(30, 0, mode, data, info);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], nullptr) << "a block outside the partitions is written nowhere";
}

// Every block of 149's partition 0 carries image data: a bad block there would push its last
// logical block onto partition 1's first; the socket is short instead.
TEST_F(Smp, NoBootCopiesNeedEveryBlockOfPartition0) {
  TablesFor(TABLE_SMP, {{0, 9, 8}, {10, 19, 8}});
  Start(149);
  BadLists bad;
  bad[1] = {4};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 0 on DUT3 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
}

}  // namespace
