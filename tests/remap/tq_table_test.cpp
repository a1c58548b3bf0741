// Schemes 227 and 244: the TQ_BBTable in the two highest good blocks, its software codes, the
// selection, the block maps and their checks, the partitions of 244 and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "BBMgr_Skip_TQ_BBT.h"
#include "BBMgr_Skip_TQ_BBT_MPF.h"
#include "RemapFixture.h"

namespace {

constexpr u32 WORK_SPACE = 4 * 4 * 2112;  // four page images per socket

class TqTable : public RemapTest {
 protected:
  void SetUp() override {
    RemapTest::SetUp();
    fw.SetValue("Hardware ECC", 0);
    fw.SetWorkSpaceSize(WORK_SPACE);
  }
  // Socket s's main (copy 0) or mirror (copy 1) page `page` as programmed.
  Bytes TablePage(u32 s, u32 copy, u32 page) {
    const Served served = Serve(N - 1 - copy, page);
    EXPECT_EQ(served.mode, BadBlockMgr::DATA_MODE_SCHEME);
    return served.page[s];
  }
  static void Partition(sim::Firmware& fw, u32 slot, u32 start, u32 end, u32 length) {
    const std::string key = "QMP Partition " + std::to_string(slot + 1) + " ";
    fw.SetValue(key + "Start", start);
    fw.SetValue(key + "End", end);
    fw.SetValue(key + "Length", length);
    fw.SetValue(key + "Attribute", 0);
  }
  void PartitionsUnused() {
    for (u32 slot = 0; slot < 16; ++slot) Partition(fw, slot, NONE, NONE, NONE);
  }
};

TEST_F(TqTable, TablesOfADeviceWithoutBadBlocks) {
  EXPECT_EQ(Start(227), 48u) << "the mark is read at spare byte 48";
  EXPECT_TRUE(LogHas("ECC config for BBT 0 \n"));
  EXPECT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(Translate(N - 1), (Phys{4095, 4095, 4095, 4095}));
  EXPECT_EQ(Translate(N - 2), (Phys{4094, 4094, 4094, 4094}));
  for (u32 copy = 0; copy < 2; ++copy) {
    const Bytes header = TablePage(2, copy, 0);
    Bytes head(31, 0x00);
    head[0] = 'B';
    head[1] = 'B';
    head[2] = 'T';
    head[8] = u8(copy);
    head[13] = 0x02;
    EXPECT_EQ(Slice(header, 0, 31), head) << copy;
    EXPECT_TRUE(AllAre(header, 31, MAIN_BYTES - 31, 0xFF));
    // Only chunk 0 of the header is not blank.
    EXPECT_FALSE(AllAre(header, MAIN_BYTES, 2, 0x00));
    EXPECT_TRUE(AllAre(header, MAIN_BYTES + 2, 14, 0x00));
    EXPECT_TRUE(AllAre(header, MAIN_BYTES + 16, 48, 0xFF));
    const Bytes bitmap = TablePage(2, copy, 1);
    EXPECT_TRUE(AllAre(bitmap, 0, MAIN_BYTES, 0xFF));
    EXPECT_TRUE(AllAre(bitmap, MAIN_BYTES, 16, 0x00)) << "codes of all-FF chunks";
    EXPECT_TRUE(AllAre(bitmap, MAIN_BYTES + 16, 48, 0xFF));
  }
  // Page 2 of the table blocks is the image's.
  Bytes image = BlockBytes(0x5A);
  const Served page2 = Serve(N - 1, 2, image);
  EXPECT_EQ(page2.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(page2.page[0], Slice(image, 2 * PAGE_BYTES, PAGE_BYTES));
}

TEST_F(TqTable, TablesFollowEachSocketsBadBlocks) {
  fw.SetValue("Hardware ECC", 1);
  Start(227);
  BadLists bad;
  bad[0] = {4095};
  bad[1] = {5, 6, 4094};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(N - 1), (Phys{4094, 4095, 4095, 4095}));
  EXPECT_EQ(Translate(N - 2), (Phys{4093, 4093, 4094, 4094}));
  EXPECT_EQ(Translate(5), (Phys{5, 7, 5, 5}));
  for (u32 copy = 0; copy < 2; ++copy) {
    EXPECT_EQ(Le32(TablePage(1, copy, 0), 16), 3u);
    const Bytes bitmap = TablePage(1, copy, 1);
    EXPECT_EQ(bitmap[1], 0xC3) << "blocks 5 and 6";
    EXPECT_EQ(bitmap[1023], 0xCF) << "block 4094";
    EXPECT_EQ(TablePage(0, copy, 1)[1023], 0x3F) << "block 4095";
    EXPECT_TRUE(AllAre(bitmap, MAIN_BYTES, 64, 0xFF)) << "hardware ECC: no software codes";
  }
}

TEST_F(TqTable, SelectionAndTheUnmappedBlocksBelowTheTables) {
  Start(227);
  EXPECT_EQ(Selections(1), "4095+ 4094+ 4016..4093-");
  EXPECT_EQ(fw.sel_update_calls, 1u);
  PowerUp(BadLists());
  EXPECT_EQ(Translate(4015)[0], 4015u);
  ActiveSocketsSet(0x2);
  const sim::FirmwareError e = ErrorOf([&] { Translate(4016); });
  EXPECT_EQ(e.code, EXC_RANGE);
  EXPECT_EQ(e.message, "Logical block 4016 has no physical block on Skt3");
}

// With M - 1 bad blocks below the tables the last data block would land on the mirror copy.
TEST_F(TqTable, DataBlockOnATableBlockFailsTheSocket) {
  Start(227);
  BadLists bad;
  for (u32 b = 1; b <= 79; ++b) bad[3].push_back(b);
  for (u32 b = 1; b <= 78; ++b) bad[2].push_back(b);
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMask(), 0x8);
  EXPECT_TRUE(LogHas("Data block 4015 lands on bad block table block 4094 on DUT1"));
  EXPECT_EQ(Translate(4015), (Phys{4015, 4015, 4093, 4094}));
}

TEST_F(TqTable, Refusals) {
  struct Row {
    const char* what;
    u32 id;
    u32 workspace;
    bool ecc_given;
    int fail_alloc;
    u32 code;
    const char* message;
    const char* file;
  } rows[] = {
      {"work space", 227, WORK_SPACE - 1, true, -1, EXC_WORKSPACE,
       "ECC config for BBT 0 \nWork Space not large enough, check Database !!!", "BBMgr_Skip_TQ_BBT.cpp"},
      {"no ECC setting", 227, WORK_SPACE, false, -1, EXC_CONFIG, "Missing parameter: Hardware ECC", "BBMgr_Skip_TQ_BBT.cpp"},
      {"work space 244", 244, WORK_SPACE - 1, true, -1, EXC_WORKSPACE,
       "ECC config for BBT 0 \nWork Space not large enough, check Database !!!", "BBMgr_Skip_TQ_BBT_MPF.cpp"},
      // The base lists take five blocks of host memory, the maps are next.
      {"map memory", 227, WORK_SPACE, true, 5, EXC_CONFIG, "No enough memory for the block maps", "BBMgr_TQ_Table.cpp"},
  };
  for (const Row& row : rows) {
    PartitionsUnused();
    fw.SetWorkSpaceSize(row.workspace);
    if (row.ecc_given)
      fw.SetValue("Hardware ECC", 0);
    else
      fw.ClearSetting("Hardware ECC");
    Build(row.id);
    fw.FailAllocationAfter(row.fail_alloc);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    fw.FailAllocationAfter(-1);
    EXPECT_EQ(e.code, row.code) << row.what;
    EXPECT_EQ(e.message, row.message) << row.what;
    EXPECT_EQ(e.file, row.file) << row.what;
    Destroy();
  }
  for (u32 id : {227u, 244u}) {
    params.main_words = 4096;
    params.spare_words = 128;
    const sim::FirmwareError e = ErrorOf([&] { Build(id); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, "Not supported NAND GEOMETRY ");
    EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
  }
}

// --- Scheme 244.

TEST_F(TqTable, NoPartitionSelectsOnlyTheTableBlocks) {
  PartitionsUnused();
  Start(244);
  EXPECT_EQ(Selections(1), "0..4095- 4095+ 4094+");
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(PowerUp(BadLists()), 0);
  EXPECT_EQ(Translate(N - 1)[0], 4095u);
  const sim::FirmwareError e = ErrorOf([&] { Translate(5); });
  EXPECT_EQ(e.code, EXC_RANGE);
}

TEST_F(TqTable, PartitionsSkipTheirOwnBadBlocks) {
  PartitionsUnused();
  Partition(fw, 0, 0, 99, 98);
  Partition(fw, 2, 200, 299, 50);
  Start(244);
  EXPECT_EQ(Selections(1), "0..4095- 0..97+ 200..249+ 4095+ 4094+");
  BadLists bad;
  bad[0] = {10, 20};            // 2 of the 2 spare blocks of partition 0
  bad[1] = {10, 20, 30};        // 3: the socket fails
  bad[2] = {150, 200, 201};     // below partition 2 and at its start
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(FailedMask(), 0x2);
  EXPECT_TRUE(LogHas("Not enough blocks in partition 0 on DUT3 \n"));
  EXPECT_EQ(CheckLog().size(), 1u);
  EXPECT_EQ(Translate(10), (Phys{11, 11, 10, 10}));
  EXPECT_EQ(Translate(200), (Phys{200, 200, 202, 200}));
  EXPECT_EQ(Translate(97), (Phys{99, 100, 97, 97})) << "a socket short of blocks maps past the partition's end";
  EXPECT_EQ(Le32(TablePage(2, 0, 0), 16), 3u);
}

TEST_F(TqTable, PartitionRefusals) {
  struct Row {
    const char* what;
    u32 start, end, length;
    const char* message;
  } rows[] = {
      // An End at the device's end stops nothing later: it is refused before anything is selected.
      {"end at the device", 100, 4096, 10, "Partition End Address exceeds device size."},
      {"end given on an unused slot", NONE, 5000, NONE, "Partition End Address exceeds device size."},
      {"start", 0x80000000u, 100, 10, "Partition Start Address is invalid value."},
      {"start and length", 4000, 4095, 100, "Partition Length is invalid value."},
      {"length beyond the end", 100, 199, 101, "Partition Length is invalid value."},
      {"end before the start", 100, 50, 1, "Partition Length is invalid value."},
  };
  for (const Row& row : rows) {
    PartitionsUnused();
    Partition(fw, 3, row.start, row.end, row.length);
    fw.sel_set_calls.clear();
    Build(244);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.what;
    EXPECT_EQ(e.message, row.message) << row.what;
    EXPECT_EQ(e.file, "BBMgr_Skip_TQ_BBT_MPF.cpp") << row.what;
    EXPECT_TRUE(fw.sel_set_calls.empty()) << row.what;
    Destroy();
  }
  PartitionsUnused();
  fw.ClearSetting("QMP Partition 3 Attribute");
  Build(244);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, "Missing parameter: QMP Partition 3 Attribute");
}

}  // namespace
