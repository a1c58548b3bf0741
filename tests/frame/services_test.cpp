#include <gtest/gtest.h>

#include "AddressMap.h"
#include "FrameFixture.h"
#include "LM_Phapi.h"
#include "hwbus.h"

namespace {

using Board = sim::MemoryController::Board;

struct BoardRow {
  Board board;
  u32 wait_states;
  LM_Phapi::BOARD_TYPE_E expected;
};

class BoardRecognition : public FrameTest, public ::testing::WithParamInterface<BoardRow> {
 protected:
  BoardRecognition() : FrameTest(false, {GetParam().board, GetParam().wait_states}) {}
};

TEST_P(BoardRecognition, FindsTheFpgaChipSelectAndItsWaitStates) {
  const BoardRow& row = GetParam();
  if (row.expected == LM_Phapi::BOARD_UNKNOWN) {
    try {
      LM_Phapi::LMRegisterAPI(&fw);
      FAIL() << "no error for an unknown board";
    } catch (const sim::FirmwareError& e) {
      EXPECT_EQ(e.code, EXC_BOARD_TYPE);
      EXPECT_EQ(e.message, "unable to determine Controller Board type");
    }
    EXPECT_EQ(LM_Phapi::m_initialized, 0);
    return;
  }
  LM_Phapi::LMRegisterAPI(&fw);
  EXPECT_EQ(LM_Phapi::m_initialized, 1);
  EXPECT_EQ(sim::BoardType(), row.expected);
  EXPECT_EQ(sim::SavedWaitStates(), row.wait_states);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRecognition,
                         ::testing::Values(BoardRow{Board::FpgaOnCs3, 3, LM_Phapi::BOARD_FPGA_CS3},
                                           BoardRow{Board::FpgaOnCs0, 5, LM_Phapi::BOARD_FPGA_CS0},
                                           BoardRow{Board::None, 0, LM_Phapi::BOARD_UNKNOWN}));

class Services : public FrameTest {};

TEST_F(Services, WaitStatesGoIntoTheFpgaOptionRegister) {
  using MC = sim::MemoryController;
  LM_Phapi::SetFPGAAccessWS(7);
  EXPECT_EQ((board.memory_controller().Reg(MC::OR3) >> 4) & 0xF, 7u);
  LM_Phapi::SetFPGAAccessWS(-1);
  EXPECT_EQ((board.memory_controller().Reg(MC::OR3) >> 4) & 0xF, 3u);
  for (int bad : {16, -2, 100}) {
    try {
      LM_Phapi::SetFPGAAccessWS(bad);
      FAIL() << "wait states " << bad << " accepted";
    } catch (const sim::FirmwareError& e) {
      EXPECT_EQ(e.code, EXC_ARG_RANGE) << bad;
    }
  }
  EXPECT_EQ((board.memory_controller().Reg(MC::OR3) >> 4) & 0xF, 3u);
}

TEST_F(Services, OptionRegisterPatchBitIsCleared) {
  using MC = sim::MemoryController;
  hwbus::Write32(sim::IMMR_BASE + MC::OR3, board.memory_controller().Reg(MC::OR3) | 0x8000);
  LM_Phapi::SetFPGAAccessWS(2);
  EXPECT_EQ(board.memory_controller().Reg(MC::OR3) & 0x8000, 0u);
  EXPECT_TRUE(console.Contains("LM_Phapi::SetFPGAAccessWS: patching mem controller setup"));
}

TEST_F(Services, SocketFailRecordsFollowTheMask) {
  LM_Phapi::SocketFailStatusSet(AlgorithmTypes::PROGRAM, 0x5, (u64(100) << 12) | 7);
  const struct {
    int dut;
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
  } rows[] = {{0, AlgorithmTypes::PROGRAM, (100u << 12) | 7},
              {1, AlgorithmTypes::NO_OP, 0},
              {2, AlgorithmTypes::PROGRAM, (100u << 12) | 7},
              {3, AlgorithmTypes::NO_OP, 0}};
  for (const auto& r : rows) {
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
    LM_Phapi::SocketFailStatusGet(r.dut, &op, &address);
    EXPECT_EQ(op, r.op) << "socket index " << r.dut;
    EXPECT_EQ(address, r.address) << "socket index " << r.dut;
  }
  LM_Phapi::SocketFailStatusClear();
  AlgorithmTypes::DEV_OP_E op;
  u64 address;
  LM_Phapi::SocketFailStatusGet(2, &op, &address);
  EXPECT_EQ(op, AlgorithmTypes::NO_OP);
}

TEST_F(Services, SocketFailRecordIndexIsChecked) {
  AlgorithmTypes::DEV_OP_E op;
  u64 address;
  const struct {
    int dut;
    const char* message;
  } rows[] = {{-1, "assert failed: nDUT>=0"}, {4, "assert failed: nDUT<MAX_SOCKET_NUM"}};
  for (const auto& r : rows) {
    try {
      LM_Phapi::SocketFailStatusGet(r.dut, &op, &address);
      FAIL() << r.dut;
    } catch (const sim::FirmwareError& e) {
      EXPECT_EQ(e.code, EXC_ASSERT);
      EXPECT_EQ(e.message, r.message);
    }
  }
}

TEST_F(Services, ActiveSocketsComeFromTheSocketControlRegister) {
  hwbus::Write16(sim::FpgaRegAddr(6), 0xA000);  // sockets 1 and 3 (indexes)
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0xA);
  EXPECT_EQ(LM_Phapi::ActiveSocketMaskGet(), 0x5);
  LM_Phapi::SetSingleSktMode(3);
  EXPECT_EQ(hwbus::Read16(sim::FpgaRegAddr(6)), 0x4200);
  u16 dut = 0;
  EXPECT_TRUE(LM_Phapi::ActiveReadDUTGet(&dut));
  EXPECT_EQ(dut, 3);
  LM_Phapi::SetGangSktMode(0xF);
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0xF);
  EXPECT_THROW(LM_Phapi::SetGangSktMode(16), sim::FirmwareError);
  EXPECT_THROW(LM_Phapi::SetSingleSktMode(5), sim::FirmwareError);
}

TEST_F(Services, ErrorsReachTheFirmwareWithCodeLineFileAndMessage) {
  try {
    ExcErrorMsg(EXC_CONFIG, 123, "scheme.cpp", "Missing parameter: x");
    FAIL();
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.line, 123);
    EXPECT_EQ(e.file, "scheme.cpp");
    EXPECT_EQ(e.message, "Missing parameter: x");
  }
}

TEST_F(Services, ErrorsDuringTeardownGoToTheConsole) {
  LM_Phapi::TeardownScope teardown;
  EXPECT_NO_THROW(ExcErrorMsg(EXC_ASSERT, 9, "x.cpp", "assert failed: y"));
  EXPECT_TRUE(console.Contains("Error at x.cpp line 9: assert failed: y"));
  EXPECT_EQ(fw.errors.size(), 0u);
}

TEST_F(Services, InitialisationCallbacksRunInOrderAndAreLimited) {
  static std::vector<int> order;
  order.clear();
  sim::ModuleStateReset();
  LM_Phapi::InitCallbackSet([] { order.push_back(0); });
  LM_Phapi::InitCallbackSet([] { order.push_back(1); });
  for (int i = 2; i < 11; ++i) LM_Phapi::InitCallbackSet([] { order.push_back(9); });
  EXPECT_TRUE(console.Contains("LM_Phapi::InitCallbackSet: Max exceeded"));
  LM_Phapi::LMRegisterAPI(&fw);
  ASSERT_EQ(order.size(), 10u);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 1);
  EXPECT_TRUE(console.Contains("LM_Phapi: InitializeCallBack_9"));
}

class ServicesNoFirmware : public FrameTest {
 protected:
  ServicesNoFirmware() : FrameTest(false) {}
};

TEST_F(ServicesNoFirmware, NullRegistrationAndEarlyErrorsAreHarmless) {
  LM_Phapi::LMRegisterAPI(nullptr);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
  EXPECT_EQ(LM_Phapi::m_initialized, 0);
  EXPECT_NO_THROW(ExcErrorMsg(EXC_CONFIG, 5, "a.cpp", nullptr));
  EXPECT_TRUE(console.Contains("Error at a.cpp line 5\n"));
  EXPECT_EQ(SysEvtChk(), 0u);
}

}  // namespace
