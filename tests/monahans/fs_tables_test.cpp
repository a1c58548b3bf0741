// The file-system schemes: scheme 11's reserved-area replacements and map page over page 0 of
// block 0, and scheme 166's HCC EFFS table page with its CRC and spare check word.
#include <gtest/gtest.h>

#include "BBMgr_FS.h"
#include "BBMgr_Skip_HCC_EFFS.h"
#include "Crc.h"
#include "EffsSpareCheck.h"
#include "MonahansFixture.h"

namespace {

class FsStyle : public MonahansTest {};

TEST_F(FsStyle, ReplacementBlocksAndMapPage) {
  Start(11);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4016u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4016u);
  BadLists bad;
  bad[2] = {10, 4016, 4017, 4020};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(Translate(10), (Phys{10, 10, 4018, 10}));
  EXPECT_EQ(Translate(11), (Phys{11, 11, 11, 11}));

  const Pages pages = PageGet(0, 0);
  ASSERT_EQ(pages.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8> map = Bytes(pages, 2);
  EXPECT_EQ(Slice(map, 0, 8), ImageBytes(0, 0, 0, 8));
  EXPECT_EQ(Slice(map, 8, 24), (std::vector<u8>{0x0A, 0x00, 0xB2, 0x0F, 0xB0, 0x0F, 0xB3, 0x0F, 0xB1, 0x0F, 0xB5,
                                                 0x0F, 0xB4, 0x0F, 0xB6, 0x0F}));
  EXPECT_EQ(Slice(map, 24, P), Filled(P - 24, 0xFF)) << "spare area included";
  const std::vector<u8> empty = Bytes(pages, 0);
  EXPECT_EQ(Slice(empty, 0, 8), ImageBytes(0, 0, 0, 8));
  EXPECT_EQ(Slice(empty, 8, P), Filled(P - 8, 0xFF));

  EXPECT_EQ(PageGet(0, 1).mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(PageGet(0, 1).data[2], ImagePage(0, 1));
  EXPECT_EQ(PageGet(1, 0).data[2], ImagePage(1, 0));
}

TEST_F(FsStyle, InitializePostsItsAreaAndForcesBlockZeroGood) {
  fw.SetValue("Required good block area: Start block", 100);
  fw.SetValue("Required good block area: Number of blocks", 10);
  Start(11);
  const std::vector<std::string>& log = fw.EventLog();
  const std::vector<std::string> want = {"No image page get.\n", "m_usRBAStartNo=4016, m_usRBABlkAmount=80",
                                         "m_usUBAStartNo=0", "Max user data size = 542834688 bytes"};
  ASSERT_GE(log.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - long(want.size()), log.end()), want);

  BadLists bad;
  bad[1] = {105};
  bad[0] = {0, 7};
  ASSERT_EQ(PowerUp(bad), 0);
  // Block 0 fails its socket twice: the base check, and the map's own (value 0).
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Block 0 is bad on Skt4", "Block 0 for map table is bad on DUT1."}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].mask, 1u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(fw.miscompares[1].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[1].mask, 1u);
  EXPECT_EQ(fw.miscompares[1].value, 0u);
  EXPECT_EQ(Slice(Bytes(PageGet(0, 0), 0), 8, 16),
            (std::vector<u8>{0x00, 0x00, 0xB0, 0x0F, 0x07, 0x00, 0xB1, 0x0F}))
      << "the map is still built";
  EXPECT_EQ(Translate(105)[1], 4016u) << "block 105 needs no longer be good";
}

TEST_F(FsStyle, SixteenBitFieldsFollowTheImageWordOrder) {
  Bus16();
  for (bool option : {true, false}) {
    fw.SetOption(8, option);
    Start(11);
    BadLists bad;
    bad[3] = {10};
    ASSERT_EQ(PowerUp(bad), 0);
    const std::vector<u8> want =
        option ? std::vector<u8>{0x0A, 0x00, 0xB0, 0x0F} : std::vector<u8>{0x00, 0x0A, 0x0F, 0xB0};
    EXPECT_EQ(Slice(Bytes(PageGet(0, 0), 3), 8, 12), want) << "option 8 " << option;
    Destroy();
  }
}

// With bad blocks in the reserved area the last entries can run past the device: the socket fails
// rather than handing out blocks beyond the device.
TEST_F(FsStyle, ReplacementsPastTheDeviceFailTheSocket) {
  params.blk_bad_max = 4;  // reserved area 4092..4095
  Start(11);
  BadLists bad;
  bad[1] = {10, 4093, 4094, 4095};
  bad[3] = {10, 4093};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Reserved area has no good block left for the bad blocks on DUT2."});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 1u << 1);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(Translate(10)[3], 4092u);
}

TEST_F(FsStyle, InitializeRefusesAreasThatDoNotFit) {
  struct Row {
    u32 dev_blocks;
    u32 img_blocks;
    u32 bad_max;
    const char* message;
  } rows[] = {
      {4096, 4097, 80, "Image blks exceed device blks"},
      {100, 100, 101, "RBA area exceeds device size."},
      {100, 100, 100, "UBA start block is in RBA area."},
      {4096, 4096, 527, "Maximum number of bad blocks too large for the FS map page"},
  };
  for (const Row& row : rows) {
    params.dev_blocks = row.dev_blocks;
    params.img_blocks = row.img_blocks;
    params.blk_bad_max = row.bad_max;
    Build(11);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.message;
    EXPECT_EQ(e.message, row.message);
    Destroy();
  }
  params = PartParams();
  params.blk_bad_max = 526;  // the largest map that fits the page
  Start(11);
  Destroy();

  params = PartParams();
  fw.SetJobInfo(18, "600000000");
  Build(11);
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_SIZE);
  EXPECT_EQ(e.message, "User data image size exceeds maximum available size (600000000 bytes provided, 542834688 "
                       "bytes max)");
}

TEST_F(FsStyle, FailedAllocationsAreNamed) {
  // The base takes five lists first; then the map pages, then the pages 0.
  const std::pair<int, const char*> rows[] = {{5, "Allocation of FS map Failed."},
                                              {6, "Allocation of FS map page 0 Failed."}};
  for (const auto& row : rows) {
    Build(11);
    fw.FailAllocationAfter(row.first);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, row.second);
    fw.FailAllocationAfter(-1);
    Destroy();
  }
  Start(11);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgrFS: dtor\nBadBlockMgr: dtor\n");
}

// --- Scheme 166.

TEST(EffsCodes, CrcAndSpareCheckWordKnownAnswers) {
  const u8 abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(ecc_crc::CRC32_EFFS.Compute(abc, 3), 0x03794644u);
  std::vector<u8> data(2048, 0);
  data[0] = 0x01;
  EXPECT_EQ(EffsSpareCheckWord(data.data(), 2048), 0x0000FFFFu);
  data[0] = 0x00;
  data[1] = 0x04;  // bit 10: k in the high half, 0xFFFF - k in the low
  EXPECT_EQ(EffsSpareCheckWord(data.data(), 2048), 0x000AFFF5u);
  std::fill(data.begin(), data.end(), 0xFF);
  EXPECT_EQ(EffsSpareCheckWord(data.data(), 2048), 0u);
}

class HccEffs : public MonahansTest {};

TEST_F(HccEffs, EmptyListTablePage) {
  Start(166);
  ASSERT_EQ(PowerUp(BadLists()), 0);
  const Pages pages = PageGet(0, 63);
  ASSERT_EQ(pages.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8> page = Bytes(pages, 0);
  EXPECT_EQ(Slice(page, 0, 10), (std::vector<u8>{0x42, 0x23, 0x1A, 0xBB, 0x7C, 0x8C, 0x68, 0x81, 0x00, 0x00}));
  EXPECT_EQ(Slice(page, 10, 2052), Filled(2042, 0xFF)) << "spare bytes 0..3 stay FF";
  EXPECT_EQ(Slice(page, 2052, 2060), (std::vector<u8>{0xD9, 0xFF, 0x26, 0x00, 0x53, 0x74, 0x98, 0x78}));
  EXPECT_EQ(Slice(page, 2060, P), Filled(P - 2060, 0xFF));
  EXPECT_EQ(PageGet(0, 62).data[0], ImagePage(0, 62));
  EXPECT_EQ(PageGet(1, 63).data[0], ImagePage(1, 63));
}

TEST_F(HccEffs, ListedBlocksAreSkippedAndTabledEvenOnAFailedSocket) {
  Start(166);
  BadLists bad;
  bad[1] = {5, 0x0203};
  bad[2] = {0};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(5), (Phys{5, 6, 6, 5})) << "block 0 counts as skipped too";
  ASSERT_EQ(fw.miscompares.size(), 1u) << "block 0 fails socket 2 in the base check";

  const Pages pages = PageGet(0, 63);
  for (const auto& row : {std::make_pair(1u, std::vector<u8>{0x02, 0x00, 0x05, 0x00, 0x03, 0x02}),
                          std::make_pair(2u, std::vector<u8>{0x01, 0x00, 0x00, 0x00})}) {
    const std::vector<u8> page = Bytes(pages, row.first);
    const u32 end = 8 + u32(row.second.size());
    EXPECT_EQ(Slice(page, 8, end), row.second) << row.first;
    EXPECT_EQ(Slice(page, end, 2048), Filled(2048 - end, 0xFF)) << row.first;
    const u32 crc = ecc_crc::CRC32_EFFS.Compute(page.data() + 8, 2040);
    const u32 check = EffsSpareCheckWord(page.data(), 2048);
    EXPECT_EQ(Slice(page, 4, 8), (std::vector<u8>{u8(crc), u8(crc >> 8), u8(crc >> 16), u8(crc >> 24)}));
    EXPECT_EQ(Slice(page, 2052, 2056), (std::vector<u8>{u8(check), u8(check >> 8), u8(check >> 16), u8(check >> 24)}));
  }
}

TEST_F(HccEffs, TablePagesTakenCheckedAndGivenBack) {
  Build(166);
  fw.FailAllocationAfter(5);
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "No Enough memory for the HCC EFFS table pages");
  fw.FailAllocationAfter(-1);
  Destroy();

  params.blk_bad_max = 1020;  // a list longer than the table can hold
  Build(166);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, "The HCC EFFS table does not fit the page");
  Destroy();

  params.blk_bad_max = 80;
  Start(166);
  EXPECT_LT(sizeof(BBMgr_Skip_HCC_EFFS), sizeof(BadBlockMgr) + 64);
  EXPECT_LT(sizeof(BBMgrFS), sizeof(BadBlockMgr) + 96);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_Skip_HCC_EFFS: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

}  // namespace
