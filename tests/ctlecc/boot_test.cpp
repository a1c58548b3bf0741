// The i.MX boot-structure schemes 134 (i.MX31, this part) and 177 (i.MX51, 4,096 + 224-byte pages
// only): selection, errors of Initialize, the maps, the per-socket copies of the structure and
// 177's bad-block list page. The devices of the fixtures are small (few blocks of few pages), so
// that the image up to the structure stays small.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "BBMgr_Skip_MX31.h"
#include "BBMgr_Skip_MX51.h"
#include "ImxBch51.h"
#include "SchemeFixture.h"

// The logical block of the scheme's bad-block list page; NO_TABLE when no record names one.
struct Mx51State {
  static u32 BbtBlock(const BBMgr_Skip_MX51& s) { return s.m_bbt_block; }
};

namespace {

using Bytes = std::vector<u8>;

// A device of `blocks` blocks of `pages` pages, `max` bad blocks allowed, and an image of the
// whole device with the boot structure at block blocks - 4 (its bytes a pattern, FF in no place).
class BootTest : public SchemeTest {
 protected:
  void Geometry(u32 blocks, u32 pages, u32 max, u32 main_words, u32 spare_words) {
    params.dev_blocks = blocks;
    params.img_blocks = blocks;
    params.pages_per_blk = pages;
    params.blk_bad_max = max;
    params.main_words = main_words;
    params.spare_words = spare_words;
    page_bytes = main_words + spare_words;
  }

  u64 BlockBytes() const { return u64(params.pages_per_blk) * page_bytes; }
  u64 StructureOffset() const { return u64(params.dev_blocks - 4) * BlockBytes(); }

  // The image with the structure of `area` bytes; gap: the spare bytes after logical offset 512.
  void ImageMake(u32 area, u32 gap) {
    image.assign(size_t(params.dev_blocks * BlockBytes()), 0);
    for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i * 7 + i / 251);
    structure = image.data() + StructureOffset();
    std::memcpy(structure, BBImxBootScheme::SIGNATURE, 4);
    this->gap = gap;
    // Every record unused unless a test says otherwise.
    for (u32 k = 0; k < 16; ++k) RecordSet(k, 0x000000FF, 0);
  }
  u32 At(u32 logical) const { return logical <= 512 ? logical : logical + gap; }
  void RecordSet(u32 k, u32 flag, u32 block) {
    Le32Put(structure + At(96 + 48 * k + 4), flag);
    Le32Put(structure + At(96 + 48 * k + 8), block);
  }
  u32 RecordBlock(const u8* copy, u32 k) const { return Le32Get(copy + At(96 + 48 * k + 8)); }

  BBImxBootScheme& Boot() { return *dynamic_cast<BBImxBootScheme*>(scheme); }
  const u8* Copy(u32 s) { return Boot().AreaGet(s + 1); }

  u32 Go(u32 id, const BadLists& bad) {
    fw.SetImage(image);
    Start(id);
    return u32(PowerUp(bad));
  }

  // The errors of Initialize, each on its own broken input: the structure's signature, a work
  // space one byte short of five areas, an image one byte short of the structure (no stale byte
  // is compared), an image ending before the last block (the copies of the top blocks above it
  // would never be programmed), no host memory for the maps (after the base's five lists).
  enum Failure { SIGNATURE, WORKSPACE, SHORT_IMAGE, ENDS_EARLY, NO_MEMORY };
  struct FailureRow {
    Failure what;
    u32 code;
    const char* message;
  };
  static constexpr FailureRow INITIALIZE_FAILURES[] = {
      {SIGNATURE, 40, nullptr},  // the message names the block: below
      {WORKSPACE, 545, "Work Space not large enough, check Database !!!"},
      {SHORT_IMAGE, 40, "The image does not hold the boot structure"},
      {ENDS_EARLY, 40, "The image ends before the device's last block: the boot structure copies need the last four blocks"},
      {NO_MEMORY, 553, "No Enough memory allocated\n"},
  };
  // Scheme `id` with a structure of `area` bytes (the logical offsets beyond 512 `gap` on).
  template <class Check>
  void InitializeFailures(u32 id, u32 area, u32 gap, Check check) {
    for (const FailureRow& row : INITIALIZE_FAILURES) {
      ImageMake(area, gap);
      fw.SetWorkSpaceSize(5 * area);
      if (row.what == SIGNATURE) structure[3] = 0x41;
      if (row.what == WORKSPACE) fw.SetWorkSpaceSize(5 * area - 1);
      if (row.what == SHORT_IMAGE) image.resize(size_t(StructureOffset() + area - 1));
      if (row.what == ENDS_EARLY) image.resize(size_t((params.dev_blocks - 1) * BlockBytes()));
      fw.SetImage(image);
      Build(id);
      if (row.what == NO_MEMORY) fw.FailAllocationAfter(5);
      fw.ClearEventLog();
      console.Clear();
      const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
      EXPECT_EQ(e.code, row.code) << row.what;
      // The missing signature, where it was looked for and what the image holds there.
      const std::string signature = "No boot structure signature B1 B1 0D 40 at the start of image block " +
                                    std::to_string(params.dev_blocks - 4) + " (the fourth from the end): it reads B1 B1 0D 41";
      EXPECT_EQ(e.message, row.message ? std::string(row.message) : signature) << row.what;
      check(row.what);
      fw.FailAllocationAfter(-1);
      Destroy();
    }
  }

  Bytes image;
  u8* structure = nullptr;
  u32 page_bytes = 0;
  u32 gap = 0;
};

// --- 134.

class Mx31Test : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    Geometry(128, 16, 20, 2048, 64);
    ImageMake(0x4200, 16);
  }
};

TEST_F(Mx31Test, SelectionLeavesOutTheBlocksBetweenTheSkipAreaAndTheTop) {
  fw.SetImage(image);
  Start(134);
  u32 calls = 0;
  for (const sim::SectorSelSetCall& c : fw.sel_set_calls) {
    ASSERT_EQ(c.list, 1u);
    EXPECT_EQ(c.sector, calls);
    EXPECT_EQ(c.selected, c.sector < 128 - 20 - 4 || c.sector >= 124) << "block " << c.sector;
    ++calls;
  }
  EXPECT_EQ(calls, 128u);
  EXPECT_EQ(fw.sel_update_calls, 1u);
}

TEST_F(Mx31Test, InitializeErrors) {
  InitializeFailures(134, 0x4200, 16, [](Failure) {});
}

TEST_F(Mx31Test, MarkerOffsetSettingOneMovesTheMarkerOn2kPagesOnly) {
  fw.SetValue("Bad Block Marker Offset", 1);
  fw.SetImage(image);
  EXPECT_EQ(Start(134), 48u);
  Destroy();
  fw.SetValue("Bad Block Marker Offset", 5);
  EXPECT_EQ(Start(134), 0u);
  Destroy();
  fw.SetValue("Bad Block Marker Offset", 1);
  params.main_words = 512;
  params.spare_words = 16;
  EXPECT_EQ(ErrorOf([&] { Build(134); }).message, "Invalid setting for \"BB Marker Offset\"");
}

TEST_F(Mx31Test, MapsSkipBelowAndPlaceTheTopFourDownward) {
  RecordSet(0, 0, 127);
  BadLists bad;
  bad[0] = {3, 126};
  bad[1] = {127, 125, 124};
  bad[2] = {110};  // in the left-out area
  ASSERT_EQ(Go(134, bad), 0u);
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {
      {2, {2, 2, 2, 2}},
      {3, {4, 3, 3, 3}},
      {103, {104, 103, 103, 103}},  // the first left-out block, mapped by the skip rule
      {107, {108, 107, 107, 107}},  // n - max - 1, the last skip-mapped block
      {108, {BBBlockMap::UNMAPPED, BBBlockMap::UNMAPPED, BBBlockMap::UNMAPPED, BBBlockMap::UNMAPPED}},
      {127, {127, 126, 127, 127}},
      {126, {125, 123, 126, 126}},
      {125, {124, 122, 125, 125}},
      {124, {123, 121, 124, 124}},
  };
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
  EXPECT_EQ(RecordBlock(Copy(0), 0), 127u);
  EXPECT_EQ(RecordBlock(Copy(1), 0), 126u);
}

TEST_F(Mx31Test, CopiesCarryTheSocketsBlocksAndFreshCodes) {
  RecordSet(0, 0x00000001, 127);
  RecordSet(1, 0xFFFFFFFF, 3);    // used
  RecordSet(2, 0x000000FF, 3);    // FF 00 00 00: unused, untouched
  RecordSet(9, 0, 5);             // beyond offset 512: 16 bytes on
  RecordSet(10, 0, 110);          // in the left-out area
  RecordSet(11, 0, 128);          // no block of the device: kept
  BadLists bad;
  bad[1] = {2, 4, 127};
  ASSERT_EQ(Go(134, bad), 0u);
  struct Row {
    u32 record;
    u32 skt1;  // socket index 0, no bad blocks
    u32 skt2;  // socket index 1
  } rows[] = {{0, 127, 126}, {1, 3, 5}, {2, 3, 3}, {9, 5, 7}, {10, 0xFFFFFFFF, 0xFFFFFFFF}, {11, 128, 128}};
  for (const Row& row : rows) {
    EXPECT_EQ(RecordBlock(Copy(0), row.record), row.skt1) << "record " << row.record;
    EXPECT_EQ(RecordBlock(Copy(1), row.record), row.skt2) << "record " << row.record;
  }
  // Logical n - max - 4 = 104 and the listed count.
  EXPECT_EQ(Le32Get(Copy(0) + 52), 104u);
  EXPECT_EQ(Le32Get(Copy(1) + 52), 106u);
  EXPECT_EQ(Le32Get(Copy(0) + 68), 0u);
  EXPECT_EQ(Le32Get(Copy(1) + 68), 3u);
  // Sectors 0..11 carry the codes of their bytes as patched; sector 12 on is the image's.
  const u8* copy = Copy(1);
  for (u32 n = 0; n < 12; ++n) {
    const u8* sector = copy + 528 * n;
    const u32 c512 = ecc_parity::PackedCode(ecc_parity::MAKE_ECC_512BYTE, sector, 512);
    const u32 c3 = ecc_parity::PackedCode(ecc_parity::MAKE_ECC_3BYTE, sector + 512, 3);
    EXPECT_EQ(Bytes(sector + 518, sector + 523), (Bytes{u8(c512), u8(c512 >> 8), u8(c512 >> 16), u8(c3), u8(c3 >> 8)}))
        << "sector " << n;
  }
  EXPECT_EQ(Bytes(copy + 12 * 528, copy + 0x4200), Bytes(structure + 12 * 528, structure + 0x4200));
}

TEST_F(Mx31Test, StructurePagesPerSocketAndImagePagesAbove) {
  BadLists bad;
  bad[2] = {126};
  ASSERT_EQ(Go(134, bad), 0u);
  Bytes window_bytes(image.begin() + long(StructureOffset()), image.end());
  window_bytes.resize(size_t(16) * page_bytes * 4, 0xFF);
  ImagePageInfo info = Window(window_bytes, StructureOffset());
  for (u32 block = 124; block < 128; ++block) {
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    scheme->PageDataGet(block, 7, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], Copy(s) + 7 * 2112) << "block " << block;
    scheme->PageDataGet(block, 8, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
    EXPECT_EQ(data[2], window_bytes.data() + ((block - 124) * 16 + 8) * 2112) << "block " << block;
  }
}

// --- 177.

class Mx51Test : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    Geometry(160, 4, 140, 4096, 224);
    ImageMake(0x4380, 26);
  }
  // Page 0 of logical block 10 names the list page: records 0, 1 name 7 and 10, record 2 block 0.
  void ListPageNamed() {
    RecordSet(0, 0, 7);
    RecordSet(1, 0, 10);
    RecordSet(2, 0, 0);
    std::memcpy(image.data() + 10 * 4 * 4320, BBMgr_Skip_MX51::LIST_SIGNATURE, 4);
  }
  // The list page of logical block 10 per socket, through PageDataGet.
  std::vector<u8*> ListPages(BadBlockMgr::DATA_MODE_E& mode) {
    ImagePageInfo info = Window(image, 0);
    std::vector<u8*> data(4, nullptr);
    scheme->PageDataGet(10, 0, mode, data.data(), info);
    return data;
  }
};

TEST_F(Mx51Test, CannotRunOnThisPart) {
  params = PartParams();
  fw.SetImage(image);
  Build(177);
  console.Clear();
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, 40u);
  EXPECT_EQ(e.message, "Skip_MX51 needs pages of 4096 + 224 bytes; the device's pages have 2048 + 64");
  EXPECT_TRUE(console.Contains("BBM Skip_MX51 only support device with 4096 + 224 bytes page size.\n"));
  EXPECT_TRUE(fw.sel_set_calls.empty());
}

TEST_F(Mx51Test, MarkerOffsetSettings) {
  struct Row {
    u32 value;
    u32 offset;
  } rows[] = {{0, 0}, {1, 0}, {2, 96}, {3, 183}, {7, 0}};
  for (const Row& row : rows) {
    fw.SetValue("Bad Block Marker Offset", row.value);
    EXPECT_EQ(Build(177)->GetBadBlockMarkOffset(), row.offset) << row.value;
    Destroy();
  }
  fw.SetValue("Bad Block Marker Offset", 2);
  params.main_words = 2048;
  EXPECT_EQ(ErrorOf([&] { Build(177); }).message, "Invalid setting for \"BB Marker Offset\"");
}

TEST_F(Mx51Test, MarkListOf200Entries) {
  fw.SetValue("Special BB Mark Valid", 1);
  fw.SetValue("Bad Block Marker Offset", 3);
  ASSERT_EQ(Go(177, {}), 0u);
  std::vector<u16> want(200, 0);
  want[0] = BadBlockMgr::BBMARK_LOW;
  want[3] = BadBlockMgr::BBMARK_LOW;
  want[199] = BadBlockMgr::BBMARK_END;
  EXPECT_EQ(scheme->HasSpecialBBmark(), 1);
  EXPECT_EQ(std::vector<u16>(scheme->GetSpecialBBmark(), scheme->GetSpecialBBmark() + 200), want);
  Destroy();
  // The end entry is no marker word: refused before the list is taken.
  fw.SetValue("Bad Block Marker Offset", 199);
  fw.SetImage(image);
  Build(177);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).code, 553u);
  EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
}

TEST_F(Mx51Test, InitializeErrors) {
  InitializeFailures(177, 0x4380, 26, [&](Failure what) {
    EXPECT_EQ(console.Contains("Wrong DPS Signature.\n"), what == SIGNATURE) << what;
    if (what == SIGNATURE) {
      EXPECT_EQ(fw.EventLog().back(), "Wrong DPS Signature in data file");
    }
  });
}

TEST_F(Mx51Test, SelectionKeepsTheHostsSkipAreaAndBlockNMinus4) {
  fw.SetImage(image);
  Start(177);
  std::vector<std::pair<u32, bool>> calls;
  for (const sim::SectorSelSetCall& c : fw.sel_set_calls) calls.push_back({c.sector, c.selected});
  std::vector<std::pair<u32, bool>> want;
  for (u32 b = 17; b < 156; ++b) want.push_back({b, false});  // n - max - 4 = 16 < b < n - 4
  for (u32 b = 157; b < 160; ++b) want.push_back({b, true});
  EXPECT_EQ(calls, want);
}

TEST_F(Mx51Test, CopiesCarryFixedWordsTheSocketsBlocksAndChunkCodes) {
  RecordSet(0, 0, 159);
  BadLists bad;
  bad[3] = {1, 159};
  ASSERT_EQ(Go(177, bad), 0u);
  const u8* copy = Copy(3);
  EXPECT_EQ(Bytes(copy + 40, copy + 44), (Bytes{0x02, 0x00, 0x00, 0xCB}));
  EXPECT_EQ(Le32Get(copy + 52), 17u);  // logical n - max - 4 = 16, past bad block 1
  EXPECT_EQ(Bytes(copy + 56, copy + 64), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Le32Get(copy + 68), 2u);
  EXPECT_EQ(RecordBlock(copy, 0), 158u);
  for (u32 c = 0; c < 2; ++c) {
    u8 code[14];
    ECC_Skip_MX51_14BYTE(copy + 538 * c, code);
    EXPECT_EQ(Bytes(copy + 538 * c + 524, copy + 538 * c + 538), Bytes(code, code + 14)) << "chunk " << c;
  }
  EXPECT_EQ(Bytes(copy + 1076, copy + 0x4380), Bytes(structure + 1076, structure + 0x4380));
}

TEST_F(Mx51Test, ListPagePerSocket) {
  ListPageNamed();
  BadLists bad;
  for (u32 b = 20; b < 150; ++b) bad[1].push_back(b);  // 130 blocks: one more than the page holds
  bad[2] = {5, 33};
  ASSERT_EQ(Go(177, bad), 0u);
  EXPECT_EQ(Mx51State::BbtBlock(*dynamic_cast<BBMgr_Skip_MX51*>(scheme)), 10u);
  BadBlockMgr::DATA_MODE_E mode;
  const std::vector<u8*> pages = ListPages(mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  const u8* img = image.data() + 10 * 4 * 4320;
  // No bad blocks: the image page unchanged.
  EXPECT_EQ(Bytes(pages[0], pages[0] + 4320), Bytes(img, img + 4320));
  EXPECT_EQ(Le32Get(pages[2] + 4), 2u);
  EXPECT_EQ(Le32Get(pages[2] + 8), 5u);
  EXPECT_EQ(Le32Get(pages[2] + 12), 33u);
  EXPECT_EQ(Bytes(pages[2] + 16, pages[2] + 524), Bytes(img + 16, img + 524));
  EXPECT_EQ(Le32Get(pages[1] + 4), 130u);
  EXPECT_EQ(Le32Get(pages[1] + 8 + 4 * 128), 148u);  // the 129th block, the last that fits
  for (u32 s : {1u, 2u}) {
    u8 code[14];
    ECC_Skip_MX51_14BYTE(pages[s], code);
    EXPECT_EQ(Bytes(pages[s] + 524, pages[s] + 538), Bytes(code, code + 14)) << "socket " << s;
    EXPECT_EQ(Bytes(pages[s] + 538, pages[s] + 4320), Bytes(img + 538, img + 4320));
  }
  EXPECT_TRUE(fw.miscompares.empty());
}

TEST_F(Mx51Test, ListPageWithAWrongSignatureFailsItsSocket) {
  ListPageNamed();
  image[10 * 4 * 4320 + 1] = 0x00;
  image[10 * 4 * 4320 + 3] = 0x00;
  BadLists bad;
  bad[0] = {5};
  bad[2] = {6};
  ASSERT_EQ(Go(177, bad), 0u);
  BadBlockMgr::DATA_MODE_E mode;
  ListPages(mode);
  // One line and one failure per wrong byte, socket 4 first.
  ASSERT_EQ(fw.miscompares.size(), 4u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x1);
  EXPECT_EQ(fw.miscompares[2].mask, 0x4);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(fw.EventLog().back(), "BBT Signature is not correct in SKT2");
  // Refused by the firmware: the socket and the ones after it keep the image page.
  fw.miscompares.clear();
  fw.miscompare_answer = false;
  const std::vector<u8*> pages = ListPages(mode);
  EXPECT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(pages[0], pages[3]);
  EXPECT_EQ(Bytes(pages[2], pages[2] + 16), Bytes(image.begin() + 10 * 4 * 4320, image.begin() + 10 * 4 * 4320 + 16));
}

TEST_F(Mx51Test, NoRecordNamesAListPage) {
  RecordSet(0, 0, 7);  // followed by record 1 of block 0: block 7 is the list page
  RecordSet(1, 0, 0);
  ASSERT_EQ(Go(177, {}), 0u);
  EXPECT_EQ(Mx51State::BbtBlock(*dynamic_cast<BBMgr_Skip_MX51*>(scheme)), 7u);
  Destroy();
  RecordSet(1, 0, 9);
  for (u32 k = 2; k < 16; ++k) RecordSet(k, 0, 3);
  ASSERT_EQ(Go(177, {}), 0u);
  EXPECT_EQ(Mx51State::BbtBlock(*dynamic_cast<BBMgr_Skip_MX51*>(scheme)), BBImxBootScheme::NO_TABLE);
  BadBlockMgr::DATA_MODE_E mode;
  ImagePageInfo info = Window(image, 0);
  u8* data[4] = {};
  scheme->PageDataGet(0, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
}

}  // namespace
