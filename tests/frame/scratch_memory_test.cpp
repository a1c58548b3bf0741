#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "LM_Phapi.h"

namespace {

class ScratchMemory : public FrameTest {};

uintptr_t Addr(void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST_F(ScratchMemory, BlocksAreFourByteAlignedAndPacked) {
  struct Row {
    u32 size;
    u32 room;  // distance to the next block
  };
  const Row rows[] = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {100, 100}, {101, 104}};
  for (const Row& r : rows) {
    void* a = LM_Phapi::AlignedBufGet(r.size);
    void* b = LM_Phapi::AlignedBufGet(1);
    EXPECT_EQ(Addr(a) % 4, 0u) << "size " << r.size;
    EXPECT_EQ(Addr(b) - Addr(a), r.room) << "size " << r.size;
    LM_Phapi::AlignedBufFree(b);
    LM_Phapi::AlignedBufFree(a);
  }
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

TEST_F(ScratchMemory, ThirteenBlocksLiveAndNoMore) {
  void* blocks[13];
  for (void*& b : blocks) b = LM_Phapi::AlignedBufGet(16);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 13u);
  try {
    LM_Phapi::AlignedBufGet(16);
    FAIL() << "the 14th block was granted";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, EXC_SCRATCH_MEM);
    EXPECT_EQ(e.message, "too many elements allocated");
  }
  EXPECT_EQ(sim::ScratchBlocksInUse(), 13u);
  for (int i = 12; i >= 0; --i) LM_Phapi::AlignedBufFree(blocks[i]);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

TEST_F(ScratchMemory, ExactlyTheWholeBufferFitsOneByteMoreDoesNot) {
  void* all = LM_Phapi::AlignedBufGet(LM_Phapi::SCRATCH_BYTES);
  ASSERT_NE(all, nullptr);
  LM_Phapi::AlignedBufFree(all);

  void* first = LM_Phapi::AlignedBufGet(8);
  try {
    LM_Phapi::AlignedBufGet(LM_Phapi::SCRATCH_BYTES - 8 + 1);
    FAIL() << "one byte past the end was granted";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, EXC_SCRATCH_MEM);
    EXPECT_EQ(e.message, "unable to alloc 131065 bytes");
  }
  ASSERT_NE(LM_Phapi::AlignedBufGet(LM_Phapi::SCRATCH_BYTES - 8), nullptr);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 2u);
  (void)first;
}

TEST_F(ScratchMemory, HugeRequestDoesNotWrapAround) {
  LM_Phapi::AlignedBufGet(64);
  EXPECT_THROW(LM_Phapi::AlignedBufGet(0xFFFFFFFFu), sim::FirmwareError);
  EXPECT_THROW(LM_Phapi::AlignedBufGet(0xFFFFFFFCu), sim::FirmwareError);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 1u);
}

TEST_F(ScratchMemory, OnlyTheMostRecentBlockIsReleased) {
  void* a = LM_Phapi::AlignedBufGet(8);
  void* b = LM_Phapi::AlignedBufGet(8);
  try {
    LM_Phapi::AlignedBufFree(a);
    FAIL() << "a block under the top was released";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, EXC_ASSERT);
  }
  EXPECT_EQ(sim::ScratchBlocksInUse(), 2u);
  LM_Phapi::AlignedBufFree(b);
  LM_Phapi::AlignedBufFree(a);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
  LM_Phapi::AlignedBufFree(a);  // nothing live: nothing happens
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

struct Counted {
  static int live;
  int value;
  explicit Counted(int v) : value(v) { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

TEST_F(ScratchMemory, PlacedObjectsAreDestroyedAndReleased) {
  Counted* c = LM_Phapi::PlaceNew<Counted>(7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->value, 7);
  EXPECT_EQ(Counted::live, 1);
  LM_Phapi::PlaceDelete(c);
  EXPECT_EQ(Counted::live, 0);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

class ScratchMemoryNoFirmware : public FrameTest {
 protected:
  ScratchMemoryNoFirmware() : FrameTest(false) {}
};

TEST_F(ScratchMemoryNoFirmware, FailedPlacementConstructsNothing) {
  for (u32 i = 0; i < LM_Phapi::SCRATCH_MAX_BLOCKS; ++i) LM_Phapi::AlignedBufGet(4);
  // With no firmware registered the error goes to the console and the caller gets null.
  EXPECT_EQ(LM_Phapi::PlaceNew<Counted>(1), nullptr);
  EXPECT_EQ(Counted::live, 0);
  EXPECT_TRUE(console.Contains("too many elements allocated"));
}

}  // namespace
