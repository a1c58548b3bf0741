// Schemes 178 and 185: the optional keys and their checks, the code area of the four layouts, the
// FMD 4 regions at their physical start, the FMD 5 block table and groups, and the pages built:
// boot, partition list and map, block tables, extended headers, mapping tables, region headers.
#include <gtest/gtest.h>

#include "BBMgr_MTK_VRB.h"
#include "MtkFixture.h"
#include "MtkHamming.h"

namespace {

struct VPart {
  u32 start, size, attr, max;
};

class VrbTest : public MtkTest {
 protected:
  static constexpr u32 MTO_BLOCK = 30;  // the map table's block

  void VrbParts(const std::vector<VPart>& parts) {
    fw.SetValue("Max Partitions", u32(parts.size()));
    for (u32 i = 0; i < parts.size(); ++i) {
      const std::string k = "MTK Partition " + std::to_string(i) + " ";
      fw.SetValue(k + "Start", parts[i].start);
      fw.SetValue(k + "Size", parts[i].size);
      fw.SetValue(k + "Attribute", parts[i].attr);
      fw.SetValue(k + "Max Blks", parts[i].max);
    }
  }
  // Mode 3, FMD 4: two image header blocks, partitions at 2, 4, 6 (a table), 10 (RESB); the FS
  // at logical 20 with 5 blocks in one region from physical block 100; the remap table at block
  // 30, the region header model the page before it.
  void Fmd4Mode3() {
    VrbParts({{2, 2, 0, 0}, {4, 2, 0, 0}, {6, 3, 1, 0}, {10, 2, 2, 0}});
    fw.SetValue("Feature set", 3);
    fw.SetValue("Map Table Offset", u32(MTO_BLOCK * B));
    fw.SetValue("FielSystem Start Block", 20);
    fw.SetValue("FielSystem Start Physical Block", 100);
    fw.SetValue("FileSystem Physical number of Blocks", 256);
    ImageBlocks(MTO_BLOCK + 1);
    Le32(MTO_BLOCK * B, 5);
    for (u32 l = 0; l < 5; ++l) Le32(MTO_BLOCK * B + 4 + 4 * l, l);
    ImgPage(MTO_BLOCK - 1, PPB - 1)[0] = 0x5A;
  }
  // Mode 1 without a file system: partitions 0..4 of 2 blocks from 0, the extended header in
  // blocks 2 and 3 from main byte M - 64 of their block.
  void Mode1(const std::vector<VPart>& extra = {}) {
    std::vector<VPart> parts = {{0, 2, 0, 0}, {2, 2, 0, 0}, {4, 2, 0, 0}, {6, 2, 0, 0}, {8, 2, 0, 0}};
    for (const VPart& p : extra) parts.push_back(p);
    VrbParts(parts);
    fw.SetValue("Feature set", 1);
    fw.SetValue("Ex-Header Block", 0x00030002);
    fw.SetValue("Ex-Header Addr", M - 64);
    ImageBlocks(20);
  }
  // Mode 1, FMD 5: partitions 0..2 of 2 blocks, the FS partition at 10 with one group: its header
  // block 10, the remap block 11, data 12..15; data entries 200..203 (tags 0, 1, 2, 0), reserved
  // entries from 4: 300 t0, 301 t1, 302 t2, 303 t0, 304 t2, 305 t1, 306 t0, 307 t0. The block
  // table (main offset of block 30) names blocks 0, 1, 2, ...
  void Fmd5Mode1(u32 table_bytes = M + 100) {
    VrbParts({{0, 2, 0, 0}, {2, 2, 0, 0}, {4, 2, 0, 0}, {10, 6, 4, 0}});
    fw.SetValue("Feature set", 1);
    fw.SetValue("FMD Version", 0x500);
    fw.SetValue("Map Table Offset", MTO_BLOCK * PPB * M);
    fw.SetValue("Ex-Header Block", 0x00030002);
    fw.SetValue("Ex-Header Addr", 0);
    ImageBlocks(MTO_BLOCK + 1);
    for (u32 i = 0; i < 40; ++i) Le32(MTO_BLOCK * B + 4 + 4 * i, i);
    const u32 header[12] = {1, 3, 12, 4, 0, 4, 0, table_bytes, 0, 0, 0, 0};
    for (u32 w = 0; w < 12; ++w) Le32(10 * B + 4 * w, header[w]);
    const u32 entries[12] = {200 << 8, 201 << 8 | 1, 202 << 8 | 2, 203 << 8, 300 << 8, 301 << 8 | 1,
                             302 << 8 | 2, 303 << 8, 304 << 8 | 2, 305 << 8 | 1, 306 << 8, 307 << 8};
    for (u32 j = 0; j < 12; ++j) Le32(10 * B + 48 + 4 * j, entries[j]);
  }
  std::vector<u8> Main(u32 block, u32 page, u32 s) { return Page(block, page).Bytes(s, M); }
};

TEST_F(VrbTest, Mode3Fmd4PlacesCodeAfterTheHeaderBlocksAndTheRegionsAtTheirPhysicalStart) {
  Fmd4Mode3();
  fw.sel_update_calls = 0;
  Start(178);
  BadLists bad;
  bad[1] = {1};
  bad[2] = {100};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  ExpectMap({{2, {0, 0, 0, 0}},       {3, {1, 2, 1, 1}},         {19, {17, 18, 17, 17}},
              {20, {101, 101, 102, 101}}, {24, {105, 105, 106, 105}}, {25, {100, 100, 101, 100}},
              {0, {NONE, NONE, NONE, NONE}},  {26, {NONE, NONE, NONE, NONE}}});
  for (u32 b : {0u, 1u, 9u, 12u, 19u, 26u, N - 1}) EXPECT_FALSE(Selected(b)) << b;
  for (u32 b : {2u, 6u, 8u, 10u, 20u, 25u}) EXPECT_TRUE(Selected(b)) << b;
  EXPECT_EQ(fw.sel_update_calls, 7u) << "header blocks, two for the regions, one a partition";
}

TEST_F(VrbTest, Mode3MapTableAndRegionHeaderPages) {
  Fmd4Mode3();
  Start(178);
  BadLists bad;
  bad[1] = {1};
  bad[2] = {100, 101};
  ASSERT_EQ(PowerUp(bad), 0);
  const std::vector<u8> map = Page(4, PPB - 1).Bytes(1);
  EXPECT_EQ(Le32At(&map[8]), 3u) << "partition 1 (logical 4)";
  EXPECT_EQ(Le32At(&map[12]), 0xFFFFFFFFu);
  EXPECT_EQ(Le32At(&map[16 + 8]), 5u);
  EXPECT_EQ(std::string(&map[16 + 12], &map[16 + 16]), "ENFB");
  EXPECT_EQ(Le32At(&map[32 + 8]), 9u);
  EXPECT_EQ(std::string(&map[32 + 12], &map[32 + 16]), "RESB");
  EXPECT_EQ(Le32At(&map[48 + 8]), 0u);
  EXPECT_EQ(Le32At(&map[160]), 3u);

  const std::vector<u8> table = Main(6, 0, 1);
  EXPECT_EQ(Le32At(&table[0]), 6u) << "logical 7";
  EXPECT_EQ(Le32At(&table[8]), 8u) << "logical 9: the block after the partition";
  EXPECT_EQ(table[12], 0xFF);

  const std::vector<u8> header = Page(25, 0).Bytes(2);
  EXPECT_EQ(header[0], 0x5A) << "a copy of the page before the map table";
  EXPECT_EQ(Le32At(&header[64]), 14u);
  EXPECT_EQ(Le32At(&header[320]), 14u);
  EXPECT_EQ(Le32At(&header[M + 4]), 14u);
  u8 ecc[4];
  GetECCVal(header.data() + 512 * 3, ecc);
  EXPECT_EQ(std::vector<u8>(&header[M + 56], &header[M + 60]), std::vector<u8>(ecc, ecc + 4)) << "all four sectors";
}

struct VrbErrorRow {
  const char* name;
  std::vector<std::pair<std::string, u32>> settings;
  const char* clear;
  const char* message;
};

class VrbInitErrors : public VrbTest, public ::testing::WithParamInterface<VrbErrorRow> {};

TEST_P(VrbInitErrors, AreConfigurationErrors) {
  const VrbErrorRow& row = GetParam();
  Fmd4Mode3();
  for (const auto& kv : row.settings) fw.SetValue(kv.first, kv.second);
  if (row.clear) fw.ClearSetting(row.clear);
  const sim::FirmwareError e = ErrorOf([&] { Start(178); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VrbInitErrors,
    ::testing::Values(
        VrbErrorRow{"MaxPartitionsMissing", {}, "Max Partitions", "Image Error: Number of Partitions set to 0."},
        VrbErrorRow{"MaxPartitionsZero", {{"Max Partitions", 0}}, nullptr, "Image Error: Number of Partitions set to 0."},
        VrbErrorRow{"MaxPartitionsAbove16", {{"Max Partitions", 17}}, nullptr,
                    "Max Partitions = 17 exceeds the 16 partitions supported."},
        VrbErrorRow{"StartPastDevice", {{"MTK Partition 3 Start", 4097}}, nullptr, "Partition Address exceeds device size."},
        VrbErrorRow{"RegionsPastDevice", {{"FielSystem Start Physical Block", 3900}}, nullptr, "FS area exceeds device size."},
        VrbErrorRow{"MoreLogicalThanRegionsHold", {{"FileSystem Physical number of Blocks", 0}}, nullptr,
                    "FS logical blocks exceed what the FS regions hold."},
        VrbErrorRow{"ExHeaderPastBlock", {{"Feature set", 1}, {"Ex-Header Addr", 64 * 2048 - 127}}, nullptr,
                    "Ex-Header Addr exceeds the block."}),
    [](const ::testing::TestParamInfo<VrbErrorRow>& info) { return std::string(info.param.name); });

TEST_F(VrbTest, AbsentKeysArePresetZeroAndNoFileSystem) {
  fw.SetValue("Max Partitions", 2);
  fw.SetValue("MTK Partition 1 Start", 5);
  ImageBlocks(10);
  Start(178);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  auto* vrb = static_cast<BBMgr_MTK_VRB*>(scheme);
  EXPECT_EQ(vrb->m_fs_start, N);
  EXPECT_EQ(vrb->m_HeaderBlocks, 0u);
  EXPECT_EQ(Translate(0)[0], NONE) << "mode 0 maps no code block";
}

TEST_F(VrbTest, Mode1LeavesFiveGoodBlocksBeforePartition3) {
  Mode1();
  Start(178);
  BadLists bad;
  bad[1] = {3};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(5), (Phys{5, 6, 5, 5}));
  EXPECT_EQ(Translate(6), (Phys{11, 12, 11, 11}));
  EXPECT_EQ(Translate(9), (Phys{14, 15, 14, 14}));
}

TEST_F(VrbTest, Mode1WithFmd4FailsEverySocketWithAFileSystem) {
  Mode1({{12, 2, 4, 0}});
  Start(178);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(FailedMasks(), (std::vector<u8>{1, 2, 4, 8}));
  EXPECT_EQ(CheckLog().at(3), "Format 3 does not use FMD4x \n");
}

// The code area's last programmed block against the physical start of the regions: at it (the
// header of region 0 would share it) or above it the socket fails.
TEST_F(VrbTest, CodeReachingTheFsPhysicalStartFailsTheSocket) {
  Fmd4Mode3();
  VrbParts({{2, 2, 0, 0}, {4, 2, 0, 0}, {6, 3, 1, 0}, {10, 10, 2, 0}});
  fw.SetValue("FielSystem Start Physical Block", 18);
  fw.SetValue("FielSystem Start Block", 20);
  Start(178);
  BadLists bad;
  bad[0] = {7};       // logical 19 on 18: at the start
  bad[1] = {7, 8};    // on 19: past it
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMasks(), (std::vector<u8>{1, 2}));
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"FS Image start after 18, on DUT4, currently 18 \n",
                                                  "FS Image start after 18, on DUT3, currently 19 \n"}));
  EXPECT_EQ(Translate(20)[2], 19u);
}

TEST_F(VrbTest, Mode2ListPageOfFiveCodePartitions) {
  VrbParts({{0, 2, 0, 0}, {2, 2, 0, 0}, {4, 2, 0, 0}, {6, 2, 0, 3}, {8, 2, 0, 0}});
  fw.SetValue("Feature set", 2);
  ImageBlocks(20);
  Le32(2 * B + P, 0x01020304);
  Start(178);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(std::string(Page(2, 0).data[0], Page(2, 0).data[0] + 31), "MTK_FOTA_SUPER_BLOCK_HEADER_V01");
  const std::vector<u8> list = Main(2, 1, 0);
  // Index 3 has a 3-block extent: index 4 starts at its first block + 3.
  const u32 want[] = {0x01020304, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10};
  for (u32 i = 0; i < 11; ++i) EXPECT_EQ(Le32At(&list[4 * i]), want[i]) << "word " << i;
  for (u32 i = 44; i < 128; ++i) ASSERT_EQ(list[i], 0) << i;
  for (u32 i = 128; i < 144; ++i) ASSERT_EQ(list[i], 0xFF) << i;
  u32 sum = 0;
  for (u32 w : want) sum += w;
  EXPECT_EQ(Le32At(&list[268]), sum - 4);
  EXPECT_EQ(Le32At(&Main(2, 2, 0)[160]), 3u);
}

TEST_F(VrbTest, Mode1UImageMovesToTheSlotAndLeavesTheMap) {
  Mode1({{10, 2, 0x10, 0}});
  Start(178);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const std::vector<u8> list = Main(4, 1, 0);
  EXPECT_EQ(Le32At(&list[4]), 2u) << "6 code partitions - 4";
  const u32 entries[] = {11, 12, 12, 13, 14, 14};  // indexes 3 and 4, mode 1's gap before 3
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(Le32At(&list[8 + 4 * i]), entries[i]) << i;
  EXPECT_EQ(Le32At(&list[32]), 0u) << "the U-image is no ordinary entry";
  EXPECT_EQ(Le32At(&list[8 + 4 * 30]), 15u) << "its first block in the slot";
  EXPECT_EQ(Le32At(&list[8 + 4 * 31]), 16u);
  EXPECT_EQ(Le32At(&list[8 + 4 * 32]), 0xFFFFFFFFu);
  const std::vector<u8> map = Main(4, 2, 0);
  EXPECT_EQ(Le32At(&map[8]), 0u) << "mode 1: the first entry gets no block";
  EXPECT_EQ(Le32At(&map[16 + 8]), 11u);
  EXPECT_EQ(Le32At(&map[48 + 8]), 0u) << "the U-image left out";
  EXPECT_EQ(Le32At(&map[160]), 3u);
}

// With the header starting 64 bytes before its page's end, its first half ends page 0 and its
// second half starts page 1 of both blocks; the values are the socket's blocks of partition 1.
TEST_F(VrbTest, Mode1ExtendedHeaderAcrossAPageEnd) {
  Mode1();
  for (u32 i = 0; i < 64; ++i) ImgPage(2, 0)[M - 64 + i] = u8(i), ImgPage(2, 1)[i] = u8(64 + i);
  Start(178);
  BadLists bad;
  bad[1] = {2};
  ASSERT_EQ(PowerUp(bad), 0);
  for (u32 block : {2u, 3u}) {
    const std::vector<u8> p0 = Page(block, 0).Bytes(1), p1 = Page(block, 1).Bytes(1);
    EXPECT_EQ(p0[M - 64], 0) << block;
    EXPECT_EQ(Le32At(&p0[M - 64 + 32]), 3u) << "logical 2 on socket 1";
    EXPECT_EQ(Le32At(&p0[M - 64 + 40]), 4u);
    EXPECT_EQ(p0[M - 64 + 48], 48);
    EXPECT_EQ(p1[0], 64);
    EXPECT_EQ(Le32At(&p1[108 - 64]), 4u) << "the last block of partition 1";
    u8 ecc[4];
    GetECCVal(p0.data() + 512 * 3, ecc);
    EXPECT_EQ(std::vector<u8>(&p0[M + 56], &p0[M + 60]), std::vector<u8>(ecc, ecc + 4));
    GetECCVal(p1.data(), ecc);
    EXPECT_EQ(std::vector<u8>(&p1[M + 44], &p1[M + 48]), std::vector<u8>(ecc, ecc + 4));
  }
  EXPECT_FALSE(Built(Page(2, 2), 1, 2, 2));
}

TEST_F(VrbTest, Fmd5CodeFromTheBlockTableAndFsGroupsWithReplacements) {
  Fmd5Mode1();
  Start(178);
  BadLists bad;
  bad[1] = {3};
  bad[2] = {202};
  bad[3] = {202, 302, 307};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty()) << CheckLog().front();
  ExpectMap({{1, {1, 1, 1, 1}},           {3, {3, 4, 3, 3}},         {5, {5, 6, 5, 5}},
              {11, {307, 307, 307, 306}},  {14, {202, 202, 302, 304}}, {15, {203, 203, 203, 203}},
              {10, {NONE, NONE, NONE, NONE}}});
  EXPECT_FALSE(Selected(10)) << "the group header block";
  // The extended header carries block table indexes.
  const std::vector<u8> ex = Page(2, 0).Bytes(1);
  EXPECT_EQ(Le32At(&ex[32]), 2u);
  EXPECT_EQ(Le32At(&ex[40]), 4u) << "logical 3 on the table's entry 4";
  // Mapping table: row 6 / 3 = 2 of data block 2, and the tag's next row 3 at w7 - 16 + 2 x 2.
  for (u32 s : {2u, 3u}) {
    EXPECT_EQ(Le16At(&Main(11, 0, s)[4]), 2u) << s;
    EXPECT_EQ(Le16At(&Main(11, 1, s)[M + 100 - 16 + 4 - M]), 3u) << s;
  }
  EXPECT_EQ(Main(11, 0, 0), std::vector<u8>(ImgPage(11, 0), ImgPage(11, 0) + M)) << "no replacement: the image's";
  EXPECT_NE(Page(11, 0).Bytes(0), std::vector<u8>(ImgPage(11, 0), ImgPage(11, 0) + P)) << "a spare of its own";
  EXPECT_FALSE(Built(Page(11, 2), 0, 11, 2));
}

TEST_F(VrbTest, Fmd5SocketsThatCannotPlaceTheImageFail) {
  Fmd5Mode1();
  Le32(MTO_BLOCK * B + 4 + 4 * 2, 40);  // the table has no entry for block 2
  Start(178);
  BadLists bad;
  bad[1] = {1};                 // partition 0 ends on block 2
  bad[2] = {201, 301, 305};     // no good reserve of tag 1
  bad[3] = {300, 303, 306, 307};  // no good tag-0 block for the remap block
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMasks(), (std::vector<u8>{2, 4, 8}));
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{
                            "Block 2 is not in the block table on DUT3 \n",
                            "Not enough reserved blocks of tag 1 in FS group 0 on DUT2 \n",
                            "Found too many bad blocks on DUT1, Can not allocate FS remap block \n"}));
  EXPECT_EQ(Translate(12), (Phys{200, NONE, NONE, NONE}));
}

TEST_F(VrbTest, Fmd5GroupErrors) {
  Fmd5Mode1(15);
  EXPECT_EQ(ErrorOf([&] { Start(178); }).message, "FS group header or table is invalid.") << "w7 < 16";
  Destroy();
  Fmd5Mode1();
  Le32(10 * B + 48 + 4 * 5, 301 << 8 | 3);
  EXPECT_EQ(ErrorOf([&] { Start(178); }).message, "FS group header or table is invalid.") << "tag 3 of 3";
}

// --- Scheme 185.

TEST_F(VrbTest, V306UAndBImagesInTheSlotAndTheMapPage) {
  Mode1({{10, 2, 0x10, 0}, {12, 2, 0x80, 0}});  // indexes 5 (U) and 6 (B)
  Start(185);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const std::vector<u8> list = Main(4, 1, 0);
  EXPECT_EQ(Le32At(&list[4]), 2u) << "limit 7 - 1 for the B-image, - 3, less the U-image";
  EXPECT_EQ(Le32At(&list[8]), 11u);
  EXPECT_EQ(Le32At(&list[20]), 13u);
  EXPECT_EQ(Le32At(&list[32]), 0u) << "the U-image's own entry";
  EXPECT_EQ(Le32At(&list[44]), 0u) << "the B-image is not listed";
  const u32 slot[] = {15, 16, 17, 18};
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Le32At(&list[128 + 4 * i]), slot[i]) << i;
  const std::vector<u8> map = Main(4, 2, 0);
  EXPECT_EQ(Le32At(&map[160]), 3u);
  EXPECT_EQ(std::vector<u8>(&map[48], &map[64]), std::vector<u8>(ImgPage(4, 2) + 48, ImgPage(4, 2) + 64))
      << "the U-image's entry untouched";
  EXPECT_EQ(Le32At(&map[16 + 8]), 11u);
}

TEST_F(VrbTest, V306ImageChecks) {
  Mode1({{10, 2, 0x10, 0}, {12, 2, 0, 0}});
  EXPECT_EQ(ErrorOf([&] { Start(185); }).message, "U-Image is not the last code image");
  Destroy();
  Mode1({{10, 2, 0x80, 0}, {12, 2, 0, 0}});
  EXPECT_EQ(ErrorOf([&] { Start(185); }).message, "B-Image is not the last code image");
  Destroy();
  Mode1({{10, 2, 0x10, 0}, {12, 2, 0x80, 0}});
  EXPECT_EQ(ErrorOf([&] { Start(178); }).message, "U-Image is not the last code image") << "178 knows no B-image";
}

// Each block keeps its own header bytes; only the values are patched in.
TEST_F(VrbTest, V306PatchesEachExtendedHeaderInPlace) {
  Mode1();
  for (u32 i = 0; i < 64; ++i) ImgPage(2, 0)[M - 64 + i] = 0x22, ImgPage(3, 0)[M - 64 + i] = 0x33;
  Start(185);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const std::vector<u8> b2 = Main(2, 0, 0), b3 = Main(3, 0, 0);
  EXPECT_EQ(b2[M - 64], 0x22);
  EXPECT_EQ(b3[M - 64], 0x33);
  EXPECT_EQ(Le32At(&b3[M - 64 + 32]), 2u);
  EXPECT_EQ(Le32At(&Main(3, 1, 0)[108 - 64]), 3u);
}

TEST_F(VrbTest, V306NewDevicesStartWithoutTheRecordsOfTheLast) {
  Fmd5Mode1();
  Start(185);
  BadLists bad;
  bad[2] = {202};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Le16At(&Main(11, 0, 2)[4]), 2u);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(Main(11, 0, 2), std::vector<u8>(ImgPage(11, 0), ImgPage(11, 0) + M));
  EXPECT_EQ(Translate(14)[2], 202u);
}

TEST_F(VrbTest, ObjectsFitTheScratchMemoryAndPrintTheirNames) {
  EXPECT_LT(sizeof(BBMgr_MTK_VRB), 4096u);
  console.Clear();
  Build(178);
  EXPECT_EQ(console.Text(), "BBMgr_MTK_VRB: ctor\n");
  Destroy();
  console.Clear();
  Build(185);
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace
