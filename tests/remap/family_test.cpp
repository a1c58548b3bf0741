// The family as a whole: names, classes and destructors, and every scheme in the scratch memory
// beside the algorithm and the controller driver, built after them and released before them.
#include <gtest/gtest.h>

#include <string>

#include "BBMgr_Corvin_NAND.h"
#include "BBMgr_Parloquin2.h"
#include "BBMgr_Parloquin2_1.h"
#include "BBMgr_QEV_No_Map_Config.h"
#include "BBMgr_SelvanTelecom.h"
#include "BBMgr_Skip_DPS.h"
#include "BBMgr_Skip_TQ_BBT.h"
#include "BBMgr_Skip_TQ_BBT_MPF.h"
#include "BBMgr_Zephine_RBA.h"
#include "NANDAPI.h"
#include "RemapFixture.h"
#include "StdNand_MT29FOTP.h"

namespace {

class RemapFamily : public RemapTest {};

TEST_F(RemapFamily, NamesClassesAndDestructors) {
  const std::string skip = "BBMgr_Skip: dtor\n";
  struct Row {
    u32 id;
    const char* name;
    bool skip_class;  // derived from the skip scheme's class
    const char* dtor;
  } rows[] = {
      {84, "Skip with DPS", false, "BBMgr_Skip_DPS: dtor\n"},
      {227, "Skip_TQ_BBT", true, "BBMgr_TQ_BBT: dtor\n"},
      {244, "Skip_TQ_BBT_MPF", true, "BBMgr_TQ_BBT_MPF: dtor\n"},
      {51, "Parloquin2", true, "BBMgr_Parloquin2: dtor\n"},
      {65, "Parloquin2", true, "BBMgr_Parloquin2_1: dtor\n"},
      {174, "Corvin NAND", false, "BBMgr_Corvin_NAND: dtor\n"},
      {218, "SELVAN", false, "BBMgrSELVAN: dtor\n"},
      {222, "Zephine RBA style", false, "BBMgrZephineRBA: dtor\n"},
      {127, "QEV No Map style", false, "BBMgrQEV_No_Map: dtor\n"},
      {169, "QEV No Map Config style", false, "BBMgrQEV_No_Map_Config: dtor\n"},
  };
  for (const Row& row : rows) {
    fw.ClearEventLog();
    Build(row.id);
    EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + row.name);
    EXPECT_EQ(dynamic_cast<BBMgr_Skip*>(scheme) != nullptr, row.skip_class) << row.id;
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), row.dtor + (row.skip_class ? skip : "") + "BadBlockMgr: dtor\n") << row.id;
  }
}

TEST_F(RemapFamily, EachSchemeFitsBesideTheAlgorithmAndTheController) {
  struct Row {
    u32 id;
    size_t bytes;
  } rows[] = {{84, sizeof(BBMgr_Skip_DPS)},         {227, sizeof(BBMgr_TQ_BBT)},
              {244, sizeof(BBMgr_TQ_BBT_MPF)},      {51, sizeof(BBMgr_Parloquin2)},
              {65, sizeof(BBMgr_Parloquin2_1)},     {174, sizeof(BBMgr_Corvin_NAND)},
              {218, sizeof(BBMgrSELVAN)},           {222, sizeof(BBMgrZephineRBA)},
              {127, sizeof(BBMgrQEV_No_Map)},       {169, sizeof(BBMgrQEV_No_Map_Config)}};
  for (const Row& row : rows) {
    // Maps, tables and pages live in host memory: the object holds little more than the base's.
    EXPECT_LT(row.bytes, 8u * 1024) << row.id;
    void* algorithm = LM_Phapi::AlignedBufGet(u32(sizeof(StdNand_MT29FOTP)));
    void* controller = LM_Phapi::AlignedBufGet(u32(sizeof(NANDHardwareAPI)));
    ASSERT_NE(algorithm, nullptr);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(Build(row.id), nullptr) << row.id;
    EXPECT_EQ(sim::ScratchBlocksInUse(), 3u);
    Destroy();
    LM_Phapi::AlignedBufFree(controller);
    LM_Phapi::AlignedBufFree(algorithm);
    EXPECT_EQ(sim::ScratchBlocksInUse(), 0u) << row.id;
  }
}

}  // namespace
