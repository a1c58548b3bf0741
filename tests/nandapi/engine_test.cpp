// The page state machine and the streaming engine through the driver: page program and compare on
// four sockets, their results and time-outs, the bit-error report, and the streaming primitives.
#include <gtest/gtest.h>

#include <cstring>

#include "DriverFixture.h"
#include "hwbus.h"

namespace {

class Engine : public DriverTest {
 protected:
  explicit Engine(const sim::BoardConfig& config = {}) : DriverTest(config) {}
  void SetUp() override {
    DriverTest::SetUp();
    EngineReady();
  }
  u8 Program(u32 block, u32 page, const std::vector<u8>& data, bool bank2 = false) {
    u32 addr[5];
    PageAddr(block, page, addr);
    api->SM_SetNandAddr(addr, bank2);
    api->CopyData2BRAM(data.data(), bank2, u32(data.size()));
    api->SM_DataWriteBuff8(u32(data.size()), bank2);
    return api->SM_ProgData_GetResult();
  }
  u8 Compare(u32 block, u32 page, const std::vector<u8>& data, bool bank2 = false) {
    u32 addr[5];
    PageAddr(block, page, addr);
    api->SM_SetNandAddr(addr, bank2);
    api->CopyData2BRAM(data.data(), bank2, u32(data.size()));
    api->SM_DataCompareBuff8(u32(data.size()), bank2, true);
    return api->SM_VerData_GetResult();
  }
};

TEST_F(Engine, ProgramsAndComparesAPageOnFourSocketsFromEitherBank) {
  const std::vector<u8> a = Pattern(3), b = Pattern(4);
  EXPECT_EQ(Program(20, 5, a, false), 0);
  EXPECT_EQ(Program(20, 6, b, true), 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(board.device(k).PageRead(20, 5), a) << k;
    EXPECT_EQ(board.device(k).PageRead(20, 6), b) << k;
  }
  EXPECT_EQ(Compare(20, 5, a, true), 0);
  EXPECT_EQ(Compare(20, 6, b, false), 0);
  EXPECT_EQ(Compare(20, 6, a, false), 0xF);
}

TEST_F(Engine, CompareReportsTheSocketsWithFlippedBits) {
  const std::vector<u8> a = Pattern(5);
  for (int k = 0; k < 4; ++k) board.device(k).PageWrite(1, 1, a);
  board.device(0).FlipBitsOnRead(1, 1, 2);
  board.device(1).FlipOnRead(1, 1, 100, 0x07);
  EXPECT_EQ(Compare(1, 1, a), 0x3);
  // Byte k of the result register: socket k's bit errors (the record-keeping FPGA).
  EXPECT_EQ(board.fpga().PageReg(sim::SM_BITERR), 0x0302u);
}

TEST_F(Engine, SocketTimeOutsComeBackInBothNibbles) {
  board.device(0).BusyForeverSet(true);
  board.device(2).FailProgramAt(7, 0);
  EXPECT_EQ(Program(7, 0, Pattern(1)), 0x55);
  EXPECT_TRUE(console.Contains("ProgData_GetResult: DUT timeout, mask 0x5\n"));
  EXPECT_EQ(board.fpga().PageReg(sim::SM_CTRL) & 0xFF, 0u);  // the reset pulse cleaned up
  EXPECT_EQ(Program(7, 1, Pattern(1)), 0x11);
}

TEST_F(Engine, AHangingMachineFailsEverySocket) {
  board.fpga().StateMachineHangSet(true);
  EXPECT_EQ(Compare(2, 2, Pattern(1)), 0xFF);
  EXPECT_TRUE(console.Contains("VerData_GetResult: SM timeout\n"));
}

TEST_F(Engine, InterleavedVerifyFailsTheSocketThatReadsBackWrong) {
  api->SM_SetInterleavedVerify(true);
  board.device(3).FlipOnRead(9, 9, 2000, 0x01);
  EXPECT_EQ(Program(9, 9, Pattern(2)), 0x88);
  api->SM_SetInterleavedVerify(false);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_CONFIG) & 0x20, 0u);
}

TEST_F(Engine, WithoutTheSwitchMaskTheMachineDoesNotReachTheSockets) {
  api->SM_ResetSwitchMask();
  EXPECT_EQ(Program(3, 3, Pattern(1)), 0);
  EXPECT_FALSE(board.device(0).PageProgrammed(3, 3));
}

TEST_F(Engine, BitErrorsLandInTheirSectors) {
  // Sector structure 1: 512-byte main sectors, 16 spare bytes each.
  fw.SetValue("Error bits allowed per sector", 1);
  fw.SetValue("sector structure for error bits", 1);
  Start();
  const std::vector<u8> a = Pattern(8);
  for (int k = 0; k < 4; ++k) board.device(k).PageWrite(4, 4, a);
  board.device(0).FlipOnRead(4, 4, 2050, 0x01);  // spare byte 2 -> sector 0
  board.device(0).FlipOnRead(4, 4, 1030, 0x03);  // main sector 2
  board.device(2).FlipOnRead(4, 4, 2111, 0x80);  // spare byte 63 -> sector 3
  EXPECT_EQ(Compare(4, 4, a), 0x5);
  u8 counts[4][4] = {};
  EXPECT_EQ(api->GetBitErrStatus(counts, 2048, 64), 0x00010003u);
  EXPECT_EQ(counts[0][0], 1);
  EXPECT_EQ(counts[2][0], 2);
  EXPECT_EQ(counts[3][2], 1);
  EXPECT_EQ(counts[1][0] + counts[1][2] + counts[0][2], 0);
}

TEST_F(Engine, BitErrorRecordsOutsideTheCallersSectorsAreNotCounted) {
  fw.SetValue("Error bits allowed per sector", 1);
  Start();  // structure 0: 528-byte sectors
  const std::vector<u8> a = Pattern(9);
  for (int k = 0; k < 4; ++k) board.device(k).PageWrite(6, 0, a);
  board.device(1).FlipOnRead(6, 0, 2111, 0x01);  // sector 3 of the page
  EXPECT_EQ(Compare(6, 0, a), 0x2);
  // A caller with a 1,024-byte main area has two sector rows; the record is past them.
  u8 counts[2][4] = {};
  EXPECT_EQ(api->GetBitErrStatus(counts, 1024, 32), 0x100u);
  for (auto& row : counts)
    for (u8 c : row) EXPECT_EQ(c, 0);
  // Fewer than 512 main bytes: no division by a zero sector count.
  u8 one[1][4] = {};
  EXPECT_EQ(api->GetBitErrStatus(one, 256, 8), 0x100u);
}

TEST_F(Engine, ParametersAndTheirChecks) {
  NAND_API_PARMS wide{1056, 5, 16, 2, false, 10};
  api->SM_InitNandParameters(&wide);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_CONFIG), 0x2405u);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_COUNT), 1056u);
  EXPECT_TRUE(console.Contains("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #10!!!!!\n"));
  api->SM_DataWriteBuff8(8, true);  // Nand-RL: the second bank starts half the 16-bit page RAM in
  EXPECT_EQ(board.fpga().PageReg(sim::SM_START_ADDR), 4608u);
  api->SM_Clear();

  NAND_API_PARMS odd = parms;
  odd.DataWidth = 12;
  const sim::FirmwareError e = ErrorOf([&] { api->SM_InitNandParameters(&odd); });
  EXPECT_EQ(e.code, 32u);
  EXPECT_EQ(e.message, "unsupported data width");
}

TEST_F(Engine, CopyToPageRamReadsOnlyItsSourceAndStaysInTheBank) {
  // An exact-size heap buffer: a read past it is caught by the address sanitizer.
  std::unique_ptr<u8[]> five(new u8[5]{1, 2, 3, 4, 5});
  api->CopyData2BRAM(five.get(), false, 5);
  const u8* ram = board.fpga().RlPageRam();
  EXPECT_EQ(std::vector<u8>(ram, ram + 5), (std::vector<u8>{1, 2, 3, 4, 5}));
  std::vector<u8> big(9217, 0);
  const sim::FirmwareError e = ErrorOf([&] { api->CopyData2BRAM(big.data(), true, u32(big.size())); });
  EXPECT_EQ(e.code, 32u);
  EXPECT_EQ(e.message, "assert failed: nBytes<=BRAM bank size");
}

TEST_F(Engine, ClearGivesUpOnAStoppedTimer) {
  board.memory_controller().TimerStopSet(true);
  const sim::FirmwareError e = ErrorOf([&] { api->SM_Clear(); });
  EXPECT_EQ(e.code, 32u);
  EXPECT_EQ(e.message, "Clear: timer TCN1 not running");
  board.memory_controller().TimerStopSet(false);
}

TEST_F(Engine, StreamingStartAndCopyWrapInThePageRam) {
  api->RL_StartOp(AlgorithmTypes::VERIFY, 16, 0x4801, true, true, false);
  EXPECT_EQ(board.fpga().PageReg(sim::SM_START_ADDR), 1u);
  EXPECT_EQ(board.stream().Reg(0x228), 16u);
  EXPECT_EQ(board.stream().Reg(0x240), 16u);
  EXPECT_EQ(api->SM_VerData_GetResult(), 0x0F);  // erased devices against the zeroed RAM

  u8* ram = board.fpga().RlPageRam();
  std::memcpy(ram + 0x47FC, "\xA1\xA2\xA3\xA4", 4);
  std::memcpy(ram, "\xB1\xB2\xB3\xB4", 4);
  u8 out[8];
  api->RL_CopyBRAMBuffer(out, 8, 0x47FC, false);
  EXPECT_EQ(std::vector<u8>(out, out + 8), (std::vector<u8>{0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4}));

  const struct {
    std::function<void()> call;
    u32 code;
    const char* message;
  } rows[] = {
      {[&] { api->RL_SetBRAM_Mux(1); }, 32, "assert failed: false"},
      {[&] { api->RL_DataInputSel(2); }, 32, "assert failed: false"},
      {[&] { api->RL_CopyBRAMBuffer(out, 6, 0, false); }, 32, "assert failed: (nBytes%4)==0"},
      {[&] { api->RL_CopyBRAMBuffer(out, 4, 2, false); }, 32, "assert failed: (byte_addr%4)==0"},
      {[&] { api->SD_MassStorageSetNumPages(0); }, 32, "assert failed: (n>0)&&(n<=64)"},
  };
  for (const auto& r : rows) {
    const sim::FirmwareError e = ErrorOf(r.call);
    EXPECT_EQ(e.code, r.code) << r.message;
    EXPECT_EQ(e.message, r.message);
  }
  api->RL_SetBRAM_Mux(2);
  EXPECT_EQ(board.stream().Reg(0x218) >> 30, 2u);
}

TEST_F(Engine, StreamLoadsTheImageIntoThePageRam) {
  std::vector<u8> image(64 * 1024);
  for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i ^ (i >> 9));
  fw.SetImage(image);
  board.StreamConnect(fw);
  u32 status[2] = {9, 9};
  u64 pos = 4096;
  u32 extra[2] = {0, 0};
  ASSERT_TRUE(fw.RL_Control(3, status, &pos, extra));
  api->SD_MassStorageWaitDone();
  api->RL_MassStorageSetAddrWrapMode(true);
  api->RL_MassStorageSetBRAMAddr(0x4000);  // the preload: 16 units from the position
  api->SD_MassStorageLoad(3);
  api->SD_MassStorageWaitDone();
  std::vector<u8> got(8192 + 3 * 512);
  api->RL_CopyBRAMBuffer(got.data(), u32(got.size()), 0x4000, true);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), image.begin() + 4096));
  ASSERT_TRUE(fw.RL_Control(1, status, &pos, extra));
  EXPECT_EQ(status[0], 0u);
  EXPECT_EQ(status[1], 1u);
  api->RL_Reset();
  EXPECT_EQ(board.stream().Reg(0x218) & 0x3F800000u, 15u << 24);  // 16 pages, wrap off
}

TEST_F(Engine, StreamingEngineFaultsAreConfigurationErrors) {
  board.stream().ErrorSet(0x1000);
  EXPECT_EQ(ErrorOf([&] { api->SD_MassStorageWaitDone(); }).code, 553u);
  board.stream().ErrorSet(0);
  board.stream().BusyForeverSet(true);
  const sim::FirmwareError e = ErrorOf([&] { api->RL_MassStorageSetBRAMAddr(0); });
  EXPECT_EQ(e.code, 553u);
  EXPECT_EQ(e.message, "SM_BUSY\n");
  EXPECT_EQ(ErrorOf([&] { api->SD_MassStorageLoad(2); }).code, 553u);
  board.stream().BusyForeverSet(false);
}

// Older controllers: the driver's other paths.
class AcceleratedEngine : public Engine {
 protected:
  AcceleratedEngine() : Engine({sim::MemoryController::Board::FpgaOnCs3, 3, 0xF110, 3}) {}
};

TEST_F(AcceleratedEngine, LowRevisionKeepsTheSecondBankInThePageRam) {
  const std::vector<u8> a = Pattern(6);
  EXPECT_EQ(Program(30, 1, a, true), 0);  // bank 2: 4,096 bytes into the page RAM
  EXPECT_EQ(board.device(3).PageRead(30, 1), a);
  EXPECT_EQ(board.fpga().Ram(sim::PAGE_RAM + 4096)[17], a[17]);
  board.device(2).FlipOnRead(30, 1, 9, 0x11);
  EXPECT_EQ(Compare(30, 1, a, true), 0x4);
  // Without records, nibble k of the result register is socket k's count.
  EXPECT_EQ(board.fpga().PageReg(sim::SM_BITERR), 0x200u);
  u8 counts[4][4] = {};
  EXPECT_EQ(api->GetBitErrStatus(counts, 2048, 64), 0x200u);
  EXPECT_EQ(ErrorOf([&] { api->CopyData2BRAM(a.data(), false, 4097); }).code, 32u);
}

}  // namespace
