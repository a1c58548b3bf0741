// Socket failures in the jobs: a program failure fails only its socket with operation 3 and its own
// page's address (also when the next page leaves that socket out, and for the job's last page),
// erase failures count on blocks other sockets sit out, FillBadBlock's erase status is read, an
// abort ends every job with 1, and free pages are those of the image being programmed.
#include <gtest/gtest.h>

#include <functional>

#include "JobFixture.h"
#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"

namespace {

constexpr u32 IMAGE_BLOCKS = 4;

struct ProgramFailCase {
  const char* name;
  bool cpu;        // the CPU-driven engine instead of the state machine
  u32 block, page;  // the page that fails on socket index 1
  bool narrowed;    // the next page comes in scheme mode without socket index 1
  bool answer;      // the firmware's answer to the failure
  int result;
};

class ProgramFailTest : public NandJobTest, public ::testing::WithParamInterface<ProgramFailCase> {};

TEST_P(ProgramFailTest, OnlyTheFailingSocketFailsAtItsPage) {
  const ProgramFailCase& c = GetParam();
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  if (c.cpu) _parms.reserved4 |= 0x4;
  if (c.narrowed) {
    RecordingScheme::scheme_page_block = int(c.block);
    RecordingScheme::scheme_page_page = int(c.page + 1);
    RecordingScheme::scheme_page_null = 1;
  }
  board.device(1).FailProgramAt(c.block, int(c.page));
  fw.miscompare_answer = c.answer;
  ImageSet(ImageMake(IMAGE_BLOCKS, 7), IMAGE_BLOCKS);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  EXPECT_EQ(Program(), c.result);

  ExpectOneFailure(fw, AlgorithmTypes::PROGRAM, 0x2, c.block << 12 | c.page);
  for (int k = 0; k < 4; ++k) {
    AlgorithmTypes::DEV_OP_E op;
    u64 address = 0;
    LM_Phapi::SocketFailStatusGet(k, &op, &address);
    if (k == 1) {
      EXPECT_EQ(op, AlgorithmTypes::PROGRAM);
      EXPECT_EQ(address, u64(c.block << 12 | c.page));
    } else {
      EXPECT_EQ(op, AlgorithmTypes::NO_OP) << "socket index " << k;
      if (c.answer) {
        EXPECT_TRUE(DeviceHolds(k, IMAGE_BLOCKS - 1, IMAGE_BLOCKS - 1)) << "socket index " << k;
      }
    }
  }
  if (c.narrowed) {
    EXPECT_FALSE(board.device(1).PageProgrammed(c.block, c.page + 1)) << "left out of the next page";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ProgramFailTest,
    ::testing::Values(ProgramFailCase{"StateMachine", false, 2, 5, false, true, ALG_OK},
                      ProgramFailCase{"Cpu", true, 2, 5, false, true, ALG_OK},
                      ProgramFailCase{"StateMachineNextPageNarrowed", false, 2, 5, true, true, ALG_OK},
                      ProgramFailCase{"CpuNextPageNarrowed", true, 2, 5, true, true, ALG_OK},
                      ProgramFailCase{"StateMachineLastPage", false, IMAGE_BLOCKS - 1, 63, false, true, ALG_OK},
                      ProgramFailCase{"CpuLastPage", true, IMAGE_BLOCKS - 1, 63, false, true, ALG_OK},
                      ProgramFailCase{"StateMachineStop", false, 1, 0, false, false, ALG_PROGRAM_FAIL},
                      ProgramFailCase{"CpuStop", true, 1, 0, false, false, ALG_PROGRAM_FAIL}),
    [](const ::testing::TestParamInfo<ProgramFailCase>& i) { return std::string(i.param.name); });

TEST_F(NandJobTest, EraseFailureCountsOnABlockAnotherSocketSitsOut) {
  board.device(0).MarkFactoryBad(4);
  board.device(1).FailEraseAt(4);
  fw.miscompare_answer = false;
  ImageSet(ImageMake(1, 1), 8);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  EXPECT_EQ(Erase(), ALG_ERASE_FAIL);
  ExpectOneFailure(fw, AlgorithmTypes::ERASE, 0x2, 4u << 12);
  EXPECT_EQ(board.device(0).PageRead(4, 0)[2048], 0x00) << "the bad block kept its mark";
  for (u32 n = 1; n <= 4; ++n) EXPECT_EQ(fw.SocketStateGet(n), 1u) << "socket " << n << " enabled again";
}

TEST_F(NandJobTest, FillBadBlockReadsEachSocketsEraseStatus) {
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  fw.SetValue("Fill bad block with zero", 1);
  RecordingScheme::erase_before_fill = 1;
  board.device(2).MarkFactoryBad(3);
  board.device(2).FailEraseAt(3);
  ImageSet(ImageMake(1, 2), 1);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  EXPECT_EQ(Program(), ALG_OK);
  ExpectOneFailure(fw, AlgorithmTypes::ERASE, 0x4, 3u << 12);
  EXPECT_EQ(board.device(2).PageRead(3, 1)[0], 0x00) << "the block is filled all the same";
}

TEST_F(NandJobTest, AbortEndsEveryJobWithOne) {
  ImageSet(ImageMake(2, 3), 2);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  std::vector<u8> read;
  const struct {
    const char* job;
    std::function<int()> run;
  } jobs[] = {{"erase", [&] { return Erase(); }},     {"blank check", [&] { return BlankCheck(); }},
              {"program", [&] { return Program(); }}, {"verify", [&] { return Verify(); }},
              {"read", [&] { return Read(&read); }}};
  for (const auto& j : jobs) {
    fw.AbortAfter(0);
    EXPECT_EQ(j.run(), ALG_ABORTED) << j.job;
  }
  fw.AbortAfter(-1);
  EXPECT_FALSE(board.device(0).PageProgrammed(0, 0)) << "nothing was programmed";
}

TEST_F(NandJobTest, FreePagesAreThoseOfTheImageBeingProgrammed) {
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  fw.SetValue("Skip Free Pages", 1);
  std::vector<u8> image = ImageMake(1, 4);
  std::fill(image.begin() + 3 * PAGE_BYTES, image.begin() + 4 * PAGE_BYTES, 0xFF);
  ImageSet(image, 1);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  ASSERT_EQ(Program(), ALG_OK);
  EXPECT_FALSE(board.device(0).PageProgrammed(0, 3)) << "the free page is skipped";
  EXPECT_TRUE(DeviceHolds(0, 0, 0));

  // The next image has data in that page: it is programmed.
  ASSERT_EQ(Erase(), ALG_OK);
  ImageSet(ImageMake(1, 5), 1);
  ASSERT_EQ(Program(), ALG_OK);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(DeviceHolds(k, 0, 0)) << "socket index " << k;
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
}

}  // namespace
