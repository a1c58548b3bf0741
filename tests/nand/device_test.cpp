// The device control primitives on the simulated board, seen from the devices' side.
#include <gtest/gtest.h>

#include "NandFixture.h"

namespace {

using sim::NandCycle;

// Command and address cycles of a trace (data cycles left out).
std::vector<NandCycle> Control(const std::vector<NandCycle>& trace) {
  // The order of the trace is kept, so a comparison checks the sequence of the cycles as well as
  // their values.
  std::vector<NandCycle> out;
  for (const NandCycle& c : trace)
    if (c.kind == NandCycle::COMMAND || c.kind == NandCycle::ADDRESS) out.push_back(c);
  return out;
}
NandCycle C(u8 v) { return {NandCycle::COMMAND, v}; }
NandCycle A(u8 v) { return {NandCycle::ADDRESS, v}; }

}  // namespace

class DeviceTest : public NandAlgTest {
 protected:
  // Tracing starts after Init, so a trace holds only what the test itself causes; the exact
  // comparisons and the empty-trace check rely on that.
  void SetUp() override {
    NandAlgTest::SetUp();
    Init();
    alg->ChipEnable(false);
    for (int k = 0; k < 4; ++k) board.device(k).TraceSet(true);
  }
};

TEST_F(DeviceTest, PageReadSendsTwoColumnAndThreeRowCycles) {
  // Block 5, page 3, column 2048 (the spare area): row 5 * 64 + 3 = 0x143.
  u32 phys[4] = {5, 5, 5, 5};
  ASSERT_EQ(alg->PageReadCmd(5, phys, 3, 2048, true), 0);
  // The column goes out low byte first, 2048 = 0x0800 as 00h 08h, then the row 0x000143 as 43h 01h
  // 00h. A status read (70h) stands on both sides of the command, and the last 00h turns the
  // output back from status to page data.
  const std::vector<NandCycle> want = {C(0x70), C(0x00), A(0x00), A(0x08), A(0x43), A(0x01), A(0x00),
                                       C(0x30), C(0x70), C(0x00)};
  EXPECT_EQ(Control(board.device(0).Trace()), want);

  // Each socket gets its own block in the same address cycle.
  for (int k = 0; k < 4; ++k) board.device(k).TraceClear();
  u32 blocks[4] = {1, 2, 3, 4095};
  ASSERT_EQ(alg->BlkAddSet(0x60, false, 9, blocks, 0, 10, true), 0);
  // Row cycles only, no column: block 4095 gives 4095 * 64 = 0x3FFC0, sent as C0h FFh 03h, and
  // block 1 gives 0x40. The differing bytes show that socket k is addressed from blocks[k].
  EXPECT_EQ(Control(board.device(3).Trace()), (std::vector<NandCycle>{C(0x70), C(0x60), A(0xC0), A(0xFF), A(0x03)}));
  EXPECT_EQ(Control(board.device(0).Trace()), (std::vector<NandCycle>{C(0x70), C(0x60), A(0x40), A(0x00), A(0x00)}));
}

TEST_F(DeviceTest, BusyWaitAndMisCompareEdges) {
  EXPECT_EQ(alg->BusyWait(0, AlgorithmTypes::PROGRAM, 0, true), 0);
  EXPECT_TRUE(board.device(0).Trace().empty()) << "no status command for a count of 0";

  fw.miscompare_answer = true;
  // The firmware would answer true here, so the false comes from the empty mask alone, and the
  // firmware is not even asked.
  EXPECT_FALSE(alg->MisCompare(AlgorithmTypes::PROGRAM, 0, 0x5003, 0)) << "an empty mask is no reason to go on";
  EXPECT_TRUE(fw.miscompares.empty());

  // A device that stays busy is reported with the operation and address asked for.
  board.device(2).BusyForeverSet(true);
  u32 phys[4] = {5, 5, 5, 5};
  fw.miscompare_answer = false;
  EXPECT_EQ(alg->PageReadCmd(5, phys, 3, 0, false), 2);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  // Bit 2 stands for device index 2, the only busy one. The address packs block and page as block
  // << 12 | page, here 0x5003.
  EXPECT_EQ(fw.miscompares[0].mask, 0x04);
  EXPECT_EQ(fw.miscompares[0].address, 5u << 12 | 3);
  AlgorithmTypes::DEV_OP_E op;
  u64 address;
  // The failure is also kept per socket and can be asked for after the call has ended.
  LM_Phapi::SocketFailStatusGet(2, &op, &address);
  EXPECT_EQ(op, AlgorithmTypes::READ);
  EXPECT_EQ(address, 5u << 12 | 3);
}

TEST_F(DeviceTest, ChipEccPerSocketAndCached) {
  alg->SetChipECC(0x05);
  EXPECT_TRUE(board.device(0).EccEnabled());
  EXPECT_FALSE(board.device(1).EccEnabled());
  EXPECT_TRUE(board.device(2).EccEnabled());
  EXPECT_FALSE(board.device(3).EccEnabled());
  // The trace length serves as the measure: a repeated mask must add no cycle at all, while the
  // change to 0 below must still reach the devices.
  const size_t cycles = board.device(0).Trace().size();
  alg->SetChipECC(0x05);
  EXPECT_EQ(board.device(0).Trace().size(), cycles) << "the same state is not sent again";
  alg->SetChipECC(0);
  EXPECT_FALSE(board.device(2).EccEnabled());
}

TEST_F(DeviceTest, SetDutsStateLeavesFirmwareDisabledSocketsOut) {
  fw.SocketStateSet(4, 2);  // the firmware takes socket number 2 (index 2) out
  EXPECT_TRUE(alg->SetDutsState(0x01));
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0x01);
  EXPECT_TRUE(alg->SetDutsState(0xFF));
  // 0xFF is cut to the four sockets and loses bit 2: 0x0F & ~0x04 = 0x0B. The mask 0x01 set before
  // does not limit the new one.
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0x0B);
  EXPECT_FALSE(alg->SetDutsState(0x04)) << "no socket of the mask is active";
}

struct DutlifeCase {
  const char* name;
  BadBlockMgr::DATA_MODE_E mode;
  u8 present;  // bit k: socket k has a data pointer
  // Bit k: socket index k is enabled in the firmware.
  u8 active;
  u8 want;
};

class DutlifeTest : public DeviceTest, public ::testing::WithParamInterface<DutlifeCase> {};

TEST_P(DutlifeTest, SocketsThatReceiveData) {
  const DutlifeCase& c = GetParam();
  // Socket numbers run against the indexes: index 0 is number 4, index 3 is number 1. State 1
  // enables a socket, state 4 takes it out.
  for (u32 k = 0; k < 4; ++k) fw.SocketStateSet((c.active >> k) & 1 ? 1 : 4, 4 - k);
  // The buffer is never filled, since the result depends on which pointers are null and not on the
  // bytes behind them.
  u8 page[4];
  u8* data[4];
  for (u32 k = 0; k < 4; ++k) data[k] = (c.present >> k) & 1 ? page : nullptr;
  EXPECT_EQ(alg->CheckDutlife(c.mode, data), c.want);
}

// In image mode the pointer of index 0 decides alone: 0x1 gives 0xFF, 0xE gives 0. In scheme mode
// four pointers give 0xFF, even with two sockets idle, and a partial set gives its own mask.
INSTANTIATE_TEST_SUITE_P(
    Modes, DutlifeTest,
    ::testing::Values(DutlifeCase{"ImageWithData", BadBlockMgr::DATA_MODE_IMAGE, 0x1, 0xF, 0xFF},
                      DutlifeCase{"ImageWithout", BadBlockMgr::DATA_MODE_IMAGE, 0xE, 0xF, 0},
                      DutlifeCase{"SchemeAll", BadBlockMgr::DATA_MODE_SCHEME, 0xF, 0x3, 0xFF},
                      DutlifeCase{"SchemeNone", BadBlockMgr::DATA_MODE_SCHEME, 0, 0xF, 0},
                      DutlifeCase{"SchemeSome", BadBlockMgr::DATA_MODE_SCHEME, 0x5, 0xF, 0x05},
                      // The socket without data is idle: still only the sockets that have data.
                      DutlifeCase{"SchemeNullOnIdleSocket", BadBlockMgr::DATA_MODE_SCHEME, 0x7, 0x7, 0x07}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, BlockBeyondTheDeviceIsAnInternalError) {
  EXPECT_FALSE(alg->IsBlockBad(0, 4095));
  try {
    // The part has 4096 blocks, so 4095 above is the last valid number and 4096 the first one
    // refused.
    alg->IsBlockBad(0, 4096);
    FAIL() << "no error";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, 32u);
    EXPECT_EQ(e.message, "assert failed: nBlockNum<m_DevBlocks");
  }
}
