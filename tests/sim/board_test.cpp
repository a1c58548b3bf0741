// The board around the devices: the controller's ports as the bus sees them, the firmware's socket
// states in register 6, and the device file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Board.h"
#include "Firmware.h"
#include "hwbus.h"

namespace {

using sim::NandDevice;

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { board.Install(); }
  sim::Board board;
};

TEST_F(BoardTest, PortsAndRegistersRejectTheWrongWidth) {
  const struct {
    u32 addr;
    int good, bad;
  } rows[] = {{sim::FPGA_GANG_PORT, 2, 1},       {sim::FPGA_GANG_PORT, 2, 4},     {sim::FpgaRegAddr(4), 4, 2},
              {sim::FpgaRegAddr(6), 2, 4},       {sim::FpgaRegAddr(12), 4, 2},    {sim::FPGA_BASE + sim::SM_CTRL, 4, 2},
              {sim::FPGA_BASE + sim::PAGE_RAM, 4, 1}, {sim::MASS_STORAGE_BASE + sim::MS_CTRL, 4, 2}};
  for (const auto& r : rows) {
    EXPECT_NO_THROW(board.bus().Read(r.addr, r.good)) << std::hex << r.addr;
    EXPECT_THROW(board.bus().Read(r.addr, r.bad), sim::BusFault) << std::hex << r.addr;
  }
  EXPECT_THROW(hwbus::Read32(sim::FPGA_BASE + 0x300), sim::BusFault);
}

TEST_F(BoardTest, GangWritesReachActiveSocketsWithChipEnableLow) {
  for (int k = 0; k < 4; ++k) board.device(k).TraceSet(true);
  hwbus::Write16(sim::FpgaRegAddr(6), 0x7000);  // sockets 0, 1, 2 active
  hwbus::Write32(sim::FpgaRegAddr(4), 0x2 | 0x10);  // CE of socket 1 high, CLE high
  hwbus::Write16(sim::FPGA_GANG_PORT, 0xFF);
  const std::vector<sim::NandCycle> reset = {{sim::NandCycle::COMMAND, 0xFF}};
  EXPECT_EQ(board.device(0).Trace(), reset);
  EXPECT_TRUE(board.device(1).Trace().empty());
  EXPECT_EQ(board.device(2).Trace(), reset);
  EXPECT_TRUE(board.device(3).Trace().empty());
}

TEST_F(BoardTest, FirmwareSocketStatesDriveTheActiveMask) {
  sim::Firmware fw;
  fw.SocketStateSet(4, 1);  // socket number 1 = index 3
  fw.SocketStateSet(4, 4);  // socket number 4 = index 0
  EXPECT_EQ(hwbus::Read16(sim::FpgaRegAddr(6)) >> 12, 0x6);
  fw.SocketStateSet(1, 4);
  EXPECT_EQ(hwbus::Read16(sim::FpgaRegAddr(6)) >> 12, 0x7);
}

TEST_F(BoardTest, DeviceFileKeepsPagesOtpMarksAndFaults) {
  std::vector<u8> page(NandDevice::PAGE_BYTES);
  for (size_t i = 0; i < page.size(); ++i) page[i] = u8(i * 7);
  board.device(0).PageWrite(4095, 63, page);
  board.device(2).PageWrite(0, 0, page);
  board.device(3).MarkFactoryBad(100);
  board.device(1).OtpPageWrite(29, page);
  board.device(1).OtpProtectSet(true);
  board.device(1).FailProgramAt(8);
  board.device(1).FailProgramAt(9, 3);
  board.device(1).FailEraseAt(10);
  board.device(2).FlipOnRead(1, 2, 2111, 0x80);
  board.device(3).IdSet({0x2C, 0x00});
  board.device(3).DeadSet(true, 0xFF);
  const std::string path = ::testing::TempDir() + "devices.bin";
  std::string error;
  ASSERT_TRUE(sim::SaveDevices(board, path, &error)) << error;

  sim::Board other;
  other.device(0).PageWrite(1, 1, page);  // replaced by the file's state
  ASSERT_TRUE(sim::LoadDevices(other, path, &error)) << error;
  for (int k = 0; k < 4; ++k) {
    const NandDevice& a = board.device(k);
    const NandDevice& b = other.device(k);
    EXPECT_EQ(a.ProgrammedPages(), b.ProgrammedPages()) << k;
    EXPECT_EQ(a.FactoryBadBlocks(), b.FactoryBadBlocks()) << k;
    EXPECT_EQ(a.ProgramFaults(), b.ProgramFaults()) << k;
    EXPECT_EQ(a.EraseFaults(), b.EraseFaults()) << k;
    EXPECT_EQ(a.ReadFlips(), b.ReadFlips()) << k;
    EXPECT_EQ(a.Id(), b.Id()) << k;
    EXPECT_EQ(a.UniqueId(), b.UniqueId()) << k;
    EXPECT_EQ(a.Dead(), b.Dead()) << k;
    EXPECT_EQ(a.OtpProtected(), b.OtpProtected()) << k;
  }
  EXPECT_EQ(other.device(0).PageRead(4095, 63), page);
  EXPECT_FALSE(other.device(0).PageProgrammed(1, 1));
  EXPECT_EQ(other.device(3).PageRead(100, 0)[NandDevice::MAIN_BYTES], 0x00);
  EXPECT_EQ(other.device(1).OtpPageRead(29), page);
  EXPECT_EQ(other.device(3).DeadValue(), 0xFF);

  // A cut or foreign file is refused, and says why.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const std::string& bad : {bytes.substr(0, bytes.size() - 100), std::string("NOTADEVICEFILE")}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
    EXPECT_FALSE(sim::LoadDevices(other, path, &error));
    EXPECT_FALSE(error.empty());
  }
  std::remove(path.c_str());
  EXPECT_FALSE(sim::LoadDevices(other, path, &error));
}

}  // namespace
