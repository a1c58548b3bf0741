// The family as a whole: registered names, destructors, and every object small enough for the
// scratch memory beside the algorithm and the controller driver (maps, lists and pages live in
// host memory).
#include <gtest/gtest.h>

#include "BBMgr_GMPF_NFC_IMX25_BBT.h"
#include "BBMgr_GMPF_NFC_IMX35_BBT.h"
#include "BBMgr_ICERA.h"
#include "BBMgr_ICERA_4bitECC.h"
#include "BBMgr_MBBS_MPF_BCH4.h"
#include "BBMgr_MPF_MECC.h"
#include "BBMgr_Skip_MPF_KWPS.h"
#include "BBMgr_Skip_MX31.h"
#include "BBMgr_Skip_MX51.h"
#include "BBMgr_Skip_iMX51_2Kpage.h"
#include "SchemeFixture.h"

namespace {

// Builds schemes by id through the fixture and compares the name logged at construction, and the
// console text left by destruction, with one table. A second test builds nothing and only bounds
// the size of the scheme classes. The ids in the table and the classes in the size list are not
// linked, so a new scheme has to be entered in both.
struct NameRow {
  u32 id;
  const char* name;
  const char* dtor;  // the console lines of the destructor chain above BadBlockMgr's
};

// The dtor lines run from the most derived class to the base, the order in which C++ destroys an
// object.
const NameRow NAMES[] = {
    {134, "Skip_MX31", "BBMgr_Skip_MX31: dtor\nBBMgr_Skip: dtor\n"},
    {152, "BBM ICERA", "BBMgr_ICERA: dtor\n"},
    {177, "Skip_MX51", "BBMgr_Skip_MX51: dtor\nBBMgr_Skip: dtor\n"},
    {197, "Skip_iMX51_2Kpage", "BBMgr_Skip_iMX51_2Kpage: dtor\nBBMgr_Skip: dtor\n"},
    {220, "Generic MPF NFC BBT ECC", "BBMgr_GMPF_NFC_IMX35_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
    {237, "Skip MPF KWPS", "BBMgr_MPF_KWSP: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
    {240, "BBM ICERA 4bit ECC", "BBMgr_ICERA_4bitECC: dtor\n"},
    {249, "Multi bad block scheme multi partition style",
     "BBMgr_MBBS_MPF_BCH4: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
    {234, "MPF MECC", "BBMgr_MPF_MECC: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
    {252, "Generic MPF NFC IMX25 BBT", "BBMgr_GMPF_NFC_IMX25_BBT: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n"},
};

class CtlEccFamily : public SchemeTest {};

TEST_F(CtlEccFamily, NamesAndDestructors) {
  for (const NameRow& row : NAMES) {
    // The name is looked for in entry 0 of the log, so entries from the previous row must go
    // first.
    fw.ClearEventLog();
    Build(row.id);
    ASSERT_NE(scheme, nullptr) << row.id;
    EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + row.name);
    // Drops whatever Build printed, so that the exact comparison sees destructor output alone.
    console.Clear();
    Destroy();
    EXPECT_EQ(console.Text(), std::string(row.dtor) + "BadBlockMgr: dtor\n") << row.id;
  }
}

TEST(CtlEccObjects, FitTheScratchMemory) {
  const size_t sizes[] = {sizeof(BBMgr_Skip_MX31),          sizeof(BBMgr_Skip_MX51),         sizeof(BBMgr_ICERA),
                          sizeof(BBMgr_ICERA_4bitECC),      sizeof(BBMgr_MPF_KWSP),          sizeof(BBMgr_MBBS_MPF_BCH4),
                          sizeof(BBMgr_Skip_iMX51_2Kpage),  sizeof(BBMgr_GMPF_NFC_IMX35_BBT), sizeof(BBMgr_GMPF_NFC_IMX25_BBT),
                          sizeof(BBMgr_MPF_MECC)};
  // sizeof leaves out memory reached through pointers; the bound is strict, so an object of
  // exactly 4096 bytes fails.
  for (size_t size : sizes) EXPECT_LT(size, 4096u);
}

}  // namespace
