// The 3.0 reserve and BMP pages: scheme 76 (free-pair walk), 142 (top-pair walk and the page's
// 6-byte ECC) and 141 (boot images in front of the partition).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BBMgr_Datalight_v3.h"
#include "FlashFxBmp.h"
#include "FlashFxFixture.h"
#include "MonahansHamming6.h"

namespace {

constexpr u32 FREE = FlashFxBmp::BMP_FREE;
constexpr u32 BAD = FlashFxBmp::BMP_BAD;
constexpr u32 HDR = FlashFxBmp::BMP_HEADER;
constexpr u32 NONE = BadBlockMgr::NO_BLOCK;
constexpr u32 MAP = FlashFxBmp::BMP_MAP_OFFSET;
constexpr u32 MAP_ENTRIES = (2048 - 32) / 4;

struct MapRow {
  const char* name;
  u32 s;
  std::vector<u32> bad;
  u32 copy0;                         // header copy 0's block
  std::map<u32, u32> entries;        // map entries other than FREE
  std::map<u32, u32> moved;          // user block -> its block on socket s
  std::vector<std::string> rba_log;  // the reserve's bad blocks in the event log
};

class BmpTest : public FlashFxTest {
 protected:
  // Scheme `id` with each row's bad blocks on one socket: its map, header copies and replacements.
  template <size_t ROWS>
  void MapRowsCheck(u32 id, const MapRow (&rows)[ROWS]) {
    for (const MapRow& row : rows) {
      Start(id);
      BadLists bad;
      bad[row.s] = row.bad;
      EXPECT_EQ(PowerUp(bad), 0) << row.name;
      EXPECT_TRUE(fw.miscompares.empty()) << row.name;
      EXPECT_EQ(LogLines("RBA area bad blocks"), row.rba_log) << row.name;
      ExpectMap(Bmp(row.s), row.entries, row.name);
      EXPECT_EQ(Translate(4000)[row.s], row.copy0) << row.name;
      EXPECT_EQ(Translate(4001)[row.s], row.copy0 + 1) << row.name;
      for (const auto& m : row.moved) {
        Phys want{m.first, m.first, m.first, m.first};
        want[row.s] = m.second;
        EXPECT_EQ(Translate(m.first), want) << row.name << ", block " << m.first;
      }
      Destroy();
      fw.ClearEventLog();
    }
  }
  // Socket s's BMP page of copy c (header logical block h + c).
  std::vector<u8> Bmp(u32 s, u32 c = 0) { return PageOf(scheme->NumBlocksReadGet() + c, 0, s); }
  static u32 Entry(const std::vector<u8>& page, u32 k) { return Le32(page, MAP + 4 * k); }
  // The map entries other than those named are free.
  static void ExpectMap(const std::vector<u8>& page, const std::map<u32, u32>& named, const std::string& what) {
    for (u32 k = 0; k < MAP_ENTRIES; ++k) {
      const auto it = named.find(k);
      EXPECT_EQ(Entry(page, k), it == named.end() ? FREE : it->second) << what << ", entry " << k;
    }
  }
  // A failed socket: MisCompare(6, its bit, 0, 1), no pages, its blocks nowhere.
  void ExpectNoPlacement(u32 s, u32 bad_block) {
    const u32 h = scheme->NumBlocksReadGet();
    EXPECT_TRUE(Bmp(s, 0).empty());
    EXPECT_TRUE(Bmp(s, 1).empty());
    EXPECT_EQ(Translate(h)[s], NONE);
    EXPECT_EQ(Translate(h + 1)[s], NONE);
    EXPECT_EQ(Translate(bad_block)[s], NONE);
  }
};

// --- Scheme 76.

class Bmp76 : public BmpTest {};

TEST_F(Bmp76, PagesCountsAndSelectionWithoutBadBlocks) {
  Start(76);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4002u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4000u);
  ASSERT_EQ(fw.sel_set_calls.size(), 2u);
  EXPECT_EQ(fw.sel_set_calls[0].sector, 4000u);
  EXPECT_EQ(fw.sel_set_calls[1].sector, 4001u);
  EXPECT_TRUE(fw.sel_set_calls[0].selected && fw.sel_set_calls[1].selected && fw.sel_set_calls[0].list == 1);
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(LogLines("Max user data size").at(0), "Max user data size = 540672000 bytes");

  EXPECT_EQ(PowerUp({}), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  const std::vector<u8> first = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0xA0, 0x0F, 0x00, 0x80, 0x11,
                                 0x80, 0x00, 0x00, 0xA0, 0x0F, 0x00, 0x80, 0x11, 0x80, 0x00, 0x08, 0xFF, 0xFF,
                                 0x60, 0x80, 0x60, 0x80, 0xFF, 0xFF};
  const Got got = PageGet(4000, 0);
  EXPECT_EQ(got.mode, BadBlockMgr::DATA_MODE_SCHEME);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const std::vector<u8> c0 = Bmp(s, 0), c1 = Bmp(s, 1);
    EXPECT_EQ(Bytes(c0, 0, 32), first) << s;
    EXPECT_TRUE(AllAre(c0, MAIN, SPARE, 0xFF)) << s;
    ExpectMap(c0, {{0, HDR}, {1, HDR}}, "no bad blocks");
    std::vector<u8> differ = c0;
    differ[14] = differ[15] = 0xFF;
    EXPECT_EQ(c1, differ) << "copy 1 differs at offset 14 only";
  }
  EXPECT_EQ(Translate(4000), (Phys{4094, 4094, 4094, 4094}));
  EXPECT_EQ(Translate(4001), (Phys{4095, 4095, 4095, 4095}));
  EXPECT_EQ(Translate(3999), (Phys{3999, 3999, 3999, 3999}));
  // The other pages of the header blocks are erased pages in image mode.
  const Got rest = PageGet(4001, 5, 0x00);
  EXPECT_EQ(rest.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_TRUE(AllAre(std::vector<u8>(rest.data[0], rest.data[0] + PAGE), 0, PAGE, 0xFF));
}

TEST_F(Bmp76, MapAndReplacementsPerSocket) {
  const MapRow rows[] = {
      {"N-1 bad", 0, {4095}, 4093, {{0, BAD}, {1, HDR}, {2, HDR}}, {}, {"RBA area bad blocks - Skt:0 Index:0"}},
      {"user block 100", 1, {100}, 4094, {{0, HDR}, {1, HDR}, {2, 0x80000064}}, {{100, 4093}}, {}},
      {"user blocks 5 and 9", 2, {5, 9}, 4094, {{0, HDR}, {1, HDR}, {2, 0x80000005}, {3, 0x80000009}},
       {{5, 4093}, {9, 4092}}, {}},
      {"N-2 bad: any free pair, replacements from the top",
       3,
       {7, 4094},
       4092,
       {{0, 0x80000007}, {1, BAD}, {2, HDR}, {3, HDR}},
       {{7, 4095}},
       {"RBA area bad blocks - Skt:3 Index:1"}},
  };
  MapRowsCheck(76, rows);
}

TEST_F(Bmp76, ReserveHoldsRMinusTwoBadBlocks) {
  Start(76);
  BadLists bad;
  bad[1] = Run(10, 94);  // every free reserved block becomes a replacement
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(Translate(10)[1], 4093u);
  EXPECT_EQ(Translate(103)[1], 4000u);
}

// One bad block more than the reserve takes: the socket fails with the message and MisCompare
// call; it gets no map (the map would run out of free blocks and end the job for every socket) and
// no pages; the other sockets go on.
TEST_F(Bmp76, SocketWithTooManyBadBlocksFailsAlone) {
  Start(76);
  BadLists bad;
  bad[1] = Run(10, 94);
  bad[1].push_back(4090);
  bad[2] = {4095};
  EXPECT_EQ(PowerUp(bad), 0);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Reserved block array too small, need:95 blocks on DUT2 \n",
                                                  "RBA area bad blocks - Skt:2 Index:0"}));
  ExpectNoPlacement(1, 10);
  EXPECT_EQ(Translate(4000), (Phys{4094, NONE, 4093, 4094}));

  // A refused report makes the power-up's answer non-zero.
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1);
}

// Without two adjacent free blocks in the reserve the header copies have nowhere to go: the socket
// fails instead of writing them onto bad blocks.
TEST_F(Bmp76, NoFreePairFailsTheSocket) {
  Start(76);
  BadLists bad;
  bad[2] = Run(4094, 48, -2);  // 4094, 4092, .. 4000
  bad[2].insert(bad[2].begin(), 10);
  EXPECT_EQ(PowerUp(bad), 0);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x4);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(LogLines("adjacent"),
            std::vector<std::string>{"No two adjacent good blocks for the BMP header in the reserved area on DUT3 \n"});
  ExpectNoPlacement(2, 10);
}

TEST_F(Bmp76, SecondPowerUpRebuildsThePagesInPlace) {
  Start(76);
  BadLists first;
  first[0] = Run(10, 95);
  PowerUp(first);
  EXPECT_TRUE(Bmp(0).empty());
  const u8* page = PageGet(4000, 0).data[1];

  BadLists second;
  second[1] = {100};
  EXPECT_EQ(PowerUp(second), 0);
  EXPECT_EQ(PageGet(4000, 0).data[1], page);
  ExpectMap(Bmp(0), {{0, HDR}, {1, HDR}}, "socket 0 placed again");
  ExpectMap(Bmp(1), {{0, HDR}, {1, HDR}, {2, 0x80000064}}, "socket 1");
  EXPECT_EQ(Translate(10), (Phys{10, 10, 10, 10}));
  EXPECT_EQ(Translate(4000)[0], 4094u);
}

TEST_F(Bmp76, SixteenBitPagesAndMarkList) {
  SixteenBit();
  Start(76);
  ASSERT_EQ(scheme->HasSpecialBBmark(), 1);
  const u16* list = scheme->GetSpecialBBmark();
  EXPECT_EQ(std::vector<u16>(list, list + 7), (std::vector<u16>{3, 0, 3, 0, 0, 0, 15}));
  PowerUp({});
  const std::vector<u8> page = Bmp(3);
  EXPECT_EQ(Bytes(page, 0, 14), (std::vector<u8>{0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7, 0x0F, 0xA0, 0x80, 0x00,
                                                 0x80, 0x11}));
  EXPECT_EQ(Bytes(page, 22, 2), (std::vector<u8>{0x08, 0x00}));
  EXPECT_EQ(Bytes(page, MAP, 8), (std::vector<u8>{0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}));
  EXPECT_TRUE(AllAre(page, MAIN, SPARE, 0xFF));
}

TEST_F(Bmp76, NoMarkListOnEightBitParts) {
  Start(76);
  EXPECT_EQ(scheme->HasSpecialBBmark(), 0);
  EXPECT_EQ(scheme->GetSpecialBBmark(), nullptr);
}

TEST_F(Bmp76, Errors) {
  params.img_blocks = 4097;
  sim::FirmwareError e = ErrorOf([&] { Start(76); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Image blks exceed device blks");
  Destroy();

  params.img_blocks = 4096;
  Start(76);
  e = ErrorOf([&] { PageGet(4002, 0); });
  EXPECT_EQ(e.code, EXC_ASSERT);
  EXPECT_EQ(e.message, "assert failed: bmp_copy<2 && bmp_copy>=0");
  fw.FailAllocationAfter(0);
  e = ErrorOf([&] { PowerUp({}); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Malloc is not successful.");
}

// A device whose reserve cannot hold the header pair (R = (N x 24) >> 10 below 2) is refused.
TEST_F(Bmp76, DeviceTooSmallForTheReserve) {
  params.dev_blocks = params.img_blocks = 64;
  const sim::FirmwareError e = ErrorOf([&] { Start(76); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "RBA area too small for the two BMP header blocks.");
}

// --- Scheme 142.

class Bmp142 : public BmpTest {};

TEST_F(Bmp142, TopPairWalk) {
  const MapRow rows[] = {
      {"no reserve bad block", 0, {7}, 4094, {{0, HDR}, {1, HDR}, {2, 0x80000007}}, {{7, 4093}}, {}},
      {"N-2 bad: N-1 stands alone", 1, {7, 4094}, 4092,
       {{0, BAD}, {1, BAD}, {2, HDR}, {3, HDR}, {4, 0x80000007}}, {{7, 4091}}, {}},
      {"N-1 bad", 2, {7, 4095}, 4093, {{0, BAD}, {1, HDR}, {2, HDR}, {3, 0x80000007}}, {{7, 4092}}, {}},
      {"replacements skip bad blocks", 3, {7, 9, 4093}, 4094,
       {{0, HDR}, {1, HDR}, {2, BAD}, {3, 0x80000007}, {4, 0x80000009}}, {{7, 4092}, {9, 4091}}, {}},
  };
  MapRowsCheck(142, rows);
}

TEST_F(Bmp142, SectorCodesInTheSpareArea) {
  for (bool x16 : {false, true}) {
    if (x16) SixteenBit();
    Start(142);
    PowerUp({});
    const std::vector<u8> page = Bmp(1, 1);
    EXPECT_TRUE(AllAre(page, MAIN, 40, 0xFF)) << x16;
    for (u32 u = 0; u < 4; ++u) {
      u8 ecc[6];
      ECC_Monahans_6BYTE(page.data() + 512 * u, ecc, x16 ? 2 : 1);
      const std::vector<u8> want = x16 ? std::vector<u8>{ecc[1], ecc[0], ecc[3], ecc[2], ecc[5], ecc[4]}
                                       : std::vector<u8>(ecc, ecc + 6);
      EXPECT_EQ(Bytes(page, MAIN + 40 + 6 * u, 6), want) << "sector " << u << (x16 ? " x16" : " x8");
    }
    Destroy();
  }
}

// The walk stays in the reserve: a header pair or a replacement that would fall into the user area
// (where the image is programmed as well) fails the socket.
TEST_F(Bmp142, PlacementBelowTheReserveFailsTheSocket) {
  struct Row {
    std::vector<u32> bad;
    const char* message;
  } rows[] = {
      {Run(4094, 48, -2), "No two adjacent good blocks for the BMP header in the reserved area on DUT1 \n"},
      {Run(4094, 46, -2), "No good block left in the reserved area for a replacement on DUT1 \n"},
  };
  rows[0].bad.insert(rows[0].bad.begin(), 10);
  rows[1].bad.insert(rows[1].bad.begin(), {10, 11, 12});  // 4001 and 4000 are left for three blocks
  for (const Row& row : rows) {
    Start(142);
    BadLists bad;
    bad[0] = row.bad;
    EXPECT_EQ(PowerUp(bad), 0);
    ASSERT_EQ(fw.miscompares.size(), 1u);
    EXPECT_EQ(fw.miscompares[0].mask, 0x1);
    EXPECT_EQ(CheckLog(), std::vector<std::string>{row.message});
    ExpectNoPlacement(0, row.bad.front());
    EXPECT_EQ(Translate(4000)[1], 4094u);
    Destroy();
    fw.miscompares.clear();
  }
}

TEST_F(Bmp142, SpareAreaTooSmallForTheCodes) {
  params.spare_words = 32;
  const sim::FirmwareError e = ErrorOf([&] { Start(142); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Spare area too small for the ECC of the BMP page");
}

// --- Scheme 141.

class Bmp141 : public BmpTest {};

TEST_F(Bmp141, DefaultsSelectionAndFields) {
  Start(141);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4016u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4018u);
  EXPECT_EQ(LogLines("ptn"), (std::vector<std::string>{"1st ptn, start at blk #0, total #52 blks\n",
                                                       "2nd ptn, start at blk #53, total #56 blks\n",
                                                       "FFX ptn, start at blk #165\n"}));
  std::vector<u32> deselected;
  for (const sim::SectorSelSetCall& c : fw.sel_set_calls)
    if (!c.selected) deselected.push_back(c.sector);
  std::vector<u32> padding = {52};
  for (u32 b = 109; b <= 164; ++b) padding.push_back(b);
  EXPECT_EQ(deselected, padding);
  ASSERT_EQ(fw.sel_set_calls.size(), padding.size() + 2);
  EXPECT_EQ(fw.sel_set_calls.rbegin()[1].sector, 4016u);
  EXPECT_EQ(fw.sel_set_calls.rbegin()[0].sector, 4017u);
  EXPECT_EQ(fw.sel_update_calls, 1u);

  BadLists bad;
  bad[2] = {200, 201};
  EXPECT_EQ(PowerUp(bad), 0);
  const std::vector<u8> page = Bmp(2);
  EXPECT_EQ(Bytes(page, 8, 6), (std::vector<u8>{0xFF, 0x0E, 0x00, 0x00, 0x00, 0x80}));
  EXPECT_EQ(Bytes(page, 26, 4), (std::vector<u8>{0x5C, 0x80, 0x5C, 0x80}));
  // Replacement entries count from the partition's first block, with odd parity.
  ExpectMap(page, {{0, HDR}, {1, HDR}, {2, 0x23}, {3, 0x80000024}}, "blocks 200 and 201");
  EXPECT_EQ(Translate(200)[2], 4093u);
  EXPECT_EQ(Translate(201)[2], 4092u);
  EXPECT_EQ(Translate(4016)[2], 4094u);
}

TEST_F(Bmp141, BootImagesSkipFromTheirFirstBlock) {
  Start(141);
  BadLists bad;
  bad[1] = {52, 60, 200};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  for (u32 b = 0; b < 52; ++b) EXPECT_EQ(Translate(b)[1], b);
  for (u32 b = 53; b < 60; ++b) EXPECT_EQ(Translate(b)[1], b);
  for (u32 b = 60; b < 109; ++b) EXPECT_EQ(Translate(b)[1], b + 1);
  // Padding is not placed; the boot images' bad blocks take no replacement in the reserve.
  EXPECT_EQ(Translate(52)[1], NONE);
  EXPECT_EQ(Translate(109)[1], NONE);
  EXPECT_EQ(Translate(200)[1], 4093u);
}

TEST_F(Bmp141, PaddingChecks) {
  struct Row {
    const char* name;
    std::vector<u32> bad;
    const char* message;  // null: passes
  } rows[] = {
      {"one bad block before image 2", {20}, nullptr},
      {"a second one", {20, 53}, "There are too many bad blocks in Image 1 on the device need:1 blocks of padding on DUT2 \n"},
      {"56 in image 2", Run(54, 56), nullptr},
      {"57 in image 2", Run(54, 57), "There are too many bad blocks in Image 2 on the device need:56 blocks of padding on DUT2 \n"},
  };
  for (const Row& row : rows) {
    Start(141);
    BadLists bad;
    bad[2] = row.bad;
    EXPECT_EQ(PowerUp(bad), 0) << row.name;
    if (!row.message) {
      EXPECT_TRUE(fw.miscompares.empty()) << row.name;
      EXPECT_EQ(Translate(108)[2], row.bad.size() == 56 ? 164u : 108u) << row.name;
    } else {
      ASSERT_EQ(fw.miscompares.size(), 1u) << row.name;
      EXPECT_EQ(fw.miscompares[0].mask, 0x4);
      EXPECT_EQ(LogLines("too many bad blocks"), std::vector<std::string>{row.message}) << row.name;
      ExpectNoPlacement(2, row.bad.back());
      EXPECT_EQ(Translate(1)[2], NONE) << row.name;
      EXPECT_EQ(Translate(4016)[3], 4094u) << row.name;
    }
    Destroy();
    fw.miscompares.clear();
    fw.ClearEventLog();
  }
}

// Settings that would index the image maps outside the device or overlap the regions are refused.
TEST_F(Bmp141, RegionSettings) {
  struct Row {
    const char* key;
    u32 value;
    const char* message;
  } rows[] = {
      {"TI Partition: 2nd Image Start Block", 0, "Image 1 followed by 2 then File System"},
      {"TI Partition: 2nd Image Start Block", 40, "Image 1 runs into Image 2"},
      {"TI Partition: 2nd Image Code Size (blocks)", 113, "Image 2 runs into File System"},
      {"TI Partition: FS Image Start Block", 4096, "File System starts beyond the device"},
      {"TI Partition: FS Image Start Block", 4017, "File System starts above the BMP header blocks"},
  };
  for (const Row& row : rows) {
    fw.SetValue(row.key, row.value);
    const sim::FirmwareError e = ErrorOf([&] { Start(141); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.message;
    EXPECT_EQ(e.message, row.message);
    Destroy();
    fw.ClearSetting(row.key);
  }
}

}  // namespace
