// The ICERA loader schemes 152 and 240: areas and their settings, placement, the header and bitmap
// pages, the area checks at power-up and the bitmap read-back.
#include <gtest/gtest.h>

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "BBMgr_ICERA.h"
#include "BBMgr_ICERA_4bitECC.h"
#include "CtlEccFixture.h"
#include "IceraEcc4.h"

namespace {

// Runs schemes 152 and 240 through the simulated firmware: settings go in first, Start or Build
// with Initialize reads them, and PowerUp hands over bad-block lists indexed by socket. The tests
// then look at block translation, the generated header and bitmap pages, the area messages, or the
// bitmap read back through Analyze. Where a test uses several schemes in turn, it destroys one
// before building the next. Socket index 0 is reported as DUT4 and index 3 as DUT1.
class Icera : public CtlEccTest {
 protected:
  void SetUp() override {
    CtlEccTest::SetUp();
    ImageSet(32);
  }
  // Casts to the base both schemes share, so one accessor serves 152 and 240; it needs a scheme
  // already built.
  BBIceraScheme& Ic() { return *dynamic_cast<BBIceraScheme*>(scheme); }
  // The stored 14-bit code of stretch j and the code of the stretch with that field at 0.
  static std::pair<u32, u32> Code152(Bytes page, u32 j) {
    // Each stretch has a 16-byte spare group with its code in bytes 8 and 9; for stretch 3 that is
    // 2048 + 48 + 8 = 2104.
    u8* field = page.data() + 2048 + 16 * j + 8;
    const u32 stored = field[0] | field[1] << 8;
    // Stretch 3 spans bytes 1584 to 2111 and so contains its own code field, which has to be 0
    // while the code is computed. The page is passed by value, so the caller's copy keeps its
    // code.
    field[0] = field[1] = 0;
    return {stored, ecc_parity::PackedCode(ecc_parity::MPHALNAND_ECC, page.data() + 528 * j, 528)};
  }
  std::vector<u32> Deselected() const {
    std::vector<u32> out;
    // Keeps the order of the calls, which the callers rely on when they compare whole lists or
    // take the last entry.
    for (const sim::SectorSelSetCall& c : fw.sel_set_calls)
      if (c.list == 1 && !c.selected) out.push_back(c.sector);
    return out;
  }
};

TEST_F(Icera, DefaultAreas) {
  for (u32 id : {152u, 240u}) {
    // Without this the second scheme's list would begin with the first scheme's calls.
    fw.sel_set_calls.clear();
    Start(id);
    // F - (H + B x K) = 16 - 8: blocks 8..15 are the boot area's spare blocks.
    EXPECT_EQ(Ic().m_boot_spare, 8u) << id;
    EXPECT_EQ(Deselected(), (std::vector<u32>{8, 9, 10, 11, 12, 13, 14, 15})) << id;
    EXPECT_EQ(Ic().m_fs_start[0], 16u);
    // The data ends at 4016 because 80 of the 4096 blocks stay back as spares for the last
    // partition.
    EXPECT_EQ(Ic().m_fs_blocks[0], 4016u - 16);
    EXPECT_EQ(Ic().m_fs_bb_max[0], 80u);
    for (u32 i = 1; i < 5; ++i) EXPECT_FALSE(Ic().PartitionUsed(i));
    EXPECT_EQ(Ic().BBMDisturbBlankCheck(), 0);
    Destroy();
  }
}

TEST_F(Icera, PartitionSettings) {
  fw.SetValue("ICERA: Filesystem 1st Partition Blocks", 100);
  fw.SetValue("ICERA: Filesystem 2nd Partition Start Block", 200);
  fw.SetValue("ICERA: Filesystem 2nd Partition Blocks", 4000);  // not below N - start: the rest
  fw.SetValue("ICERA: Filesystem 3rd Partition Start Block", 150);  // not above the 2nd: unused
  Start(152);
  EXPECT_EQ(Ic().m_fs_bb_max[0], 84u);  // 200 - (16 + 100)
  // 4096 - 200 = 3896 is less than the 4000 asked for, so the partition takes the rest less its 80
  // spares: 3816 blocks.
  EXPECT_EQ(Ic().m_fs_blocks[1], 4016u - 200);
  EXPECT_EQ(Ic().m_fs_bb_max[1], 80u);
  EXPECT_FALSE(Ic().PartitionUsed(2));
  EXPECT_EQ(Ic().FindFSPartition(115), 0);
  // Partition 0 holds 16 + 100 blocks' worth of addresses up to 115, so 116 is the first spare
  // block and belongs to no partition.
  EXPECT_EQ(Ic().FindFSPartition(116), -1);
  EXPECT_EQ(Ic().FindFSPartition(200), 1);
  // The blocks between partition 0's data and partition 1 leave the job.
  const std::vector<u32> off = Deselected();
  // Blocks 8 to 15 and 116 to 199; the 80 spares at the end of the device are not deselected.
  EXPECT_EQ(off.size(), 8u + 84u);
  EXPECT_EQ(off.back(), 199u);
}

TEST_F(Icera, SettingErrors) {
  struct Row {
    std::vector<std::pair<const char*, u32>> set;
    const char* message;
  } rows[] = {
      {{{"ICERA: Max BB in Header Area", 3}}, "Too many BB allowed in header area!"},
      // Taken as signed: no header copies at all is refused as well.
      {{{"ICERA: Header Copies", 0}}, "Too many BB allowed in header area!"},
      {{{"ICERA: Filesystem Start Block", 7}}, "Filesystem start block error"},
      {{{"ICERA: Filesystem Start Block", 5000}}, "Filesystem start block error"},
      {{{"ICERA: Filesystem 1st Partition Blocks", 300}, {"ICERA: Filesystem 2nd Partition Start Block", 200}},
       "FS partition settings overlapped!"},
  };
  for (const Row& row : rows) {
    for (const auto& [key, value] : row.set) fw.SetValue(key, value);
    Build(240);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, 553u) << row.message;
    EXPECT_EQ(e.message, row.message);
    Destroy();
    // Settings outlive the scheme, so a row left in place would trip the next row's check.
    for (const auto& [key, value] : row.set) fw.ClearSetting(key);
  }
}

TEST_F(Icera, EachAreaSkipsFromItsOwnStart) {
  fw.SetValue("ICERA: Filesystem 1st Partition Blocks", 150);
  fw.SetValue("ICERA: Filesystem 2nd Partition Start Block", 200);
  Start(152);
  BadLists bad;
  bad[0] = {5, 20, 21};
  bad[1] = {1};  // a header block: fails the socket, nothing moves
  EXPECT_EQ(PowerUp(bad), 0);
  struct Row {
    u32 logical;
    u32 skt4, skt3;
  } rows[] = {{1, 1, 1}, {4, 4, 4}, {5, 6, 5}, {7, 8, 7}, {19, 19, 19}, {20, 22, 20}, {199, 201, 199}, {200, 200, 200}};
  // In socket 0, bad block 5 moves 5 to 7 up by one but not 19, and bad blocks 20 and 21 move 20
  // up by two but not 200, where partition 1 starts.
  for (const Row& row : rows) {
    EXPECT_EQ(Translate(row.logical)[0], row.skt4) << row.logical;
    EXPECT_EQ(Translate(row.logical)[1], row.skt3) << row.logical;
  }
}

TEST_F(Icera, HeaderAndBitmapPages) {
  Start(240);
  BadLists bad;
  bad[2] = {4, 9, 300, 4095};
  ASSERT_EQ(PowerUp(bad), 0);
  const Page header = PageGet(2, 0);
  EXPECT_EQ(header.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const Bytes h = header.Of(2, 2112);
  const u8* img = ImagePage(2, 0);
  EXPECT_EQ(Bytes(h.begin() + 4, h.begin() + 16), Bytes(img + 4, img + 16));
  EXPECT_EQ(Le32Get(&h[16]), 4096u);
  EXPECT_EQ(Le32Get(&h[20]), 2u);
  // Boot copies from 4, 5, 6, 7 past bad block 4, and the last block of copy 3 (logical 7).
  EXPECT_EQ(Le32Get(&h[24]), 5u);
  EXPECT_EQ(Le32Get(&h[28]), 6u);
  EXPECT_EQ(Le32Get(&h[32]), 7u);
  EXPECT_EQ(Le32Get(&h[36]), 8u);
  EXPECT_EQ(Le32Get(&h[56]), 8u);
  // The checksum in bytes 0 to 3 covers bytes 4 to 59, so it must be computed after the block
  // numbers, including the one at 56, are filled in.
  EXPECT_EQ(Le32Get(&h[0]), BBIceraScheme::CalculateChecksumI4(&h[4], 56));
  // Socket 0 has no bad block and still points to block 4, so header pages are built per socket.
  EXPECT_EQ(Le32Get(&header.Of(0, 2112)[24]), 4u);

  const Bytes map = PageGet(0, 1).Of(2, 2112);
  Bytes want(2048, 0);
  // Block b is bit b % 8 of byte b / 8, set when bad: block 4 gives 0x10 in byte 0, block 9 gives
  // 0x02 in byte 1.
  want[0] = 0x10;
  want[1] = 0x02;
  want[300 / 8] = 0x10;
  want[4095 / 8] = 0x80;
  EXPECT_EQ(Bytes(map.begin(), map.begin() + 2048), want);
  Bytes spare(map.begin() + 2048, map.end());
  for (u32 j = 0; j < 4; ++j) {
    EXPECT_EQ(Bytes(spare.begin() + 16 * j, spare.begin() + 16 * j + 8), Bytes(8, 0xFF));
    u8 code[8];
    // The last stretch stops at 520 bytes, just before its own code at 2104. It does cover the
    // codes of stretches 0 to 2, so those must be stored first.
    IceraEcc4(map.data() + 528 * j, j < 3 ? 528 : 520, code);
    EXPECT_EQ(Bytes(spare.begin() + 16 * j + 8, spare.begin() + 16 * j + 16), Bytes(code, code + 8)) << j;
  }
  // Pages from 2 on, and blocks from H on, are the image's.
  EXPECT_EQ(PageGet(0, 2).mode, BadBlockMgr::DATA_MODE_IMAGE);
  // Compares pointers: the page handed out is the image buffer itself, not a copy.
  EXPECT_EQ(PageGet(4, 0).data[2], ImagePage(4, 0));
}

TEST_F(Icera, CodesOfBothSchemes) {
  EXPECT_EQ(BBIceraScheme::CalculateChecksumI4(Bytes(56, 0).data(), 56), 0xFFFFFFFFu);
  EXPECT_EQ(BBIceraScheme::CalculateChecksumI4(Bytes(56, 0xFF).data(), 56), 0xFFFF0000u);
  Start(240);
  Bytes ff(2112, 0xFF);
  dynamic_cast<BBMgr_ICERA_4bitECC*>(scheme)->Calculate4bitECC(ff.data());
  const Bytes group = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x1F, 0x48, 0x9E, 0xF8, 0x77, 0x0C, 0x00};
  for (u32 j = 0; j < 3; ++j) EXPECT_EQ(Bytes(ff.begin() + 2048 + 16 * j, ff.begin() + 2064 + 16 * j), group) << j;
  EXPECT_EQ(Bytes(ff.begin() + 2104, ff.end()), (Bytes{0xD0, 0x02, 0x91, 0x37, 0x15, 0x20, 0x08, 0x00}));
  Destroy();

  Start(152);
  BadLists bad;
  bad[1] = {100};
  ASSERT_EQ(PowerUp(bad), 0);
  for (u32 page : {0u, 1u}) {
    const Bytes p = PageGet(3, page).Of(1, 2112);
    for (u32 j = 0; j < 4; ++j) {
      const auto [stored, computed] = Code152(p, j);
      EXPECT_EQ(stored, computed) << "page " << page << " stretch " << j;
    }
  }
}

TEST_F(Icera, AreaChecksReportTheFirstAreaShort) {
  fw.SetValue("ICERA: Filesystem 2nd Partition Start Block", 200);
  fw.SetValue("ICERA: Filesystem 1st Partition Blocks", 180);  // 4 spare blocks
  Start(152);
  BadLists bad;
  bad[0] = {2};                              // header
  bad[1] = {5, 8, 9, 10, 11, 12, 13, 14, 15};  // boot area, 9 > 8, and nothing else is said
  bad[2] = {16, 17, 18, 19, 195};            // partition 0 with its spare blocks
  bad[3] = {1, 2};
  EXPECT_EQ(PowerUp(bad), 0);
  const std::vector<std::string> want = {
      "There are too many bad blocks(1) within header copy area on DUT4, only #0 BB allowed\n",
      "There are too many bad blocks(9) within boot code copy area on DUT3, only #8 BB allowed\n",
      "There are too many bad blocks(5) within FS partition(0) on DUT2, only #4 BB allowed\n",
      "There are too many bad blocks(2) within header copy area on DUT1, only #0 BB allowed\n",
  };
  EXPECT_EQ(CheckLog(), want);
  ASSERT_EQ(fw.miscompares.size(), 4u);
  // Bit 2 stands for socket index 2, whose partition 0 has 5 bad blocks against 4 spares.
  EXPECT_EQ(fw.miscompares[2].mask, 0x4);
  EXPECT_EQ(fw.miscompares[2].address, 0u);
  EXPECT_EQ(fw.miscompares[2].value, 1u);
  // Refused once: the result is 1 and no further area is checked.
  fw.miscompares.clear();
  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1);
  EXPECT_EQ(fw.miscompares.size(), 1u);
}

TEST_F(Icera, ToleratedBadHeaderBlockIsLeftAloneOnItsSocket) {
  fw.SetValue("ICERA: Max BB in Header Area", 1);
  Start(240);
  EXPECT_EQ(scheme->BBMDisturbBlankCheck(), 1);
  BadLists bad;
  bad[3] = {1};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  // Every sampled page of the bad header block, even those past the two generated ones, is in
  // scheme mode so that socket 3 can get no data while the others still do.
  for (u32 page : {0u, 1u, 2u, 63u}) {
    const Page p = PageGet(1, page);
    EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME) << page;
    EXPECT_EQ(p.data[3], nullptr) << page;
    EXPECT_NE(p.data[2], nullptr) << page;
  }
  EXPECT_NE(PageGet(0, 0).data[3], nullptr);
}

TEST_F(Icera, ReadBackTakesTheBitmapsOfAllHeaderCopies) {
  for (u32 id : {152u, 240u}) {
    Start(id);
    BadLists bad;
    bad[0] = {30, 2047};
    bad[2] = {4095};
    ASSERT_EQ(PowerUp(bad), 0);
    Cells cells = CellsOf(PageGet(0, 1));
    EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_TABLE);
    EXPECT_EQ(scheme->BB_InitialHandleBBMark(), 1);
    EXPECT_EQ(scheme->BB_TableGetNumPages(), 4);
    int block = -1, page = -1;
    EXPECT_EQ(scheme->BB_TableQueryPage(3, block, page), 1);
    EXPECT_EQ(block, 3);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(scheme->BB_TableQueryPage(4, block, page), 0);
    // The filler differs from 0, so the 0 expected for good block 31 must have been written by the
    // read-back.
    std::vector<u8> map(4096, 0xEE);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Analyze(i, cells), 1);
    EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0) << "the last copy not read yet";
    EXPECT_EQ(Analyze(3, cells), 1);
    EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
    // Each map byte is a mask of sockets: 0x1 for socket 0, 0x4 for socket 2.
    EXPECT_EQ(map[30], 0x1);
    EXPECT_EQ(map[2047], 0x1);
    EXPECT_EQ(map[4095], 0x4);
    EXPECT_EQ(map[31], 0x0);

    // An erased device: the codes do not match, no table.
    const size_t from = fw.EventLog().size();
    // Starts a fresh read-back, so the four copies accepted above do not count towards this one.
    scheme->BB_InitialHandleBBMark();
    Cells erased = ErasedCells();
    EXPECT_EQ(Analyze(0, erased), 0);
    EXPECT_EQ(LogCount("BB_TableAnalyzeResult ECC mismatch!\n", from), 1u);
    EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 0);
    // One changed bitmap bit is caught by the codes too.
    scheme->BB_InitialHandleBBMark();
    cells[2][100] ^= 0x01;
    EXPECT_EQ(Analyze(0, cells), 0) << id;
    Destroy();
  }
}

TEST_F(Icera, NoMemoryForThePages) {
  Build(152);
  fw.FailAllocationAfter(6);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).code, 553u);
  fw.FailAllocationAfter(-1);
  Destroy();
  // Every allocation of Initialize, the base's five lists and the scheme's: the pages (553) and
  // the read-back map (32).
  for (u32 id : {152u, 240u}) EXPECT_GT(EveryAllocationRefused(id, {553, 32}), 5u) << id;
  // 240's copy of the spare area read back.
  Start(240);
  ASSERT_EQ(PowerUp({}), 0);
  Cells cells = CellsOf(PageGet(0, 1));
  scheme->BB_InitialHandleBBMark();
  // Set only after the cells and the read-back are prepared, so that the refused allocation falls
  // inside Analyze.
  fw.FailAllocationAfter(0);
  EXPECT_EQ(ErrorOf([&] { Analyze(0, cells); }).code, 553u);
  fw.FailAllocationAfter(-1);
}

}  // namespace
