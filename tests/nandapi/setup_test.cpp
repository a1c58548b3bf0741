// Set-up of the controller driver: FPGA classification, the per-sector error settings, pins, the
// self-tests and the return to the hardware defaults.
#include <gtest/gtest.h>

#include "DriverFixture.h"
#include "hwbus.h"

namespace {

struct VersionRow {
  u16 version;
  u8 revision;
  u32 error;        // 0: none
  const char* message;
  const char* posted;  // the classification line of the event log ("" none)
  bool speed_up, rl, err_records;
};

class Classification : public DriverTest, public ::testing::WithParamInterface<VersionRow> {
 protected:
  Classification() : DriverTest({sim::MemoryController::Board::FpgaOnCs3, 3, GetParam().version, GetParam().revision}) {}
};

TEST_P(Classification, RecognisesTheFpgaAndItsFeatures) {
  const VersionRow& r = GetParam();
  const sim::FirmwareError e = ErrorOf([&] { api->Initialize(&fw, true); });
  EXPECT_EQ(e.code, r.error);
  EXPECT_EQ(e.message, r.message);
  EXPECT_EQ(api->SpeedUpInstalled(), r.speed_up);
  EXPECT_EQ(api->IsRLSupported(), r.rl);
  EXPECT_EQ(api->ErrBitRecordsGet(), r.err_records);
  const auto& log = fw.EventLog();
  ASSERT_GE(log.size(), 1u);
  char first[64];
  std::snprintf(first, sizeof first, "FPGA version (0x%X; revision %d)", r.version, r.revision);
  EXPECT_EQ(log[0], first);
  if (*r.posted) {
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), r.posted);
  } else {
    EXPECT_EQ(log.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, Classification,
    ::testing::Values(
        VersionRow{7, 0, 553, "wrong FPGA version",
                   "I expect to see a standard FPGA version 8 or higher, but this is version 0x7", false, false, false},
        VersionRow{8, 0, 0, "", "Using standard FPGA (0x8)", false, false, false},
        VersionRow{0x0FFF, 0, 0, "", "Using standard FPGA (0xFFF)", false, false, false},
        VersionRow{0x1000, 0, 0, "", "", false, false, false},
        VersionRow{0xF019, 0, 0, "", "Using Nandx16 TSOP FPGA (0xF019)", false, false, false},
        VersionRow{0xF116, 1, 0, "", "Using Nand accelerated FPGA (0xF116; revision 1)", true, false, true},
        VersionRow{0xF110, 2, 32, "obsolete FPGA revision 0x2", "Using Nand accelerated FPGA (0xF110; revision 2)",
                   false, false, false},
        VersionRow{0xF110, 3, 0, "", "Using Nand accelerated FPGA (0xF110; revision 3)", true, false, false},
        VersionRow{0xF112, 1, 32, "obsolete FPGA revision 0x1", "Using Nand-RL FPGA (0xF112; revision 1)", true, false,
                   false},
        VersionRow{0xF112, 2, 0, "", "Using Nand-RL FPGA (0xF112; revision 2)", true, true, false},
        VersionRow{0xF117, 0, 0, "", "Using Nand-RL FPGA (0xF117; revision 0)", true, true, true}));

TEST(DriverCreation, NullFirmwareDoesNothing) {
  NANDHardwareAPI api;
  EXPECT_EQ(api.Initialize(nullptr, true), 1);
}

class StandardFpga : public DriverTest {
 protected:
  StandardFpga() : DriverTest({sim::MemoryController::Board::FpgaOnCs3, 3, 0x0010, 0}) {}
};

TEST_F(StandardFpga, PerSectorErrorBitsNeedTheRecordArea) {
  fw.SetValue("Error bits allowed per sector", 2);
  const sim::FirmwareError e = ErrorOf([&] { api->Initialize(&fw, true); });
  EXPECT_EQ(e.code, 553u);
  EXPECT_EQ(e.message, "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
  EXPECT_EQ(api->ErrBitsPerSectorGet(), 0);
}

TEST_F(DriverTest, SectorStructureIsCheckedWhenPerSectorCountingIsOn) {
  fw.SetValue("Error bits allowed per sector", 3);
  fw.SetValue("sector structure for error bits", 4);
  const sim::FirmwareError e = ErrorOf([&] { api->Initialize(&fw, true); });
  EXPECT_EQ(e.code, 553u);
  EXPECT_EQ(e.message, "!Not supported option of 'sector structure for error bits' !\n");
  fw.SetValue("sector structure for error bits", 3);
  Start();
  EXPECT_EQ(api->ErrBitsPerSectorGet(), 3);
  EXPECT_TRUE(console.Contains("Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area)\n"));
}

TEST_F(DriverTest, LegacyPinsTakeRegister4AndTheNandModeBits) {
  Start();
  hwbus::Write32(sim::FpgaRegAddr(4), 0x3F);  // ALE and CLE high before
  hwbus::Write32(sim::FpgaRegAddr(8), 0xC0);
  hwbus::Write16(sim::FpgaRegAddr(9), 0x7);
  LegacyPins();
  EXPECT_EQ(board.fpga().Reg(4), 0x0Fu);  // ALE (bit 5) and CLE (bit 4) low, CE kept
  EXPECT_EQ(board.fpga().Reg(8), 0x3Fu);
  EXPECT_EQ(board.fpga().Reg(9), 0x4u);
  EXPECT_EQ(board.fpga().Reg(26), 0x110u);  // legacy mode (LM_Phapi) and the legacy pin bit
  ASSERT_FALSE(fw.pins.empty());
  EXPECT_EQ(fw.pins[0].op, "CtrlPinsSet");
  EXPECT_EQ(fw.pins[0].args, (std::vector<u32>{16, 166, 167, 165, 164}));
  api->SM_SetSwitchMask(2, 1);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_SWITCH_ROLE), 0xF0u);

  const sim::FirmwareError e = ErrorOf([&] { api->InitPins(PIN_CE, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_SM_ALE_A, PIN_LEGACY_CLE); });
  EXPECT_EQ(e.code, 32u);
}

struct StrobeRow {
  u32 oe, we, ale, cle;
  u32 error;
  const char* message;
  u32 role, kind, routing, reg21;
};

class StrobeRouting : public DriverTest, public ::testing::WithParamInterface<StrobeRow> {};

TEST_P(StrobeRouting, RoutesEachStrobe) {
  const StrobeRow& r = GetParam();
  Start(false);
  api->SM_InitNandParameters(&parms);
  hwbus::Write32(sim::FpgaRegAddr(21), 0x00ABFFFF);  // the oscillator bits 16-23 stay
  const sim::FirmwareError e = ErrorOf([&] {
    api->InitPins(PIN_CE, PIN_NAME_E(r.we), PIN_NAME_E(r.oe), PIN_NAME_E(r.ale), PIN_NAME_E(r.cle));
  });
  EXPECT_EQ(e.code, r.error);
  EXPECT_EQ(e.message, r.message);
  if (r.error) return;
  api->SM_SetSwitchMask(2, 1);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_SWITCH_ROLE), r.role);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_SWITCH_KIND), r.kind);
  EXPECT_EQ(board.fpga().PageReg(sim::PIN_ROUTING), r.routing);
  EXPECT_EQ(board.fpga().Reg(21), r.reg21);
}

INSTANTIATE_TEST_SUITE_P(
    Pins, StrobeRouting,
    ::testing::Values(
        StrobeRow{5, 6, 178, 177, 0, "", 0x60000, 0x3, 0, 0x00ABFFFF},
        StrobeRow{187, 186, 188, 189, 0, "", 0x8000000 | 0x4000000 | 0x10000000 | 0x20000000, 0,
                  0x400000 | 0x2000000 | 0xC000000, 0x00ABF900},
        StrobeRow{9, 10, 190, 177, 0, "", 0x40000000 | 0x20000, 0x3, 0x20000000, 0x00ABFFFF},
        StrobeRow{7, 6, 178, 177, 33, "unsupported setting for OE pin", 0, 0, 0, 0},
        StrobeRow{5, 7, 178, 177, 33, "unsupported setting for WE pin", 0, 0, 0, 0},
        StrobeRow{5, 6, 165, 177, 33, "unsupported setting for ALE pin", 0, 0, 0, 0},
        StrobeRow{5, 6, 178, 164, 33, "unsupported setting for CLE pin", 0, 0, 0, 0}));

TEST_F(StandardFpga, WithoutSpeedUpAnyControlPinIsABitOfRegister4) {
  Start(false);
  api->InitPins(PIN_CE, PIN_WE_STROBE_A, PIN_OE_STROBE_A, PIN_NAME_E(170), PIN_NAME_E(191));
  api->SetALE(true);
  EXPECT_EQ(board.fpga().Reg(4), 0x0Fu | 1u << 10);
  api->SetALE(false);
  api->SetCLE(true);
  EXPECT_EQ(board.fpga().Reg(4), 0x0Fu | 1u << 31);
  EXPECT_EQ(ErrorOf([&] { api->InitPins(PIN_CE, PIN_WE_STROBE_A, PIN_OE_STROBE_A, PIN_NAME_E(159), PIN_NAME_E(164)); }).code,
            33u);
}

TEST_F(DriverTest, LegacyChipEnableTouchesOnlyTheActiveSockets) {
  Start();
  LegacyPins();
  hwbus::Write16(sim::FpgaRegAddr(6), 0x5000);  // sockets 0 and 2
  api->PinSet(PIN_CE, PIN_LOW);
  EXPECT_EQ(board.fpga().Reg(4) & 0xF, 0xAu);
  api->PinSet(PIN_CE, PIN_HIGH);
  EXPECT_EQ(board.fpga().Reg(4) & 0xF, 0xFu);
  EXPECT_EQ(ErrorOf([&] { api->PinSet(PIN_CE, PIN_LEVEL_E(2)); }).code, 553u);
  api->PinSet(PIN_NAME_E(12), PIN_HIGH);  // every other pin is the firmware's
  EXPECT_EQ(fw.pins.back().op, "PinSet");
  EXPECT_EQ(fw.pins.back().args, (std::vector<u32>{12, 1, 0, 0}));
}

TEST_F(DriverTest, DeleteObjRestoresTheHardwareAndFreesTheScratchBlock) {
  const u32 before = sim::ScratchBlocksInUse();
  EngineReady();
  EXPECT_EQ(board.fpga().Reg(26) & 0x110, 0x110u);
  NANDHardwareAPI::DeleteObj(api);
  api = nullptr;
  EXPECT_EQ(sim::ScratchBlocksInUse(), before - 1);
  EXPECT_EQ(board.fpga().Reg(26) & 0x110, 0u);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_SWITCH_DATA), 0u);
  EXPECT_EQ(fw.pins.back().op, "HWModeSet");
  EXPECT_EQ(fw.errors.size(), 0u);
}

// Self-tests on an injected stuck bit: the place's code.
struct StuckRow {
  u16 version;
  u8 revision;
  u32 offset;  // in the FPGA window
  const char* message;
};

class SelfTest : public DriverTest, public ::testing::WithParamInterface<StuckRow> {
 protected:
  SelfTest() : DriverTest({sim::MemoryController::Board::FpgaOnCs3, 3, GetParam().version, GetParam().revision}) {}
};

TEST_P(SelfTest, ReportsTheCodeOfTheStuckPlace) {
  board.fpga().StuckBitSet(GetParam().offset, 0x10, true);
  const sim::FirmwareError e = ErrorOf([&] { api->Initialize(&fw, true); });
  EXPECT_EQ(e.code, 32u);
  EXPECT_EQ(e.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SelfTest,
    ::testing::Values(StuckRow{0xF117, 3, sim::FPGA_CMP_VALUE - sim::FPGA_BASE, "FPGARegisterTest failed - code 1"},
                      StuckRow{0xF117, 3, sim::FpgaRegAddr(2) - sim::FPGA_BASE, "FPGARegisterTest failed - code 4"},
                      StuckRow{0xF117, 3, sim::FpgaRegAddr(9) - sim::FPGA_BASE, "FPGARegisterTest failed - code 7"},
                      StuckRow{0xF117, 3, sim::RL_PAGE_RAM + 0x4000, "Reset to solve: BRAM failed - code 2"},
                      StuckRow{0xF116, 4, sim::PAGE_RAM + 0x100, "Reset to solve: BRAM failed - code 1"},
                      StuckRow{0xF116, 4, sim::PAGE_RAM3 + 0x1FFC, "Reset to solve: BRAM failed - code 2"},
                      StuckRow{0xF116, 4, sim::ADDR_RAM + 0x3C, "Reset to solve: BRAM failed - code 51"}));

TEST_F(DriverTest, SelfTestsPassAndLeaveTheRamsCleared) {
  Start();
  EXPECT_TRUE(console.Contains("FPGARegisterTest\n"));
  EXPECT_TRUE(console.Contains("FPGATest_BRAM\n"));
  EXPECT_EQ(fw.LiveAllocations(), 0u);
  for (u32 i = 0; i < sim::RL_PAGE_RAM_SIZE; ++i) ASSERT_EQ(board.fpga().RlPageRam()[i], 0) << i;
}

TEST_F(DriverTest, RamTestWithoutMemoryIsAnError) {
  Start();
  fw.FailAllocationAfter(0);
  const sim::FirmwareError e = ErrorOf([&] { api->FPGATest_BRAM(); });
  EXPECT_EQ(e.code, 553u);
  EXPECT_EQ(e.message, "No Enough Memory!");
}

}  // namespace
