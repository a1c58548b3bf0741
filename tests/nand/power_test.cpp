// Power-up (supplies, ID check, the scan, the scheme's reports) and power-down on the simulated
// devices.
#include <gtest/gtest.h>

#include "NandFixture.h"

// Bit k of a map entry stands for device(k), while the log numbers the sockets the other way, as 4
// - k: device(3) gives mask 0x08 and Skt1.
TEST_F(NandAlgTest, PowerUpFindsFactoryBadBlocksOnEverySocket) {
  board.device(3).MarkFactoryBad(5);  // socket number 1
  board.device(3).MarkFactoryBad(6);
  board.device(1).MarkFactoryBad(100);  // socket number 3
  board.device(0).MarkFactoryBad(4095);
  board.device(0).MarkFactoryBad(7);
  board.device(2).MarkFactoryBad(7);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  const u8* map = StdNandState::PrimaryMap(*alg);
  u32 bad = 0;
  // Counts blocks, not marks: the six marks above lie on five blocks, as block 7 is bad on devices
  // 0 and 2 (0x01 | 0x04 = 0x05).
  for (u32 b = 0; b < 4096; ++b) bad += map[b] != 0;
  EXPECT_EQ(bad, 5u);
  EXPECT_EQ(map[5], 0x08);
  EXPECT_EQ(map[6], 0x08);
  EXPECT_EQ(map[100], 0x02);
  EXPECT_EQ(map[7], 0x05);
  EXPECT_EQ(map[4095], 0x01);
  EXPECT_TRUE(LogHas(fw, "Skt1 bad blocks= < 2> 5, 6,"));
  EXPECT_TRUE(LogHas(fw, "Skt2 bad blocks= < 1> 7,"));
  EXPECT_TRUE(LogHas(fw, "Skt3 bad blocks= < 1> 100,"));
  // Block 4095 was marked before block 7, yet the list comes in ascending block order.
  EXPECT_TRUE(LogHas(fw, "Skt4 bad blocks= < 2> 7, 4095,"));
  EXPECT_TRUE(fw.miscompares.empty());

  // Supplies in the part's order, the last change flagged; the scan is announced to the firmware.
  ASSERT_EQ(fw.supplies.size(), 3u);
  EXPECT_EQ(fw.supplies[0].supply, 'c');
  EXPECT_EQ(fw.supplies[0].level, 180);
  EXPECT_EQ(fw.supplies[1].supply, 'i');
  EXPECT_EQ(fw.supplies[1].level, 175);
  EXPECT_EQ(fw.supplies[2].supply, 'p');
  EXPECT_EQ(fw.supplies[2].flag, 1);
  EXPECT_EQ(fw.bbscan_states, (std::vector<u32>{0, 1}));
  EXPECT_EQ(fw.power_states, (std::vector<u32>{1}));

  // Cleared so that the size below counts the power-down's changes alone; power_states is kept and
  // shows both transitions.
  fw.supplies.clear();
  EXPECT_EQ(kalg->PowerDown(), 0);
  EXPECT_TRUE(fw.miscompares.empty()) << "nothing changed while powered";
  // map is still the pointer taken after the power-up, so the maps must stay allocated through the
  // power-down.
  EXPECT_EQ(map[5], 0) << "the maps are emptied";
  ASSERT_EQ(fw.supplies.size(), 3u);
  EXPECT_EQ(fw.supplies[0].level | fw.supplies[1].level | fw.supplies[2].level, 0);
  EXPECT_EQ(fw.supplies[2].flag, 1);
  EXPECT_EQ(fw.power_states, (std::vector<u32>{1, 0}));
}

TEST_F(NandAlgTest, SchemeHearsThePowerUpInItsOrder) {
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  board.device(0).MarkFactoryBad(9);
  board.device(2).MarkFactoryBad(9);
  board.device(1).MarkFactoryBad(3);
  // The scheme adds block 12 on socket index 3 to the bad blocks.
  RecordingScheme::mark_bad = true;
  RecordingScheme::mark_bad_socket = 3;
  RecordingScheme::mark_bad_block = 12;
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  // Each report gives a block and its socket mask, merged over the sockets and in block order:
  // block 9 on devices 0 and 2 gives 5. The scheme's own block 12 is among them, so
  // GetBlocksToMarkBad has to come before the reports.
  const std::vector<std::string> want = {"ResetVariantBeforeBBScan", "GetBlocksToMarkBad", "NewDevicesNotify",
                                         "ReportBadBlock 3 2",       "ReportBadBlock 9 5", "ReportBadBlock 12 8",
                                         "ReportBackBadBlock",       "PostBadBlockInfo",   "BadBlocksReadNotify"};
  EXPECT_EQ(RecordingScheme::calls, want);
  EXPECT_EQ(StdNandState::PrimaryMap(*alg)[12], 0x08);

  // Without a program job its mark was never written: the rescan misses it.
  EXPECT_EQ(kalg->PowerDown(), 0);
  EXPECT_TRUE(LogHas(fw, "Inconsistent Bad Block Info: Block 12 was 0x8, now it's 0x0"));
}

TEST_F(NandAlgTest, BlocksTheSchemeFindsMarkedAreNoInconsistency) {
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  RecordingScheme::mark_bad = true;
  // No device is marked at block 40, just as none was at block 12 in the test before; the result 1
  // is what keeps the power-down from reporting the difference.
  RecordingScheme::mark_bad_result = 1;  // the scheme knows the block is marked already
  RecordingScheme::mark_bad_socket = 0;
  RecordingScheme::mark_bad_block = 40;
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  EXPECT_EQ(StdNandState::PrimaryMap(*alg)[40], 0x01);
  EXPECT_EQ(kalg->PowerDown(), 0);
  EXPECT_FALSE(LogHas(fw, "Inconsistent Bad Block Info"));
  EXPECT_TRUE(fw.miscompares.empty());
}

TEST_F(NandAlgTest, PowerDownReportsBlocksGoneBadWhilePowered) {
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  // Marked only after the scan, so the map holds 0x0 and the rescan finds bit 1. PowerDown still
  // returns 0; the change shows in the log and the miscompare.
  board.device(1).MarkFactoryBad(9);
  EXPECT_EQ(kalg->PowerDown(), 0);
  EXPECT_TRUE(LogHas(fw, "Inconsistent Bad Block Info: Block 9 was 0x0, now it's 0x2"));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 0x02);
}

TEST_F(NandAlgTest, WrongIdIsReportedPerSocket) {
  // The first byte matches and the second, 0xDA, does not, so the first miscompare is at address
  // 1. Its value is the expected 0xAC, not the byte read.
  board.device(2).IdSet({0x2C, 0xDA, 0x90, 0x15, 0x56});
  Init();
  EXPECT_EQ(PowerUp(), ALG_OK) << "the firmware let the others go on";
  ASSERT_FALSE(fw.miscompares.empty());
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::DEV_OP_E(0));
  EXPECT_EQ(fw.miscompares[0].mask, 0x04);
  EXPECT_EQ(fw.miscompares[0].address, 1u) << "the second ID byte";
  EXPECT_EQ(fw.miscompares[0].value, 0xAC);
  EXPECT_TRUE(LogHas(fw, "StdNand::IDCheckLoop(): failed on socket(s): 2, "));
}

TEST_F(NandAlgTest, WrongIdEndsThePowerUpWhenTheFirmwareStops) {
  // Here the first byte is wrong and the second fits, so the reported address is 0.
  board.device(0).IdSet({0x98, 0xAC});
  fw.miscompare_answer = false;
  Init();
  EXPECT_NE(PowerUp(), ALG_OK);
  EXPECT_TRUE(LogHas(fw, "StdNand::BadBlockMemUpdate(): ID read failed at blk=0 on socket(s): 4, "));
  EXPECT_TRUE(LogHas(fw, "Unknown error calling BadBlockMemUpdate"));
  EXPECT_EQ(fw.miscompares.back().address, 0u) << "the first ID byte";
  EXPECT_EQ(fw.miscompares.back().mask, 0x01);
}

TEST_F(NandAlgTest, SafetyIdCheckCanBeSwitchedOff) {
  board.device(0).IdSet({0x98, 0xAC});
  fw.SetValue("forcely close safety ID check", 1);
  Init();
  EXPECT_EQ(PowerUp(), ALG_OK);
  // ALG_OK alone would prove little, since a wrong ID also passes when the firmware goes on; the
  // empty list shows that the check was skipped.
  EXPECT_TRUE(fw.miscompares.empty()) << "no ID is read";
}

TEST_F(NandAlgTest, SocketThatStaysBusyFailsThePowerUp) {
  board.device(1).BusyForeverSet(true);
  fw.miscompare_answer = false;
  Init();
  EXPECT_NE(PowerUp(), ALG_OK);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 0x02);
  EXPECT_TRUE(LogHas(fw, "Unknown error calling ResetDie"));
}

TEST_F(NandAlgTest, PowerUpWithPreProgramBlocksSucceeds) {
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  // Init has to see the small count and PowerUp the large one; with 4000 set before Init the count
  // would not outgrow the buffer.
  RecordingScheme::preprog_count = 3;
  Init();
  // The scheme now names more blocks than the buffer has flags for; the power-up stays inside.
  RecordingScheme::preprog_count = 4000;
  EXPECT_EQ(PowerUp(), ALG_OK);
}
