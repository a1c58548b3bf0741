// Scheme 232: the IM file's header, tables and their checks, the placement of boot, code and FS
// images and of the re-mark block, the indicator decision at power-up, and the pages in 528-byte
// sectors with BCH parity: boot layout, CBR, list and space pages, code mapping tables, the FS
// groups' mapping tables and the re-mark page.
#include <gtest/gtest.h>

#include "BBMgr_MTK_VRB_V310.h"
#include "MtkBch4.h"
#include "MtkFixture.h"
#include "MtkImImage.h"

namespace {

using V310 = BBMgr_MTK_VRB_V310;

// Fixture for scheme 232. GOOD_BI is static and outlives a scheme object, so its entry 1 is set
// back before and after each test; a test that configures another indicator would otherwise change
// the expectations of later ones.
class V310Test : public MtkTest {
 protected:
  void SetUp() override {
    MtkTest::SetUp();
    V310::GOOD_BI[1] = 0x1234;
  }
  void TearDown() override {
    V310::GOOD_BI[1] = 0x1234;
    MtkTest::TearDown();
  }
  void Im(u32 blocks = mtk_im::BLOCKS) {
    ImageBlocks(blocks);
    // Marks page 0 of each block from 1 on with the low byte of its number, so that blocks can be
    // told apart. The structure words are written afterwards and win where both touch a byte.
    for (u32 b = 1; b < blocks; ++b) ImgPage(b, 0)[7] = u8(b);
    mtk_im::Write([&](u64 offset, u32 v) { Le32(offset, v); });
  }
  V310* Scheme() { return static_cast<V310*>(scheme); }
  // Main byte `at` of socket s's page as the device gets it: in sector layout.
  static u32 Field(const std::vector<u8>& page, u32 at) {
    // Each 512 main bytes are followed by 16 spare bytes, so main byte 512 is at 528 and main byte
    // 2,044 at 3 x 528 + 508 = 2,092. The four bytes have to lie within one sector, which holds
    // for offsets that are multiples of 4.
    const u32 sector = at / 512, offset = at % 512;
    return Le32At(&page[528 * sector + offset]);
  }
};

// --- The IM file.

struct HeaderRow {
  const char* name;
  u32 word;  // the header word changed
  u32 value;
  const char* message;  // null: accepted
};

class V310Header : public V310Test, public ::testing::WithParamInterface<HeaderRow> {};

// Changes at most one header word of an otherwise valid image, so a refusal can come from that
// word alone.
TEST_P(V310Header, AcceptsOnlyTheDevicesGeometryAndTheKnownVersions) {
  const HeaderRow& row = GetParam();
  Im();
  // Word 12 is the marker for "change nothing"; the accepted row uses it to start with the header
  // as built.
  if (row.word < 12) Le32(4 * row.word, row.value);
  if (!row.message) {
    Start(232);
    EXPECT_EQ(Scheme()->m_codeImageCnt, 2u);
    EXPECT_EQ(Scheme()->m_fsImageCnt, 1u);
    return;
  }
  const sim::FirmwareError e = ErrorOf([&] { Start(232); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, row.message);
}

// Where a word packs two 16-bit halves, a row alters one and keeps the other: 4096 with 128 kept
// is the wrong page size, 2048 with 256 the wrong block size. Word 11 has the boot images in its
// low half and the other images in its high half, so 3 << 16 leaves no boot images and plain 2 no
// others.
INSTANTIATE_TEST_SUITE_P(
    Rows, V310Header,
    ::testing::Values(HeaderRow{"Accepted", 12, 0, nullptr},
                      HeaderRow{"PageSize", 0, 4096 | 128u << 16, "IM File is unmatch with device"},
                      HeaderRow{"BlockSize", 0, 2048 | 256u << 16, "IM File is unmatch with device"},
                      HeaderRow{"IoWidth16", 2, 16, "IM File is unmatch with device"},
                      HeaderRow{"FeatureSet", 2, 8 | 1u << 8, "IM File is not supported"},
                      HeaderRow{"FdmVersion", 3, 0x400 | 3u << 16, "IM File is not supported"},
                      HeaderRow{"EccVersion", 3, 0x500 | 2u << 16, "IM File is not supported"},
                      HeaderRow{"ImexVersion", 4, 2, "IM File is not supported"},
                      HeaderRow{"NoBootImages", 11, 0 | 3u << 16, "Invalid parameter for GetImageData.\n"},
                      HeaderRow{"NoImages", 11, 2, "Invalid parameter for GetImageData.\n"}),
    [](const ::testing::TestParamInfo<HeaderRow>& info) { return std::string(info.param.name); });

struct TableRow {
  const char* name;
  // A byte offset in the image file, spare bytes included, unlike the word index of a header row.
  u64 offset;
  u32 value;
  const char* message;
};

class V310Tables : public V310Test, public ::testing::WithParamInterface<TableRow> {};

TEST_P(V310Tables, RefuseWhatLeavesTheDeviceOrItsGroups) {
  const TableRow& row = GetParam();
  Im();
  Le32(row.offset, row.value);
  const sim::FirmwareError e = ErrorOf([&] { Start(232); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, row.message);
}

// Several values sit just past a limit. Code image 1 starts at block 14, so 4096 - 14 + 1 blocks
// end one behind the device. The mapping table needs 16 bytes for the tag rows and 2 for each of
// three data blocks, 22 in all, so 21 is one short. A fourth data block would carry the group from
// blocks 20..24 into block 25, outside its image.
INSTANTIATE_TEST_SUITE_P(
    Rows, V310Tables,
    ::testing::Values(
        TableRow{"ControlListEmpty", mtk_im::CTRL_AT, 0, "Invalid parameter for GetImageData.\n"},
        TableRow{"ListEntryPastDevice", mtk_im::CTRL_AT + 8, 4096, "IM File Error.\n"},
        TableRow{"ImagePastDevice", mtk_im::IMAGE_TABLE_AT + 16 + 4, 4096 - 14 + 1, "IM File Error.\n"},
        TableRow{"GroupNumAbove8", 20 * mtk_im::BLOCK + 4, 9, "IM File Error.\n"},
        TableRow{"MapTableBelow16", 20 * mtk_im::BLOCK + 28, 15, "IM File Error.\n"},
        TableRow{"DataRowsPastTable", 20 * mtk_im::BLOCK + 28, 21, "IM File Error.\n"},
        TableRow{"GroupPastImage", 20 * mtk_im::BLOCK + 12, 4, "IM File Error.\n"},
        TableRow{"BImageNotLast", mtk_im::IMAGE_TABLE_AT + 8, 0x80, "B-Image is not the last code image"},
        TableRow{"UImageWithoutB", mtk_im::IMAGE_TABLE_AT + 16 + 8, 0x10, "U-Image is not the last code image"},
        TableRow{"DummyBlockInAnImage", mtk_im::BOOT_TABLE_AT, 0, "DummyBlk shouldn't be programmed!"}),
    [](const ::testing::TestParamInfo<TableRow>& info) { return std::string(info.param.name); });

// --- Placement.

TEST_F(V310Test, PlacesBootCodeAndFsImagesAndTheRemarkBlock) {
  Im();
  Start(232);
  EXPECT_EQ(Scheme()->mImage[0].block_count, 4u) << "2 x the normal CBR blocks";
  EXPECT_EQ(Scheme()->mImage[0].region_blocks, 10u);
  BadLists bad;
  bad[1] = {4095, 6, 501};
  bad[2] = {15};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty()) << CheckLog().front();
  ExpectMap({{0, {4095, 4094, 4095, 4095}},  // the re-mark block: the highest good block
             {1, {0, 0, 0, 0}},              // boot image 0 on physical blocks
             {2, {1, 1, 1, 1}},
             {3, {2, 2, 2, 2}},  // boot image 1 on the control list
             {4, {4, 4, 4, 4}},
             {6, {6, 8, 6, 6}},  // a bad CBR block: replaced from behind the CBR area
             {14, {14, 14, 14, 14}},
             {15, {15, 15, 16, 15}},
             {16, {16, 16, 17, 16}},
             {21, {604, 604, 604, 604}},  // the mapping table from the table's end
             {23, {501, 601, 501, 501}},  // a replacement of its tag
             {8, {NONE, NONE, NONE, NONE}},
             {20, {NONE, NONE, NONE, NONE}}});
  EXPECT_EQ(Scheme()->m_cbrFirstPos[0], 4u);
  EXPECT_EQ(Scheme()->m_cbrLastPos[0], 13u) << "the first CBR position + 9";
  // Page numbers, at 64 pages a block: the boot area runs from block 2 (128) up to block 4 (256),
  // which is no longer part of it.
  EXPECT_EQ(Scheme()->m_brlytBootStart[0], 128u);
  EXPECT_EQ(Scheme()->m_bootAreaEnd[0], 256u);
  for (u32 b : {0u, 1u, 3u, 4u, 7u, 14u, 16u, 21u, 24u}) EXPECT_TRUE(Selected(b)) << b;
  for (u32 b : {8u, 13u, 17u, 20u, 25u, 1000u}) EXPECT_FALSE(Selected(b)) << b;
}

// Initialize shows the control list's entries 0 and 461 (0 when the list is shorter).
TEST_F(V310Test, ConsoleShowsControlListEntries0And461) {
  const struct {
    u32 size;
    const char* line;
  } rows[] = {
      {mtk_im::CTRL_SIZE, "m_ctrlInfo.phyBlkIdx[0] 0x0 m_ctrlInfo.phyBlkIdx[461] 0x0 \n"},
      {462, "m_ctrlInfo.phyBlkIdx[0] 0x0 m_ctrlInfo.phyBlkIdx[461] 0x5B5 \n"},
  };
  for (const auto& row : rows) {
    Im();
    Le32(mtk_im::CTRL_AT, row.size);
    // The list is read from the main areas: past page 0's it goes on in page 1's.
    for (u32 i = mtk_im::CTRL_SIZE; i < row.size; ++i) {
      // Offset as if the main areas were joined. The next line adds 64 spare bytes for every 2,048
      // main bytes passed, so main offset 2,048 becomes 2,112 in the image.
      const u64 at = mtk_im::CTRL_AT + 4 + 4 * i;
      Le32(at + at / 2048 * 64, 1000 + i);
    }
    // The capture has to exist before Start, since Initialize prints the line.
    testing_support::ConsoleCapture console;
    Start(232);
    EXPECT_TRUE(console.Contains(std::string("BBMgr_MTK_VRB_V310::Initialize() ") + row.line)) << row.size;
    Destroy();
  }
}

TEST_F(V310Test, ControlListRunningOutFailsTheSocket) {
  Im();
  Le32(mtk_im::CTRL_AT, 17);  // code image 1 needs positions 14..16
  Start(232);
  BadLists bad;
  // With 15 bad the image would need position 17, but a list of 17 entries ends at position 16.
  bad[3] = {15};
  ASSERT_EQ(PowerUp(bad), 0);
  // A lack of blocks fails a single socket: PowerUp still returns 0, and socket index 3 shows up
  // as mask 8 and as SKT 1 in the message. The other sockets are placed as usual.
  EXPECT_EQ(FailedMasks(), std::vector<u8>{0x8});
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Not enough blocks on SKT 1 \n"});
  EXPECT_EQ(Translate(0)[3], NONE) << "nothing of the failed socket is written";
  EXPECT_EQ(Translate(16)[0], 16u);
}

// --- The indicator decision.

TEST_F(V310Test, IndicatorsDecideFreshAndReprogrammedDevices) {
  Im();
  Start(232);
  std::vector<u16> data(P), mask(P), result(P, 0);
  int page = -1;
  scheme->BB_MarkQueryPage(1, 7, page, data.data(), mask.data());
  EXPECT_EQ(page, 0);
  // The indicator 1234 is asked for low byte first at columns 200 and 201 (hex) of page 0.
  EXPECT_EQ(data[0x200], 0x34);
  EXPECT_EQ(data[0x201], 0x12);
  EXPECT_EQ(mask[0x200], 0xFF00);
  // Index 0 (FFFF) and 1 (re-mark) per block: bits of the sockets whose indicator differs.
  auto scan = [&](u32 block, u8 not_fresh, u8 not_remark) {
    std::fill(result.begin(), result.end(), 0);
    result[0x200] = result[0x201] = not_fresh;
    scheme->BB_MarkAnalyzePageResult(0, int(block), result.data());
    result[0x200] = result[0x201] = not_remark;
    scheme->BB_MarkAnalyzePageResult(1, int(block), result.data());
  };
  // Starting point: all blocks read FFFF on all four sockets and none carries the re-mark value.
  for (u32 b = 0; b < N; ++b) scan(b, 0, 0xF);
  scan(4095, 0xF, 0x1);  // sockets 1..3 re-marked here; socket 0 bad
  scan(4094, 0xE, 0xF);  // socket 0 fresh
  std::vector<u8> map(N, 0);
  // Socket 0 has no verdict from its bad block 4095 and counts as fresh through 4094. Sockets 1..3
  // are recognised as re-marked at 4095. In such a mix the fresh socket goes on and the others are
  // failed, mask E = 14.
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0) << "socket 0 is fresh";
  EXPECT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::PROGRAM);
  EXPECT_EQ(fw.miscompares[0].mask, 0xE);
  EXPECT_EQ(fw.EventLog().back(), "BYTE 14 will to disable re-program ones\n");

  scan(4095, 0xF, 0x1);  // the next power-up's scan
  scan(4094, 0xF, 0xF);
  scan(4093, 0x1, 0xF);
  // Now socket 0 is re-marked too, with 4095 to 4093 bad above its re-mark block 4092. With no
  // fresh socket left the call returns 1 and fails nobody.
  scan(4092, 0x1, 0xE);  // socket 0's re-mark block
  fw.miscompares.clear();
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(map[4095], 0x1);
  // Sockets 1..3 have their re-mark block at 4095, so a 4094 that differs from FFFF is bad for
  // them as well as for socket 0.
  EXPECT_EQ(map[4094], 0xF);
  EXPECT_EQ(map[4093], 0x1) << "socket 0: below its re-mark block, differs from FFFF";
  EXPECT_EQ(map[4092], 0x0);
}

// --- Pages.

TEST_F(V310Test, RemarkPageCarriesTheTextAndTheIndicator) {
  Im();
  Start(232);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const PageOut p0 = Page(0, 0);
  EXPECT_EQ(p0.mode, BadBlockMgr::DATA_MODE_IMAGE);
  std::vector<u8> want(P, 0xFF);
  // 14 characters without the terminating zero; the bytes around the text and the indicator stay
  // FF, and so do the other pages of the block, as page 5 shows.
  std::memcpy(want.data(), "REMARKED BLOCK", 14);
  want[0x200] = 0x34;
  want[0x201] = 0x12;
  EXPECT_EQ(p0.Bytes(0), want);
  EXPECT_EQ(Page(0, 5).Bytes(2), std::vector<u8>(P, 0xFF));
  Destroy();
  fw.SetValue("MTK: Rmark pattern BI", 0x5AA5);
  fw.SetString("MTK: Rmark pattern", "MINE");
  Start(232);
  Destroy();
  // Clears the indicator's setting only. The text still comes from its setting, while 5AA5 can now
  // come only from the static GOOD_BI that the job before left behind.
  fw.ClearSetting("MTK: Rmark pattern BI");
  Start(232);  // a later job keeps the value
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const std::vector<u8> p = Page(0, 0).Bytes(0);
  EXPECT_EQ(std::string(p.begin(), p.begin() + 5), "MINE\xFF");
  EXPECT_EQ(p[0x200], 0xA5);
  EXPECT_EQ(p[0x201], 0x5A);
}

TEST_F(V310Test, BootLayoutCbrListAndSpacePages) {
  Im();
  // Puts a known word into the image's space page (block 4, page 3) right before the sum at 10C,
  // to show that the sum takes in image words that the scheme does not write.
  Le32(4 * B + 3 * P + 0x108, 7);
  Start(232);
  BadLists bad;
  bad[1] = {6};
  ASSERT_EQ(PowerUp(bad), 0);
  const std::vector<u8> brlyt = Page(1, 1).Bytes(1);
  EXPECT_EQ(Field(brlyt, 12), 128u);
  EXPECT_EQ(Field(brlyt, 16), 256u);
  // The ranges are 16 bytes apart: 12 and 16 for the first, 28 and 32 for the second.
  EXPECT_EQ(Field(brlyt, 28), 128u) << "boot image 1's range";
  EXPECT_EQ(Field(brlyt, 32), 256u);
  EXPECT_EQ(Field(Page(4, 0).Bytes(1), 0x40), 4u);
  const std::vector<u8> list = Page(4, 2).Bytes(1);
  EXPECT_EQ(Field(list, 0x14), 3u);
  // First and last position of the CBR area, 4 and 4 + 9.
  EXPECT_EQ(Field(list, 0x18), 4u);
  EXPECT_EQ(Field(list, 0x1C), 13u);
  // Code image 1's region is blocks 14..18: the first page is 14 x 64 = 896 and the last 19 x 64 -
  // 1 = 1,215. Unlike the boot ranges, the end is part of the range.
  EXPECT_EQ(Field(list, 0x24 + 16), 896u) << "code image 1: first";
  EXPECT_EQ(Field(list, 0x28 + 16), 1215u) << "and end (inclusive)";
  const std::vector<u8> space = Page(4, 3).Bytes(1);
  EXPECT_EQ(Field(space, 8), 14u);
  // The last block placed: the image takes 14..16 of a region that goes on to 18.
  EXPECT_EQ(Field(space, 12), 16u);
  EXPECT_EQ(Field(space, 16), 18u) << "first + region blocks - 1";
  EXPECT_EQ(Field(space, 0x80), 0xFFFFFFFFu);
  EXPECT_EQ(Field(space, 0x8C), 0xFFFFFFFFu);
  // The sum: the image's words at 0, 4 and 0x108, the U/B words, the entries (others the image's
  // FF): 0xFFFFFFFF x (2 + 4 + 57) + 7 + 14 + 16 + 18.
  EXPECT_EQ(Field(space, 0x10C), u32(7 + 14 + 16 + 18 - 63));
  EXPECT_EQ(Page(4, 1).mode, BadBlockMgr::DATA_MODE_IMAGE) << "page 1 of the CBR block: the image's";
}

TEST_F(V310Test, PagesLeaveInSectorLayoutWithBchOnBuiltPages) {
  Im();
  Start(232);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const PageOut image = Page(2, 5);
  EXPECT_EQ(image.mode, BadBlockMgr::DATA_MODE_IMAGE);
  // Image pages keep main area and spare area apart, while the device gets each 512 main bytes
  // followed by their 16 spare bytes. The loop checks that the conversion only moves bytes and
  // computes no new codes.
  const std::vector<u8> converted = image.Bytes(0);
  const u8* src = ImgPage(2, 5);
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(std::vector<u8>(&converted[528 * i], &converted[528 * i + 512]), std::vector<u8>(src + 512 * i, src + 512 * (i + 1)));
    EXPECT_EQ(std::vector<u8>(&converted[528 * i + 512], &converted[528 * i + 528]),
              std::vector<u8>(src + M + 16 * i, src + M + 16 * (i + 1)))
        << "the image's spare, its codes included";
  }
  const std::vector<u8> built = Page(14, 0).Bytes(0);
  EXPECT_EQ(Field(built, 0), 15u) << "code image 1's mapping table: positions of blocks 15, 16, 17";
  EXPECT_EQ(Field(built, 8), 0xFFFFFFFFu) << "the block after the image is not placed";
  for (u32 i = 0; i < 4; ++i) {
    // The codec writes its parity into the sector it is given, so it runs on a copy. If the page
    // already carried the right parity, the copy comes out unchanged.
    std::vector<u8> sector(&built[528 * i], &built[528 * i + 528]);
    MtkBch4Codec::make_ecc_512_4bit_v31(sector.data());
    EXPECT_EQ(sector, std::vector<u8>(&built[528 * i], &built[528 * i + 528])) << "sector " << i;
  }
}

TEST_F(V310Test, GroupMappingTableOfASocketWithAReplacement) {
  Im();
  Start(232);
  BadLists bad;
  // Block 501 is the home of data block 1 of the group, so socket 1 alone gets a replacement and
  // needs a mapping table of its own.
  bad[1] = {501};
  ASSERT_EQ(PowerUp(bad), 0);
  const PageOut p = Page(21, 0);
  ASSERT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8> own = p.Bytes(1), other = p.Bytes(0);
  EXPECT_EQ(Le16At(&own[2]), 2u) << "data block 1: row 4 / 2";
  // The table is 100 bytes long with the tag rows in its last 16 and 2 bytes per row, which puts
  // tag 1 at 84 + 2 = 86.
  EXPECT_EQ(Le16At(&own[100 - 16 + 2]), 3u) << "tag 1's next row";
  EXPECT_EQ(own[0], ImgPage(21, 0)[0]);
  EXPECT_EQ(std::vector<u8>(other.begin(), other.begin() + 512), std::vector<u8>(ImgPage(21, 0), ImgPage(21, 0) + 512))
      << "no replacement: the image's table";
  EXPECT_EQ(std::vector<u8>(&other[512], &other[528]), std::vector<u8>(ImgPage(21, 0) + M, ImgPage(21, 0) + M + 16));
  // Both changed rows lie in the first sector, so new codes are expected in its 16 spare bytes for
  // socket 1, while socket 0 keeps those of the image.
  EXPECT_NE(std::vector<u8>(&own[512], &own[528]), std::vector<u8>(ImgPage(21, 0) + M, ImgPage(21, 0) + M + 16));
  EXPECT_EQ(Page(21, 1).mode, BadBlockMgr::DATA_MODE_IMAGE) << "the table has one page";
}

// A code image with flags 0x21 and 600 blocks: page 0 the image's, page 1 entries 0..511, page 2
// entries 512..599 in its first 352 bytes, page 3 the image's.
TEST_F(V310Test, MappingTableOf600BlocksFromPage1) {
  Im(700);
  // Code image 1 now covers blocks 14..613, so the FS image at 20 would lie inside it and has to
  // move.
  Le32(mtk_im::IMAGE_TABLE_AT + 16 + 4, 600);
  Le32(mtk_im::IMAGE_TABLE_AT + 16 + 8, 0x21);
  Le32(mtk_im::IMAGE_TABLE_AT + 16 * 2, 650);  // the FS image moves after it
  // Copies the group's first 80 bytes to block 650, so that the moved FS image has a header to
  // read there.
  for (u32 w = 0; w < 20; ++w) Le32(650 * B + 4 * w, Le32At(Img(20 * B + 4 * w)));
  Le32(mtk_im::CTRL_AT, 680);
  for (u32 i = 0; i < 680; ++i) {  // the list runs on into page 1's main bytes
    const u32 main = mtk_im::CTRL_AT + 4 + 4 * i;
    // Whole pages of main bytes are counted with their spare bytes, 2,112 instead of 2,048. Entry
    // i holds i, so positions equal block numbers as long as no block is bad.
    Le32(main / M * P + main % M, i);
  }
  Start(232);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(Page(14, 0).mode, BadBlockMgr::DATA_MODE_IMAGE);
  const std::vector<u8> p1 = Page(14, 1).Bytes(0), p2 = Page(14, 2).Bytes(0);
  EXPECT_EQ(Field(p1, 0), 15u);
  // Entry i stands for block 15 + i, since block 14 holds the table: entry 511 is block 526 and
  // entry 512, the first on page 2, is 527. The last block, 613, is entry 598, at index 86 of page
  // 2.
  EXPECT_EQ(Field(p1, 4 * 511), 526u);
  EXPECT_EQ(Field(p2, 0), 527u);
  EXPECT_EQ(Field(p2, 4 * 86), 613u);
  EXPECT_EQ(Field(p2, 4 * 87), 0xFFFFFFFFu) << "entry 599: the block after the image, not placed";
  // 88 entries of 4 bytes end at 352; from there on the page keeps the image's bytes.
  EXPECT_EQ(p2[352], ImgPage(14, 2)[352]);
  EXPECT_EQ(Page(14, 3).mode, BadBlockMgr::DATA_MODE_IMAGE);
}

TEST(V310Words, X16ValuesAreTwoBusWordsLowHalfFirst) {
  u8 page[4];
  // The last argument is the bus width in bytes. With 2 the value is stored as two words in the
  // host's byte order, so the test reads them back as words and not as bytes.
  V310::U32Put(page, 0x00012345, 2);
  u16 words[2];
  std::memcpy(words, page, 4);
  EXPECT_EQ(words[0], 0x2345);
  EXPECT_EQ(words[1], 0x0001);
  EXPECT_EQ(V310::U32Get(page, 2), 0x00012345u);
  V310::U32Put(page, 0x00012345, 1);
  EXPECT_EQ(page[0], 0x45);
  EXPECT_EQ(page[3], 0x00);
}

TEST_F(V310Test, ObjectFitsTheScratchMemory) {
  EXPECT_LT(sizeof(V310), 4096u);
  Build(232);
  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
  // The two queries of the indicator decision: index 0 for FFFF and index 1 for the re-mark value.
  EXPECT_EQ(scheme->BB_MarkGetNumPages(0), 2);
}

}  // namespace
