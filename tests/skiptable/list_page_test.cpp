// The list-page skip schemes 53 and 72 and the CRC list-page scheme 39: counts, where each
// logical block goes, the bytes of the list pages, and the errors of their settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_ListPageSkip.h"
#include "BBMgr_Skip_Tessaly.h"
#include "Crc.h"
#include "SkipTableFixture.h"

namespace {

// Checks the schemes that store each socket's own list of bad blocks on the device beside the
// image. Offset, image size and maximum of bad blocks have to be set before Start, which fixes the
// counts; PowerUp then takes the bad blocks and builds the list pages and the block map. PageGet
// answers with scheme data for a list page and with image data elsewhere, so tests that compare
// image data call ImageMake first. 53 and 72 give the list a logical block of its own, placed in
// the first good block, while 39 uses a single page of logical block 0.
constexpr u32 MODE4 = 53, MODE5 = 72, TESSALY = 39;

// --- 53 and 72.

class ListPageSkip : public SkipTableTest {
 protected:
  void OffsetSet(u32 offset) { fw.SetValue("device blocks offset", offset); }
};

// A list block added after the image counts for programming but not for reading, hence 4,017
// against 4,016. Where 72 takes it from the image, both counts stay at 1,000.
TEST_F(ListPageSkip, CountsPerOffsetAndImageSize) {
  struct Row {
    u32 id;
    u32 img_blocks;
    u32 offset;
    u32 prog;
    u32 read;
  } rows[] = {
      // The list block after the capacity of 4,016 skip positions.
      {MODE4, 4096, 0, 4017, 4016}, {MODE5, 4096, 0, 4017, 4016},
      // A small image: 53 adds the list block, 72 makes the image's last block the list block.
      {MODE4, 1000, 0, 1001, 1000}, {MODE5, 1000, 0, 1000, 1000},
      // With an offset no list block: blocks - 2 - 80.
      {MODE4, 4096, 2, 4014, 4014}, {MODE5, 4096, 2, 4014, 4014}, {MODE5, 1000, 2, 1000, 1000},
      // The largest offset that leaves a skip position.
      {MODE4, 4096, 4015, 1, 1},
  };
  for (const Row& row : rows) {
    params.img_blocks = row.img_blocks;
    OffsetSet(row.offset);
    Start(row.id);
    EXPECT_EQ(scheme->NumBlocksProgGet(), row.prog) << row.id << " image " << row.img_blocks << " offset " << row.offset;
    EXPECT_EQ(scheme->NumBlocksReadGet(), row.read) << row.id << " image " << row.img_blocks << " offset " << row.offset;
    Destroy();
  }
}

TEST_F(ListPageSkip, ListBlockInTheFirstGoodBlockImageAfterIt) {
  for (u32 id : {MODE4, MODE5}) {
    Start(id);
    BadLists bad;
    bad[1] = {0, 3};  // block 0 bad fails the socket, yet its pages are built and mapped
    bad[2] = {1};
    PowerUp(bad);
    // Logical block 4,016 is the list block. Socket index 1 has good blocks 1, 2, 4 and so on, so
    // the list takes 1, image block 0 takes 2 and image block 1 takes 4. Socket index 2 keeps the
    // list in 0 and passes bad block 1.
    PlacesExpect({{4016, {0, 1, 0, 0}}, {0, {1, 2, 2, 1}}, {1, {2, 4, 3, 2}}});
    Destroy();
  }
  params.img_blocks = 1000;
  Start(MODE5);
  PowerUp(BadLists());
  EXPECT_EQ(Translate(999), (Phys{0, 0, 0, 0})) << "72: the image's last block is the list block";
  // Image block n sits one skip position after n because position 0 holds the list, so 998 lands
  // on 999.
  EXPECT_EQ(Translate(998), (Phys{999, 999, 999, 999}));
}

TEST_F(ListPageSkip, OffsetMovesTheImageAndWritesNoList) {
  OffsetSet(2);
  Start(MODE4);
  BadLists bad;
  bad[0] = {2};
  PowerUp(bad);
  // The position is offset + 1, even though no list is written. Socket index 0 has bad block 2
  // below it and moves on to 4.
  EXPECT_EQ(Translate(0), (Phys{4, 3, 3, 3})) << "image block 0 at skip position 3";
  EXPECT_EQ(Translate(4013), (Phys{4017, 4016, 4016, 4016}));
  ImageMake(2);
  const Page p = PageGet(1, 5);
  EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(p.data[0], ImagePage(1, 5));
}

struct ListPageRow {
  // The count comes first and is the number of bad blocks plus one: 3 for two bad blocks. The
  // entries follow low byte first, so 0x345 is 45 03; they start at byte 19 for 53 and at byte 20
  // for 72.
  u32 id;
  std::vector<u8> from16;  // bytes 16 on, then FF to the end of the page
};

class ListPageBytes : public ListPageSkip, public ::testing::WithParamInterface<ListPageRow> {};

TEST_P(ListPageBytes, HeaderCountAndEntries) {
  const ListPageRow& row = GetParam();
  Start(row.id);
  BadLists bad;
  bad[3] = {0x012, 0x345};
  PowerUp(bad);
  const char* text = row.id == MODE4 ? "NAND128MMODE4" : "NAND002GMODE5";
  // First, middle and last page: the list is repeated through the block, not written once.
  for (u32 page : {0u, 31u, 63u}) {
    const Page p = PageGet(4016, page);
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME);
    const std::vector<u8> bytes(p.data[3], p.data[3] + PAGE_BYTES);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 13), text);
    EXPECT_EQ(Slice(bytes, 13, 3), Hex({0x00, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(bytes, 16, row.from16.size()), row.from16) << "page " << page;
    EXPECT_TRUE(AllFF(bytes, 16 + row.from16.size(), PAGE_BYTES)) << "FF to the end of the spare area";
    // A socket without bad blocks lists none: count 1.
    EXPECT_EQ(p.data[0][16], 0x01);
    // The first entry's place, 19 or 20, is still FF when there is nothing to list.
    EXPECT_EQ(p.data[0][row.id == MODE4 ? 19 : 20], 0xFF);
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, ListPageBytes,
                         ::testing::Values(ListPageRow{MODE4, {0x03, 0x00, 0x00, 0x12, 0x00, 0x45, 0x03}},
                                           ListPageRow{MODE5, {0x03, 0x00, 0x00, 0x00, 0x12, 0x00, 0x45, 0x03}}),
                         [](const ::testing::TestParamInfo<ListPageRow>& info) {
                           return "Id" + std::to_string(info.param.id);
                         });

TEST_F(ListPageSkip, PageRangeChecksAndImagePages) {
  Start(MODE4);
  PowerUp(BadLists());
  ImageMake(1);
  EXPECT_EQ(PageGet(4016, 64).mode, BadBlockMgr::DATA_MODE_SCHEME) << "page equal to the page count passes";
  // 4,018 is one above the program count of 4,017, and page 65 one above the page count of 64.
  EXPECT_EQ(ErrorOf([&] { PageGet(4018, 0); }).code, EXC_RANGE);
  EXPECT_EQ(ErrorOf([&] { PageGet(0, 65); }).code, EXC_RANGE);
  const Page p = PageGet(0, 7);
  EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(p.data[2], ImagePage(0, 7)) << "image block 0 keeps its own data";
}

TEST_F(ListPageSkip, BaseCheckEndingThePowerUpBuildsNoPages) {
  Start(MODE4);
  // With the miscompare answered false, the failure of bad block 0 ends the power-up with 1 before
  // the list pages are filled. In the tests above the power-up goes on after the same failure, and
  // the pages are built.
  fw.miscompare_answer = false;
  BadLists bad;
  bad[0] = {0};
  EXPECT_EQ(PowerUp(bad), 1);
  const std::vector<u8> page = Bytes(4016, 0, 0);
  EXPECT_TRUE(AllFF(page, 0, PAGE_BYTES));
}

TEST_F(ListPageSkip, Mode5SelectsTheListBlockForEraseAndProgram) {
  struct Row {
    u32 img_blocks;
    u32 offset;
    u32 block;
  } rows[] = {{4096, 0, 4016}, {1000, 0, 999}, {4096, 2, 4013}};
  // The block is the program count minus one: 4,017 - 1, 1,000 - 1 and 4,014 - 1. With offset 2
  // there is no list block, yet the last image block is selected all the same. Both operations
  // share one update.
  for (const Row& row : rows) {
    params.img_blocks = row.img_blocks;
    OffsetSet(row.offset);
    fw.sel_set_calls.clear();
    fw.sel_update_calls = 0;
    Start(MODE5);
    const std::string b = std::to_string(row.block);
    EXPECT_EQ(SelectionCalls(), (std::vector<std::string>{"1:" + b + ":1", "0:" + b + ":1"}));
    EXPECT_EQ(fw.sel_update_calls, 1u);
    Destroy();
  }
  fw.sel_set_calls.clear();
  Start(MODE4);
  EXPECT_TRUE(fw.sel_set_calls.empty());
}

// 4,096 - 80 = 4,016 is the first offset refused, as it leaves no skip position; 4,015 still
// leaves one. The failing allocation is counted from 0, so 5 lets the base's five requests
// through.
TEST_F(ListPageSkip, RefusedSettingsAndMemory) {
  struct Row {
    const char* what;
    u32 offset;
    u32 blk_bad_max;
    int fail_allocation;  // -1: none
    const char* message;
  } rows[] = {
      // An offset of blocks - maximum or more would wrap the capacity past the device.
      {"offset N-M", 4016, 80, -1, "Invalid setting for \"device blocks offset\""},
      {"offset past N", 5000, 80, -1, "Invalid setting for \"device blocks offset\""},
      // 19 + 2 x 1,047 bytes are more than the page.
      {"maximum beyond the page", 0, 1047, -1, "Maximum number of bad blocks too large for the list page"},
      // The base's four lists and flat list, then the page buffers.
      {"no memory", 0, 80, 5, "No enough memory for the list pages"},
  };
  for (const Row& row : rows) {
    for (u32 id : {MODE4, MODE5}) {
      OffsetSet(row.offset);
      params.blk_bad_max = row.blk_bad_max;
      const sim::FirmwareError e = InitializeError(id, row.fail_allocation);
      EXPECT_EQ(e.code, EXC_CONFIG) << row.what;
      EXPECT_EQ(e.message, row.message) << row.what;
    }
  }
  // 1,046 entries fill the page exactly.
  params.blk_bad_max = 1046;
  OffsetSet(0);
  Start(MODE4);
}

// --- 39.

class Tessaly : public SkipTableTest {};

// Pins the CRC to fixed values, because some page tests below compute their expected bytes with
// this same function and would not notice a change in it.
TEST_F(Tessaly, CrcKnownAnswers) {
  const u8 digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(ecc_crc::ListPageCrc32(digits, 9), 0x74527081u);
  const std::vector<u8> erased(2048, 0xFF);
  EXPECT_EQ(ecc_crc::ListPageCrc32(erased.data(), 2048), 0xB5A697F9u);
}

TEST_F(Tessaly, EmptyListPage) {
  Start(TESSALY);
  PowerUp(BadLists());
  const std::vector<u8> page = Bytes(0, 15, 0);
  ASSERT_EQ(page.size(), PAGE_BYTES);
  EXPECT_EQ(Slice(page, 0, 12), Hex({0xCE, 0xFA, 0xAD, 0xBA, 0, 0, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA}));
  EXPECT_TRUE(AllFF(page, 12, MAIN_BYTES));
  EXPECT_EQ(page[MAIN_BYTES], 0xFF);
  // The CRC is stored low byte first, one byte into the spare area, so that the first spare byte
  // stays FF.
  EXPECT_EQ(Slice(page, MAIN_BYTES + 1, 4), Hex({0xA0, 0x25, 0x62, 0xC5}));
  EXPECT_TRUE(AllFF(page, MAIN_BYTES + 5, PAGE_BYTES));
}

TEST_F(Tessaly, ListOfASocketAndItsPlaces) {
  Start(TESSALY);
  BadLists bad;
  bad[2] = {1, 300};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  const std::vector<u8> page = Bytes(0, 15, 2);
  // Count and entries take four bytes each, low byte first: 300 is 0x12C, stored as 2C 01 00 00.
  // The closing four bytes follow the last entry directly, so their place depends on the count:
  // byte 8 in an empty list, byte 16 here.
  EXPECT_EQ(Slice(page, 4, 16), Hex({2, 0, 0, 0, 0x01, 0, 0, 0, 0x2C, 0x01, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA}));
  EXPECT_TRUE(AllFF(page, 20, MAIN_BYTES));
  const u32 crc = ecc_crc::ListPageCrc32(page.data(), MAIN_BYTES);
  EXPECT_EQ(Slice(page, MAIN_BYTES + 1, 4), Hex({u8(crc), u8(crc >> 8), u8(crc >> 16), u8(crc >> 24)}));
  EXPECT_EQ(Translate(0)[2], 0u);
  EXPECT_EQ(Translate(1)[2], 2u);
  EXPECT_EQ(Translate(299)[2], 301u);
}

TEST_F(Tessaly, OtherPagesCarryTheImage) {
  Start(TESSALY);
  PowerUp(BadLists());
  ImageMake(2);
  // Neighbours of the list page in block 0, and page 15 of another block: block and page both have
  // to match before the scheme's data replaces the image.
  struct Row {
    u32 block, page;
  } rows[] = {{0, 14}, {0, 16}, {1, 15}, {0, 0}};
  for (const Row& row : rows) {
    const Page p = PageGet(row.block, row.page);
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_IMAGE) << row.block << "/" << row.page;
    EXPECT_EQ(p.data[1], ImagePage(row.block, row.page)) << row.block << "/" << row.page;
  }
  EXPECT_EQ(PageGet(0, 15).mode, BadBlockMgr::DATA_MODE_SCHEME);
}

// Two bad blocks right after block 0 pass and a third brings the message. Further ones at 4 and 5
// add none, so the messages do not simply grow with the number of bad blocks.
TEST_F(Tessaly, EarlyBadBlocks) {
  struct Row {
    std::vector<u32> bad;  // socket index 1
    size_t early_messages;
    size_t miscompares;  // the base check's and the early check's
  } rows[] = {
      {{1, 2}, 0, 0},
      {{1, 2, 3}, 1, 1},
      {{1, 2, 3, 4, 5}, 1, 1},
      {{0, 1, 2, 3}, 2, 3},  // block 0 fails in the base check, then two early messages
  };
  for (const Row& row : rows) {
    Start(TESSALY);
    fw.miscompares.clear();
    BadLists bad;
    bad[1] = row.bad;
    EXPECT_EQ(PowerUp(bad), 0);
    size_t early = 0;
    for (const std::string& line : CheckLog()) early += line == "Too many early bad blocks on Skt1";
    EXPECT_EQ(early, row.early_messages) << row.bad.size();
    ASSERT_EQ(fw.miscompares.size(), row.miscompares) << row.bad.size();
    for (const sim::MisCompareCall& c : fw.miscompares) {
      EXPECT_EQ(c.op, AlgorithmTypes::READ);
      EXPECT_EQ(c.mask, 0x02);
      EXPECT_EQ(c.address, 0u);
      EXPECT_EQ(c.value, 1);
    }
    Destroy();
  }
}

TEST_F(Tessaly, SmallPagePartMovesTheCrc) {
  params.main_words = 512;
  params.spare_words = 16;
  // Build leaves Initialize to the test, which can then see the mark offset change from 0 to 5.
  // With 512-byte pages the CRC takes spare bytes 0 to 3 and so stays clear of the mark at byte 5.
  Build(TESSALY);
  EXPECT_EQ(scheme->GetBadBlockMarkOffset(), 0u);
  scheme->Initialize();
  EXPECT_EQ(scheme->GetBadBlockMarkOffset(), 5u);
  PowerUp(BadLists());
  const std::vector<u8> page = Bytes(0, 15, 0);
  ASSERT_EQ(page.size(), 528u);
  const u32 crc = ecc_crc::ListPageCrc32(page.data(), 512);
  EXPECT_EQ(Slice(page, 512, 4), Hex({u8(crc), u8(crc >> 8), u8(crc >> 16), u8(crc >> 24)}));
  EXPECT_TRUE(AllFF(page, 516, 528));
}

TEST_F(Tessaly, RefusedMaximumAndMemory) {
  // 12 + 2,040 = 2,052 bytes against 2,048; 509 entries would fill the main area exactly.
  params.blk_bad_max = 510;  // 12 + 4 x 510 bytes pass the main area
  sim::FirmwareError e = InitializeError(TESSALY);
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Maximum number of bad blocks too large for the list page");
  params.blk_bad_max = 80;
  // Here the very first allocation is the one for the list pages, unlike 53 and 72, where the
  // base's lists come before it. The maximum is put back first, or its own error would come again.
  e = InitializeError(TESSALY, 0);
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "No enough memory for the list pages");
}

}  // namespace
