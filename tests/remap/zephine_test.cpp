// Scheme 222: replacements by rank from X down, the pairs and header written into logical block 0
// with their codes, chains and their limit, the table read back at power-up, the settings and the
// error-bit budgets.
#include <gtest/gtest.h>

#include "BBMgr_Zephine_RBA.h"
#include "Crc.h"
#include "RemapFixture.h"

namespace {

// Drives scheme 222 from settings to served pages on simulated sockets: a test adjusts the
// settings, builds and starts the scheme, reports bad blocks, then checks page bytes and
// translated addresses. SetUp stores valid settings first, so a test changes just what it needs,
// before the scheme is initialized and checks them. SpareOf works out the expected spare bytes
// with the scheme's own generator, so a separate test pins that generator to known values. The
// read-back test goes the other way, from a prepared table page to the bad-block map.
class Zephine : public RemapTest {
 protected:
  static constexpr u32 TABLE_PAGE = 63;
  static constexpr u32 LIST_COLUMN = 1024;

  void SetUp() override {
    RemapTest::SetUp();
    Defaults();
  }
  // Runs again for each row of the settings test, so it must also clear the optional next-block
  // key that an earlier row may have set.
  void Defaults() {
    fw.SetValue("Zph: Manufactory ID", 0x2C);
    fw.SetValue("Zph: Device ID", 0xDC);
    fw.SetValue("Zph: Number of Reserved blocks", 80);
    fw.ClearSetting("Zph: Next Block of Reserved Area");
  }
  BBMgrZephineRBA* Zph() { return static_cast<BBMgrZephineRBA*>(scheme); }

  // The code and CRC the spare bytes carry for a 512-byte window taken in reversed 4-byte groups.
  static Bytes SpareOf(const Bytes& page, u32 window) {
    Bytes reversed(512);
    // i ^ 3 flips the two low bits, so bytes 0, 1, 2, 3 come from 3, 2, 1, 0 and byte 4 from 7;
    // the result stays within the same 512 bytes.
    for (u32 i = 0; i < 512; ++i) reversed[i] = page[window + (i ^ 3)];
    u32 code = 0;
    u8 crc = 0;
    BBMgrZephineRBA::GenerateECCandCRC_512(reversed.data(), &code, &crc);
    // One 00, the CRC three times and the 4-byte code three times, low byte first, make 4 + 12 =
    // 16 spare bytes for one window.
    Bytes spare = {0x00, crc, crc, crc};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 4; ++i) spare.push_back(u8(code >> (8 * i)));
    return spare;
  }
};

TEST_F(Zephine, CodeAndCrcOfAZeroWindow) {
  const Bytes zeros(512, 0);
  u32 code = 0xEEEEEEEE;
  u8 crc = 0;
  BBMgrZephineRBA::GenerateECCandCRC_512(zeros.data(), &code, &crc);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(crc, 0x68);
  const Bytes ff(512, 0xFF);
  BBMgrZephineRBA::GenerateECCandCRC_512(ff.data(), &code, &crc);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(crc, u8(ecc_crc::CRC16_REMAP.Compute(ff.data(), 512)));
}

TEST_F(Zephine, PairsByRankInTheTablePage) {
  Start(222);
  BadLists bad;
  bad[1] = {300, 100};  // listed in this order
  ReportInOrder(bad);
  EXPECT_EQ(scheme->BadBlocksReadNotify(), 0);
  Bytes block = BlockBytes();
  const Served table = Serve(0, TABLE_PAGE, block);
  ASSERT_EQ(table.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const Bytes& page = table.page[1];
  // Each pair is the replacement and then the bad block, both low byte first: FE 0F is 4094 and 2C
  // 01 is 300. The lower block 100 ranks first and takes 4095 although 300 was reported before it.
  EXPECT_EQ(Slice(page, LIST_COLUMN, 9), (Bytes{0xFE, 0x0F, 0x2C, 0x01, 0xFF, 0x0F, 0x64, 0x00, 0xFF}));
  EXPECT_TRUE(AllAre(page, LIST_COLUMN + 8, MAIN_BYTES - LIST_COLUMN - 8, 0xFF));
  // The pairs start in the third 512-byte window, whose spare slot begins at 2 × 16 = 32.
  EXPECT_EQ(Slice(page, MAIN_BYTES + 32, 16), SpareOf(page, LIST_COLUMN));
  EXPECT_TRUE(AllAre(page, 0, LIST_COLUMN, 0xFF)) << "the rest of the image page stays";
  EXPECT_TRUE(AllAre(table.page[0], LIST_COLUMN, 4, 0xFF)) << "a socket without bad blocks has no pairs";
  EXPECT_EQ(Translate(300), (Phys{300, 4094, 300, 300}));
  EXPECT_EQ(Translate(100), (Phys{100, 4095, 100, 100}));
}

TEST_F(Zephine, HeaderFieldsInEachSwapMode) {
  struct Row {
    int mode;  // -1: the preset, 2
    // The same 32-bit value in three byte orders. 2048 is 00 08 00 00 in mode 2, has its 16-bit
    // halves exchanged in mode 1 and is fully reversed in mode 0.
    Bytes at68, at132;
  } rows[] = {
      {-1, {0x2C, 0xDC, 0x00, 0x00}, {0x00, 0x08, 0x00, 0x00}},
      {1, {0x00, 0x00, 0x2C, 0xDC}, {0x00, 0x00, 0x00, 0x08}},
      {0, {0x00, 0x00, 0xDC, 0x2C}, {0x00, 0x00, 0x08, 0x00}},
  };
  for (const Row& row : rows) {
    fw.ClearSetting("Zph: Data Swap Mode");
    if (row.mode >= 0) fw.SetValue("Zph: Data Swap Mode", u32(row.mode));
    Start(222);
    PowerUp(BadLists());
    Bytes block = BlockBytes(0x00);
    const Bytes page = Serve(0, 0, block).page[3];
    EXPECT_EQ(Slice(page, 68, 4), row.at68) << row.mode;
    EXPECT_EQ(Slice(page, 132, 4), row.at132) << row.mode;
    if (row.mode < 0) {
      EXPECT_EQ(Le32(page, 72), 131072u);
      EXPECT_EQ(Le32(page, 76), 4096u * 131072u);
      EXPECT_EQ(Le32(page, 104), 80u);
      // 130048 equals 63 × 2048 + 1024, the byte position of the pair list inside the block.
      EXPECT_EQ(Le32(page, 108), 130048u);
      EXPECT_TRUE(AllAre(page, 80, 24, 0x00) && AllAre(page, 112, 20, 0x00)) << "other bytes are the image's";
      EXPECT_EQ(Slice(page, MAIN_BYTES, 16), SpareOf(page, 0));
      EXPECT_TRUE(AllAre(page, MAIN_BYTES + 16, 48, 0x00));
    }
    Destroy();
  }
}

TEST_F(Zephine, ChainsAreFollowedAndALoopFailsOnlyItsSocket) {
  Start(222);
  BadLists bad;
  bad[0] = {5, 4095};     // 5 -> 4095 -> 4094
  bad[2] = {4094, 4095};  // 4094 -> 4095 -> 4094 ...
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(5), (Phys{4094, 5, 5, 5}));
  // On socket 2 each of the two blocks is the other's replacement, so following the chain would
  // not end. That socket is failed and translates to NONE, while PowerUp still returns 0 and
  // socket 0 keeps working.
  EXPECT_EQ(Translate(4094), (Phys{4094, 4094, NONE, 4094}));
  EXPECT_EQ(FailedMask(), 0x4);
  EXPECT_TRUE(LogHas("Replacement chain of block 4094 does not end on DUT2"));
}

TEST_F(Zephine, TooManyBadBlocksFailTheSocket) {
  fw.SetValue("Zph: Number of Reserved blocks", 2);
  Start(222);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4094u);
  EXPECT_EQ(Selections(1), "4094..4095-");
  BadLists bad;
  bad[3] = {10, 11, 12};
  bad[0] = {10, 11};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMask(), 0x8);
  EXPECT_TRUE(LogHas("Found too many bad blocks: 3, on DUT1, max allowed is 2 \n"));
  EXPECT_EQ(Translate(10), (Phys{4095, 10, 10, NONE}));
  EXPECT_TRUE(AllAre(Serve(0, TABLE_PAGE).page[3], LIST_COLUMN, 4, 0xFF)) << "no pairs for a failed socket";
}

// The table read back: every pair the page holds, the socket's bit per listed block, blocks
// beyond the device left out; sockets without a table read make the scan fall back.
TEST_F(Zephine, TableReadBack) {
  Start(222);
  std::array<std::vector<u16>, MAX_SOCKET_NUM> cells;
  // The table arrives as 16-bit cells with one page byte in each, so the 4 bytes of a pair fill 4
  // cells.
  for (auto& c : cells) c.assign(PAGE_BYTES, 0xFF);
  const auto pair = [&](u32 s, u32 i, u32 bad) {
    const u8 bytes[4] = {0x00, 0x0F, u8(bad), u8(bad >> 8)};
    for (u32 k = 0; k < 4; ++k) cells[s][LIST_COLUMN + 4 * i + k] = bytes[k];
  };
  for (u32 i = 0; i < 80; ++i) pair(0, i, 1000 + i);  // 80 pairs, past the first 64
  pair(1, 200, 7);
  pair(1, 201, 5000);  // no block of this device
  pair(1, 255, 9);     // the last pair the page holds
  u16* data[MAX_SOCKET_NUM];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = cells[s].data();

  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
  EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
  std::vector<u8> map(N, 0xEE);
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0) << "nothing read yet";
  int block = -1, page = -1;
  EXPECT_EQ(scheme->BB_TableGetNumPages(), 1);
  EXPECT_EQ(scheme->BB_TableQueryPage(0, block, page), 1);
  EXPECT_EQ(block, 0);
  EXPECT_EQ(page, 63);
  EXPECT_EQ(scheme->BB_TableQueryPage(1, block, page), 0);
  EXPECT_EQ(scheme->BB_TableAnalyzeResult(0, data), 1);
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
  u32 listed = 0;
  for (u32 b = 0; b < N; ++b)
    if (map[b] & 1) ++listed;
  EXPECT_EQ(listed, 80u);
  EXPECT_EQ(map[1000], 0x1);
  EXPECT_EQ(map[1079], 0x1);
  EXPECT_EQ(map[7], 0x2);
  EXPECT_EQ(map[9], 0x2);
  // 5000 would wrap to 904 on 4096 blocks, so a set bit here would mean that an out-of-range entry
  // had been folded onto a good block.
  EXPECT_EQ(map[5000 % N], 0x0);
  EXPECT_EQ(map[5], 0x0);

  // The first round reads all four sockets. The second BB_InitialHandleBBMark must forget those
  // reads, and the next analysis covers socket 0 alone, so socket 1 is left without a table and
  // the scan returns 0.
  ActiveSocketsSet(0x1);
  scheme->BB_InitialHandleBBMark();
  ActiveSocketsSet(0xF);
  scheme->BB_TableAnalyzeResult(0, data);  // read on every socket
  ActiveSocketsSet(0x3);
  scheme->BB_InitialHandleBBMark();
  ActiveSocketsSet(0x1);
  scheme->BB_TableAnalyzeResult(0, data);
  ActiveSocketsSet(0x3);
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0) << "socket 1 is active and has no table read";
}

TEST_F(Zephine, SettingsAreCheckedAtInitialize) {
  struct Row {
    const char* cleared;
    const char* key;
    u32 value;
    const char* message;
  } rows[] = {
      {"Zph: Manufactory ID", nullptr, 0, "Missed Special Feature 'Zph: Manufactory ID'"},
      {"Zph: Device ID", nullptr, 0, "Missed Special Feature 'Zph: Device ID'"},
      {"Zph: Number of Reserved blocks", nullptr, 0, "Missed Special Feature 'Zph: Number of Reserved blocks'"},
      {nullptr, "Zph: Number of Reserved blocks", 4097, "the value of 'Zph: Number of Reserved blocks' is over range!"},
      // The pairs from main byte 1024 hold 256 entries.
      {nullptr, "Zph: Number of Reserved blocks", 257, "the value of 'Zph: Number of Reserved blocks' is over range!"},
      {nullptr, "Zph: Next Block of Reserved Area", 4097, "the value of 'Zph: Next Block of Reserved Area' is over range!"},
      {nullptr, "Zph: Next Block of Reserved Area", 4016, "the value of 'Zph: Next Block of Reserved Area' is over range!"},
  };
  for (const Row& row : rows) {
    Defaults();
    if (row.cleared) fw.ClearSetting(row.cleared);
    if (row.key) fw.SetValue(row.key, row.value);
    Build(222);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.message;
    EXPECT_EQ(e.message, row.message);
    EXPECT_EQ(e.file, "BBMgr_Zephine_RBA.cpp");
    Destroy();
  }
  // Boundary values that pass: 4096 - 256 = 3840 is the first reserved block and the next block
  // must lie above it, just as 4016 = 4096 - 80 is refused in the table.
  fw.SetValue("Zph: Number of Reserved blocks", 256);
  fw.SetValue("Zph: Next Block of Reserved Area", 3841);
  Start(222);
  EXPECT_EQ(Zph()->m_next_reserved, 3841u);
}

TEST_F(Zephine, ErrorBitBudgets) {
  fw.SetValue("Max Error Bits Per Block", 12);
  fw.SetValue("No Error Bits Area: Start Block", 10);
  fw.SetValue("No Error Bits Area: Num Blocks", 3);
  Start(222);
  EXPECT_TRUE(LogHas("Only #12 error-bits allowed at maximum per block\n"));
  EXPECT_TRUE(LogHas("#3 Block(s) from #10 DO NOT allow error-bits\n"));
  EXPECT_EQ(scheme->TotallyErrorBitsAllowedInBlock(0), 12u);
  // Blocks 10 to 12 form the area, 10 + 3 - 1 = 12, so 9 and 13 check both edges.
  const std::pair<int, u32> rows[] = {{9, BadBlockMgr::NO_LIMIT}, {10, 0}, {12, 0}, {13, BadBlockMgr::NO_LIMIT}};
  for (auto [block, budget] : rows) EXPECT_EQ(scheme->ErrorBitsAllowedPerSector(block), budget) << block;
}

}  // namespace
