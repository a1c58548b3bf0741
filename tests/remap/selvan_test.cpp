// Scheme 218: the reserved area from N - 3 down, the table page in page 0 of the last two blocks,
// the selection, and the sockets that fail for the reserved area or a table block.
#include <gtest/gtest.h>

#include "BBMgr_SelvanTelecom.h"
#include "RemapFixture.h"

namespace {

class Selvan : public RemapTest {
 protected:
  Bytes TablePage(u32 s) {
    const Served page = Serve(N - 2, 0);
    EXPECT_EQ(page.mode, BadBlockMgr::DATA_MODE_SCHEME);
    EXPECT_EQ(Serve(N - 1, 0).page[s], page.page[s]) << "both table blocks carry the page";
    return page.page[s];
  }
};

TEST_F(Selvan, AreasEventLogAndSelection) {
  Start(218);
  BBMgrSELVAN* selvan = static_cast<BBMgrSELVAN*>(scheme);
  EXPECT_EQ(selvan->m_usRBAStart, 4014u);
  EXPECT_EQ(selvan->m_rba_blocks, 80u);
  EXPECT_TRUE(LogHas("Device Total Blocks=4096, Reserved Area Blocks = 80"));
  EXPECT_TRUE(LogHas("User Block Start=0"));
  EXPECT_EQ(Selections(1), "4094..4095+ 4014..4093-");
  EXPECT_EQ(fw.sel_update_calls, 2u);
}

TEST_F(Selvan, TablePagesAndMaps) {
  struct Row {
    const char* what;
    std::vector<u32> bad;
    Bytes head;  // page bytes 0 ..
    std::vector<std::pair<u32, u32>> map;
  } rows[] = {
      {"bad block 10", {10}, {0x81, 0x7E, 0x01, 0x00, 0x0A, 0x00, 0xFD, 0x0F, 0xFF}, {{10, 4093}, {11, 11}}},
      {"10 and 20", {10, 20}, {0x81, 0x7E, 0x02, 0x00, 0x0A, 0x00, 0xFD, 0x0F, 0x14, 0x00, 0xFC, 0x0F, 0xFF},
       {{10, 4093}, {20, 4092}}},
      // 4093 is passed over and counted; its own entry has replacement 0.
      {"10 and 4093", {10, 4093}, {0x81, 0x7E, 0x02, 0x00, 0x0A, 0x00, 0xFC, 0x0F, 0xFD, 0x0F, 0x00, 0x00, 0xFF},
       {{10, 4092}, {4094, 4094}, {4095, 4095}}},
  };
  for (const Row& row : rows) {
    Start(218);
    BadLists bad;
    bad[2] = row.bad;
    EXPECT_EQ(PowerUp(bad), 0);
    const Bytes page = TablePage(2);
    EXPECT_EQ(Slice(page, 0, row.head.size()), row.head) << row.what;
    u8 code[3];
    BBMgrSELVAN::Calculate_ECC(page.data(), code);
    EXPECT_EQ(Slice(page, MAIN_BYTES, 9), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, code[0], code[1], code[2]}));
    EXPECT_TRUE(AllAre(page, MAIN_BYTES + 9, 55, 0xFF));
    EXPECT_EQ(Slice(TablePage(0), 0, 5), (Bytes{0x81, 0x7E, 0x00, 0x00, 0xFF})) << "a socket without bad blocks";
    for (auto [logical, phys] : row.map) EXPECT_EQ(Translate(logical)[2], phys) << row.what << " " << logical;
    EXPECT_TRUE(fw.miscompares.empty()) << row.what;
    Destroy();
  }
}

TEST_F(Selvan, BadTableBlockFailsTheSocketAndStaysMapped) {
  Start(218);
  BadLists bad;
  bad[1] = {4094};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMask(), 0x2);
  EXPECT_TRUE(LogHas("Not enough blocks for bad block table area 4094 on DUT3"));
  EXPECT_EQ(Translate(N - 2), (Phys{4094, 4094, 4094, 4094}));
}

// The search for replacements stays inside the reserved area: a user block it cannot serve fails
// the socket and maps nowhere (not to block 0, not below the reserved area).
TEST_F(Selvan, ReservedAreaExhaustedFailsTheSocket) {
  Start(218);
  BadLists bad;
  for (u32 b = 10; b < 14; ++b) bad[3].push_back(b);
  for (u32 b = 4018; b <= 4093; ++b) bad[3].push_back(b);  // 80 listed, 3 reserved blocks left
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMask(), 0x8);
  EXPECT_TRUE(LogHas("Not enough blocks for reserved 80 on DUT1"));
  EXPECT_EQ(Translate(10)[3], 4017u);
  EXPECT_EQ(Translate(12)[3], 4015u);
  EXPECT_EQ(Translate(13)[3], NONE);
  EXPECT_EQ(Slice(TablePage(3), 4 + 4 * 3, 4), (Bytes{0x0D, 0x00, 0x00, 0x00}));
}

TEST_F(Selvan, NewDevicesLeaveNoEntriesOfTheLastOnes) {
  Start(218);
  BadLists bad;
  bad[0] = {10, 20, 30};
  PowerUp(bad);
  bad[0] = {40};
  PowerUp(bad);
  const Bytes page = TablePage(0);
  EXPECT_EQ(Slice(page, 0, 8), (Bytes{0x81, 0x7E, 0x01, 0x00, 0x28, 0x00, 0xFD, 0x0F}));
  EXPECT_TRUE(AllAre(page, 8, MAIN_BYTES - 8, 0xFF));
  EXPECT_EQ(Translate(10)[0], 10u);
}

TEST_F(Selvan, Refusals) {
  struct Row {
    u32 img_blocks;
    int fail_alloc;
    const char* message;
  } rows[] = {{N + 1, -1, "Image blks exceed device blks"},
              // The base lists take five blocks of host memory; then the maps and the table pages.
              {N, 5, "No enough memory for the block maps"},
              {N, 9, "No enough memory for the table pages"}};
  for (const Row& row : rows) {
    params.img_blocks = row.img_blocks;
    Build(218);
    fw.FailAllocationAfter(row.fail_alloc);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    fw.FailAllocationAfter(-1);
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, row.message);
    EXPECT_EQ(e.file, "BBMgr_SelvanTelecom.cpp");
    Destroy();
  }
}

}  // namespace
