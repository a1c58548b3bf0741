// Schemes 51 and 65: the fixed layout's translation, the runs and dynamic regions per socket, the
// management page, the address words rewritten per socket with their code words, the work space
// and the image they need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_Parloquin2.h"
#include "BBMgr_Parloquin2_1.h"
#include "RemapFixture.h"

namespace {

constexpr u32 A = 2048 * 64;          // address of block b: b x A
constexpr u32 R0_51 = 4096 - 1524;    // the first dynamic region of scheme 51
constexpr u32 R0_65 = 4096 - 398 * 4;  // of scheme 65 with four regions
constexpr u32 WORK_SPACE_65 = (20 + 30 * 5) * remap::BLOCK_BYTES;  // five regions

u32 Be32(const Bytes& b, size_t at) { return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3]; }

class Parloquin : public RemapTest {
 protected:
  void SetUp() override {
    RemapTest::SetUp();
    fw.SetWorkSpaceSize(WORK_SPACE_65);
    fw.SetValue("Parloquin2 - language cnt", 4);
    fw.SetImage(BlockBytes(0x00));
    fw.SetImageFill(u64(N) * BLOCK_BYTES);
  }
  // A big-endian word of the image at (block, byte offset in the raw block).
  void ImageWord(u32 block, u32 offset, u32 word) {
    u8* at = fw.ImageData() + u64(block) * BLOCK_BYTES + offset;
    for (int i = 0; i < 4; ++i) at[i] = u8(word >> (24 - 8 * i));
  }
  Bytes Management(u32 s) {
    const Served page = Serve(0, 0);
    EXPECT_EQ(page.mode, BadBlockMgr::DATA_MODE_SCHEME);
    EXPECT_EQ(Serve(65, 0).page[s], page.page[s]);
    return page.page[s];
  }
  // Entry i of a management page, as a block number.
  static u32 Entry(const Bytes& page, u32 i) {
    const u32 at = i < 100 ? 10 + 4 * i : i < 200 ? 128 + 4 * (i - 100) : 256 + 4 * (i - 200);
    return Be32(page, at) / A;
  }
  static u32 CodeOfHalf(Bytes page, u32 half) {
    for (u32 i = 124; i < 128; ++i) page[128 * half + i] = 0xFF;
    return BBMgr_Parloquin2Layout::tools_calculate_ecc(page.data() + 128 * half, 128);
  }
};

TEST_F(Parloquin, Scheme51WithoutBadBlocks) {
  Start(51);
  EXPECT_EQ(Selections(1), "65+");
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(PowerUp(BadLists()), 0);
  const Bytes page = Management(1);
  EXPECT_EQ(std::string(page.begin(), page.begin() + 10), "Parloquin2");
  const std::pair<u32, u32> entries[] = {{0, 1},   {1, 65},  {2, 65},    {3, 67},    {15, 79}, {16, 79},
                                         {17, 82}, {18, 82}, {19, 193},  {20, 193},  {23, 513},            {24, 3766},
                                         {25, 4096}, {100, R0_51}, {101, R0_51 + 2}, {102, R0_51 + 68},
                                         {103, R0_51 + 68}, {104, R0_51 + 69}, {105, R0_51 + 398}, {106, R0_51 + 398}};
  for (auto [i, block] : entries) EXPECT_EQ(Entry(page, i), block) << "entry " << i;
  EXPECT_EQ(Slice(page, 10, 4), (Bytes{0x00, 0x02, 0x00, 0x00})) << "entry 0 = block 1 x A";
  const u32 code0 = CodeOfHalf(page, 0), code1 = CodeOfHalf(page, 1);
  EXPECT_EQ(Slice(page, 124, 4), (Bytes{0x00, u8(code0 >> 16), u8(code0 >> 8), u8(code0)}));
  EXPECT_EQ(Slice(page, 252, 4), (Bytes{0x00, u8(code1 >> 16), u8(code1 >> 8), u8(code1)}));
  EXPECT_TRUE(AllAre(page, 256, PAGE_BYTES - 256, 0xFF)) << "no listed bad blocks";
  struct Row {
    u32 logical;
    u32 phys;
  } rows[] = {{0, 0},   {64, 64},   {65, 65},   {78, 78},   {79, 79},     {81, 81},       {82, 192},
              {192, 192}, {448, 448}, {3000, 3000}, {R0_51 + 3, R0_51 + 3}, {4095, 4095}};
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical)[2], row.phys) << "logical " << row.logical;
}

TEST_F(Parloquin, RunsRegionsAndClampsFollowEachSocket) {
  Start(51);
  BadLists bad;
  bad[0] = {66};
  bad[1] = {R0_51 + 2, R0_51 + 3};
  bad[2] = {193};
  bad[3] = {1};
  EXPECT_EQ(PowerUp(bad), 0);
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {
      {65, {67, 65, 65, 65}},          {66, {68, 66, 66, 66}},
      {79, {81, 79, 79, 79}},          {81, {83, 81, 81, 81}},
      {R0_51 + 2, {R0_51 + 2, R0_51 + 4, R0_51 + 2, R0_51 + 2}},
      {R0_51 + 4, {R0_51 + 4, R0_51 + 6, R0_51 + 4, R0_51 + 4}},
      {447, {447, 447, 448, 447}},     {448, {448, 448, 448, 448}},
      {0, {0, 0, 0, 0}},               {1, {1, 1, 1, 2}},
  };
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
  EXPECT_EQ(Entry(Management(0), 2), 67u);
  EXPECT_EQ(Entry(Management(1), 101), R0_51 + 4);
  EXPECT_EQ(Entry(Management(3), 0), 2u);
  EXPECT_EQ(Entry(Management(2), 20), 194u);
  EXPECT_EQ(Entry(Management(2), 200), 193u) << "the listed bad blocks";
}

TEST_F(Parloquin, AddressWordsFollowEachSocketsBlocks) {
  // Region 0, block R + 0: an address in R + 28, one beyond the device and erased words; the
  // redirect block 79 points into block 5.
  ImageWord(R0_51, 0, (R0_51 + 28) * A + 0x40);
  ImageWord(R0_51, 8, 0xFFFF0000u);
  ImageWord(79, 2112, 5 * A + 0x10);
  Start(51);
  BadLists bad;
  bad[0] = {R0_51 + 2};  // K = R + 3: R + 28 lands on R + 29
  bad[1] = {66};         // T = 81: the redirect goes to 83
  EXPECT_EQ(PowerUp(bad), 0);
  const Served block = Serve(R0_51, 0);
  const Served companion = Serve(R0_51 + 2, 0);
  ASSERT_EQ(block.mode, BadBlockMgr::DATA_MODE_SCHEME);
  EXPECT_EQ(Be32(block.page[0], 0), (R0_51 + 29) * A + 0x40);
  const u8 moved[4] = {u8((R0_51 + 29) * A >> 24), u8((R0_51 + 29) * A >> 16), u8((R0_51 + 29) * A >> 8), 0x40};
  EXPECT_EQ(Be32(companion.page[0], 0), BBMgr_Parloquin2Layout::tools_calculate_ecc(moved, 4));
  for (u32 s = 1; s < 4; ++s) {
    EXPECT_EQ(Be32(block.page[s], 0), (R0_51 + 28) * A + 0x40) << s;
    EXPECT_EQ(Be32(companion.page[s], 0), 0xFFFFFFFFu) << "the image's word: " << s;
  }
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(Be32(block.page[s], 8), 0xFFFF0000u) << "no address: left as it is";

  const Served redirect = Serve(79, 1);
  const Served codes = Serve(80, 1);
  EXPECT_EQ(Be32(redirect.page[0], 0), 81 * A + 0x10);
  EXPECT_EQ(Be32(redirect.page[1], 0), 83 * A + 0x10);
  const u8 to83[4] = {u8(83 * A >> 24), u8(83 * A >> 16), u8(83 * A >> 8), 0x10};
  EXPECT_EQ(Be32(codes.page[1], 0), BBMgr_Parloquin2Layout::tools_calculate_ecc(to83, 4));
  EXPECT_EQ(Serve(81, 0).mode, BadBlockMgr::DATA_MODE_IMAGE);

  // A new set of devices starts again from the image.
  PowerUp(BadLists());
  EXPECT_EQ(Be32(Serve(R0_51, 0).page[0], 0), (R0_51 + 28) * A + 0x40);
}

TEST_F(Parloquin, RedirectsLeaveWordsWhoseBlockIsBeyondTheDevice) {
  // The redirect blocks of both schemes, no bad blocks: the run block (T + 2 = 81; Q1 + 2 = 82;
  // Q2 + 2 = 86). A word of block 32395 is no address: it and its code word stay the image's.
  struct Row {
    u32 id;
    u32 block;
    u32 companion;
    u32 target;
  } rows[] = {{51, 79, 80, 81}, {65, 80, 81, 82}, {65, 84, 85, 86}};
  for (const Row& row : rows) {
    const u32 address = (row.target + 1) * A + 0x6B3E;
    ImageWord(row.block, 2048, 0xFD176B3Eu);
    ImageWord(row.block, 2052, address);
    Start(row.id);
    EXPECT_EQ(PowerUp(BadLists()), 0);
    const Served words = Serve(row.block, 0);
    const Served codes = Serve(row.companion, 0);
    const u32 moved = row.target * A + 0x6B3E;
    const u8 bytes[4] = {u8(moved >> 24), u8(moved >> 16), u8(moved >> 8), u8(moved)};
    for (u32 s = 0; s < 4; ++s) {
      EXPECT_EQ(Be32(words.page[s], 2048), 0xFD176B3Eu) << row.block << " socket " << s;
      EXPECT_EQ(Be32(codes.page[s], 2048), 0xFFFFFFFFu) << row.companion << " socket " << s;
      EXPECT_EQ(Be32(words.page[s], 2052), moved) << row.block << " socket " << s;
      EXPECT_EQ(Be32(codes.page[s], 2052), BBMgr_Parloquin2Layout::tools_calculate_ecc(bytes, 4)) << row.companion;
    }
    Destroy();
    ImageWord(row.block, 2048, 0xFFFFFFFFu);
    ImageWord(row.block, 2052, 0xFFFFFFFFu);
  }
}

TEST_F(Parloquin, ClampsNeverLandOnAListedBadBlock) {
  // A clamp onto a listed bad block leaves the block out on that socket: no block, no page data.
  // The last regions clamp before their walk leaves the device.
  struct Row {
    u32 id;
    u32 socket;
    std::vector<u32> bad;
    u32 logical;
    u32 phys;
  } rows[] = {
      {51, 0, {1, 64}, 62, 63},           {51, 0, {1, 64}, 63, BadBlockMgr::NO_BLOCK},
      {51, 0, {1, 64}, 64, BadBlockMgr::NO_BLOCK}, {65, 1, {1, 64}, 64, BadBlockMgr::NO_BLOCK},
      {51, 2, {4095}, 4094, 4094},        {51, 2, {4095}, 4095, BadBlockMgr::NO_BLOCK},
      {65, 1, {3800}, 3800, 3801},        {65, 1, {3800}, 4094, 4095},
      {65, 1, {3800}, 4095, 4095},        {51, 3, {1}, 64, 64},
  };
  for (const Row& row : rows) {
    Start(row.id);
    BadLists bad;
    bad[row.socket] = row.bad;
    EXPECT_EQ(PowerUp(bad), 0);
    const Phys phys = Translate(row.logical);
    EXPECT_EQ(phys[row.socket], row.phys) << row.id << " logical " << row.logical;
    EXPECT_EQ(phys[(row.socket + 1) % 4], row.logical) << row.id << " logical " << row.logical << ", a socket without";
    const Served page = Serve(row.logical, 1);
    EXPECT_EQ(page.page[row.socket].empty(), row.phys == BadBlockMgr::NO_BLOCK) << row.id << " logical " << row.logical;
    EXPECT_FALSE(page.page[(row.socket + 1) % 4].empty());
    Destroy();
  }
}

TEST_F(Parloquin, Scheme65Layout) {
  Start(65);
  EXPECT_EQ(Selections(1), "65+");
  BadLists bad;
  bad[3] = {82};
  EXPECT_EQ(PowerUp(bad), 0);
  const Bytes page = Management(2);
  const std::pair<u32, u32> entries[] = {{0, 1},   {1, 65},   {2, 65},   {3, 66},   {4, 68},  {16, 80},
                                         {17, 80}, {18, 84},  {19, 84},  {20, 88},  {21, 88}, {22, 129},
                                         {26, 449}, {100, R0_65}, {118, R0_65 + 3 * 398}, {123, 4096}};
  for (auto [i, block] : entries) EXPECT_EQ(Entry(page, i), block) << "entry " << i;
  EXPECT_EQ(Entry(Management(3), 17), 83u) << "Q1 past the bad block 82";
  struct Row {
    u32 logical;
    Phys phys;
  } rows[] = {{65, {65, 65, 65, 65}}, {79, {79, 79, 79, 79}},     {80, {80, 80, 80, 83}},  {87, {87, 87, 87, 90}},
              {88, {128, 128, 128, 128}}, {449, {449, 449, 449, 449}}, {R0_65, {R0_65, R0_65, R0_65, R0_65}}};
  for (const Row& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
}

TEST_F(Parloquin, Refusals) {
  struct Row {
    const char* what;
    u32 id;
    int cnt;  // -1: absent
    u32 workspace;
    bool short_image;
    u32 code;
    const char* message;
  } rows[] = {
      {"cnt 3", 65, 3, 100 * BLOCK_BYTES, false, EXC_CONFIG, "Parameter out of range: Parloquin2 - language cnt "},
      {"no cnt", 65, -1, 100 * BLOCK_BYTES, false, EXC_CONFIG, "Missing parameter: Parloquin2 - language cnt"},
      {"work space 65", 65, 5, WORK_SPACE_65 - 1, false, EXC_WORKSPACE,
       "Work Space not large enough, check Database !!!"},
      {"work space 51", 51, 4, 100 * BLOCK_BYTES - 1, false, EXC_WORKSPACE, "Work Space not large enough, check Database !!!"},
      {"image", 51, 4, 100 * BLOCK_BYTES, true, EXC_DEVICE_STATE, "Image too short for the blocks the layout rewrites"},
  };
  for (const Row& row : rows) {
    fw.ClearSetting("Parloquin2 - language cnt");
    if (row.cnt >= 0) fw.SetValue("Parloquin2 - language cnt", u32(row.cnt));
    fw.SetWorkSpaceSize(row.workspace);
    fw.SetImageFill(row.short_image ? 0 : u64(N) * BLOCK_BYTES);
    Build(row.id);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, row.code) << row.what;
    EXPECT_EQ(e.message, row.message) << row.what;
    Destroy();
  }
  fw.SetWorkSpaceSize(WORK_SPACE_65);
  fw.SetImageFill(u64(N) * BLOCK_BYTES);
  fw.SetValue("Parloquin2 - language cnt", 5);
  Start(65);
  EXPECT_EQ(static_cast<BBMgr_Parloquin2_1*>(scheme)->m_language_cnt, 5u);
}

}  // namespace
