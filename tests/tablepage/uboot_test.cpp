// Scheme 184: the two table pages in the last two blocks, the table-area failure, the translation
// of the table blocks, the page-check style and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_MPF_Uboot.h"
#include "ImxRs.h"
#include "TablePageFixture.h"

namespace {

// Each test sets a partition table, builds the scheme under ID through the TablePageTest fixture
// and compares pages, translations or recorded firmware calls with fixed values. Started gives the
// usual order: table, start, then power-up with a list of bad blocks per socket. Refusals stops at
// Build instead, so that it can call Initialize itself and catch its error.
constexpr u32 ID = 184;

class Uboot : public TablePageTest {
 protected:
  BBMgr_MPF_Uboot& Scheme() { return *dynamic_cast<BBMgr_MPF_Uboot*>(scheme); }
  int Started(const BadLists& bad) {
    // The third number counts a partition's image blocks: in the selection test {0, 99, 90}
    // selects blocks 0 to 89. Blocks from 200 up belong to no partition.
    TableSet({{0, 99, 90}, {100, 199, 90}});
    Start(ID);
    return PowerUp(bad);
  }
};

TEST_F(Uboot, MainAndMirrorTablesInTheLastTwoBlocks) {
  BadLists bad;
  bad[1] = {0, 5, 6};
  bad[2] = {2048, 3000};
  ASSERT_EQ(Started(bad), 0);
  // Each request builds the page anew in the same buffers: keep a copy of the main one.
  const Page main_page = PageOf(4095, 0);
  ASSERT_EQ(main_page.mode, BadBlockMgr::DATA_MODE_SCHEME);
  Bytes copies[MAX_SOCKET_NUM];
  // Copying a Page copies its data pointers, not the bytes. They are turned to the saved copies,
  // as the request for block 4094 reuses the buffers.
  Page main = main_page;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    copies[s] = At(main_page.data[s], 0, PAGE_BYTES);
    main.data[s] = copies[s].data();
  }
  const Page mirror = PageOf(4094, 0);
  ASSERT_EQ(mirror.mode, BadBlockMgr::DATA_MODE_SCHEME);
  // Socket 0 has no bad block: the blank tables, the parity of their first segment as the
  // controller computes it, the other segments erased.
  EXPECT_EQ(At(main.data[0], 512, 16), (Bytes{'B', 'b', 't', '0', 0x01, 0xFF, 0xFF, 0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9,
                                              0x62, 0xB7, 0xEB}));
  EXPECT_EQ(At(mirror.data[0], 512, 16), (Bytes{'1', 't', 'b', 'B', 0x01, 0xFF, 0xFF, 0xC8, 0x2B, 0x8B, 0xC6, 0x30,
                                                0x9A, 0xEB, 0x9B, 0x35}));
  EXPECT_EQ(At(main.data[0], 528, 1584), Bytes(1584, 0xFF));
  // Each block has two bits, the lowest block in the lowest bits, 00 for bad. Block 0 clears bits
  // 0 and 1 of byte 0 (FCh); blocks 5 and 6 clear bits 2 to 5 of byte 1 (C3h).
  EXPECT_EQ(main.data[1][0], 0xFC);
  EXPECT_EQ(main.data[1][1], 0xC3);
  // 4,096 blocks: the body fills segments 0 and 1; segments 2 and 3 are FFh with FFh parity.
  EXPECT_EQ(main.data[2][528], 0xFC) << "block 2048";
  // Block 3000 is in body byte 3000 / 4 = 750, so at 750 - 512 = 238 in segment 1. A segment takes
  // 528 bytes: 512 of body, 7 spare and 9 of parity.
  EXPECT_EQ(main.data[2][528 + 238], 0xFC) << "block 3000";
  u8 parity[9];
  ComputeNFC_ECC(main.data[2] + 528, parity);
  EXPECT_EQ(At(main.data[2], 528 + 519, 9), Bytes(parity, parity + 9));
  EXPECT_EQ(At(main.data[2], 528 + 512, 7), Bytes(7, 0xFF));
  EXPECT_EQ(At(main.data[2], 1056, 1056), Bytes(1056, 0xFF));
  EXPECT_EQ(At(mirror.data[2], 0, 512), At(main.data[2], 0, 512)) << "the same body in both";

  for (u32 block : {4094u, 4095u}) {
    for (u32 page : {1u, 63u}) {
      const Page blank = PageOf(block, page);
      EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_IMAGE);
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) EXPECT_EQ(At(blank.data[s], 0, PAGE_BYTES), Bytes(PAGE_BYTES, 0xFF));
    }
  }
  const Page below = PageOf(99, 0);
  EXPECT_EQ(below.data[0], image.data() + size_t(99) * PAGES_PER_BLOCK * PAGE_BYTES);
}

TEST_F(Uboot, TableBlocksAreTheirOwnOnEverySocket) {
  BadLists bad;
  bad[0] = {4095};
  bad[3] = {7};
  Started(bad);
  EXPECT_EQ(Translate(4095), (Phys{4095, 4095, 4095, 4095})) << "also where it is bad";
  EXPECT_EQ(Translate(4094), (Phys{4094, 4094, 4094, 4094}));
  EXPECT_EQ(Translate(7)[3], 8u) << "the partitions' maps below";
  EXPECT_EQ(Translate(4093)[0], UNUSED) << "outside every partition";
}

// A bad block among the last four fails the socket (mark-style operation, address and value 0),
// the message naming its index from 0; a false answer ends the power-up.
TEST_F(Uboot, BadBlockInTheTableAreaFailsTheSocket) {
  // Socket 2's block 4091 lies just below the area and passes. Socket 3 has two bad blocks inside
  // it but is reported once, for the lower. The masks hold one bit per socket: 1 << 1 = 2 and 1 <<
  // 3 = 8.
  BadLists bad;
  bad[1] = {50, 4093};
  bad[2] = {4091};
  bad[3] = {4094, 4095};
  EXPECT_EQ(Started(bad), 0);
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Device failed due to bad block in table area: skt:1 blkNum:4093",
                                                  "Device failed due to bad block in table area: skt:3 blkNum:4094"}));
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::BBMARK_STYLE);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 0u);
  EXPECT_EQ(fw.miscompares[1].mask, 0x8);
  Destroy();
  fw.miscompares.clear();
  fw.miscompare_answer = false;
  EXPECT_EQ(Started(bad), 1);
}

TEST_F(Uboot, SelectsTheImagePartsThenTheTableBlocks) {
  TableSet({{0, 99, 90}});
  SelectionRecorded(ID);
  // The whole device is deselected first, so blocks 90 to 99, the partition's blocks beyond its
  // image, stay out.
  EXPECT_EQ(SelRuns(), (std::vector<SelRun>{{0, 4095, false}, {0, 89, true}, {4094, 4095, true}}));
  EXPECT_EQ(fw.sel_update_calls, 3u);
}

TEST_F(Uboot, PageCheckFindsPagesNotTheFactoryMarkAlone) {
  Started(BadLists());
  std::vector<u16> expect(PAGE_BYTES), mask(PAGE_BYTES), result(PAGE_BYTES, 0);
  int page = -1;
  EXPECT_EQ(scheme->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
  EXPECT_EQ(scheme->BB_MarkGetNumPages(7), 1);
  EXPECT_EQ(scheme->BB_MarkQueryPage(0, 7, page, expect.data(), mask.data()), 1);
  EXPECT_EQ(page, 0);
  for (u32 i = 0; i < PAGE_BYTES; ++i) {
    EXPECT_EQ(expect[i], 0x00FF) << i;
    // A zero mask makes a byte count. A table page holds a signature letter at 512 but FFh at 517,
    // so it is not taken for a bad block.
    const bool decides = i == 512 || i == 517 || i == 2048;
    EXPECT_EQ(mask[i], decides ? 0x0000 : 0x00FF) << i;
  }
  scheme->BB_InitialHandleBBMark();
  // Block 10: all three bytes differ on sockets 1 and 2 (and byte 2048 alone on socket 3, the
  // factory mark); block 11: byte 512 and 2048 only.
  result[512] = 0x6;
  result[517] = 0x6;
  result[2048] = 0xE;
  EXPECT_EQ(scheme->BB_MarkAnalyzePageResult(0, 10, result.data()), 0);
  // A block is bad on a socket only when all three bytes differ there, the AND of the three words:
  // 6 & 6 & Eh = 6 for block 10, 6 & 0 & Eh = 0 for block 11.
  result[517] = 0;
  scheme->BB_MarkAnalyzePageResult(0, 11, result.data());
  std::vector<u8> map(4096, 0xAA);
  EXPECT_EQ(scheme->BB_GetBadBlockInfo(map.data()), 1);
  EXPECT_EQ(map[10], 0x6);
  EXPECT_EQ(map[11], 0);
  EXPECT_EQ(map[12], 0);
  scheme->BB_InitialHandleBBMark();
  scheme->BB_GetBadBlockInfo(map.data());
  EXPECT_EQ(map[10], 0) << "every scan starts clear";
}

TEST_F(Uboot, Refusals) {
  struct Row {
    const char* name;
    u32 blocks;
    u32 main_words;
    u32 spare_words;
    u8 width;
    const char* message;
  } rows[] = {
      {"small page", 4096, 512, 16, 8, "Multiple Partition Uboot supports only pages of 2048 + 64 bytes on an 8-bit bus."},
      {"16-bit bus", 4096, 1024, 32, 16, "Multiple Partition Uboot supports only pages of 2048 + 64 bytes on an 8-bit bus."},
      {"4 KiB page", 4096, 4096, 224, 8, "Multiple Partition Uboot supports only pages of 2048 + 64 bytes on an 8-bit bus."},
      {"table above one page", 8196, 2048, 64, 8,
       "Bad block manager does not support creating tables larger than 1 page."},
  };
  for (const Row& row : rows) {
    // The 16-bit row has the right page size in bytes (1024 x 2 + 32 x 2) and fails on the bus
    // width alone. 8,196 blocks need 8,196 / 4 = 2,049 table bytes, one more than four 512-byte
    // segments hold.
    params.dev_blocks = row.blocks;
    params.main_words = row.main_words;
    params.spare_words = row.spare_words;
    params.data_width = row.width;
    TableSet({{0, 99, 90}});
    Build(ID);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.name;
    EXPECT_EQ(e.message, row.message) << row.name;
    Destroy();
  }
}

TEST_F(Uboot, DestructorAndSize) {
  Started(BadLists());
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(),
            "BBMgr_MPF_Uboot: dtor\nBBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
  EXPECT_LT(sizeof(BBMgr_MPF_Uboot), 4096u);
}

}  // namespace
