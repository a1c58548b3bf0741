// Scheme 160: its partitions and selection, where its table pages go, the pages per socket, and
// its refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BBMgr_NFC_GMPF_LinBBT.h"
#include "ImxRs.h"
#include "TablePageFixture.h"

// The first logical block whose page 0 carries the table; m_dev_blocks: none.
struct LinBbtState {
  static u32 TableStart(const BBMgr_NFC_GMPF_LinBBT& s) { return s.m_table_start; }
};

namespace {

constexpr u32 ID = 160;

class LinBbt : public TablePageTest {
 protected:
  BBMgr_NFC_GMPF_LinBBT& Scheme() { return *dynamic_cast<BBMgr_NFC_GMPF_LinBBT*>(scheme); }
};

const std::vector<Slot> THREE = {{0, 99, 90}, {100, 199, 90}, {200, 299, 90}};

TEST_F(LinBbt, TablesInPageZeroOfTheLastPartitionsBlocks) {
  struct Row {
    const char* name;
    std::vector<Slot> rows;
    u32 table_start;
  } rows[] = {
      {"three partitions", THREE, 200},
      {"partitions 1 and 3", {{0, 99, 90}, {UNUSED, UNUSED, UNUSED}, {200, 299, 90}}, 200},
      {"one partition", {{0, 299, 290}}, N_BLOCKS},
      {"none", {}, N_BLOCKS},
  };
  for (const Row& row : rows) {
    TableSet(row.rows);
    Start(ID);
    ASSERT_EQ(PowerUp(BadLists()), 0) << row.name;
    EXPECT_EQ(LinBbtState::TableStart(Scheme()), row.table_start) << row.name;
    for (u32 block : {0u, 150u, 199u, 200u, 250u, 299u}) {
      bool mapped = false;
      for (const Slot& slot : row.rows) mapped = mapped || (slot.start <= block && block <= slot.end);
      const bool table = block >= row.table_start;
      for (u32 page : {0u, 1u, 63u}) {
        const Page p = PageOf(block, page);
        if (!mapped) {
          for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) EXPECT_EQ(p.data[s], nullptr) << row.name << " " << block;
        } else if (table && page == 0) {
          EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME) << row.name << " " << block;
          for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) EXPECT_EQ(p.data[s], Scheme().TablePageGet(s)) << row.name;
        } else {
          EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_IMAGE) << row.name << " " << block << "/" << page;
          EXPECT_EQ(p.data[0], ImagePage(block, page)) << row.name << " " << block << "/" << page;
        }
      }
    }
    Destroy();
  }
}

// Each socket's page from its own list, blocks past 2,047 included; the maps are the QMP ones.
TEST_F(LinBbt, EverySocketGetsItsOwnTable) {
  BadLists bad;
  bad[0] = {0};
  bad[1] = {5, 6};
  bad[2] = {205, 2048, 4095};
  TableSet(THREE);
  Start(ID);
  ASSERT_EQ(PowerUp(bad), 0);
  const u8* t0 = Scheme().TablePageGet(0);
  const u8* t1 = Scheme().TablePageGet(1);
  const u8* t2 = Scheme().TablePageGet(2);
  const u8* t3 = Scheme().TablePageGet(3);
  EXPECT_EQ(t0[0], 0xFC);
  EXPECT_EQ(t1[1], 0xC3);
  EXPECT_EQ(t2[51], 0xF3) << "block 205";
  EXPECT_EQ(t2[528], 0xFC) << "block 2048 in segment 1";
  EXPECT_EQ(t2[528 + 511], 0x3F) << "block 4095";
  EXPECT_EQ(std::vector<u8>(t3 + 519, t3 + 528),
            (std::vector<u8>{0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}))
      << "a socket without bad blocks: the blank table's parity";
  for (const u8* t : {t0, t1, t2, t3}) EXPECT_EQ(std::string(t + 512, t + 517), "Bbt0\x01");
  u8 parity[9];
  ComputeNFC_ECC(t2 + 528, parity);
  EXPECT_EQ(std::memcmp(t2 + 528 + 519, parity, 9), 0) << "segment 1 has its parity";
  EXPECT_EQ(Translate(205)[2], 206u);
  EXPECT_EQ(Translate(199)[2], 199u) << "partition 2 counts from its own Start";
}

// The base check cuts a socket with too many bad blocks to its first m_blk_bad_max; that socket is
// failed and still gets a table of those.
TEST_F(LinBbt, FailedSocketKeepsItsFirstListedBlocks) {
  params.blk_bad_max = 3;
  BadLists bad;
  bad[1] = {210, 211, 212, 213, 214};
  TableSet(THREE);
  Start(ID);
  PowerUp(bad);
  ASSERT_FALSE(fw.miscompares.empty());
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  const u8* t1 = Scheme().TablePageGet(1);
  EXPECT_EQ(t1[52], 0x0F) << "210 and 211";
  EXPECT_EQ(t1[53], 0xFC) << "212; 213 and 214 are not listed";
}

TEST_F(LinBbt, SelectsTheImagePartsWithoutAnUpdate) {
  TableSet({{0, 99, 90}, {UNUSED, UNUSED, UNUSED}, {200, 299, 50}});
  SelectionRecorded(ID);
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 4095, false}, {0, 89, true}, {200, 249, true}}));
  EXPECT_EQ(fw.sel_update_calls, 0u);
}

TEST_F(LinBbt, Refusals) {
  struct Row {
    const char* name;
    std::vector<Slot> rows;
    const char* message;
  } rows[] = {
      // End = the device's blocks would stop the mapping later with an internal error.
      {"End at the device's end", {{0, 99, 90}, {100, 4096, 10}}, "Partition End Address exceeds device size."},
      {"Start past the device", {{4097, 4095, 0}}, "Partition Start Address is invalid value."},
      {"Start + Length past the device", {{4000, 4095, 97}}, "Partition Length is invalid value."},
      {"overlap", {{0, 99, 90}, {99, 199, 10}}, "Partition overlap."},
  };
  for (const Row& row : rows) {
    InitRefused(ID, row.rows, row.message, row.name);
  }
  TableSet(THREE);
  fw.ClearSetting("QMP Partition 16 Length");
  Build(ID);
  EXPECT_EQ(InitError().message, "Missing parameter: QMP Partition 16 Length");
}

TEST_F(LinBbt, PageRequestsOutsideTheDeviceOrBlock) {
  TableSet(THREE);
  Start(ID);
  PowerUp(BadLists());
  EXPECT_EQ(ErrorOf([&] { PageOf(N_BLOCKS, 0); }).code, EXC_RANGE);
  EXPECT_EQ(ErrorOf([&] { PageOf(0, 64); }).code, EXC_RANGE);
}

TEST_F(LinBbt, MarkListsAndBusWidths) {
  TableSet(THREE);
  Start(ID);
  EXPECT_EQ(scheme->HasSpecialBBmark(), 1);
  EXPECT_EQ(scheme->FillBadBlocksWithZeros(), 1);
  EXPECT_EQ(MarkList(), Marks(55, {{0, 3}, {53, 3}}));
  Destroy();

  // x16: marks in words 0 and 5, the descriptor word-exchanged.
  params.main_words = 1024;
  params.spare_words = 32;
  params.data_width = 16;
  Start(ID);
  EXPECT_EQ(MarkList(), Marks(7, {{0, 1}, {5, 1}}));
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const u8* t = Scheme().TablePageGet(0);
  EXPECT_EQ(std::vector<u8>(t + 512, t + 519), (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF}));
  Destroy();

  params.data_width = 32;
  const sim::FirmwareError e = ErrorOf([&] { Build(ID); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "device data width specified niether 16 nor 8!?");
}

TEST_F(LinBbt, DestructorAndSize) {
  TableSet(THREE);
  Start(ID);
  PowerUp(BadLists());
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_NFC_GMPF_LinBBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
  EXPECT_LT(sizeof(BBMgr_NFC_GMPF_LinBBT), 4096u);
}

}  // namespace
