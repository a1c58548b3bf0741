// Schemes 99 and 157: the partition keys and their checks, the code area skipped from block 0 or
// placed by reserved extents, the file-system regions from the remap table, the pages built into
// the code and header blocks, and the sockets failed at power-up.
#include <gtest/gtest.h>

#include "BBMgr_MTK.h"
#include "MtkFixture.h"
#include "MtkHamming.h"

namespace {

struct Part {
  u32 start, size, code, flag, max;
};

class FtlTest : public MtkTest {
 protected:
  static constexpr u32 F = 120;  // the layout below: code 0..119, FS of 2 regions with 10 blocks
  static constexpr u32 L = 10;
  static constexpr u32 R = 2;

  // Partition keys 1..16 of scheme 99 (`max` unused) or 157; slots past the list unused.
  void Parts(const std::vector<Part>& parts, bool fdm45 = false) {
    for (u32 n = 1; n <= 16; ++n) {
      const Part p = n <= parts.size() ? parts[n - 1] : Part{NONE, 0, 1, 0, 0};
      const std::string k = "MTK Partition " + std::to_string(n) + " ";
      fw.SetValue(k + "Start", p.start);
      fw.SetValue(k + "Size", p.size);
      fw.SetValue(k + "CodeFlag", p.code);
      fw.SetValue(k + (fdm45 ? "MRFlag" : "MFlag"), p.flag);
      if (fdm45) fw.SetValue(k + "Max blocks", p.max);
    }
  }
  // Boot 0..3, partition 2 with a 3-block table at 4, partition 3 with a 100-block table at 7, the
  // FS at 120 with 10 logical blocks in 2 regions; the remap table after the headers at 130, 131.
  void Layout(bool fdm45 = false, u32 fs_max = L) {
    Parts({{0, 4, 1, 0, 0}, {4, 3, 1, 1, 0}, {7, 100, 1, 1, 0}, {F, R * 256, 0, fdm45 ? 0 : L, fs_max}}, fdm45);
    ImageBlocks(F + L + R + 1);
    const u32 values[L] = {0, 1, 2, 3, 4, 300, 301, 302, 303, 304};
    for (u32 l = 0; l < L; ++l) Le32((F + L + R) * B + 4 * l, values[l]);
  }
};

TEST_F(FtlTest, CodeSkipsFromBlock0AndFsBlocksFollowTheirRegionHeader) {
  Layout();
  Start(99);
  BadLists bad;
  bad[1] = {120, 122};  // region 0 starts bad: its header moves up, the data follow it
  bad[2] = {5};
  bad[3] = {4000};  // outside the FS area: no effect
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  console.Clear();
  ExpectMap({
      {0, {0, 0, 0, 0}},         {5, {5, 5, 6, 5}},         {106, {106, 106, 107, 106}},
      {F, {121, 123, 121, 121}}, {F + 4, {125, 127, 125, 125}},  // region 0 in table order
      {F + 5, {377, 377, 377, 377}}, {F + 9, {381, 381, 381, 381}},  // values >= 244: region 1
      {F + L, {120, 121, 120, 120}}, {F + L + 1, {376, 376, 376, 376}},  // the headers
      {F + L + R, {NONE, NONE, NONE, NONE}},  // the remap table block: never placed
      {4000, {NONE, NONE, NONE, NONE}},
  });
  EXPECT_TRUE(console.Contains("unused 132 blk in 3 has called\n"));
}

TEST_F(FtlTest, SelectsCodeStartsAndHeadersAndTakesOutTheGapAndTheTail) {
  Layout();
  fw.SelectAll(1, false);
  Start(99);
  for (u32 b : {0u, 4u, 7u, F + L, F + L + 1}) EXPECT_TRUE(Selected(b)) << b;
  Destroy();
  fw.SelectAll(1, true);
  fw.sel_update_calls = 0;
  Start(99);
  for (u32 b : {106u, F, F + L + 1}) EXPECT_TRUE(Selected(b)) << b;
  for (u32 b : {107u, F - 1, F + L + R, N - 1}) EXPECT_FALSE(Selected(b)) << b;
  EXPECT_EQ(fw.sel_update_calls, 1u);
}

// 244 x 4 - 900 = 76 bad blocks may lie in the FS area; those outside it do not count.
TEST_F(FtlTest, FsAreaLimit) {
  Parts({{0, 4, 1, 0, 0}, {10, 4 * 256, 0, 900, 0}});
  ImageBlocks(10 + 900 + 4 + 1);
  for (u32 l = 0; l < 900; ++l) Le32((10 + 904) * B + 4 * l, l);
  params.blk_bad_max = 100;
  Start(99);
  BadLists bad;
  for (u32 i = 0; i < 76; ++i) bad[0].push_back(10 + 13 * i);
  bad[1] = bad[0];
  bad[1].push_back(1033);  // the last block of the area: 77
  bad[2] = bad[0];
  bad[2].push_back(1034);  // past it: still 76
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMasks(), std::vector<u8>{0x2});
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Found too many bad blocks in FS area: 77, on DUT3, max allowed is 76 \n"});
  EXPECT_EQ(Translate(10), (Phys{12, NONE, 12, 11})) << "the failed socket keeps an empty map";
}

TEST_F(FtlTest, BootMapAndBlockTablePagesCarryEachSocketsBlocks) {
  Layout();
  Start(99);
  BadLists bad;
  bad[1] = {2};
  ASSERT_EQ(PowerUp(bad), 0);

  const PageOut boot = Page(0, 0);
  ASSERT_EQ(boot.mode, BadBlockMgr::DATA_MODE_SCHEME);
  for (u32 s : {0u, 1u}) {
    const std::vector<u8> p = boot.Bytes(s);
    const u32 want[6] = {1, s ? 3u : 2u, s ? 4u : 3u, 0, 0, 0};  // logical 1..3 below the Size 4
    for (u32 k = 0; k < 8; ++k)
      for (u32 u = 0; u < 6; ++u) EXPECT_EQ(Le16At(&p[64 * k + 50 + 2 * u]), want[u]) << s << " slice " << k;
    EXPECT_EQ(p[49], 0xFF);
    EXPECT_EQ(p[62], 0xFF);
  }

  const std::vector<u8> map = Page(4, PPB - 1).Bytes(1);
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(Le32At(&map[8]), 5u) << "partition 2's first block on socket 1";
  EXPECT_EQ(std::string(map.begin() + 12, map.begin() + 16), "ENFB");
  EXPECT_EQ(Le32At(&map[16 + 8]), 8u);
  EXPECT_EQ(Le32At(&map[32 + 8]), 0u) << "the FS partition gets no block";
  EXPECT_EQ(Le32At(&map[32 + 12]), 0xFFFFFFFFu) << "its MFlag (L) is no tag";
  EXPECT_EQ(Le16At(&map[160]), 2u);
  EXPECT_EQ(map[162], 0xFF) << "a two-byte count";

  // Partition 3's 100 entries (logical 8..107), then the image; its page 1 is the image's.
  const std::vector<u8> table = Page(7, 0).Bytes(1);
  for (u32 k = 0; k < 100; ++k) ASSERT_EQ(Le32At(&table[4 * k]), 9 + k) << k;
  EXPECT_EQ(table[400], 0xFF);
  EXPECT_FALSE(Built(Page(7, 1), 1, 7, 1));
  EXPECT_EQ(Le32At(&Page(4, 0).Bytes(0)[8]), 7u) << "partition 2's table: logical 5, 6, 7";
  EXPECT_FALSE(Built(Page(1, 0), 0, 1, 0));
}

TEST_F(FtlTest, RegionHeaderPageCarriesTheRegionsBadBlocksPlus12) {
  Layout();
  Start(99);
  BadLists bad;
  bad[1] = {120, 122};
  ASSERT_EQ(PowerUp(bad), 0);
  for (u32 s : {0u, 1u}) {
    const std::vector<u8> p = Page(F + L, 0).Bytes(s);
    const u32 value = s ? 14 : 12;
    EXPECT_EQ(Le32At(&p[64]), value);
    EXPECT_EQ(Le32At(&p[320]), value);
    // Header spare: the value at 4..7, the codes of sectors 0 and 1 at 8 and 24, no sum.
    EXPECT_EQ(Le32At(&p[M + 4]), value);
    u8 ecc[4];
    GetECCVal(p.data(), ecc);
    EXPECT_EQ(std::vector<u8>(&p[M + 8], &p[M + 12]), std::vector<u8>(ecc, ecc + 4));
    EXPECT_EQ(std::vector<u8>(&p[M + 24], &p[M + 28]), (std::vector<u8>{0, 0, 0, 0})) << "an FF sector";
    EXPECT_EQ(Le16At(&p[M + 62]), 0xFFFFu);
  }
  EXPECT_FALSE(Built(Page(F + L, 1), 0, F + L, 1));
}

// --- Settings, image tables and sockets that cannot hold the image.

struct InitErrorRow {
  const char* name;
  std::vector<Part> parts;
  bool descending;  // remap values that go down
  const char* message;
};

class FtlInitErrors : public FtlTest, public ::testing::WithParamInterface<InitErrorRow> {};

TEST_P(FtlInitErrors, AreConfigurationErrors) {
  const InitErrorRow& row = GetParam();
  Parts(row.parts);
  ImageBlocks(200);
  if (row.descending) {
    Le32((10 + 4 + 1) * B, 5);
    Le32((10 + 4 + 1) * B + 4, 4);
  }
  const sim::FirmwareError e = ErrorOf([&] { Start(99); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FtlInitErrors,
    ::testing::Values(
        InitErrorRow{"StartPastDevice", {{0, 4, 1, 0, 0}, {4097, 4, 1, 0, 0}}, false, "Partition Address exceeds device size."},
        InitErrorRow{"MoreLogicalThanRegionsHold", {{0, 4, 1, 0, 0}, {10, 256, 0, 245, 0}}, false,
                     "FS logical blocks exceed what the FS regions hold."},
        InitErrorRow{"RemapTableAtDeviceEnd", {{0, 4, 1, 0, 0}, {4096, 0, 0, 0, 0}}, false, "FS area exceeds device size."},
        InitErrorRow{"RegionsPastDevice", {{0, 4, 1, 0, 0}, {3900, 256 * 2, 0, 20, 0}}, false, "FS area exceeds device size."},
        InitErrorRow{"RemapValuesGoDown", {{0, 4, 1, 0, 0}, {10, 256, 0, 4, 0}}, true,
                     "FS remap table values are not in ascending order."}),
    [](const ::testing::TestParamInfo<InitErrorRow>& info) { return std::string(info.param.name); });

TEST_F(FtlTest, MissingKeyAndNoMemoryAreConfigurationErrors) {
  Layout();
  fw.ClearSetting("MTK Partition 16 MFlag");
  EXPECT_EQ(ErrorOf([&] { Start(99); }).message, "Missing parameter: MTK Partition 16 MFlag");
  Destroy();
  Layout();
  Build(99);
  fw.FailAllocationAfter(6);  // the lists of the base, then the maps
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "No enough memory for the MTK block maps and pages");
}

TEST_F(FtlTest, SocketsThatCannotPlaceTheImageFail) {
  Layout();
  // Remap values: the last one is beyond both regions on a socket with a bad block in region 1.
  Le32((F + L + R) * B + 4 * 9, 487);
  Start(99);
  BadLists bad;
  bad[0] = {400};
  bad[2] = {2};  // the code area's last programmed block (106) lands on 107: still below F
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMasks(), std::vector<u8>{0x1});
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"FS remap value 487 of block 9 exceeds the FS area on DUT4 \n"});
  EXPECT_EQ(Translate(F + 9)[1], 381u) << "socket 1: region 1's fifth data block";
}

// A code partition that runs up to F on a socket with bad blocks below it would land in the FS
// area: that socket fails.
TEST_F(FtlTest, CodeBlockAtOrAboveFsStartFailsTheSocket) {
  Parts({{0, 4, 1, 0, 0}, {4, F - 4, 1, 0, 0}, {F, R * 256, 0, L, 0}});
  ImageBlocks(F + L + R + 1);
  for (u32 l = 0; l < L; ++l) Le32((F + L + R) * B + 4 * l, l);
  Start(99);
  BadLists bad;
  bad[3] = {50};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMasks(), std::vector<u8>{0x8});
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"FS Image start after 120, on DUT1, currently 120 \n"});
  EXPECT_EQ(Translate(0)[3], NONE) << "nothing of the failed socket is written";
  EXPECT_EQ(Translate(F)[0], 121u);
}

TEST_F(FtlTest, WithoutFileSystemEveryUsedPartitionIsCode) {
  Parts({{0, 4, 1, 0, 0}, {4, 3, 1, 1, 0}, {NONE, 0, 0, 0, 0}, {20, 5, 1, 1, 0}});
  ImageBlocks(30);
  Start(99);
  BadLists bad;
  bad[0] = {3};
  ASSERT_EQ(PowerUp(bad), 0);
  auto* mtk = static_cast<BBMgr_MTK*>(scheme);
  EXPECT_EQ(mtk->m_Codepart_num, 4u);
  EXPECT_EQ(mtk->m_fs_start, N);
  EXPECT_EQ(Translate(4000)[0], 4001u);
  EXPECT_EQ(Le32At(&Page(20, 0).Bytes(0)[0]), 22u) << "the last partition's table";
  EXPECT_EQ(Le32At(&Page(4, PPB - 1).Bytes(0)[16 + 8]), 0u) << "an unused partition gets no block";
  EXPECT_EQ(Le32At(&Page(4, PPB - 1).Bytes(0)[32 + 8]), 21u);
  EXPECT_EQ(fw.sel_update_calls, 0u);
}

TEST_F(FtlTest, ObjectFitsTheScratchMemoryAndPrintsItsName) {
  EXPECT_LT(sizeof(BBMgr_MTK), 4096u);
  console.Clear();
  Build(99);
  EXPECT_EQ(console.Text(), "BBMgr_MTK: ctor\n");
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_MTK: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}



// --- Scheme 157.

namespace fdm45 {

class Fdm45Test : public FtlTest {
 protected:
  // Boot 0..1; partition 2 (FOTA pages) at 2..3; index 2 at 4..7 with an 8-block extent and a
  // table; index 3 at 12..15 tagged RESB; the FS at 30 with 4 blocks, its remap table at 35.
  void Fota(u32 feature = 0, u32 version = 0) {
    Parts({{0, 2, 1, 0, 0}, {2, 2, 1, 0, 0}, {4, 4, 1, 1, 8}, {12, 4, 1, 2, 0}, {30, 256, 0, 0, 4}}, true);
    fw.SetValue("Version", version);
    fw.SetValue("Feature set", feature);
    ImageBlocks(36);
    for (u32 l = 0; l < 4; ++l) Le32(35 * B + 4 * l, l);
    Le32(2 * B + P, 0x11223344);  // bytes 0..3 of the list page
  }
};

TEST_F(Fdm45Test, ClassicLayoutWritesWhatScheme99WritesWithAFourByteCountAndResb) {
  std::vector<std::vector<u8>> pages99;
  const std::pair<u32, u32> pages[] = {{0, 0}, {4, 0}, {4, PPB - 1}, {7, 0}, {F + L, 0}, {F + L + 1, 0}};
  BadLists bad;
  bad[1] = {2, 121};
  Parts({{0, 4, 1, 0, 0}, {4, 3, 1, 1, 0}, {7, 100, 1, 2, 0}, {F, R * 256, 0, L, 0}});
  Layout();
  Parts({{0, 4, 1, 0, 0}, {4, 3, 1, 1, 0}, {7, 100, 1, 2, 0}, {F, R * 256, 0, L, 0}});
  Start(99);
  ASSERT_EQ(PowerUp(bad), 0);
  for (const auto& bp : pages) pages99.push_back(Page(bp.first, bp.second).Bytes(1));
  Destroy();

  Parts({{0, 4, 1, 0, 0}, {4, 3, 1, 1, 0}, {7, 100, 1, 2, 0}, {F, R * 256, 0, 0, L}}, true);
  fw.SetValue("Version", 0);
  fw.SetValue("Feature set", 1);
  Start(157);
  ASSERT_EQ(PowerUp(bad), 0);
  for (u32 i = 0; i < sizeof pages / sizeof pages[0]; ++i) {
    std::vector<u8> want = pages99[i];
    u32 bytes = P;
    if (pages[i].first == 4 && pages[i].second == PPB - 1) {
      want[162] = want[163] = 0;  // the count as a u32
      std::memcpy(&want[16 + 12], "RESB", 4);
      bytes = M;  // and the spare's codes of the changed sector
    }
    if (pages[i].first == 7) continue;  // partition 3's table: its flag is 2 now
    EXPECT_EQ(Page(pages[i].first, pages[i].second).Bytes(1, bytes), std::vector<u8>(want.begin(), want.begin() + bytes))
        << pages[i].first << "/" << pages[i].second;
  }
  EXPECT_FALSE(Built(Page(7, 0), 1, 7, 0)) << "MRFlag 2: no block table";
}

TEST_F(Fdm45Test, FotaPlacesPartitionsByTheirExtentsAndTakesTheGapsOut) {
  Fota();
  Start(157);
  BadLists bad;
  bad[1] = {5};
  bad[2] = {12};
  bad[3] = {5, 6, 7, 8, 9};  // partition 2's blocks spread over 4..12: beyond its 8 blocks
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMasks(), std::vector<u8>{0x8});
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Partition 2 exceeds its 8 blocks on DUT1 \n"});
  ExpectMap({{3, {3, 3, 3, NONE}},   {4, {4, 4, 4, NONE}},    {7, {7, 8, 7, NONE}},
              {12, {12, 12, 13, NONE}}, {15, {15, 15, 16, NONE}}, {8, {NONE, NONE, NONE, NONE}},
              {30, {31, 31, 31, NONE}}});
  for (u32 b : {4u, 7u, 12u, 15u, 30u}) EXPECT_TRUE(Selected(b)) << b;
  for (u32 b : {8u, 11u, 16u, 29u}) EXPECT_FALSE(Selected(b)) << b;
}

TEST_F(Fdm45Test, FotaHeaderListAndMapPages) {
  Fota();
  Start(157);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const std::vector<u8> header = Page(2, 0).Bytes(0);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 31), "MTK_FOTA_SUPER_BLOCK_HEADER_V01");
  EXPECT_EQ(header[31], ImgPage(2, 0)[31]);
  EXPECT_EQ(std::vector<u8>(header.begin() + M, header.end()), std::vector<u8>(ImgPage(2, 0) + M, ImgPage(2, 0) + P))
      << "the image's spare";

  const std::vector<u8> list = Page(2, 1).Bytes(0);
  const u32 want[] = {0x11223344, 2, 4, 7, 11, 12, 15, 15};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(Le32At(&list[4 * i]), want[i]) << "word " << i;
  for (u32 i = 32; i < 128; ++i) ASSERT_EQ(list[i], 0) << i;
  for (u32 i = 128; i < 144; ++i) ASSERT_EQ(list[i], 0xFF) << i;
  EXPECT_EQ(Le32At(&list[268]), u32(0x11223344u + 2 + 4 + 7 + 11 + 12 + 15 + 15 - 4));

  const std::vector<u8> map = Page(2, 2).Bytes(0);
  EXPECT_EQ(Le32At(&map[8]), 4u);
  EXPECT_EQ(std::string(map.begin() + 12, map.begin() + 16), "ENFB");
  EXPECT_EQ(Le32At(&map[16 + 8]), 12u);
  EXPECT_EQ(std::string(map.begin() + 16 + 12, map.begin() + 16 + 16), "RESB");
  EXPECT_EQ(Le32At(&map[32 + 8]), 0u);
  EXPECT_EQ(Le32At(&map[160]), 2u);
  EXPECT_FALSE(Built(Page(2, PPB - 1), 0, 2, PPB - 1)) << "no map page at the block's end";
  EXPECT_EQ(Le32At(&Page(4, 0).Bytes(0)[0]), 5u) << "index 2's block table";
}

TEST_F(Fdm45Test, Version2SpareOnHeaderAndNormalPages) {
  Fota(0, 2);
  Start(157);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const std::vector<u8> header = Page(34, 0).Bytes(0);  // the region header
  EXPECT_EQ(Le32At(&header[64]), 12u);
  EXPECT_EQ(Le32At(&header[M + 4]), 0xFFFFFFFFu) << "no value in the spare";
  u8 half[3], spare8[2];
  make_ecc_256_ECC2(half, header.data());
  EXPECT_EQ(std::vector<u8>(&header[M + 8], &header[M + 11]), std::vector<u8>(half, half + 3));
  make_ecc_8_ECC2(spare8, &header[M + 16]);
  EXPECT_EQ(std::vector<u8>(&header[M + 30], &header[M + 32]), std::vector<u8>(spare8, spare8 + 2));
  EXPECT_EQ(header[M + 40], 0xFF) << "sectors 2 and 3 keep the image's";
  const std::vector<u8> list = Page(2, 1).Bytes(0);
  make_ecc_256_ECC2(half, list.data() + 512 * 3 + 256);
  EXPECT_EQ(std::vector<u8>(&list[M + 56 + 3], &list[M + 56 + 6]), std::vector<u8>(half, half + 3));
  EXPECT_EQ(list[M + 62], ImgPage(2, 1)[M + 62]) << "no sum";
}

TEST_F(Fdm45Test, FotaWithTheFsAtIndex2MapsTheCodeBySkipAndStillWritesTheFotaPages) {
  Parts({{0, 2, 1, 0, 0}, {2, 2, 1, 0, 0}, {30, 256, 0, 0, 4}}, true);
  fw.SetValue("Version", 0);
  fw.SetValue("Feature set", 0);
  ImageBlocks(36);
  for (u32 l = 0; l < 4; ++l) Le32(35 * B + 4 * l, l);
  Start(157);
  BadLists bad;
  bad[0] = {1};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(3)[0], 4u);
  EXPECT_EQ(Le32At(&Page(2, 1).Bytes(0)[4]), 0u) << "no partition listed";
  EXPECT_EQ(std::string(Page(2, 0).data[0], Page(2, 0).data[0] + 3), "MTK");
}

TEST_F(Fdm45Test, VersionAndFeatureSetAreRequired) {
  Fota();
  fw.ClearSetting("Feature set");
  EXPECT_EQ(ErrorOf([&] { Start(157); }).message, "Missing parameter: Feature set");
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_MTK_FDM45: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace fdm45
}  // namespace
