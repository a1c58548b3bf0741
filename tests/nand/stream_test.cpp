// Rapidline streaming: the FPGA programs and compares pages straight from the firmware's image
// stream; failures go through the socket records, a stop fails the pass also after a seek, and an
// abort ends it with 1.
#include <gtest/gtest.h>

#include "JobFixture.h"

namespace {

constexpr u32 IMAGE_BLOCKS = 3;

class StreamTest : public NandJobTest {
 protected:
  void SetUp() override {
    NandJobTest::SetUp();
    board.StreamConnect(fw);
    board.device(1).MarkFactoryBad(1);  // the skip scheme moves socket index 1's blocks up by one
    ImageSet(ImageMake(IMAGE_BLOCKS, 21), IMAGE_BLOCKS);
    Init();
    ASSERT_EQ(PowerUp(), ALG_OK);
  }
  int Streamed(u32 op) {
    fw.SetDevOp(op);
    ImagePageInfo info = ImageInfo();
    info.img_source = IMG_SOURCE_STREAM;
    return op == OP_PROGRAM ? alg->Program(info) : alg->Verify(info);
  }
};

TEST_F(StreamTest, ProgramAndVerifyFromTheStream) {
  ASSERT_EQ(Streamed(OP_PROGRAM), ALG_OK);
  for (int k = 0; k < 4; ++k)
    for (u32 b = 0; b < IMAGE_BLOCKS; ++b) EXPECT_TRUE(DeviceHolds(k, PhysGet(k, b), b)) << k << " " << b;
  // The second pass starts where the first did; the stream moved on and is taken back.
  EXPECT_EQ(board.stream().Position(), u64(IMAGE_BLOCKS) * BLOCK_BYTES - 8192);
  ASSERT_EQ(Streamed(OP_VERIFY), ALG_OK);
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
}

TEST_F(StreamTest, StopAfterASeekFailsThePassAndIsRecorded) {
  ASSERT_EQ(Program(), ALG_OK);  // on the state machine, so that the verify seeks
  board.device(3).FlipBitsOnRead(1, 2, 3);
  fw.miscompare_answer = false;
  EXPECT_EQ(Streamed(OP_VERIFY), ALG_VERIFY_FAIL);
  ExpectOneFailure(fw, AlgorithmTypes::VERIFY, 0x8, 1u << 12 | 2);
  AlgorithmTypes::DEV_OP_E op;
  u64 address = 0;
  LM_Phapi::SocketFailStatusGet(3, &op, &address);
  EXPECT_EQ(op, AlgorithmTypes::VERIFY);
  EXPECT_EQ(address, u64(1u << 12 | 2));
  // The rest of the job still passed through the stream.
  EXPECT_EQ(board.stream().Position(), u64(IMAGE_BLOCKS) * BLOCK_BYTES - 8192);
}

TEST_F(StreamTest, AbortEndsThePassWithOne) {
  fw.AbortAfter(0);
  EXPECT_EQ(Streamed(OP_PROGRAM), ALG_ABORTED);
  EXPECT_FALSE(board.device(0).PageProgrammed(0, 0));
}

}  // namespace
