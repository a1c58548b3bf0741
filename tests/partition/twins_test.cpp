// The QMP twin schemes where they differ from scheme 26: mark-list lengths and fixed lists (217,
// 190, 136, 105), the valid-page counts of 221 and the erased pages of 153.
#include <gtest/gtest.h>

#include "PartitionFixture.h"

namespace {

using M = BadBlockMgr::BB_MARK_CODE_E;

class Twins : public PartitionTest {
 protected:
  void Geometry(u32 main_words, u32 spare_words, u8 width) {
    params.main_words = main_words;
    params.spare_words = spare_words;
    params.data_width = width;
  }
};

TEST_F(Twins, MarkListLengthsAndFixedLists) {
  struct Row {
    const char* name;
    u32 id;
    u32 main_words, spare_words;
    u8 width;
    int has;
    std::vector<u16> list;
  } rows[] = {
      {"217 512-byte pages", 217, 512, 16, 8, 1, Marks(16, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {"217 2,048-byte pages", 217, 2048, 64, 8, 1, Marks(64, {{0, M::BBMARK_LOW}})},
      {"217 4,096-byte pages", 217, 4096, 128, 8, 1, Marks(224, {{0, M::BBMARK_LOW}})},
      {"217 another page: a spare byte each", 217, 1024, 32, 8, 1, Marks(32, {{0, M::BBMARK_LOW}})},
      {"190 128 spare bytes: still 64", 190, 4096, 128, 8, 1, Marks(64, {{0, M::BBMARK_LOW}})},
      {"136 x16", 136, 1024, 32, 16, 1,
       Marks(29, {{0, M::BBMARK_WORD}, {26, M::BBMARK_WORD}, {27, M::BBMARK_WORD}})},
      {"136 small page: built, not used", 136, 512, 16, 8, 0,
       Marks(55, {{0, M::BBMARK_LOW}, {52, M::BBMARK_LOW}, {53, M::BBMARK_LOW}})},
      {"105 x16", 105, 1024, 32, 16, 1, Marks(7, {{0, M::BBMARK_WORD}, {5, M::BBMARK_WORD}})},
  };
  for (const Row& row : rows) {
    Geometry(row.main_words, row.spare_words, row.width);
    TablesFor(row.id == 136 ? TABLE_IMP : TABLE_QMP, {{0, 99, 90}});
    Start(row.id);
    EXPECT_EQ(scheme->HasSpecialBBmark(), row.has) << row.name;
    EXPECT_EQ(MarkList(), row.list) << row.name;
    Destroy();
  }
}

TEST_F(Twins, FixedListsReadNoMarkSettings) {
  fw.SetValue("Special BB Mark Valid", 1);
  fw.SetValue("Bad Block Marker Offset", 70);  // beyond any list: refused by the schemes that read it
  for (u32 id : {136u, 105u}) {
    TablesFor(id == 136 ? TABLE_IMP : TABLE_QMP, {{0, 99, 90}});
    Start(id);
    EXPECT_EQ(scheme->HasSpecialBBmark(), 1) << id;
    Destroy();
  }
  TablesFor(TABLE_QMP, {{0, 99, 90}});
  Build(190);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).code, EXC_CONFIG);
}

TEST_F(Twins, WidthOtherThan8Or16) {
  Geometry(2048, 64, 32);
  for (u32 id : {217u, 190u, 221u, 153u, 136u, 105u}) {
    TablesFor(id == 136 ? TABLE_IMP : TABLE_QMP, {{0, 99, 90}});
    Build(id);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.message, "device data width specified niether 16 nor 8!?") << id;
    EXPECT_EQ(scheme->HasSpecialBBmark(), 0) << id;
    Destroy();
  }
}

// --- 221: pages after the valid-page count in the last image block of partitions 5 and up.

class BrevikV2 : public PartitionTest {
 protected:
  static constexpr u32 BLOCKS = 120;
  void SetUp() override {
    PartitionTest::SetUp();
    params.img_blocks = BLOCKS;
    image.assign(size_t(BLOCKS) * 64 * 2112, 0x3C);
    info = Window(image, 0);
  }
  // Whether page `page` of logical `block` is programmed (all four pointers at the image page).
  bool Programmed(u32 block, u32 page) {
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    scheme->PageDataGet(block, page, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
    const u8* at = image.data() + (size_t(block) * 64 + page) * 2112;
    for (u32 s = 1; s < 4; ++s) EXPECT_EQ(data[s], data[0]);
    EXPECT_TRUE(data[0] == nullptr || data[0] == at);
    return data[0] != nullptr;
  }
  const std::vector<Slot> FIVE = {{0, 9, 8}, {10, 19, 8}, {20, 29, 8}, {30, 39, 8}, {100, 109, 3}};
  std::vector<u8> image;
  ImagePageInfo info{};
};

TEST_F(BrevikV2, PagesAfterTheValidCountStayUnprogrammed) {
  TableSet(FIVE);
  fw.SetValue("QMP Partition 5 validpagecnt", 130);  // V = 130 - 2 x 64 = 2
  Start(221);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  for (u32 page : {0u, 63u}) {
    EXPECT_TRUE(Programmed(100, page));
    EXPECT_TRUE(Programmed(101, page));
  }
  EXPECT_TRUE(Programmed(102, 2)) << "the page numbered V is programmed";
  for (u32 page : {3u, 40u, 63u}) EXPECT_FALSE(Programmed(102, page)) << page;
  EXPECT_TRUE(Programmed(7, 63)) << "partitions 1 to 4 never blank a page";
  // A read job compares with the whole image, blanked pages included.
  u8* read = nullptr;
  scheme->PageDataGetRead(102, 40, read, info);
  EXPECT_EQ(read, image.data() + (size_t(102) * 64 + 40) * 2112);
}

TEST_F(BrevikV2, ValidCountsAreReadFromPartition5On) {
  // Four partitions: none is read.
  TableSet({FIVE.begin(), FIVE.begin() + 4});
  Start(221);
  Destroy();
  TableSet(FIVE);
  Build(221);
  EXPECT_EQ(InitError().message, "Missing parameter: QMP Partition 5 validpagecnt");
  Destroy();
  // A count that does not end in the last image block (pages 128 .. 192) is refused.
  for (u32 count : {127u, 193u}) {
    fw.SetValue("QMP Partition 5 validpagecnt", count);
    Build(221);
    const sim::FirmwareError e = InitError();
    EXPECT_EQ(e.code, EXC_CONFIG) << count;
    EXPECT_NE(e.message.find("\"QMP Partition 5 validpagecnt\""), std::string::npos) << e.message;
    Destroy();
  }
  fw.SetValue("QMP Partition 5 validpagecnt", 192);
  Start(221);
}

// --- 153: a program job leaves all-FFh pages erased.

TEST_F(Twins, MlcLeavesErasedPagesUnprogrammedInAProgramJob) {
  struct Row {
    u32 op;
    size_t changed;  // a byte of the page that is 00h; SIZE_MAX none
    bool skipped;
  } rows[] = {
      {AlgorithmTypes::PROGRAM, SIZE_MAX, true},
      {AlgorithmTypes::PROGRAM, 0, false},
      {AlgorithmTypes::PROGRAM, 2111, false},
      {AlgorithmTypes::VERIFY, SIZE_MAX, false},
  };
  for (const Row& row : rows) {
    params.img_blocks = 2;
    std::vector<u8> image(size_t(2) * 64 * 2112, 0xFF);
    const size_t at = (size_t(64) + 5) * 2112;  // block 1, page 5
    if (row.changed != SIZE_MAX) image[at + row.changed] = 0x00;
    ImagePageInfo info = Window(image, 0);
    TableSet({{0, 1, 2}});
    Start(153);
    ASSERT_EQ(PowerUp(BadLists()), 0);
    fw.SetDevOp(row.op);
    console.Clear();
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    scheme->PageDataGet(1, 5, mode, data, info);
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], row.skipped ? nullptr : image.data() + at) << row.changed;
    EXPECT_EQ(console.Contains("Page Skip on Blk = 1, Page = 5\n"), row.skipped);
    Destroy();
  }
}

}  // namespace
