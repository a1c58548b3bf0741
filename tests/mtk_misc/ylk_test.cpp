// Scheme 148: the reserve replacement, the table blocks and their pages, the chunk parities of the
// built pages, and the settings and sockets the scheme refuses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BBMgr_MTK_YLK.h"
#include "MtkMiscFixture.h"
#include "YlkHamming.h"

namespace {

// The parities by their definition, bit by bit.
YlkParity ParityByDefinition(const u8* chunk) {
  u32 p1 = 0;
  u32 p2 = 0;
  for (u32 a = 0; a < 256 * 8; ++a) {
    const u32 bit = (chunk[a / 8] >> (a % 8)) & 1;
    for (u32 j = 0; j < 11; ++j) {
      if (a & (1u << j))
        p1 ^= bit << j;
      else
        p2 ^= bit << j;
    }
  }
  return {u16(p1), u16(p2)};
}

TEST(YlkHamming, ChunkParities) {
  struct Row {
    u32 byte;
    u8 value;
    u16 p1, p2;
  } rows[] = {
      {0, 0x00, 0x000, 0x000},    // nothing set
      {0, 0x01, 0x000, 0x7FF},    // address 0
      {1, 0x01, 0x008, 0x7F7},    // address 8
      {255, 0x80, 0x7FF, 0x000},  // address 2047
      {0, 0x03, 0x001, 0x001},    // addresses 0 and 1
  };
  for (const Row& row : rows) {
    std::vector<u8> chunk(256, 0);
    chunk[row.byte] = row.value;
    const YlkParity p = YlkChunkParity(chunk.data());
    EXPECT_EQ(p.p1, row.p1) << row.byte << ":" << int(row.value);
    EXPECT_EQ(p.p2, row.p2) << row.byte << ":" << int(row.value);
  }
  std::mt19937 rng(148);
  for (int i = 0; i < 200; ++i) {
    std::vector<u8> chunk(256);
    for (u8& b : chunk) b = u8(rng());
    if (i == 0) chunk.assign(256, 0xFF);
    const YlkParity want = ParityByDefinition(chunk.data());
    const YlkParity got = YlkChunkParity(chunk.data());
    ASSERT_EQ(got.p1, want.p1) << i;
    ASSERT_EQ(got.p2, want.p2) << i;
  }
}

class Ylk : public MtkMiscTest {
 protected:
  void SetUp() override {
    MtkMiscTest::SetUp();
    fw.SetValue("Bad Block Table Size", 80);
    fw.SetValue("Bit Mask Table Size", 512);
  }
  BBMgr_MTK_YLK* Scheme() { return static_cast<BBMgr_MTK_YLK*>(scheme); }
  // The scheme with tables of these sizes, no failure report yet.
  void StartSized(u32 table_size, u32 mask_size) {
    fw.SetValue("Bad Block Table Size", table_size);
    fw.SetValue("Bit Mask Table Size", mask_size);
    Start(148);
    fw.miscompares.clear();
  }
  // The built page `page` of image block `block` for socket s, the image page it started from.
  std::vector<u8> Built(u32 block, u32 page, u32 s, std::vector<u8>* image = nullptr) {
    BlockWindow w = Window(block);
    const Answer a = Ask(block, page, w);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SCHEME) << block << ":" << page;
    if (image) *image = WindowPage(w, page);
    return a.page[s];
  }
  // The image page with `bytes` at `at` and the spare code of its main area.
  static std::vector<u8> Expected(std::vector<u8> page, u32 at, const std::vector<u8>& bytes) {
    std::copy(bytes.begin(), bytes.end(), page.begin() + at);
    for (u32 i = 0; i < 8; ++i) {
      const YlkParity p = ParityByDefinition(page.data() + 256 * i);
      const u32 o = MAIN_BYTES + 8 + 16 * (i / 2) + 4 * (i % 2);
      page[o] = u8(p.p1);
      page[o + 1] = u8(p.p1 >> 8);
      page[o + 2] = u8(p.p2);
      page[o + 3] = u8(p.p2 >> 8);
    }
    return page;
  }
};

TEST_F(Ylk, ReserveAreaAndSelection) {
  Start(148);
  EXPECT_EQ(fw.EventLog().at(0), "Bad blocking scheme = YLK NAND Training");
  EXPECT_EQ(Scheme()->m_rba_start, 4014u);
  EXPECT_EQ(Scheme()->m_rba_size, 82u);
  EXPECT_EQ(Scheme()->m_eff_blocks, 4014u);
  EXPECT_EQ(scheme->m_blk_bad_max, 80u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4096u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4096u);
  EXPECT_EQ(Selections(1, false), Range(4014, 4094));
  EXPECT_EQ(Selections(1, true), (std::vector<u32>{4094, 4095}));
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(scheme->NumWordsProgPerPageGet(0, 0), 2112u);
  EXPECT_EQ(scheme->NumWordsReadPerPageGet(0, 0), 2112u);

  EXPECT_LT(sizeof(BBMgr_MTK_YLK), 4096u);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_MTK_YLK: dtor\nBadBlockMgr: dtor\n");
}

TEST_F(Ylk, BadImageBlocksTakeReserveBlocksAndTheTablesListThem) {
  Start(148);
  BadLists bad;
  bad[1] = {10, 4014};
  bad[2] = {4095};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(Translate(10), (Phys{10, 4015, 10, 10}));
  EXPECT_EQ(Translate(11), (Phys{11, 11, 11, 11}));
  EXPECT_EQ(Translate(4095), (Phys{4095, 4095, 4094, 4095}));
  EXPECT_EQ(Translate(4094), (Phys{4094, 4094, 4093, 4094}));
  EXPECT_EQ(Translate(4014), (Phys{4014, 4014, 4014, 4014})) << "a replacement block is read where it is";

  for (u32 block : {4094u, 4095u}) {
    std::vector<u8> image, got;
    // Page 0: the next free reserve block, 4,016 after 4,015 went to block 10; 4,014 elsewhere.
    got = Built(block, 0, 1, &image);
    EXPECT_EQ(got, Expected(image, 12, Hex("B00F"))) << block;
    got = Built(block, 0, 0, &image);
    EXPECT_EQ(got, Expected(image, 12, Hex("AE0F"))) << block;
    // Page 3: the bit mask, bit 2 of byte 1 cleared for block 10.
    std::vector<u8> mask(512, 0xFF);
    mask[1] = 0xFB;
    got = Built(block, 3, 1, &image);
    EXPECT_EQ(got, Expected(image, 0, mask)) << block;
    // Page 4: the table, 0A 00 then FF over its 80 bytes.
    std::vector<u8> table(80, 0xFF);
    table[0] = 0x0A;
    table[1] = 0x00;
    got = Built(block, 4, 1, &image);
    EXPECT_EQ(got, Expected(image, 0, table)) << block;
    got = Built(block, 4, 0, &image);
    EXPECT_EQ(got, Expected(image, 0, std::vector<u8>(80, 0xFF))) << block;
    // The other pages are the image's.
    for (u32 page : {1u, 2u, 5u, 63u}) {
      BlockWindow w = Window(block);
      const Answer a = Ask(block, page, w);
      EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_IMAGE);
      EXPECT_TRUE(a.image[0]);
    }
  }
  BlockWindow w = Window(4014);
  EXPECT_TRUE(Ask(4014, 0, w).None()) << "replacement blocks take no image page";
}

TEST_F(Ylk, TablePagesRunOverSeveralPagesForALargeTable) {
  fw.SetValue("Bad Block Table Size", 2500);  // pages 4, 5 and 6 (452 bytes)
  Start(148);
  BadLists bad;
  bad[0] = {5, 9};
  PowerUp(bad);
  std::vector<u8> image, got;
  std::vector<u8> table(1024, 0xFF);
  table[0] = 5;
  table[1] = 0;
  table[2] = 9;
  table[3] = 0;
  got = Built(4095, 4, 0, &image);
    EXPECT_EQ(got, Expected(image, 0, table));
  got = Built(4095, 5, 0, &image);
    EXPECT_EQ(got, Expected(image, 0, std::vector<u8>(1024, 0xFF)));
  got = Built(4095, 6, 0, &image);
    EXPECT_EQ(got, Expected(image, 0, std::vector<u8>(452, 0xFF)));
  BlockWindow w = Window(4095);
  EXPECT_EQ(Ask(4095, 7, w).mode, BadBlockMgr::DATA_MODE_IMAGE);
}

TEST_F(Ylk, SpareCodePlacesEachChunk) {
  Start(148);
  struct Row {
    u32 chunk;
    u32 offset;
  } rows[] = {{0, 8}, {1, 12}, {2, 24}, {3, 28}, {6, 56}, {7, 60}};
  for (const Row& row : rows) {
    std::vector<u8> page(PAGE_BYTES, 0);
    page[256 * row.chunk + 1] = 0x01;  // address 8 of the chunk
    Scheme()->UpdateECCLargeBlk(page.data(), page.data() + MAIN_BYTES);
    std::vector<u8> want(64, 0);
    want[row.offset] = 0x08;
    want[row.offset + 2] = 0xF7;
    want[row.offset + 3] = 0x07;
    EXPECT_EQ(Bytes(page, MAIN_BYTES, 64), want) << "chunk " << row.chunk;
  }
}

TEST_F(Ylk, SocketsTheTablesCannotDescribeFail) {
  struct Row {
    const char* name;
    u32 table_size;
    u32 mask_size;
    std::vector<u32> bad;
    std::string line;
  } rows[] = {
      // More than the maximum found: the count found, the socket index + 1.
      {"too many", 80, 512, Range(1, 82), "Reserved block array too small, need:81 blocks on DUT1 \n"},
      // Two table bytes per bad image block: 6 of them do not fit 10 bytes.
      {"table", 10, 512, {1, 2, 3, 4, 5, 6}, "Bad block Table overflow : 6 bad blocks on DUT1 \n"},
      // Block 8 needs byte 1 of the bit mask.
      {"bit mask", 80, 1, {8}, "Bad block Table overflow : 1 bad blocks on DUT1 \n"},
  };
  for (const Row& row : rows) {
    StartSized(row.table_size, row.mask_size);
    BadLists bad;
    bad[0] = row.bad;
    bad[2] = {3};
    EXPECT_EQ(PowerUp(bad), 0) << row.name;
    const std::vector<std::string> log = CheckLog();
    EXPECT_EQ(log.back(), row.line) << row.name;
    ASSERT_FALSE(fw.miscompares.empty()) << row.name;
    const sim::MisCompareCall& c = fw.miscompares.back();
    EXPECT_EQ(c.mask, 0x1) << row.name;
    EXPECT_EQ(c.op, AlgorithmTypes::READ);
    // Nothing of the failed socket goes into the reserve.
    EXPECT_EQ(Translate(4095)[0], BadBlockMgr::NO_BLOCK) << row.name;
    EXPECT_EQ(Translate(4095)[2], 4095u) << row.name;
    EXPECT_EQ(Translate(3)[2], Scheme()->m_rba_start) << row.name;
    BlockWindow w = Window(4095);
    const Answer a = Ask(4095, 0, w);
    EXPECT_TRUE(a.page[0].empty()) << row.name;
    EXPECT_FALSE(a.page[2].empty()) << row.name;
    fw.miscompare_answer = false;
    EXPECT_EQ(PowerUp(bad), 1) << row.name << ": a refused failure report";
    fw.miscompare_answer = true;
    Destroy();
  }
}

TEST_F(Ylk, SettingsOutsideTheDeviceAreRefused) {
  struct Row {
    const char* clear;
    u32 table_size;
    u32 mask_size;
    const char* message;  // null: accepted
  } rows[] = {
      {"Bad Block Table Size", 80, 512, "Missing parameter: Bad Block Table Size"},
      {"Bit Mask Table Size", 80, 512, "Missing parameter: Bit Mask Table Size"},
      {nullptr, 4094, 512, "UBA start block is in RBA area."},  // the reserve start would be block 0
      {nullptr, 0xFFFFFFFF, 512, "UBA start block is in RBA area."},
      {nullptr, 4093, 512, nullptr},
      {nullptr, 80, 2049, "Bit Mask Table Size exceeds the main area of a page"},
      {nullptr, 80, 2048, nullptr},
      {nullptr, 0, 0, nullptr},
  };
  for (const Row& row : rows) {
    fw.SetValue("Bad Block Table Size", row.table_size);
    fw.SetValue("Bit Mask Table Size", row.mask_size);
    if (row.clear) fw.ClearSetting(row.clear);
    fw.sel_set_calls.clear();
    if (row.message) {
      const sim::FirmwareError e = ErrorOf([&] { Start(148); });
      EXPECT_EQ(e.code, EXC_CONFIG) << row.message;
      EXPECT_EQ(e.message, row.message);
      EXPECT_TRUE(fw.sel_set_calls.empty()) << row.message;
    } else {
      Start(148);
      EXPECT_EQ(Scheme()->m_rba_start, 4096 - row.table_size - 2);
    }
    Destroy();
  }
  params.img_blocks = 4097;
  const sim::FirmwareError e = ErrorOf([&] { Start(148); });
  EXPECT_EQ(e.message, "Image blks exceed device blks");
}

TEST_F(Ylk, TablesOfSizeZeroAreEmpty) {
  // A table of 0 bytes has nothing to fill or copy: the pages keep the image's bytes there, and a
  // bad image block that the empty bit mask cannot describe fails its socket.
  struct Row {
    u32 table_size;
    u32 mask_size;
  } rows[] = {{0, 512}, {80, 0}, {0, 0}};
  for (const Row& row : rows) {
    StartSized(row.table_size, row.mask_size);
    BadLists bad;
    if (row.mask_size == 0) bad[1] = {10};
    EXPECT_EQ(PowerUp(bad), 0) << row.table_size << "/" << row.mask_size;
    EXPECT_EQ(fw.miscompares.empty(), row.mask_size != 0) << row.table_size << "/" << row.mask_size;
    for (const sim::MisCompareCall& c : fw.miscompares) EXPECT_EQ(c.mask, 0x2) << "only the socket of block 10";
    std::vector<u8> image;
    const std::vector<u8> mask = Built(4095, 3, 0, &image);
    EXPECT_EQ(mask, Expected(image, 0, std::vector<u8>(row.mask_size, 0xFF))) << row.table_size << "/" << row.mask_size;
    BlockWindow w = Window(4095);
    const Answer table = Ask(4095, 4, w);
    EXPECT_EQ(table.mode, row.table_size ? BadBlockMgr::DATA_MODE_SCHEME : BadBlockMgr::DATA_MODE_IMAGE);
    Destroy();
  }
}

TEST_F(Ylk, BlocksAndPagesOutsideTheDeviceAreRangeErrors) {
  Start(148);
  PowerUp(BadLists());
  u32 phys[4];
  EXPECT_EQ(ErrorOf([&] { scheme->BlockNumTranslate(4096, phys); }).code, EXC_RANGE);
  BlockWindow w = Window(4095);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4];
  EXPECT_EQ(ErrorOf([&] { scheme->PageDataGet(4096, 0, mode, data, w.info); }).code, EXC_RANGE);
  const sim::FirmwareError e = ErrorOf([&] { scheme->PageDataGet(4095, 64, mode, data, w.info); });
  EXPECT_EQ(e.code, EXC_RANGE);
  EXPECT_EQ(e.message, "");
}

TEST_F(Ylk, SixteenBitBusBuildsInTheDeviceByteStream) {
  SixteenBitBus();
  Start(148);
  BadLists bad;
  bad[0] = {10};
  PowerUp(bad);
  std::vector<u8> image;
  std::vector<u8> page = Built(4095, 0, 0, &image);  // a statement of its own: it fills `image`
  // Device byte stream: the page with the bytes of each word exchanged, then built.
  for (std::vector<u8>* p : {&page, &image})
    for (size_t i = 0; i + 1 < p->size(); i += 2) std::swap((*p)[i], (*p)[i + 1]);
  EXPECT_EQ(page, Expected(image, 12, Hex("AF0F")));
}

}  // namespace
