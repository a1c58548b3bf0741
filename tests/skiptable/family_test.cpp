// What the nine schemes share: their names, classes and debug texts, host memory kept across a
// second Initialize and given back once, and room in the scratch memory beside the algorithm and
// the controller driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_Block0Only.h"
#include "BBMgr_MODE4.h"
#include "BBMgr_MODE5.h"
#include "BBMgr_MTK_MTD_MP.h"
#include "BBMgr_OndraySkipType.h"
#include "BBMgr_QuillMP.h"
#include "BBMgr_ReadBack.h"
#include "BBMgr_Skip_BBT.h"
#include "BBMgr_Skip_Tessaly.h"
#include "lm_alg.h"
#include "NANDAPI.h"
#include "SkipTableFixture.h"
#include "StdNand_MT29FOTP.h"

namespace {

struct SchemeRow {
  u32 id;
  const char* name;
  const char* construct;  // debug text of the constructor, or null
  const char* dtor;
  bool skip_class;
  u32 bytes;  // sizeof the class
};

const SchemeRow SCHEMES[] = {
    {53, "Brisco Mode4 style", nullptr, "BBMgr_MODE4: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n", true,
     sizeof(BBMgr_MODE4)},
    {72, "Brisco Mode5 style", nullptr, "BBMgr_MODE5: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n", true,
     sizeof(BBMgr_MODE5)},
    {39, "Skip Tessaly", nullptr, "BBMgr_Skip_Tessaly: dtor\nBadBlockMgr: dtor\n", false, sizeof(BBMgr_Skip_Tessaly)},
    {93, "Quill MultiPartition", "BBMgr_QuillMP: contruct\n", "BBMgr_QuillMP: dtor\nBadBlockMgr: dtor\n", false,
     sizeof(BBMgr_QuillMP)},
    {140, "BBM_ReadBack", nullptr, "BBMgr_ReadBack: dtor\nBadBlockMgr: dtor\n", false, sizeof(BBMgr_ReadBack)},
    {203, "Mixed style Multiple Partition", "BBMgr_OndraySkipType: construct\n",
     "BBMgr_OndraySkipType: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n", true, sizeof(BBMgr_OndraySkipType)},
    {209, "Block 0 Only", "BBMgr_Block0OnlyType: construct\n",
     "BBMgr_Block0OnlyType: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n", true, sizeof(BBMgr_Block0OnlyType)},
    {213, "MTK_MTD_MP", "BBMgr_MTK_MTD_MP: ctor\n", "BBMgr_MTK_MTD_MP: dtor\nBadBlockMgr: dtor\n", false,
     sizeof(BBMgr_MTK_MTD_MP)},
    // The scheme's own destructor text is the skip scheme's.
    {247, "Skip BBT", nullptr, "BBMgr_Skip: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n", true, sizeof(BBMgr_Skip_BBT)},
};

class SkipTableFamily : public SkipTableTest {
 protected:
  void SetUp() override {
    SkipTableTest::SetUp();
    fw.SetValue("QLP: BootCode Parition MaxBB", 4);
    fw.SetValue("QLP: Tokens Parition MaxBB", 4);
    fw.SetValue("QLP: Tokens Parition Physical Block starts", 16);
    fw.SetValue("QLP: OS Image Parition Physical Block starts", 24);
    fw.SetValue("Partition 0 Physical Start", 0);
    fw.SetValue("Partition 0 Data Size", 0x100000);
  }
};

TEST_F(SkipTableFamily, NamesClassesAndDebugTexts) {
  for (const SchemeRow& row : SCHEMES) {
    fw.ClearEventLog();
    console.Clear();
    Start(row.id);
    EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + row.name);
    EXPECT_EQ(console.Contains(row.construct ? row.construct : ": construct"), row.construct != nullptr) << row.id;
    EXPECT_EQ(dynamic_cast<BBMgr_Skip*>(scheme) != nullptr, row.skip_class) << row.id;
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), row.dtor) << row.id;
  }
}

TEST_F(SkipTableFamily, SecondInitializeKeepsTheHostMemoryAndDestructionGivesItBack) {
  for (const SchemeRow& row : SCHEMES) {
    Start(row.id);
    PowerUp(BadLists());
    const size_t taken = fw.LiveAllocations();
    scheme->Initialize();
    EXPECT_EQ(fw.LiveAllocations(), taken) << row.id;
    Destroy();
    EXPECT_EQ(fw.LiveAllocations(), 0u) << row.id;
  }
}

// The algorithm, the controller driver and the scheme share the 128 KB scratch memory, each
// block rounded up to 4 bytes; the algorithm builds its driver and its scheme at Initialize and
// gives them back in reverse order.
TEST_F(SkipTableFamily, FitsTheScratchMemoryBesideTheAlgorithm) {
  auto rounded = [](size_t bytes) { return (bytes + 3) / 4 * 4; };
  const size_t others = rounded(sizeof(StdNand_MT29FOTP)) + rounded(sizeof(NANDHardwareAPI));
  for (const SchemeRow& row : SCHEMES) {
    EXPECT_LE(others + rounded(row.bytes), LM_Phapi::SCRATCH_BYTES) << row.id;
    fw.SetValue("Bad block handling type", row.id);
    KSAlgorithm* alg = AlgoCreate();
    ASSERT_NE(alg, nullptr);
    alg->ProgApiPtrSet(&fw);
    EXPECT_EQ(alg->Initialize(), 0) << row.id;
    EXPECT_EQ(sim::ScratchBlocksInUse(), 3u) << row.id;
    KSAlgorithm::AlgorithmDestruct(alg);
    EXPECT_EQ(sim::ScratchBlocksInUse(), 0u) << row.id;
  }
}

}  // namespace
