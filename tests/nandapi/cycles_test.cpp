// CPU-driven bus cycles: command, per-socket address and data cycles as the devices see them, and
// the gang compares.
#include <gtest/gtest.h>

#include "DriverFixture.h"
#include "hwbus.h"

namespace {

using sim::NandCycle;

class Cycles : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    Start();
    LegacyPins();
    for (int k = 0; k < 4; ++k) board.device(k).TraceSet(true);
  }
  // A page program on the active sockets: 80h, a different row per socket, data, 10h.
  void ProgramCycles(const u8* data, u32 n) {
    api->PinSet(PIN_CE, PIN_LOW);
    api->SetCLE(true);
    api->DataWriteBuff8(&CMD_PROGRAM, 1);
    api->SetCLE(false);
    for (int cycle = 0; cycle < 5; ++cycle) {
      u16 addr[4];
      for (int k = 0; k < 4; ++k) addr[k] = u16(cycle == 2 ? 0x40 * (k + 1) : 0);  // block k + 1, page 0
      api->AddrWriteSet(addr);
    }
    api->DataWriteBuff8(data, n);
    api->SetCLE(true);
    api->DataWriteBuff8(&CMD_CONFIRM, 1);
    api->SetCLE(false);
  }
  static constexpr u8 CMD_PROGRAM = 0x80, CMD_CONFIRM = 0x10;
};

TEST_F(Cycles, CommandAddressAndDataReachTheChosenSocketsOnly) {
  hwbus::Write16(sim::FpgaRegAddr(6), 0x5000);  // sockets 0 and 2 active
  const u8 data[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02};  // not a multiple of 4: bytewise
  ProgramCycles(data, 6);
  for (int k : {0, 2}) {
    std::vector<NandCycle> want = {{NandCycle::COMMAND, 0x80}};
    for (u8 a : {u8(0), u8(0), u8(0x40 * (k + 1)), u8(0), u8(0)}) want.push_back({NandCycle::ADDRESS, a});
    for (u8 d : data) want.push_back({NandCycle::DATA_IN, d});
    want.push_back({NandCycle::COMMAND, 0x10});
    EXPECT_EQ(board.device(k).Trace(), want) << "socket " << k;
  }
  EXPECT_TRUE(board.device(1).Trace().empty());
  EXPECT_TRUE(board.device(3).Trace().empty());
  // The registers the per-socket cycle used are clear again, register 7 restored.
  for (int i : {0, 1, 2, 3, 7}) EXPECT_EQ(board.fpga().Reg(u32(i)), 0u) << i;
  EXPECT_EQ(board.device(2).PageRead(3, 0)[3], 0xEF);
}

TEST_F(Cycles, ChipEnableHighKeepsASocketOutOfTheCycles) {
  api->PinSet(PIN_CE, PIN_LOW);
  hwbus::Write32(sim::FpgaRegAddr(4), board.fpga().Reg(4) | 0x8);  // socket 3's CE high
  const u8 data[4] = {1, 2, 3, 4};  // word-sized: the same cycles
  api->DataWriteBuff8(data, 4);
  EXPECT_EQ(board.device(0).Trace().size(), 4u);
  EXPECT_TRUE(board.device(3).Trace().empty());
}

TEST_F(Cycles, CompareGivesTheSocketsThatDiffer) {
  std::vector<u8> page = Pattern(1);
  for (int k = 0; k < 4; ++k) board.device(k).PageWrite(5, 1, page);
  board.device(1).FlipOnRead(5, 1, 3, 0x04);
  board.device(3).FlipOnRead(5, 1, 0, 0x01);
  board.device(3).FlipOnRead(5, 1, 2, 0x30);
  auto read = [&] {
    api->PinSet(PIN_CE, PIN_LOW);
    api->SetCLE(true);
    hwbus::Write16(sim::FPGA_GANG_PORT, 0x00);
    api->SetCLE(false);
    const u16 a[4] = {0, 0, 0, 0};
    const u16 r0[4] = {0x41, 0x41, 0x41, 0x41};  // row 0x141: block 5, page 1
    const u16 r1[4] = {0x01, 0x01, 0x01, 0x01};
    api->AddrWriteSet(a);
    api->AddrWriteSet(a);
    api->AddrWriteSet(r0);
    api->AddrWriteSet(r1);
    api->AddrWriteSet(a);
    api->SetCLE(true);
    hwbus::Write16(sim::FPGA_GANG_PORT, 0x30);
    hwbus::Write16(sim::FPGA_GANG_PORT, 0x70);
    api->SetCLE(false);
    for (int i = 0; i < 10; ++i) hwbus::Read16(sim::FPGA_GANG_PORT);
    api->SetCLE(true);
    hwbus::Write16(sim::FPGA_GANG_PORT, 0x00);
    api->SetCLE(false);
  };
  hwbus::Write16(sim::FPGA_CMP_MASK, 0xFF00);
  read();
  EXPECT_EQ(api->DataCompareBuff8(page.data(), 8), 0xA);
  EXPECT_EQ(api->DataCompareBuff8(page.data(), 0), 0);

  // Counting with no bit allowed: socket 1 fails at its one flipped bit; socket 3's first flip
  // (element 0) already fails it.
  read();
  u32 first[4];
  int counts[4];
  EXPECT_EQ(api->DataCompareBuff8(page.data(), 8, 0, first, counts), 0xA);
  EXPECT_EQ(first[1], 3u | 1u << 24);
  EXPECT_EQ(first[3], 0u | 1u << 24);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[3], 1);  // no counting once over the allowance
  EXPECT_EQ(counts[0], 0);

  // Allowing two bits: socket 3 goes over with its third bit at element 2.
  read();
  EXPECT_EQ(api->DataCompareBuff8(page.data(), 8, 2, first, counts), 0x8);
  EXPECT_EQ(first[3], 2u | 3u << 24);
  EXPECT_EQ(counts[1], 1);
}

TEST_F(Cycles, DataPinsAreDrivenOnlyInLegacyMode) {
  api->PinSet(PIN_CE, PIN_LOW);
  api->SetDataPins(0x5A, true);
  EXPECT_EQ(board.device(0).Trace(), (std::vector<NandCycle>{{NandCycle::DATA_IN, 0x5A}}));
  EXPECT_EQ(board.fpga().Reg(4) & 0x40, 0x40u);
  EXPECT_EQ(board.fpga().Reg(8) & 0x40, 0u);
}

}  // namespace
