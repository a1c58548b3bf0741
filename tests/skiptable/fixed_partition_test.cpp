// The fixed-partition schemes: 93 (three partitions from two start blocks, with reserve windows),
// 203 (a boot partition and a file-system partition of given length) and 213 (partitions in
// bytes with a continuous image).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BBMgr_MTK_MTD_MP.h"
#include "BBMgr_OndraySkipType.h"
#include "BBMgr_QuillMP.h"
#include "SkipTableFixture.h"

namespace {

// Checks three schemes in which each partition skips its own bad blocks, so that a bad block in
// one partition does not move the image blocks of the next. The special features have to be set
// before Start; PowerUp then hands over the bad blocks per socket, and Translate or PlacesExpect
// shows where logical blocks land. Settings outlive Destroy, so the rows of a loop build on what
// earlier rows left. A refused setting ends Initialize with a firmware error, while too many bad
// blocks are reported as a miscompare of one socket and PowerUp still returns 0.
constexpr u32 QUILL = 93, ONDRAY = 203, MTD = 213;

// --- 93.

class QuillMP : public SkipTableTest {
 protected:
  void SetUp() override {
    SkipTableTest::SetUp();
    Keys(10, 5, 100, 200);
  }
  // Writes all four keys, so a key that one row of a loop cleared is back for the next row.
  void Keys(u32 boot_max, u32 tokens_max, u32 tokens_start, u32 os_start) {
    fw.SetValue("QLP: BootCode Parition MaxBB", boot_max);
    fw.SetValue("QLP: Tokens Parition MaxBB", tokens_max);
    fw.SetValue("QLP: Tokens Parition Physical Block starts", tokens_start);
    fw.SetValue("QLP: OS Image Parition Physical Block starts", os_start);
  }
};

TEST_F(QuillMP, DeselectsTheReserveWindows) {
  Start(QUILL);
  // A window is the tail of a partition, as long as that partition's maximum of bad blocks: 100 -
  // 10 = 90 to 99 and 200 - 5 = 195 to 199.
  EXPECT_EQ(SelectionCalls(), Join(Range(1, 90, 100, false), Range(1, 195, 200, false)));
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_TRUE(console.Contains("BBMgr_QuillMP: contruct\n"));
  EXPECT_TRUE(console.Contains("BCPMAXBB=#10, TPMAXBB=#5,TPBS=#100,OPBS=#200\n"));
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4031u) << "4,096 + 5 + 10 - 80";
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4031u);
}

TEST_F(QuillMP, EachPartitionSkipsFromItsStart) {
  Start(QUILL);
  BadLists bad;
  bad[0] = {3, 4};
  bad[1] = {100, 150};  // a bad block at T belongs to the tokens partition
  bad[2] = {50, 4095};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  // The columns are socket indexes 0 to 3. Logical block 89 passes bad blocks 3 and 4 on socket
  // index 0 and lands on 91, inside the window from 90 to 99; block 160 passes 100 and 150 on
  // socket index 1 and lands on 162. Block 200 stays in place because earlier partitions' skips
  // are not carried over.
  PlacesExpect({
      {3, {5, 3, 3, 3}},
      {89, {91, 89, 90, 89}},
      {100, {100, 101, 100, 100}},
      {160, {160, 162, 160, 160}},
      {200, {200, 200, 200, 200}},
      {4094, {4094, 4094, 4094, 4094}},
      // Reserve-window blocks go to the highest block good on every socket.
      {95, {4094, 4094, 4094, 4094}},
      {197, {4094, 4094, 4094, 4094}},
  });
}

TEST_F(QuillMP, TooFewTopBlocksForAWindowBlock) {
  Start(QUILL);
  BadLists bad;
  // 65 is 4,096 - 4,031, the blocks past the scheme's count. One bad socket per block is enough,
  // because a window block needs a physical block that is good on all four sockets. Spreading by b
  // % 4 keeps each socket at 17 bad blocks or fewer.
  for (u32 b = 4031; b < 4096; ++b) bad[b % 4].push_back(b);  // the top 65 blocks each bad somewhere
  PowerUp(bad);
  const sim::FirmwareError e = ErrorOf([&] { Translate(95); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Too many BadBlocks ERROR: Please use another chip to load!");
}

// Tries each limit at its value and one above: 10 and 11 bad blocks for the boot code, 5 and 6 for
// the tokens. Thirty bad blocks from the OS image's start on draw no message.
TEST_F(QuillMP, TooManyBadBlocksInAPartitionFailsTheSocket) {
  struct Row {
    u32 first, count;  // bad blocks first .. first + count - 1 on socket index 2
    const char* line;
  } rows[] = {
      {20, 10, nullptr},
      {20, 11, "There are too many bad blocks#11 in bootcode partition on DUT2 \n"},
      {100, 5, nullptr},
      {100, 6, "There are too many bad blocks#6 in tokens partition on DUT2 \n"},
      {200, 30, nullptr},
  };
  for (const Row& row : rows) {
    Start(QUILL);
    fw.miscompares.clear();
    BadLists bad;
    for (u32 b = row.first; b < row.first + row.count; ++b) bad[2].push_back(b);
    EXPECT_EQ(PowerUp(bad), 0);
    if (row.line) {
      EXPECT_EQ(CheckLog(), (std::vector<std::string>{row.line}));
      ASSERT_EQ(fw.miscompares.size(), 1u);
      // Bit 2 stands for socket index 2, so the other three sockets are not failed.
      EXPECT_EQ(fw.miscompares[0].mask, 0x04);
      EXPECT_EQ(fw.miscompares[0].value, 1);
    } else {
      EXPECT_TRUE(fw.miscompares.empty()) << row.first << "+" << row.count;
    }
    Destroy();
  }
}

// The first four rows carry valid numbers, so only the cleared key can cause the refusal. In the
// row with start 50, an unsigned 50 - 100 would give 4,294,967,246, and the maximum of 5 would
// seem to fit.
TEST_F(QuillMP, RefusedSettings) {
  struct Row {
    const char* cleared;
    u32 boot_max, tokens_max, tokens_start, os_start;
    const char* message;
  } rows[] = {
      {"QLP: BootCode Parition MaxBB", 10, 5, 100, 200, "Missed Special Feature 'QLP: BootCode Parition MaxBB'"},
      {"QLP: Tokens Parition MaxBB", 10, 5, 100, 200, "Missed Special Feature 'QLP: Tokens Parition MaxBB'"},
      {"QLP: Tokens Parition Physical Block starts", 10, 5, 100, 200,
       "Missed QLP: Tokens Parition Physical Block starts'"},
      {"QLP: OS Image Parition Physical Block starts", 10, 5, 100, 200,
       "Missed QLP: OS Image Parition Physical Block starts'"},
      {nullptr, 101, 5, 100, 200, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock"},
      {nullptr, 10, 100, 100, 200, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
      // An OS image start before the tokens start, compared without wrapping.
      {nullptr, 10, 5, 100, 50, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
      // The windows are block numbers of the selection: past the device they would reach the
      // OTP sectors.
      {nullptr, 10, 5, 100, 5000, "ERROR: m_dwOSImagePhyStartBlock>m_dev_blocks"},
  };
  for (const Row& row : rows) {
    Keys(row.boot_max, row.tokens_max, row.tokens_start, row.os_start);
    // Has to follow Keys, which would write the key again. The selection calls are emptied next,
    // to show that a refused setting deselects nothing.
    if (row.cleared) fw.ClearSetting(row.cleared);
    fw.sel_set_calls.clear();
    const sim::FirmwareError e = InitializeError(QUILL);
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, row.message);
    EXPECT_TRUE(fw.sel_set_calls.empty()) << row.message;
  }
  // 99 is still below 200 - 100. The tokens window becomes 101 to 199 and leaves the partition
  // only its start block.
  Keys(10, 99, 100, 200);  // one block short of the second error
  Start(QUILL);
}

// --- 203.

class Ondray : public SkipTableTest {
 protected:
  BBMgr_OndraySkipType* Scheme() { return static_cast<BBMgr_OndraySkipType*>(scheme); }
};

// Partition 0 has four image blocks and four reserve blocks, so partition 1 starts at physical
// block 8. Logical block 100 is therefore 100 - 4 + 8 = 104, and 106 on socket index 1, where 8
// and 9 are bad.
TEST_F(Ondray, PartitionsSkipFromTheirStarts) {
  Start(ONDRAY);
  BadLists bad;
  bad[0] = {2};
  bad[1] = {8, 9};
  bad[2] = {6, 7};  // reserve blocks of partition 0: nothing moves
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  PlacesExpect({{0, {0, 0, 0, 0}}, {2, {3, 2, 2, 2}}, {3, {4, 3, 3, 3}}, {4, {8, 10, 8, 8}}, {100, {104, 106, 104, 104}}});
}

TEST_F(Ondray, SelectsTheImageBlocksOfBothPartitions) {
  fw.SetValue("Ondray FileSystem Partition Length", 28);
  Start(ONDRAY);
  // Four blocks of partition 0 and 28 of partition 1 are logical blocks 0 to 31. The program count
  // stays at the whole device; only the selection narrows the job.
  EXPECT_EQ(SelectionCalls(), Join(Range(1, 0, 32, true), Range(1, 32, 4096, false)));
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_TRUE(console.Contains("BBMgr_OndraySkipType: construct\n"));
  EXPECT_TRUE(console.Contains("*******StdNand was built at "));
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4096u);
}

// The row without a setting has to come first, since nothing clears the key between rows. The
// reserve of partition 1 is what the length leaves of 4,096 - 8 = 4,088 blocks, so 4,080 leaves 8.
TEST_F(Ondray, ReservePerLength) {
  struct Row {
    bool set;
    u32 length;
    u32 length1, max_bad1;
  } rows[] = {
      {false, 0, 4008, 80},  // absent: blocks - 80 - 8, reserve 80
      {true, 4000, 4000, 80},  // reserve 88, not below 20: the maximum of bad blocks
      {true, 4080, 4080, 8},
      {true, 4088, 4088, 0},
  };
  for (const Row& row : rows) {
    if (row.set) fw.SetValue("Ondray FileSystem Partition Length", row.length);
    Start(ONDRAY);
    EXPECT_EQ(Scheme()->m_part_length[1], row.length1);
    EXPECT_EQ(Scheme()->m_part_max_bad[1], row.max_bad1);
    EXPECT_EQ(Scheme()->m_part_max_bad[0], 4u);
    Destroy();
  }
}

// A partition bears as many bad blocks as its reserve and fails with one more: 4 and 5 in
// partition 0, 8 and 9 in partition 1 with length 4,080. The message gives the socket number 3,
// the mask the socket index 1, hence 0x02.
TEST_F(Ondray, NotEnoughBlocksInAPartitionFailsTheSocket) {
  struct Row {
    u32 length;
    std::vector<u32> bad;  // socket index 1 (socket number 3)
    const char* line;
  } rows[] = {
      {4000, {1, 2, 3, 4}, nullptr},
      {4000, {1, 2, 3, 4, 5}, "Not enough blocks in partition 0 on skt 3 \n"},
      {4080, {10, 11, 12, 13, 14, 15, 16, 17}, nullptr},
      {4080, {10, 11, 12, 13, 14, 15, 16, 17, 18}, "Not enough blocks in partition 1 on skt 3 \n"},
  };
  for (const Row& row : rows) {
    fw.SetValue("Ondray FileSystem Partition Length", row.length);
    Start(ONDRAY);
    fw.miscompares.clear();
    BadLists bad;
    bad[1] = row.bad;
    EXPECT_EQ(PowerUp(bad), 0);
    if (row.line) {
      EXPECT_EQ(CheckLog(), (std::vector<std::string>{row.line}));
      ASSERT_EQ(fw.miscompares.size(), 1u);
      EXPECT_EQ(fw.miscompares[0].mask, 0x02);
    } else {
      EXPECT_TRUE(fw.miscompares.empty()) << row.bad.size();
    }
    Destroy();
  }
}

TEST_F(Ondray, UnmappedBlockOnAnActiveSocketIsARangeError) {
  fw.SetValue("Ondray FileSystem Partition Length", 4088);
  Start(ONDRAY);
  BadLists bad;
  bad[3] = {4000};  // one more than the reserve of 0: the last image block has no block
  PowerUp(bad);
  // 4,090 - 4 + 8 = 4,094, and one further for bad block 4,000, is the device's last block.
  // Logical block 4,091 would need 4,096.
  EXPECT_EQ(Translate(4090)[3], 4095u);
  const sim::FirmwareError e = ErrorOf([&] { Translate(4091); });
  EXPECT_EQ(e.code, EXC_RANGE);
  ActiveSocketsSet(0x7);
  EXPECT_EQ(Translate(4091)[3], BBBlockMap::UNMAPPED) << "an idle socket is not checked";
}

TEST_F(Ondray, RefusedLengthAndMemory) {
  // A length beyond the 4,088 blocks of partition 1 would leave it a reserve below zero.
  fw.SetValue("Ondray FileSystem Partition Length", 4089);
  sim::FirmwareError e = InitializeError(ONDRAY);
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Invalid setting for \"Ondray FileSystem Partition Length\"");
  // Without this the length would still be refused, and the second error could not be tied to
  // memory. Allocation 5, counted from 0, is the first after the base's five lists.
  fw.ClearSetting("Ondray FileSystem Partition Length");
  e = InitializeError(ONDRAY, 5);
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "No enough memory for the block maps");
}

// 1,024 words of 16 bits keep the main area at 2,048 bytes, so the page size does not change with
// the width. Start succeeds and the warning is only logged.
TEST_F(Ondray, SixteenBitWarning) {
  params.main_words = 1024;
  params.spare_words = 32;
  params.data_width = 16;
  Start(ONDRAY);
  EXPECT_EQ(fw.EventLog().back(),
            "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function "
            "under 16bit mode.\n");
}

// --- 213.

class MtdMP : public SkipTableTest {
 protected:
  // 2,048 x 64 = 0x20000 bytes. Starts and sizes are divided by this figure, so adding spare bytes
  // here would shift the expected blocks.
  static constexpr u32 BLOCK_BYTES = MAIN_BYTES * PAGES;  // main area only
  void Partition(u32 n, u32 start_bytes, u32 size_bytes) {
    fw.SetValue("Partition " + std::to_string(n) + " Physical Start", start_bytes);
    fw.SetValue("Partition " + std::to_string(n) + " Data Size", size_bytes);
  }
  BBMgr_MTK_MTD_MP* Scheme() { return static_cast<BBMgr_MTK_MTD_MP*>(scheme); }
};

// The 5 bytes past block 10 are dropped, and 0x61000 is three blocks of 0x20000 plus a rest of
// 0x1000. Partition 1's data starts at image block 3 because the image is continuous, whatever the
// physical starts are.
TEST_F(MtdMP, SizesInBytesRoundDown) {
  Partition(0, 10 * BLOCK_BYTES + 5, 0x60000);
  Partition(1, 100 * BLOCK_BYTES, 0x61000);
  Start(MTD);
  EXPECT_EQ(Scheme()->m_part_phys_start[0], 10u);
  EXPECT_EQ(Scheme()->m_part_data_size[0], 3u);
  EXPECT_EQ(Scheme()->m_part_data_size[1], 3u);
  EXPECT_EQ(Scheme()->m_part_data_start[1], 3u);
  EXPECT_FALSE(Scheme()->IsPartitionUsed(2));
  const std::vector<std::string>& log = fw.EventLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Partition #1: PhyStartBlock#100, DataStartBlock#3, DataBlocks#3\n"),
            log.end());
  EXPECT_EQ(log.back(), "Please note FW >= 5.35.00 required!!!!\n");
}

TEST_F(MtdMP, ImageBlocksOutsideThePartitionsAreDeselected) {
  Partition(0, 10 * BLOCK_BYTES, 3 * BLOCK_BYTES);
  Partition(1, 100 * BLOCK_BYTES, 2 * BLOCK_BYTES);
  fw.SectorSelSet(1, 4000, false);  // already deselected: not set again
  // Emptied so that the comparison sees only the calls made from Start on.
  fw.sel_set_calls.clear();
  Start(MTD);
  // The partitions use 3 + 2 image blocks, 0 to 4, so deselection begins at 5. The two ranges
  // leave out block 4,000.
  std::vector<std::string> want = Range(1, 5, 4000, false);
  const std::vector<std::string> rest = Range(1, 4001, 4096, false);
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(SelectionCalls(), want);
  EXPECT_EQ(fw.sel_update_calls, 1u);
}

TEST_F(MtdMP, EachPartitionSkipsWithinItself) {
  Partition(0, 10 * BLOCK_BYTES, 3 * BLOCK_BYTES);
  Partition(1, 100 * BLOCK_BYTES, 5 * BLOCK_BYTES);
  Start(MTD);
  BadLists bad;
  bad[0] = {11};
  bad[1] = {101, 102};
  // Logical block 4 is the second block of partition 1: 4 - 3 + 100 = 101. Socket index 1 has 101
  // and 102 bad and takes 103.
  PowerUp(bad);
  // Socket index 0's bad block 11 does not shift partition 1.
  PlacesExpect({{0, {10, 10, 10, 10}}, {1, {12, 11, 11, 11}}, {3, {100, 100, 100, 100}}, {4, {101, 103, 101, 101}}});
}

TEST_F(MtdMP, BlocksOutsideAPartitionOrTheDevice) {
  // Three blocks from 4,094 on would need 4,094 to 4,096, one more than the device has. Start
  // accepts this; the error comes when logical block 2 is translated, while block 3 lies in no
  // partition at all.
  Partition(0, 4094 * BLOCK_BYTES, 3 * BLOCK_BYTES);
  Start(MTD);
  PowerUp(BadLists());
  EXPECT_EQ(Translate(1)[0], 4095u);
  console.Clear();
  sim::FirmwareError e = ErrorOf([&] { Translate(3); });
  EXPECT_EQ(e.code, EXC_RANGE);
  EXPECT_EQ(console.Text(), "blk = #3, doesn't belongs to any partition!\n");
  ActiveSocketsSet(0);  // idle sockets: the base skip leaves them, the scheme's own check does not
  console.Clear();
  e = ErrorOf([&] { Translate(2); });
  EXPECT_EQ(e.code, EXC_RANGE);
  EXPECT_EQ(console.Text(), "blk = #2, dut = #0, translated_block_nums#4096 OVER RANGE as >= #4096 blcks\n");
}

}  // namespace
