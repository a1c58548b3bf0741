// Scheme 250: the image's partition table, the placement in each partition's range, the blank
// ranges, the erase-counter header page with its CRC and BCH spare, and the tables refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_DORVA_UBI.h"
#include "BrcmBch.h"
#include "Crc.h"
#include "MtkMiscFixture.h"

namespace {

struct Entry {
  u32 LStart, LSize, PStart, PSize;
  u8 ubi;
};

// Two partitions: a UBI partition of 10 image blocks in 12 device blocks, then a plain one of 20 in 30.
const std::vector<Entry> TWO = {{0, 10, 0, 12, 1}, {10, 20, 12, 30, 0}};

// The device bytes 0..63 of the header for the image sequence bytes 78 56 34 12.
const char* const HEADER_7856 =
    "23494255000000010000000000000000000800000010000078563412"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "8231eff0";

class DorvaUbi : public MtkMiscTest {
 protected:
  static constexpr u32 IMAGE_BLOCKS = 34;

  // An image with the partition table in block 0; block 1 page 0 carries the sequence bytes at
  // 24; page 0 of blocks 5 (UBI) and 20 (plain) is blank; blocks 31 and up are blank.
  std::vector<u8> Image(const std::vector<Entry>& parts, u32 count, std::vector<u8> seq = {0x78, 0x56, 0x34, 0x12}) {
    std::vector<u8> img(size_t(IMAGE_BLOCKS) * BLOCK_BYTES);
    for (u32 b = 0; b < IMAGE_BLOCKS; ++b)
      for (u32 p = 0; p < PAGES; ++p)
        for (u32 c = 0; c < PAGE_BYTES; ++c) img[Offset(b, p) + c] = b == 0 || b >= 31 ? 0xFF : Pattern(b, p, c);
    for (u32 b : {5u, 20u}) std::fill_n(img.begin() + long(Offset(b, 0)), PAGE_BYTES, 0xFF);
    std::copy(seq.begin(), seq.end(), img.begin() + long(Offset(1, 0)) + 24);
    Le(img, 4, count);
    for (size_t p = 0; p < parts.size(); ++p) {
      const Entry& e = parts[p];
      for (u32 i = 0; i < 4; ++i) Le(img, 512 + 16 * p + 4 * i, (&e.LStart)[i]);
      img[752 + p] = e.ubi;
    }
    if (params.data_width == 16)
      for (size_t i = 512; i < 752; i += 2) std::swap(img[i], img[i + 1]);
    return img;
  }
  static size_t Offset(u32 block, u32 page) { return (size_t(block) * PAGES + page) * PAGE_BYTES; }
  static void Le(std::vector<u8>& img, size_t at, u32 v) {
    for (u32 i = 0; i < 4; ++i) img[at + i] = u8(v >> (8 * i));
  }

  void StartWith(const std::vector<Entry>& parts, u32 count) {
    fw.SetImage(Image(parts, count));
    Start(250);
  }
  BBMgr_DORVAUBI* Scheme() { return static_cast<BBMgr_DORVAUBI*>(scheme); }

  // The header page as the device holds it (8-bit bus), built here from its definition.
  static std::vector<u8> HeaderPage(const std::vector<u8>& seq) {
    std::vector<u8> page(PAGE_BYTES, 0xFF);
    std::vector<u8> head = Hex("234942550000000100000000000000000008000000100000");
    head.insert(head.end(), seq.begin(), seq.end());
    head.resize(60, 0);
    std::vector<u8> ubi = head;
    for (size_t i = 0; i < 60; i += 4) std::reverse(ubi.begin() + long(i), ubi.begin() + long(i) + 4);
    const u32 crc = ecc_crc::CRC32_UBI.Compute(ubi.data(), 60);
    for (u32 i = 0; i < 4; ++i) head.push_back(u8(crc >> (8 * i)));
    std::copy(head.begin(), head.end(), page.begin());
    for (u32 i = 0; i < 4; ++i) {
      std::vector<u8> msg(page.begin() + 512 * i, page.begin() + 512 * (i + 1));
      msg.resize(521, 0xFF);
      BRCM_bch(msg.data(), page.data() + MAIN_BYTES + 16 * i + 9, 14, 4224, 4168, 4, 521, 7);
    }
    return page;
  }
};

// Initialize shows each partition's UBI byte after the count, used partitions or not.
TEST_F(DorvaUbi, ConsoleShowsEachPartitionsUbiByte) {
  testing_support::ConsoleCapture console;
  StartWith({{0, 10, 0, 12, 1}, {10, 20, 12, 30, 0}, {0, 0, 0, 0, 0x17}}, 3);
  EXPECT_TRUE(console.Contains("m_num_partitions = 3\nIsUBIFS = 0x1 0x0 0x17 \n")) << console.Text();
}

TEST_F(DorvaUbi, LogicalLayoutAndSelectionOfTwoPartitions) {
  StartWith(TWO, 2);
  EXPECT_EQ(fw.EventLog().at(0), "Bad blocking scheme = DORVA UBI Style");
  EXPECT_EQ(Scheme()->m_tot_real_img_blks, 31u);
  EXPECT_EQ(Scheme()->m_Blank_info[0].start, 31u);
  EXPECT_EQ(Scheme()->m_Blank_info[0].end, 33u);
  EXPECT_EQ(Scheme()->m_Blank_info[1].end, 0u);
  EXPECT_EQ(Scheme()->m_tot_img_blks, 33u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4096u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4096u);
  std::vector<u32> off = {0};
  for (u32 b = 33; b < 4096; ++b) off.push_back(b);
  EXPECT_EQ(Selections(1, false), off);
  std::vector<u32> on = Range(1, 11);
  on.push_back(31);
  on.push_back(32);
  EXPECT_EQ(Selections(1, true), on);
  EXPECT_EQ(fw.sel_update_calls, 4u) << "block 0, the partition's image blocks, its blank range, the rest";

  EXPECT_LT(sizeof(BBMgr_DORVAUBI), 4096u);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_DORVAUBI: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

TEST_F(DorvaUbi, HeaderPageKnownAnswer) {
  StartWith(TWO, 2);
  PowerUp(BadLists());
  const Answer a = AskImage(31, 0);
  EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8>& page = a.page[0];
  ASSERT_EQ(page.size(), PAGE_BYTES);
  EXPECT_EQ(Bytes(page, 0, 64), Hex(HEADER_7856));
  EXPECT_EQ(Bytes(page, 64, MAIN_BYTES - 64), std::vector<u8>(MAIN_BYTES - 64, 0xFF));
  // Reversing each word gives the UBI erase-counter header with its CRC.
  std::vector<u8> ubi = Bytes(page, 0, 64);
  for (size_t i = 0; i < 64; i += 4) std::reverse(ubi.begin() + long(i), ubi.begin() + long(i) + 4);
  EXPECT_EQ(ecc_crc::CRC32_UBI.Compute(ubi.data(), 60), 0xF0EF3182u);
  // Sector 0's code, then the code of an all-FF sector for sectors 1..3; the rest of the spare FF.
  std::vector<u8> spare(64, 0xFF);
  const std::vector<u8> code0 = Hex("9389bc97f3f99d");
  const std::vector<u8> code_ff = Hex("5a5ca90d3f49c0");
  for (u32 i = 0; i < 4; ++i) std::copy_n((i ? code_ff : code0).begin(), 7, spare.begin() + 16 * i + 9);
  EXPECT_EQ(Bytes(page, MAIN_BYTES, 64), spare);
  for (u32 s = 1; s < 4; ++s) EXPECT_EQ(a.page[s], page);
  EXPECT_EQ(page, HeaderPage(Hex("78563412")));
}

TEST_F(DorvaUbi, HeaderCarriesTheCurrentImagesSequenceBytes) {
  StartWith(TWO, 2);
  PowerUp(BadLists());
  EXPECT_EQ(Bytes(AskImage(31, 0).page[0], 24, 4), Hex("78563412"));
  // The next image, with the same object: its own sequence number.
  fw.SetImage(Image(TWO, 2, Hex("00001234")));
  scheme->Initialize();
  PowerUp(BadLists());
  const std::vector<u8> page = AskImage(31, 0).page[0];
  EXPECT_EQ(Bytes(page, 24, 4), Hex("00001234"));
  EXPECT_EQ(page, HeaderPage(Hex("00001234")));
}

TEST_F(DorvaUbi, PartitionsOnTheirRangesGoodBlocks) {
  StartWith(TWO, 2);
  BadLists bad;
  bad[1] = {3};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  const u32 none = BadBlockMgr::NO_BLOCK;
  struct Row {
    u32 logical;
    u32 on_socket1;
    u32 elsewhere;
  } rows[] = {{1, 0, 0}, {3, 2, 2}, {4, 4, 3}, {10, 10, 9}, {11, 12, 12}, {30, 31, 31},
              {31, 11, 10}, {32, none, 11}, {33, none, none}, {0, none, none}};
  for (const Row& row : rows)
    EXPECT_EQ(Translate(row.logical), (Phys{row.elsewhere, row.on_socket1, row.elsewhere, row.elsewhere}))
        << row.logical;
}

TEST_F(DorvaUbi, PagesOfUbiAndPlainBlocks) {
  StartWith(TWO, 2);
  BadLists bad;
  bad[1] = {3};
  PowerUp(bad);
  // A UBI image block whose page 0 holds data: its own pages.
  Answer a = AskImage(1, 0);
  EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_TRUE(a.image[0]);
  EXPECT_TRUE(AskImage(1, 1).image[0]);
  // A UBI image block with a blank page 0: the header, and nothing on its other pages, whichever
  // page is asked first.
  EXPECT_TRUE(AskImage(5, 7).None());
  a = AskImage(5, 0);
  EXPECT_EQ(a.page[2], HeaderPage(Hex("78563412")));
  EXPECT_FALSE(a.image[2]);
  EXPECT_TRUE(AskImage(5, 1).None());
  EXPECT_TRUE(AskImage(5, 63).None());
  // A blank-range block: the header where the socket placed it, nothing on other pages.
  a = AskImage(32, 0);
  EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SCHEME);
  EXPECT_TRUE(a.page[1].empty()) << "32 is not placed on socket 1";
  EXPECT_EQ(a.page[0], HeaderPage(Hex("78563412")));
  EXPECT_TRUE(AskImage(31, 1).None());
  // A plain partition's blank page is an image page.
  a = AskImage(20, 0);
  EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_TRUE(a.image[0]);

  // A read job reads the blocks every socket places: nothing of the header block, of the blocks
  // after the blank ranges, or of block 32, which socket 1 does not place.
  for (u32 block : {0u, 1u, 31u, 32u, 33u}) {
    ImagePageInfo info = fw.PageInfo(block, 1, u64(block) * BLOCK_BYTES, BLOCK_BYTES);
    u8* read = nullptr;
    scheme->PageDataGetRead(block, 3, read, info);
    EXPECT_EQ(read != nullptr, block == 1 || block == 31) << block;
  }
}

TEST_F(DorvaUbi, PartitionShortOfGoodBlocksFailsItsSocketAndStaysInside) {
  StartWith(TWO, 2);
  BadLists bad;
  bad[0] = {1, 2, 3};  // 9 good blocks for 10 image blocks
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Not enough blocks in partition 0 on SKT 4 \n"});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x1);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  const u32 none = BadBlockMgr::NO_BLOCK;
  EXPECT_EQ(Translate(9)[0], 11u);
  EXPECT_EQ(Translate(10)[0], none) << "not on the next partition's first block";
  EXPECT_EQ(Translate(11)[0], 12u);
  EXPECT_EQ(Translate(31)[0], none);
  // The unplaced block gets nothing on that socket, on every page.
  for (u32 page : {0u, 9u}) {
    const Answer a = AskImage(10, page);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SCHEME);
    EXPECT_TRUE(a.page[0].empty());
    EXPECT_TRUE(a.image[1]);
  }
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1) << "a refused failure report";
}

TEST_F(DorvaUbi, TablesThePartitionsCannotFollowAreRefused) {
  struct Row {
    const char* name;
    std::vector<Entry> parts;
    u32 count;
    u32 code;
    const char* message;
  } rows[] = {
      {"no partitions", TWO, 0, EXC_CONFIG, "Image Error: Number of Partitions set to 0."},
      {"16 partitions", TWO, 16, EXC_CONFIG, "Image Error: Number of Partitions above 15."},
      {"more blocks than its size", {{0, 13, 0, 12, 1}}, 1, EXC_CONFIG,
       "Image Error: Partition 0 holds more blocks than its size."},
      {"past the device", {{0, 10, 0, 12, 1}, {10, 20, 4080, 20, 0}}, 2, EXC_CONFIG,
       "Image Error: Partition 1 lies beyond the device."},
      {"after an unused one", {{0, 10, 0, 12, 1}, {10, 0, 12, 30, 0}, {10, 5, 50, 10, 0}}, 3, EXC_CONFIG,
       "Image Error: Partition 2 follows an unused partition."},
      {"a gap", {{0, 10, 0, 12, 1}, {11, 20, 12, 30, 0}}, 2, EXC_CONFIG,
       "Image Error: Partition 1 does not start where the previous one ends."},
      {"blank range past the image", {{0, 10, 0, 4096, 1}}, 1, EXC_ASSERT, "assert failed: dwEnd < m_img_blocks"},
  };
  for (const Row& row : rows) {
    fw.SetImage(Image(row.parts, row.count));
    fw.sel_set_calls.clear();
    const sim::FirmwareError e = ErrorOf([&] { Start(250); });
    EXPECT_EQ(e.code, row.code) << row.name;
    EXPECT_EQ(e.message, row.message) << row.name;
    Destroy();
  }
  fw.SetImage(std::vector<u8>(700, 0xFF));
  const sim::FirmwareError e = ErrorOf([&] { Start(250); });
  EXPECT_EQ(e.message, "Image Error: the image is too short for its partition table.");
}

TEST_F(DorvaUbi, SixteenBitBusSwapsTheTableAndTheHeaderPage) {
  SixteenBitBus();
  StartWith(TWO, 2);
  EXPECT_EQ(Scheme()->m_tot_real_img_blks, 31u);
  PowerUp(BadLists());
  std::vector<u8> page = AskImage(31, 0).page[0];
  for (size_t i = 0; i + 1 < page.size(); i += 2) std::swap(page[i], page[i + 1]);
  EXPECT_EQ(page, HeaderPage(Hex("78563412")));
}

}  // namespace
