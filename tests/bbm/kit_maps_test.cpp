// The shared pieces that place blocks: the skip kernel over a given list, the per-socket block
// map and its range fill, the replacement walk and lookups, and the 2-bit bad-block table body.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BBBlockBitmap.h"
#include "KitFixture.h"

namespace {

using Rule = KitScheme::SkipRule;
using Replace = KitScheme::ReplaceRule;
constexpr u32 UNMAPPED = BBBlockMap::UNMAPPED;
constexpr u32 NO_BLOCK = BadBlockMgr::NO_BLOCK;

Rule Skip(u32 start, bool up = true, const std::vector<u32>* list = nullptr) {
  Rule rule;
  rule.start = start;
  rule.direction = up ? KitScheme::SKIP_UP : KitScheme::SKIP_DOWN;
  if (list) {
    rule.list = list->data();
    rule.list_count = u32(list->size());
  }
  return rule;
}

// --- Block map.

class BlockMap : public KitTest {};

TEST_F(BlockMap, UnmappedEntriesFailOnlyActiveSockets) {
  KitScheme* kit = Kit();
  kit->m_map.UnmappedFill();
  kit->m_map.EntrySet(0, 7, 70);
  Phys phys{};
  kit->m_map.PhysGet(7, phys.data());
  EXPECT_EQ(phys, (Phys{70, UNMAPPED, UNMAPPED, UNMAPPED}));

  ActiveSocketsSet(0x1);
  EXPECT_EQ(Translate(7), (Phys{70, UNMAPPED, UNMAPPED, UNMAPPED})) << "idle sockets are not checked";
  ActiveSocketsSet(0x5);
  const sim::FirmwareError e = ErrorOf([&] { Translate(7); });
  EXPECT_EQ(e.code, 40u);
  EXPECT_EQ(e.message, "Logical block 7 has no physical block on Skt2");
  // A read job leaves such a socket out of the block: no error.
  kit->ReadJobSet(true);
  EXPECT_EQ(Translate(7), (Phys{70, UNMAPPED, UNMAPPED, UNMAPPED}));
}

TEST_F(BlockMap, NoEntryOutsideTheDeviceIsEverHandedOut) {
  KitScheme* kit = Kit();
  kit->m_map.IdentityFill();
  EXPECT_EQ(Translate(4095), (Phys{4095, 4095, 4095, 4095}));
  kit->m_map.EntrySet(2, 100, N);
  kit->m_map.EntrySet(3, 100, 0xFFFFFFF0u);
  EXPECT_EQ(Translate(99), (Phys{99, 99, 99, 99}));
  Phys phys{};
  kit->m_map.PhysGet(100, phys.data());
  EXPECT_EQ(phys, (Phys{100, 100, UNMAPPED, UNMAPPED}));
  kit->m_map.PhysGet(N, phys.data());
  EXPECT_EQ(phys, (Phys{UNMAPPED, UNMAPPED, UNMAPPED, UNMAPPED})) << "a logical block past the map";

  const sim::FirmwareError e = ErrorOf([&] { kit->m_map.EntrySet(0, N, 5); });
  EXPECT_EQ(e.code, 32u);
}

TEST_F(BlockMap, MapOfFewerEntriesKeepsPhysicalBlocksOfTheWholeDevice) {
  BBBlockMap map;
  map.Allocate(&fw, 512, N, BB_ERROR(EXC_CONFIG, "maps"));
  ASSERT_TRUE(map.Ready());
  map.IdentityFill();
  map.EntrySet(1, 3, 4000);
  EXPECT_EQ(map.EntryGet(1, 3), 4000u);
  EXPECT_EQ(map.EntryGet(1, 511), 511u);
  EXPECT_EQ(map.EntryGet(1, 512), UNMAPPED);
}

// A range of a socket's map from the skip kernel: logical first.. from phys_first.. under a rule.
struct RangeRow {
  const char* case_name;
  std::vector<u32> bad;        // socket index 1's listed blocks
  std::vector<u32> view;       // a given list for the rule; empty: the socket's own
  u32 first, count, phys_first, start;
  bool up;
  std::vector<std::pair<u32, u32>> entries;  // logical -> physical (UNMAPPED)
  u32 short_entries;
};
void PrintTo(const RangeRow& row, std::ostream* os) { *os << row.case_name; }

class BlockMapRange : public KitTest, public ::testing::WithParamInterface<RangeRow> {};

TEST_P(BlockMapRange, EntriesFollowTheKernel) {
  const RangeRow& row = GetParam();
  BadLists bad;
  bad[1] = row.bad;
  KitScheme* kit = Kit(bad);
  kit->m_map.UnmappedFill();
  const Rule rule = Skip(row.start, row.up, row.view.empty() ? nullptr : &row.view);
  EXPECT_EQ(kit->BlockMapSkipSet(kit->m_map, 1, row.first, row.count, row.phys_first, rule), row.short_entries);
  for (const auto& e : row.entries) EXPECT_EQ(kit->m_map.EntryGet(1, e.first), e.second) << "logical " << e.first;
  EXPECT_EQ(kit->m_map.EntryGet(0, row.first), UNMAPPED) << "other sockets untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BlockMapRange,
    ::testing::Values(
        // A partition 0..99 counted from its start: a run of bad blocks is stepped over.
        RangeRow{"PartitionFromItsStart", {5, 6}, {}, 0, 100, 0, 0, true,
                 {{4, 4}, {5, 7}, {6, 8}, {89, 91}, {99, 101}, {100, UNMAPPED}}, 0},
        // Bad blocks below the partition neither count nor shift it.
        RangeRow{"BadBelowStartIgnored", {50, 150}, {}, 100, 100, 100, 100, true, {{100, 100}, {149, 149}, {150, 151}}, 0},
        // Counted from Start - D with only blocks from Start on skipped, and from Start - D with
        // every listed block skipped.
        RangeRow{"CounterBelowStartSkipsFromStart", {99, 100}, {}, 100, 10, 98, 100, true,
                 {{100, 98}, {101, 99}, {102, 101}, {103, 102}}, 0},
        RangeRow{"CounterBelowStartSkipsAll", {99, 100}, {}, 100, 10, 98, 98, true,
                 {{100, 98}, {101, 101}, {102, 102}}, 0},
        // The socket runs out of blocks at the device end: the entry stays unmapped.
        RangeRow{"ShortAtTheDeviceEnd", {4091}, {}, 4090, 6, 4090, 4090, true,
                 {{4090, 4090}, {4091, 4092}, {4094, 4095}, {4095, UNMAPPED}}, 1},
        // Top down: logical 4095 on the highest good block, 4094 below it.
        RangeRow{"TopDown", {4095, 4093}, {}, 4095, 3, 4095, 4095, false,
                 {{4095, 4094}, {4094, 4092}, {4093, 4091}}, 0},
        RangeRow{"TopDownBelowBlockZero", {1}, {}, 2, 3, 2, 2, false, {{2, 2}, {1, 0}, {0, UNMAPPED}}, 1},
        // A given list is walked instead of the socket's own: view block 1 is skipped, the
        // socket's block 3 is not.
        RangeRow{"GivenList", {3}, {1}, 0, 32, 0, 0, true, {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {31, 32}}, 0},
        RangeRow{"GivenListUnsorted", {}, {9, 1, 5}, 0, 8, 0, 0, true, {{0, 0}, {1, 2}, {4, 6}, {5, 7}, {6, 8}, {7, 10}},
                 0}),
    [](const ::testing::TestParamInfo<RangeRow>& info) { return std::string(info.param.case_name); });

TEST_F(BlockMap, RangeOutsideTheMapIsRefused) {
  KitScheme* kit = Kit();
  EXPECT_EQ(ErrorOf([&] { kit->BlockMapSkipSet(kit->m_map, 0, 4090, 7, 4090, Skip(4090)); }).code, 32u);
  EXPECT_EQ(ErrorOf([&] { kit->BlockMapSkipSet(kit->m_map, 0, 2, 4, 2, Skip(2, false)); }).code, 32u);
}

// The kernel over a given list counts and skips its blocks, not the socket's; without one it is
// the landed kernel.
TEST_F(BlockMap, KernelOverAGivenList) {
  BadLists bad;
  bad[0] = {5, 6};
  KitScheme* kit = Kit(bad);
  const std::vector<u32> view = {10, 12};
  EXPECT_EQ(kit->BadBlocksInRange(0, 0, 20, Skip(0, true, &view)), 2u);
  EXPECT_EQ(kit->BadBlocksInRange(0, 0, 5, Skip(0)), 1u);
  EXPECT_EQ(kit->BadBlocksInRange(0, 0, 5, Skip(0, true, &view)), 0u);
  EXPECT_EQ(kit->BadBlocksInRange(0, 0, 11, Skip(0, true, &view)), 1u);
  EXPECT_EQ(kit->SkipBlockGet(0, 5, Skip(0)), 7u);
  EXPECT_EQ(kit->SkipBlockGet(0, 5, Skip(0, true, &view)), 5u);
  EXPECT_EQ(kit->SkipBlockGet(0, 10, Skip(0, true, &view)), 11u);
  EXPECT_EQ(kit->SkipBlockGet(0, 11, Skip(0, true, &view)), 13u);
  EXPECT_EQ(kit->SkipBlockGet(0, 12, Skip(20, false, &view)), 11u);
}

// --- Replacement walk and lookups.

Replace Walk(u32 start, bool up, u32 floor, u32 ceiling, u32 lower, u32 upper, u32 taken = 0, bool by_position = false) {
  Replace rule;
  rule.start = start;
  rule.direction = up ? KitScheme::SKIP_UP : KitScheme::SKIP_DOWN;
  rule.floor = floor;
  rule.ceiling = ceiling;
  rule.lower = lower;
  rule.upper = upper;
  rule.taken = taken;
  rule.by_position = by_position;
  return rule;
}

Replace InPlace(u32 lower, u32 upper) {
  Replace rule;
  rule.lower = lower;
  rule.upper = upper;
  rule.in_place = true;
  return rule;
}

struct ReplaceRow {
  const char* case_name;
  std::vector<u32> bad;           // socket index 2's list, ascending as the scan reports
  std::vector<Replace> rules;     // applied in order
  std::vector<u32> replacements;  // the list's reserved words afterwards
  bool complete;                  // every rule served its blocks
};
void PrintTo(const ReplaceRow& row, std::ostream* os) { *os << row.case_name; }

class ReplacementWalk : public KitTest, public ::testing::WithParamInterface<ReplaceRow> {};

TEST_P(ReplacementWalk, ReplacementsKeptInTheList) {
  const ReplaceRow& row = GetParam();
  BadLists bad;
  bad[2] = row.bad;
  bad[0] = {4095};  // another socket's list plays no part
  KitScheme* kit = Kit(bad);
  bool complete = true;
  for (const Replace& rule : row.rules) complete = kit->ReplacementsAssign(2, rule) && complete;
  EXPECT_EQ(complete, row.complete);
  EXPECT_EQ(Replacements(2), row.replacements);
  EXPECT_EQ(Replacements(0), std::vector<u32>{0});
}

// N = 4,096, at most 80 bad blocks.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplacementWalk,
    ::testing::Values(
        // Up from N - M - 5 = 4,011 by list position, below the lowest table block 4,091; blocks
        // above N - M - 6 get none.
        ReplaceRow{"UpByPosition", {100}, {Walk(4011, true, 0, 4090, 0, 4010, 0, true)}, {4011}, true},
        ReplaceRow{"UpStartListed", {100, 4011}, {Walk(4011, true, 0, 4090, 0, 4010, 0, true)}, {4012, 0}, true},
        // An entry left without a replacement uses up its position's block, unless counted by
        // replacements given.
        ReplaceRow{"UpPositionUsesABlock", {100, 200}, {Walk(4011, true, 0, 4090, 150, 4010, 0, true)}, {0, 4012}, true},
        ReplaceRow{"UpByCount", {100, 200}, {Walk(4011, true, 0, 4090, 150, 4010)}, {0, 4011}, true},
        ReplaceRow{"UpBoundReached", {100, 200, 300}, {Walk(4011, true, 0, 4012, 0, 4010, 0, true)},
                   {4011, 4012, NO_BLOCK}, false},
        // Down from N - 3, bounded by the reserved-area start 4,014; blocks of the area are passed
        // over.
        ReplaceRow{"Down", {10, 20}, {Walk(4093, false, 4015, 4093, 0, 4014)}, {4093, 4092}, true},
        ReplaceRow{"DownPassesListedBlocks", {10, 4093}, {Walk(4093, false, 4015, 4093, 0, 4014)}, {4092, 0}, true},
        ReplaceRow{"DownBoundReached", {10, 20, 30, 4092}, {Walk(4093, false, 4091, 4093, 0, 4014)},
                   {4093, 4091, NO_BLOCK, 0}, false},
        // Down from B - 1 = 511 within the boot area's reserve 480..511, by position.
        ReplaceRow{"BootAreaDown", {5, 7}, {Walk(511, false, 480, 511, 0, 479, 0, true)}, {511, 510}, true},
        ReplaceRow{"BootAreaDownTopBad", {5, 7, 511}, {Walk(511, false, 480, 511, 0, 479, 0, true)},
                   {510, 509, 0}, true},
        // Up from the reserve start 4,014, blocks of the reserve in place.
        ReplaceRow{"UpThenInPlace", {10, 4014}, {Walk(4014, true, 0, 4093, 0, 4013), InPlace(4014, 0xFFFFFFFFu)},
                   {4015, 4014}, true},
        // Down from N - 1 above the two map blocks 4,014 and 4,015.
        ReplaceRow{"DownFromTheTop", {300, 500}, {Walk(4095, false, 4016, 4095, 0, 4013), InPlace(4014, 0xFFFFFFFFu)},
                   {4095, 4094}, true},
        ReplaceRow{"DownFromTheTopBad", {300, 4094, 4095},
                   {Walk(4095, false, 4016, 4095, 0, 4013), InPlace(4014, 0xFFFFFFFFu)}, {4093, 4094, 4095}, true},
        // Two fronts in a reserved area 4,000..4,095 with the unlocked area from 100: locked
        // blocks from the top below the one special block there, unlocked blocks from the bottom
        // above the two special blocks there, blocks of the area in place.
        ReplaceRow{"TwoFronts", {50, 300, 4095},
                   {Walk(4095, false, 4000, 4095, 0, 99, 1), Walk(4000, true, 4000, 4095, 100, 3999, 2),
                    InPlace(4000, 0xFFFFFFFFu)},
                   {4093, 4002, 4095}, true}),
    [](const ::testing::TestParamInfo<ReplaceRow>& info) { return std::string(info.param.case_name); });

TEST_F(ReplacementWalk, SpecialBlocksAreTheFirstBlocksOfTheWalk) {
  BadLists bad;
  bad[0] = {50, 300, 4000, 4095};
  KitScheme* kit = Kit(bad);
  const Replace top = Walk(4095, false, 4000, 4095, 0, 99);
  const Replace bottom = Walk(4000, true, 4000, 4095, 100, 3999);
  EXPECT_EQ(kit->ReplacementWalk(0, 0, top), 4094u);
  EXPECT_EQ(kit->ReplacementWalk(0, 0, bottom), 4001u);
  EXPECT_EQ(kit->ReplacementWalk(0, 1, bottom), 4002u);
  EXPECT_EQ(kit->ReplacementWalk(0, 94, bottom), NO_BLOCK) << "past the ceiling";
  EXPECT_EQ(kit->ReplacementWalk(0, 93, bottom), 4094u);
  EXPECT_EQ(kit->ReplacementWalk(0, 5, Walk(3, false, 0, 10, 0, 0)), NO_BLOCK) << "below block 0";
  EXPECT_EQ(kit->ReplacementWalk(0, 1, Walk(4094, true, 0, 0xFFFFFFFFu, 0, 0)), NO_BLOCK) << "past the device";
}

// Lookups over replacements given as a scheme that counts down from X = N by rank does: the
// lowest bad block gets X - 1, the next X - 2; a replacement may itself be listed.
struct ChainRow {
  const char* case_name;
  std::vector<u32> bad;
  std::vector<u32> replacements;  // reserved words in list order
  u32 block;
  u32 single;  // ReplacementGet
  u32 steps;
  u32 chained;  // ReplacementChainGet
};
void PrintTo(const ChainRow& row, std::ostream* os) { *os << row.case_name; }

class ReplacementLookup : public KitTest, public ::testing::WithParamInterface<ChainRow> {};

TEST_P(ReplacementLookup, FollowsChainsWithinTheStepLimit) {
  const ChainRow& row = GetParam();
  BadLists bad;
  bad[3] = row.bad;
  KitScheme* kit = Kit(bad);
  for (u32 i = 0; i < row.replacements.size(); ++i) kit->m_BadBlkTable_p[3][i].reserved = row.replacements[i];
  EXPECT_EQ(kit->ReplacementGet(3, row.block), row.single);
  EXPECT_EQ(kit->ReplacementChainGet(3, row.block, row.steps), row.chained);
  EXPECT_EQ(kit->ReplacementGet(2, row.block), row.block) << "another socket lists nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReplacementLookup,
    ::testing::Values(ChainRow{"NotListed", {100, 300}, {4095, 4094}, 5, 5, 3, 5},
                      ChainRow{"Listed", {100, 300}, {4095, 4094}, 300, 4094, 3, 4094},
                      ChainRow{"Chain", {100, 4095}, {4095, 4094}, 100, 4095, 3, 4094},
                      ChainRow{"ChainCutByTheLimit", {100, 4094, 4095}, {4095, 4093, 4094}, 100, 4095, 2, NO_BLOCK},
                      ChainRow{"ChainJustWithinTheLimit", {100, 4094, 4095}, {4095, 4093, 4094}, 100, 4095, 3, 4093},
                      // 4,094 and 4,095 replace each other: cut after the list length.
                      ChainRow{"Loop", {4094, 4095}, {4095, 4094}, 4094, 4095, 3, NO_BLOCK},
                      ChainRow{"ReplacedByItself", {4095}, {4095}, 4095, 4095, 2, NO_BLOCK},
                      ChainRow{"NoReplacement", {10}, {NO_BLOCK}, 10, NO_BLOCK, 2, NO_BLOCK}),
    [](const ::testing::TestParamInfo<ChainRow>& info) { return std::string(info.param.case_name); });

TEST_F(ReplacementLookup, SocketFailCarriesTheValue) {
  KitScheme* kit = Kit();
  EXPECT_TRUE(kit->SocketFail(1));
  EXPECT_TRUE(kit->SocketFail(3, 0));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x02);
  EXPECT_EQ(fw.miscompares[0].value, 1);
  EXPECT_EQ(fw.miscompares[1].mask, 0x08);
  EXPECT_EQ(fw.miscompares[1].value, 0);
  EXPECT_EQ(fw.miscompares[1].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[1].address, 0u);
}

// --- 2-bit table body.

struct BitmapRow {
  const char* case_name;
  u32 width;
  std::vector<u32> bad;
  std::vector<std::pair<u32, u8>> bytes;  // body byte -> value
};
void PrintTo(const BitmapRow& row, std::ostream* os) { *os << row.case_name; }

class BlockBitmap : public ::testing::TestWithParam<BitmapRow> {};

TEST_P(BlockBitmap, KnownBodies) {
  const BitmapRow& row = GetParam();
  std::vector<u8> body(1024, 0x00);
  BBBlockBitmap bitmap(body.data(), u32(body.size()), row.width);
  EXPECT_EQ(bitmap.Encode(row.bad.data(), u32(row.bad.size())), 0u);
  std::vector<u8> expected(1024, 0xFF);
  for (const auto& b : row.bytes) expected[b.first] = b.second;
  EXPECT_EQ(body, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BlockBitmap,
    ::testing::Values(BitmapRow{"Block0", 8, {0}, {{0, 0xFC}}}, BitmapRow{"Blocks5And6", 8, {5, 6}, {{1, 0xC3}}},
                      BitmapRow{"EachPairMask", 8, {9, 14, 19}, {{2, 0xF3}, {3, 0xCF}, {4, 0x3F}}},
                      BitmapRow{"Block2048", 8, {2048}, {{512, 0xFC}}},
                      BitmapRow{"LastBlock", 8, {4095}, {{1023, 0x3F}}},
                      // x16: the bytes of every 16-bit word exchanged.
                      BitmapRow{"X16Block0", 16, {0}, {{1, 0xFC}}}, BitmapRow{"X16Blocks5And6", 16, {5, 6}, {{0, 0xC3}}},
                      BitmapRow{"X16LastBlock", 16, {4095}, {{1022, 0x3F}}}),
    [](const ::testing::TestParamInfo<BitmapRow>& info) { return std::string(info.param.case_name); });

TEST(BlockBitmapRoundTrip, ParseGivesTheEncodedBlocksBack) {
  std::mt19937 random(12);
  for (u32 width : {8u, 16u}) {
    for (int round = 0; round < 20; ++round) {
      std::set<u32> blocks;
      while (blocks.size() < 80) blocks.insert(u32(random() % 4096));
      // Reported twice and in any order, as a list can hold them.
      std::vector<u32> list(blocks.rbegin(), blocks.rend());
      list.push_back(*blocks.begin());
      std::vector<u8> body(4096 / BBBlockBitmap::BLOCKS_PER_BYTE);
      BBBlockBitmap bitmap(body.data(), u32(body.size()), width);
      ASSERT_EQ(bitmap.Encode(list.data(), u32(list.size())), 0u);
      std::vector<u32> parsed(100);
      ASSERT_EQ(bitmap.Parse(4096, parsed.data(), u32(parsed.size())), 80u);
      parsed.resize(80);
      EXPECT_EQ(parsed, std::vector<u32>(blocks.begin(), blocks.end())) << "width " << width;
    }
  }
}

TEST(BlockBitmapRoundTrip, BodyOfALaterRange) {
  // A second table page covering blocks 8,192 onwards; blocks outside it are left out.
  std::vector<u8> body(2048, 0);
  BBBlockBitmap bitmap(body.data(), u32(body.size()), 8, 8192);
  const std::vector<u32> list = {100, 8192, 8197, 16383, 16384};
  EXPECT_EQ(bitmap.Encode(list.data(), u32(list.size())), 2u);
  EXPECT_EQ(body[0], 0xFC);
  EXPECT_EQ(body[1], 0xF3);
  EXPECT_EQ(body[2047], 0x3F);
  EXPECT_FALSE(bitmap.BadGet(100));
  u32 out[2] = {};
  EXPECT_EQ(bitmap.Parse(8192, out, 2), 3u) << "the count goes on past the room given";
  EXPECT_EQ(out[0], 8192u);
  EXPECT_EQ(out[1], 8197u);
}

TEST(BlockBitmapRoundTrip, ListEntriesAndWornPairs) {
  std::vector<u8> body(8);
  BBBlockBitmap bitmap(body.data(), u32(body.size()));
  const BadBlockMgr::BadBlkTable list[] = {{3, 0}, {31, 4000}, {32, 0}};
  EXPECT_EQ(bitmap.Encode(list, 3), 1u) << "block 32 lies past 8 bytes";
  EXPECT_EQ(body[0], 0x3F);
  EXPECT_EQ(body[7], 0x3F);
  // A pair that reads 01 or 10 is not a good block either.
  body[1] = 0xF6;  // blocks 4 (10) and 5 (01)
  u32 out[8] = {};
  EXPECT_EQ(bitmap.Parse(32, out, 8), 4u);
  EXPECT_EQ(std::vector<u32>(out, out + 4), (std::vector<u32>{3, 4, 5, 31}));
}

}  // namespace
