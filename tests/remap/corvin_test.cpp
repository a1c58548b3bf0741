// Scheme 174: replacements from N - M - 5 up, the BBM and BBT tables in the five top good blocks
// with their codes and markers, the selection at power-up, the mark list and the refusals.
#include <gtest/gtest.h>

#include "AddressParity.h"
#include "BBMgr_Corvin_NAND.h"
#include "RemapFixture.h"

namespace {

// With 4096 image blocks this is 4016. The five logical blocks just below it, D - 5 to D - 1, are
// the table blocks and lie on device blocks 4095 down to 4091. A test that sets another img_blocks
// has to work out its own limit.
constexpr u32 D = 4096 - 80;             // image blocks - M
// The same number is used in two ways: device block 4011 is the first replacement, while logical
// block 4011 is D - 5, the first table block.
constexpr u32 RESERVED = 4096 - 80 - 5;  // 4011, the first replacement

class Corvin : public RemapTest {
 protected:
  // One three-byte code, low byte first, for each 512-byte sector of the main area. The 12 bytes
  // are compared with spare bytes 40 to 51 of the same page.
  static Bytes CodesOf(const Bytes& page) {
    Bytes out;
    for (u32 k = 0; k < 4; ++k) {
      const u32 code = ecc_parity::PackedCode(ecc_parity::ECC_HAMMING_3BYTE, page.data() + 512 * k, 512);
      out.insert(out.end(), {u8(code), u8(code >> 8), u8(code >> 16)});
    }
    return out;
  }
};

TEST_F(Corvin, TableBlocksWithoutBadBlocks) {
  Start(174);
  EXPECT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(scheme->NumBlocksProgGet(), D);
  struct Row {
    u32 logical;
    u32 phys;
    const char* marker;
    // A BBT takes two bits a block, so 4096 blocks need 1024 bytes, one page. BBM entries are two
    // bytes each and fill pages 0 to 3; page 4 is still expected to carry codes.
    u32 table_pages;
  } rows[] = {{D - 5, 4095, "fN0i", 1}, {D - 4, 4094, "bB0t", 1}, {D - 3, 4093, "t1Bb", 1},
              {D - 2, 4092, "bB0m", 5}, {D - 1, 4091, "m1Bb", 5}};
  for (const Row& row : rows) {
    EXPECT_EQ(Translate(row.logical)[1], row.phys) << row.marker;
    const Served page0 = Serve(row.logical, 0);
    ASSERT_EQ(page0.mode, BadBlockMgr::DATA_MODE_SCHEME);
    const Bytes& p = page0.page[1];
    EXPECT_TRUE(AllAre(p, 0, MAIN_BYTES, 0xFF)) << "empty tables: no replacement, every block good";
    EXPECT_EQ(p[MAIN_BYTES + 1], 0x00);
    EXPECT_EQ(Slice(p, PAGE_BYTES - 4, 4), Bytes(row.marker, row.marker + 4));
    EXPECT_EQ(Slice(p, MAIN_BYTES + 40, 12), Bytes(12, 0x00)) << "erased sectors code 00 00 00";
    // The last table page has codes but no marker; the page after it is the blank page.
    const Bytes last = Serve(row.logical, row.table_pages - 1).page[1];
    EXPECT_EQ(Slice(last, MAIN_BYTES + 40, 12), Bytes(12, 0x00));
    // In a one-page table the last page is page 0, which does carry the marker, so this holds for
    // the BBM blocks only.
    if (row.table_pages > 1) {
      EXPECT_TRUE(AllAre(last, PAGE_BYTES - 4, 4, 0xFF) && last[MAIN_BYTES + 1] == 0xFF);
    }
    EXPECT_EQ(Serve(row.logical, row.table_pages).page[1], Bytes(PAGE_BYTES, 0xFF)) << row.marker;
  }
  EXPECT_EQ(Translate(100), (Phys{100, 100, 100, 100}));
  EXPECT_EQ(Serve(D - 6, 0).mode, BadBlockMgr::DATA_MODE_IMAGE);
}

TEST_F(Corvin, ReplacementsAndTheirTableEntries) {
  Start(174);
  BadLists bad;
  bad[0] = {100};
  bad[1] = {100, RESERVED};  // the first reserved block is bad itself: entry 1
  bad[2] = {300, 4050};      // 4050 lies above N - M - 6: marked, not replaced
  EXPECT_EQ(PowerUp(bad), 0);
  // Socket 1 passes over bad block 4011 and gets 4012. On socket 2 block 4050 uses no replacement,
  // so 300 gets 4011.
  EXPECT_EQ(Translate(100), (Phys{RESERVED, RESERVED + 1, 100, 100}));
  EXPECT_EQ(Translate(300)[2], RESERVED);
  const Bytes bbm = Serve(D - 1, 0).page[1];
  // The entry of block 100 sits at byte 2 * 100, low byte first, and counts from RESERVED: 4012 -
  // 4011 = 1.
  EXPECT_EQ(Slice(bbm, 200, 2), (Bytes{0x01, 0x00}));
  EXPECT_EQ(Slice(bbm, MAIN_BYTES + 40, 12), CodesOf(bbm));
  EXPECT_EQ(Slice(Serve(D - 2, 0).page[0], 200, 2), (Bytes{0x00, 0x00}));
  EXPECT_TRUE(AllAre(Serve(D - 1, 3).page[2], 0, MAIN_BYTES, 0xFF)) << "4050 has no entry (page 3, byte 1956)";
  const Bytes bbt = Serve(D - 3, 0).page[2];
  // Each byte covers four blocks, the lowest block in the lowest two bits, and a bad block clears
  // its pair: 300 = 4 * 75 + 0 turns FF into FC.
  EXPECT_EQ(bbt[75], 0xFC) << "block 300: pair 0 of byte 75";
  EXPECT_EQ(bbt[1012], 0xCF) << "block 4050: pair 2 of byte 1012";
  EXPECT_EQ(Slice(bbt, MAIN_BYTES + 40, 12), CodesOf(bbt));
  // The last four bytes are left out because the markers of the two blocks differ.
  EXPECT_EQ(Slice(Serve(D - 5, 0).page[2], 0, PAGE_BYTES - 4), Slice(bbt, 0, PAGE_BYTES - 4)) << "NFI = BBT";
}

TEST_F(Corvin, SelectionAtPowerUp) {
  Start(174);
  // Initialize makes no selection calls; they come with the power-up.
  EXPECT_EQ(fw.sel_set_calls.size(), 0u);
  PowerUp(BadLists());
  EXPECT_EQ(Selections(1), "4011..4015+ 4016..4095-");
  EXPECT_EQ(Selections(0), "4016..4095+");
  EXPECT_EQ(fw.sel_update_calls, 1u);
}

// Entries listed before the data blocks use up positions of the reserved area: the last ones
// would reach the table blocks. That socket fails; the others go on.
TEST_F(Corvin, ReplacementReachingTheTableBlocksFailsTheSocket) {
  Start(174);
  // Order matters here. Blocks 4012 to 4050 come first and take the good blocks 4011 and 4051 to
  // 4088, so 100 gets 4089, 101 gets 4090, and 102 would land on table block 4091. Listed first,
  // the 41 data blocks would just fit into 4011 and 4051 to 4090.
  BadLists bad;
  for (u32 b = 4012; b <= 4050; ++b) bad[1].push_back(b);
  for (u32 b = 100; b <= 140; ++b) bad[1].push_back(b);
  bad[2] = {100};
  ReportInOrder(bad);
  EXPECT_EQ(scheme->BadBlocksReadNotify(), 0);
  EXPECT_EQ(FailedMask(), 0x2);
  // The log's DUT number is not the socket index plus one: socket 1, mask 0x2, is reported as
  // DUT3.
  EXPECT_TRUE(LogHas("Not enough replacement blocks below the table blocks on DUT3"));
  EXPECT_EQ(Translate(100), (Phys{100, 4089, RESERVED, 100}));
  EXPECT_EQ(Translate(140)[1], NONE);
  for (u32 logical = D - 5; logical < D; ++logical) EXPECT_EQ(Translate(logical)[1], 4095 - (logical - (D - 5)));
}

TEST_F(Corvin, BlocksFromDOnAreARangeError) {
  params.img_blocks = 4000;
  Start(174);
  PowerUp(BadLists());
  // 4000 is below the device's 4096 - 80 = 4016, so the count is not cut as it is for a 4096-block
  // image. Translation still ends at 4000 - 80 = 3920.
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4000u);
  EXPECT_EQ(Translate(3919)[0], 4091u) << "D - 1";
  const sim::FirmwareError e = ErrorOf([&] { Translate(3920); });
  EXPECT_EQ(e.code, EXC_RANGE);
}

TEST_F(Corvin, MarkList) {
  struct Row {
    u8 width;
    // -1 leaves the key unset, which is a different case from a value of 0.
    int valid, offset, masks;
    std::vector<std::pair<u32, u16>> codes;  // every other entry below 63 is 0
  } rows[] = {
      {8, -1, -1, -1, {{0, 3}}},
      {8, 1, 10, -1, {{0, 3}, {10, 3}}},
      {8, 0, 10, -1, {{0, 3}}},
      {16, -1, -1, -1, {{0, 1}}},
      {16, 1, 3, 2, {{0, 5}, {3, 5}}},
      {16, 1, 3, 1, {{0, 3}, {3, 3}}},
  };
  for (const Row& row : rows) {
    params.data_width = row.width;
    params.main_words = row.width == 16 ? 1024 : 2048;
    params.spare_words = row.width == 16 ? 32 : 64;
    // Settings outlive a row, so without this a row with -1 would read the values of the row
    // before it.
    for (const char* key : {"Special BB Mark Valid", "Bad Block Marker Offset", "Bad Block Mark Masks"}) fw.ClearSetting(key);
    if (row.valid >= 0) fw.SetValue("Special BB Mark Valid", u32(row.valid));
    if (row.offset >= 0) fw.SetValue("Bad Block Marker Offset", u32(row.offset));
    if (row.masks >= 0) fw.SetValue("Bad Block Mark Masks", u32(row.masks));
    Start(174);
    const u16* list = scheme->GetSpecialBBmark();
    ASSERT_NE(list, nullptr);
    std::vector<u16> want(64, 0);
    // Entry 63 holds the end code, so a mark can sit at entry 62 at the highest.
    want[63] = 15;
    for (auto [at, code] : row.codes) want[at] = code;
    EXPECT_EQ(std::vector<u16>(list, list + 64), want) << int(row.width) << " offset " << row.offset;
    Destroy();
  }
}

TEST_F(Corvin, Refusals) {
  struct Row {
    const char* what;
    // 84 - 80 leaves four blocks, one fewer than the five tables need.
    u32 img_blocks;
    u8 width;
    int valid_offset;  // "Bad Block Marker Offset" with "Special BB Mark Valid" = 1
    // The number of allocations that still succeed: 5 makes the sixth fail, -1 none.
    int fail_alloc;
    const char* message;
  } rows[] = {
      {"image", 4097, 8, -1, -1, "Image blks exceed device blks"},
      {"no room for the tables", 84, 8, -1, -1, "Image blks too few for the BBM and BBT table blocks"},
      {"width", 4096, 32, -1, -1, "device data width specified niether 16 nor 8!?"},
      {"offset", 4096, 8, 64, -1, "Invalid setting for \"Bad Block Marker Offset\": 64 lies beyond the 64-entry bad block mark list"},
      // The base lists take five blocks; then the BBM and BBT buffers of socket 0.
      {"BBM memory", 4096, 8, -1, 5, "Unable to allocate BBM table memory"},
      {"BBT memory", 4096, 8, -1, 6, "Unable to allocate BBT table memory"},
  };
  for (const Row& row : rows) {
    params.img_blocks = row.img_blocks;
    params.data_width = row.width;
    // The offset of 64 stays set after its row; with the valid key cleared, the memory rows get
    // past it to their own failure.
    fw.ClearSetting("Special BB Mark Valid");
    if (row.valid_offset >= 0) {
      fw.SetValue("Special BB Mark Valid", 1);
      fw.SetValue("Bad Block Marker Offset", u32(row.valid_offset));
    }
    Build(174);
    // Armed after Build, so that the count starts with the allocations of Initialize.
    fw.FailAllocationAfter(row.fail_alloc);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.what;
    EXPECT_EQ(e.message, row.message) << row.what;
    fw.FailAllocationAfter(-1);
    Destroy();
  }
}

}  // namespace
