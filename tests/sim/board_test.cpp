// The board around the devices: the controller's ports as the bus sees them, the firmware's socket
// states in register 6, and the device file.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "Board.h"
#include "Firmware.h"
#include "PopulatedBoard.h"
#include "hwbus.h"

namespace {

using sim::NandDevice;

class BoardTest : public ::testing::Test {
 protected:
  // The hwbus calls in the tests carry no board argument; installing this one is what makes them
  // reach it.
  void SetUp() override { board.Install(); }
  sim::Board board;
};

// Widths are in bytes. The gang port and register 6 take 2, the other rows 4, and a read of
// another width must fault instead of returning part of the value.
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
  // Chip enables are the low four bits and active low, so bit 1 takes socket 1 out although it is
  // active. Socket 3 is the opposite case: its enable is low, but register 6 leaves it inactive.
  // CLE high turns the write into a command, and FFh is the NAND reset.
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
  // The state comes first, then the socket number, where number n is index 4 - n. State 4 clears
  // the bits of index 3 and index 0, leaving 0x6, and state 1 sets bit 0 again for 0x7.
  fw.SocketStateSet(4, 1);  // socket number 1 = index 3
  fw.SocketStateSet(4, 4);  // socket number 4 = index 0
  EXPECT_EQ(hwbus::Read16(sim::FpgaRegAddr(6)) >> 12, 0x6);
  fw.SocketStateSet(1, 4);
  EXPECT_EQ(hwbus::Read16(sim::FpgaRegAddr(6)) >> 12, 0x7);
}

TEST_F(BoardTest, DeviceFileKeepsPagesOtpMarksAndFaults) {
  const std::vector<u8> page = Populate(board);
  const std::string path = ::testing::TempDir() + "devices.bin";
  std::string error;
  ASSERT_TRUE(sim::SaveDevices(board, path, &error)) << error;

  sim::Board other;
  // The page is written before the load to show that loading replaces a device's content and does
  // not merge with it.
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
  // The factory mark is the first spare byte of the block's page 0. Device 3 is also dead with
  // value FF, yet PageRead still gives the stored 00.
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

// The page state machine's compare against a count, byte by byte, of the bits that differ under
// the data mask: the compare-fail mask, each socket's count and the bit-error records.
TEST_F(BoardTest, MachineCompareCountsTheBitsThatDiffer) {
  sim::FpgaController& fpga = board.fpga();
  const u32 block = 2, page = 5, row = NandDevice::Row(block, page);
  std::vector<u8> data(NandDevice::PAGE_BYTES);
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; ++i) data[i] = u8(i * 29 + 7);
  for (int k = 0; k < 4; ++k) board.device(k).PageWrite(block, page, data);
  // The RAM holds the data as programmed, so the only differences come from the flips applied when
  // a device is read.
  std::memcpy(fpga.Ram(sim::RL_PAGE_RAM), data.data(), data.size());
  // Two column bytes, then the row with its low byte first: block 2, page 5 is row 2 * 64 + 5 =
  // 133, or 0x85.
  const u32 addr[5] = {0, 0, row & 0xFF, (row >> 8) & 0xFF, row >> 16};
  // The multiplication copies the byte to all four lanes, one for each socket, so 0x85 becomes
  // 0x85858585.
  for (u32 i = 0; i < 5; ++i) fpga.Write(sim::ADDR_RAM + 4 * i, addr[i] * 0x01010101u, 4);
  fpga.Write(sim::FpgaRegAddr(4) - sim::FPGA_BASE, 0, 4);  // every chip enable low
  // Five address bytes and the 30h read confirm, 8-bit bus.
  fpga.Write(sim::SM_CONFIG, 5 | sim::FpgaController::CFG_TWO_BYTE_READ, 4);
  fpga.Write(sim::SM_START_ADDR, 0, 4);

  using Flip = std::tuple<int, u32, u8>;  // socket, byte, bits
  const struct {
    const char* name;
    u32 bytes;
    u8 mask;
    std::vector<Flip> flips;
  } rows[] = {
      {"no flips", 2112, 0xFF, {}},
      {"one bit", 2112, 0xFF, {{1, 0, 0x01}}},
      {"bytes of one word, two sockets", 2112, 0xFF, {{0, 700, 0x0F}, {0, 703, 0x80}, {3, 2111, 0x81}, {3, 8, 0x02}}},
      {"bits outside the data mask", 2112, 0x0F, {{2, 40, 0xF1}, {2, 41, 0xF0}}},
      {"a count short of whole words", 2109, 0xFF, {{2, 2108, 0x10}, {2, 2110, 0x01}, {1, 2101, 0x03}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Without this, the flips of earlier rows would still be applied and add to the counts.
    for (int k = 0; k < 4; ++k) board.device(k).FaultsClear();
    u32 errors[4] = {};
    std::vector<std::array<u32, 4>> nibbles(r.bytes);
    for (const auto& [k, byte, bits] : r.flips) {
      board.device(k).FlipOnRead(block, page, byte, bits);
      // The flip is on the device but past the compare's end: a count of 2,109 covers bytes 0 to
      // 2108, so byte 2110 must not show up.
      if (byte >= r.bytes) continue;
      // Only bits under the mask count: 0xF1 under 0x0F gives one, 0xF0 none.
      const u32 e = u32(__builtin_popcount(bits & r.mask));
      errors[k] += e;
      nibbles[byte][size_t(k)] += e;
    }
    fpga.Write(sim::SM_COUNT, r.bytes, 4);
    fpga.Write(sim::SM_SWITCH_DATA, r.mask, 4);
    // Count and mask have to be set first, as this write starts the compare. Its results are read
    // right after it, with no wait.
    fpga.Write(sim::SM_CTRL, sim::FpgaController::CTRL_START_COMPARE_A, 4);

    u32 fails = 0, counts = 0;
    for (u32 k = 0; k < 4; ++k) {
      fails |= (errors[k] ? 1u : 0u) << k;
      // Eight bits for each socket. In the third row socket 0 has 4 + 1 errors and socket 3 has 2
      // + 1, so the counts are 0x03000005 and the fail mask 0x9.
      counts |= errors[k] << (8 * k);
    }
    EXPECT_EQ(fpga.PageReg(sim::SM_COMP_Q), fails);
    EXPECT_EQ(fpga.PageReg(sim::SM_BITERR), counts);
    const u8* rec = fpga.Ram(sim::ERRBIT_RECORDS);
    u32 n = 0;
    for (u32 i = 0; i < r.bytes; ++i) {
      const auto& g = nibbles[i];
      if (!(g[0] | g[1] | g[2] | g[3])) continue;
      // A record has the byte's offset in the upper half and a four-bit count for each socket,
      // socket 3 highest. Byte 2111 with flip 0x81 in socket 3 gives 0x083F2000, stored high byte
      // first. Bytes without a difference get no record, so n advances only on a match of the two
      // lists, in byte order.
      const u32 want = i << 16 | g[3] << 12 | g[2] << 8 | g[1] << 4 | g[0];
      const u32 got = u32(rec[4 * n]) << 24 | u32(rec[4 * n + 1]) << 16 | u32(rec[4 * n + 2]) << 8 | rec[4 * n + 3];
      EXPECT_EQ(got, want) << "record " << n;
      ++n;
    }
  }
}

}  // namespace
