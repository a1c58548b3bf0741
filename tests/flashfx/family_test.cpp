// What the eight schemes share: names, console lines of construction and destruction, the object's
// size in scratch memory, and a clean destruction.
#include <gtest/gtest.h>

#include <string>

#include "BBMgr_Datalight_FlashFX_Tera.h"
#include "BBMgr_Datalight_v3.h"
#include "BBMgr_Datalight_v33.h"
#include "BBMgr_Datalight_v33_BCM5892.h"
#include "BBMgr_Datalight_v3_MVECC.h"
#include "BBMgr_Datalight_v41.h"
#include "BBMgr_Datalight_v41_OMAP.h"
#include "BBMgr_TI_XL_FFX3.h"
#include "FlashFxFixture.h"

namespace {

struct FamilyRow {
  u32 id;
  const char* name;
  size_t size;
  const char* construct;  // console lines of the constructor
  const char* destruct;   // and of the destructor, before the base's
};

const FamilyRow FAMILY[] = {
    {76, "Datalight FlashFX Pro 3.0", sizeof(BBMgrDatalight_v3), "", "BBMgrDatalight_v3: dtor\n"},
    {142, "FlashFX Pro 3.0 with MarvelECC", sizeof(BBMgrDatalight_v3MVECC), "", "BBMgrDatalight_v3MVECC: dtor\n"},
    {141, "TI X-Loader and FFX3.0", sizeof(BBMgr_TI_XL_FFX3), "", "BBMgr_TI_XL_FFX3: dtor\n"},
    {210, "Datalight FlashFX Pro 4.1", sizeof(BBMgrDatalight_v41), "BBMgrDatalight_v41 construct\n",
     "BBMgrDatalight_v41 Destruct()\nBBMgrDatalight_v3: dtor\n"},
    {212, "FlashFX Pro 4.1 with OMAP", sizeof(BBMgrDatalight_v41_OMAP), "BBMgrDatalight_v41_OMAP construct\n",
     "BBMgrDatalight_v41_OMAP Destruct()\nBBMgrDatalight_v3: dtor\n"},
    {206, "Datalight FlashFX Pro 3.3", sizeof(BBMgrDatalight_v33), "", "BBMgrDatalight_v33: dtor\n"},
    {208, "FlashFX Pro 3.3 with BCM5892", sizeof(BBMgrDatalight_v33_BCM5892), "BBMgrDatalight_v33_BCM5892 construct\n",
     "BBMgrDatalight_v33_BCM5892 Destruct()\nBBMgrDatalight_v33: dtor\n"},
    {263, "Datalight FlashFX Tera", sizeof(BBMgr_Datalight_FlashFX_Tera), "", "BBMgr_Datalight_FlashFX_Tera: dtor\n"},
};

class FlashFxFamily : public FlashFxTest {};

// Each object is small beside the 128 KB scratch memory it shares with the algorithm and the
// controller (pages and maps live on the heap and in host memory), and its destruction gives back
// its scratch block and all host memory (checked by the fixture).
TEST_F(FlashFxFamily, NamesConsoleLinesSizeAndDestruction) {
  fw.SetValue("ECC store from", 32);
  for (const FamilyRow& row : FAMILY) {
    EXPECT_LT(row.size, 1024u) << row.id;
    fw.ClearEventLog();
    console.Clear();
    Build(row.id);
    EXPECT_EQ(console.Text(), row.construct) << row.id;
    EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + row.name);
    scheme->Initialize();
    BadLists bad;
    bad[1] = {20, 4095};
    PowerUp(bad);
    EXPECT_EQ(sim::ScratchBlocksInUse(), 1u);
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), std::string(row.destruct) + "BadBlockMgr: dtor\n") << row.id;
    EXPECT_EQ(sim::ScratchBlocksInUse(), 0u) << row.id;
    EXPECT_EQ(fw.LiveAllocations(), 0u) << row.id;
  }
}

// Each host allocation of set-up and power-up is checked: a refusal ends the job with error 553 and
// the base's or the scheme's message, and destruction gives back what was taken (the fixture).
TEST_F(FlashFxFamily, RefusedHostMemoryAtEachAllocation) {
  struct Row {
    u32 id;
    bool x16;
    const char* message;
  } rows[] = {
      {76, false, "Malloc is not successful."},
      {76, true, "No enough memory for the special bad block mark list"},
      {142, false, "Malloc is not successful."},
      {141, false, "Malloc is not successful."},
  };
  for (const Row& row : rows) {
    params = PartParams();
    if (row.x16) SixteenBit();
    bool seen = false;
    for (int n = 0;; ++n) {
      fw.FailAllocationAfter(n);
      bool failed = false;
      try {
        Start(row.id);
        PowerUp({});
      } catch (const sim::FirmwareError& e) {
        failed = true;
        EXPECT_EQ(e.code, EXC_CONFIG) << row.id << " allocation " << n;
        seen = seen || e.message == row.message;
        const bool known = e.message == "No enough memory for the bad block lists" ||
                           e.message == "Malloc is not successful." ||
                           e.message == "No enough memory for the special bad block mark list";
        EXPECT_TRUE(known) << row.id << " allocation " << n << ": " << e.message;
      }
      fw.FailAllocationAfter(-1);
      Destroy();
      EXPECT_EQ(fw.LiveAllocations(), 0u) << row.id << " allocation " << n;
      if (!failed) break;
    }
    EXPECT_TRUE(seen) << row.id;
  }
}

}  // namespace
