// What the partition family shares and where its members differ, as tables across the 24 schemes:
// names, classes and destructor lines, the program selection of each style, the shortage line,
// the table refusals, the mark lists, and the objects' size.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "BBMgr_BrevikMPF.h"
#include "BBMgr_BrevikMPF_V2.h"
#include "BBMgr_GenericMPF.h"
#include "BBMgr_InfinionMPF.h"
#include "BBMgr_MBBS_MPF.h"
#include "BBMgr_MPF_IECC.h"
#include "BBMgr_Marvell.h"
#include "BBMgr_NFC_ECC_Multiple_Partition.h"
#include "BBMgr_QMP_BRCM_ECC.h"
#include "BBMgr_QMP_spBBM.h"
#include "BBMgr_QN700_Broadcom.h"
#include "BBMgr_QualcommMPF.h"
#include "BBMgr_QualcommMPF_21.h"
#include "BBMgr_Skip_ECC_BL.h"
#include "BBMgr_Skip_MPF_OMAP.h"
#include "BBMgr_Skip_MixedECC.h"
#include "BBMgr_Skip_Partition.h"
#include "BBMgr_Skip_Partition_NO_OMAP_boot.h"
#include "BBMgr_Skip_Partition_OMAP_boot.h"
#include "BBMgr_Skip_Partition_V21.h"
#include "BBMgr_SkipMPF_MLC.h"
#include "BBMgr_TV_R520_04.h"
#include "BBMgr_X-Loader_Skip.h"
#include "PartitionFixture.h"

namespace {

enum Style { STYLE_GAPS, STYLE_RESERVES, STYLE_OUTSIDE_KEPT, STYLE_BOOT, STYLE_IMAGE_PARTS, STYLE_OFFSET, STYLE_MBBS };

struct Member {
  u32 id;
  TableKind kind;
  const char* name;
  const char* dtor;  // the scheme's own lines before the base classes'
  bool qualcomm;     // derived from the Qualcomm scheme (else from the skip scheme)
  const char* shortage;
  Style style;
};

const char* const SKT = "Not enough blocks in partition 1 on SKT 3 \n";
const char* const DUT = "Not enough blocks in partition 1 on DUT3 \n";

const Member MEMBERS[] = {
    {26, TABLE_QMP, "Qualcomm Multiple Partition style", "BBMgr_QualcommMPF: dtor\n", true, SKT, STYLE_GAPS},
    {217, TABLE_QMP, "Qualcomm Multiple Partition style", "BBMgr_Skip_MPF_OMAP: dtor\n", true, SKT, STYLE_GAPS},
    {190, TABLE_QMP, "Brevik Multiple Partition style", "BBMgr_BrevikMPF: dtor\n", true, DUT, STYLE_GAPS},
    {221, TABLE_QMP, "Brevik Multiple Partition V2 style", "BBMgr_BrevikMPF_V2: dtor\n", true, DUT, STYLE_GAPS},
    {153, TABLE_QMP, "Multiple Parition Skip for MLC", "BBMgr_SkipMPF_MLC: dtor\n", true, DUT, STYLE_GAPS},
    {136, TABLE_IMP, "Infinion Multiple Partitions style", "BBMgr_InfinionMPF: dtor\n", true, DUT, STYLE_GAPS},
    {105, TABLE_QMP, "Marvell File System", "BBMgr_Marvell: dtor\n", true, DUT, STYLE_GAPS},
    {219, TABLE_QMP, "QMP with Special BB Mark", "BBMgr_QMP_spBBM Destruct()\nBBMgr_QualcommMPF: dtor\n", true, SKT,
     STYLE_GAPS},
    {231, TABLE_QMP, "QMP with BRCM ECC", "BBMgr_QMP_BRCM_ECC Destruct()\nBBMgr_QualcommMPF: dtor\n", true, SKT,
     STYLE_GAPS},
    {86, TABLE_QMP, "BroadCom XOR Remapping", "BBMgr_QN700_Broadcom: dtor\n", true, DUT, STYLE_GAPS},
    {259, TABLE_QMP, "Skip with mixed ECC", "BBMgr_Skip_MixedECC: dtor\n", true, SKT, STYLE_GAPS},
    {261, TABLE_QMP, "Skip ECC BL", "BBMgr_Skip_ECC_BL: dtor\n", true, SKT, STYLE_GAPS},
    {257, TABLE_QMP, "MPF IECC", "", true, DUT, STYLE_IMAGE_PARTS},
    {66, TABLE_SMP, "Skip with Partition style", "BBMgr_SkipMPF: dtor\n", false, DUT, STYLE_RESERVES},
    {215, TABLE_SMP, "Skip with Partition V21 style", "BBMgr_SkipMPF_V21: dtor\n", false, DUT, STYLE_RESERVES},
    {120, TABLE_SMP, "Skip with Partition style", "BBMgr_SkipMPF_OMAP: dtor\n", false, DUT, STYLE_BOOT},
    {149, TABLE_SMP, "Skip with Partition style", "BBMgr_SkipMPF_No_OMAP: dtor\n", false, DUT, STYLE_OUTSIDE_KEPT},
    {116, TABLE_QMP, "Generic Multiple Partition", "BBMgr_GenericMPF: dtor\n", true, DUT, STYLE_IMAGE_PARTS},
    {114, TABLE_QMP, "X-Loader Skip", "BBMgr_GenericMPF: dtor\n", true, DUT, STYLE_IMAGE_PARTS},
    {129, TABLE_QMP, "NFC MPF", "BBMgr_NFC_ECC_Multiple_Parition: dtor\nBBMgr_GenericMPF: dtor\n", true, DUT,
     STYLE_IMAGE_PARTS},
    {115, TABLE_V21, "Qualcomm Multiple Partition v2.1", "BBMgr_QualcommMPF_21: dtor\n", true, DUT, STYLE_OFFSET},
    {266, TABLE_V21, "QMP v2.1 Enhance", "BBMgr_QualcommMPF_21: dtor\n", true, DUT, STYLE_OFFSET},
    {182, TABLE_V21, "Tolvane R520 0.4", "BBMgr_TV_R520_04: dtor\n", true, DUT, STYLE_OFFSET},
    {243, TABLE_MBBS, "Multi bad block scheme multi partition style", "BBMgr_MBBS_MPF: dtor\n", true,
     "Not enough blocks in partition 2 on SKT 3 \n", STYLE_MBBS},
};

std::string CaseName(u32 id) { return "Id" + std::to_string(id); }

class Family : public PartitionTest, public ::testing::WithParamInterface<Member> {
 protected:
  // Scheme 120 copies image block 0 at Initialize.
  void SetUp() override {
    PartitionTest::SetUp();
    fw.SetImage(std::vector<u8>(size_t(64) * 2112, 0x5A));
  }

  // Two partitions of 100 blocks with image parts of 90 (243: a third, the first skip-mapped one).
  std::vector<Slot> TwoPartitions() const {
    if (GetParam().kind == TABLE_MBBS) return {{0, 99, 90}, {100, 199, 90}, {200, 299, 90}};
    return {{0, 99, 90}, {100, 199, 90}};
  }
};

TEST_P(Family, NameClassAndDestructor) {
  const Member& m = GetParam();
  TablesFor(m.kind, TwoPartitions());
  fw.ClearEventLog();
  Start(m.id);
  EXPECT_EQ(fw.EventLog().at(0), std::string("Bad blocking scheme = ") + m.name);
  EXPECT_EQ(dynamic_cast<BBMgr_Qualcomm*>(scheme) != nullptr, m.qualcomm);
  EXPECT_NE(dynamic_cast<BBMgr_Skip*>(scheme), nullptr);
  EXPECT_EQ(PowerUp(BadLists()), 0);
  console.Clear();
  Destroy();
  const std::string chain = m.qualcomm ? "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\n" : "BBMgr_Skip: dtor\n";
  EXPECT_EQ(console.Text(), std::string(m.dtor) + chain + "BadBlockMgr: dtor\n");
}

// The program selection of each style on the same two partitions: the SectorSelSet calls of list 1
// in order and the SectorSelUpdate count.
TEST_P(Family, ProgramSelection) {
  const Member& m = GetParam();
  TablesFor(m.kind, TwoPartitions());
  Build(m.id);
  fw.sel_set_calls.clear();
  fw.sel_update_calls = 0;
  scheme->Initialize();
  struct Expect {
    std::vector<SelRun> runs;
    u32 updates;
  } expect;
  switch (m.style) {
    case STYLE_GAPS: expect = {{{4095, 190, false}, {99, 90, false}}, 16}; break;
    case STYLE_MBBS: expect = {{{4095, 290, false}, {199, 190, false}, {99, 90, false}}, 18}; break;
    case STYLE_RESERVES: expect = {{{199, 190, false}, {99, 90, false}, {200, 4095, false}}, 1}; break;
    case STYLE_BOOT: expect = {{{0, 98, true}, {99, 99, false}, {199, 190, false}}, 1}; break;
    case STYLE_OUTSIDE_KEPT: expect = {{{199, 190, false}}, 1}; break;
    case STYLE_IMAGE_PARTS: expect = {{{0, 4095, false}, {0, 89, true}, {100, 189, true}}, 1}; break;
    case STYLE_OFFSET: expect = {{{90, 99, false}, {190, 4095, false}}, 1}; break;
  }
  EXPECT_EQ(SelRuns(), expect.runs);
  EXPECT_EQ(fw.sel_update_calls, expect.updates);
}

// One bad block more than the second partition's reserve (243: the first skip-mapped one) on
// socket index 1: the scheme's wording, the socket failed alone, the others mapped.
TEST_P(Family, ShortSocketLine) {
  const Member& m = GetParam();
  TablesFor(m.kind, TwoPartitions());
  Start(m.id);
  BadLists bad;
  const u32 first = m.kind == TABLE_MBBS ? 200 : 100;
  for (u32 b = first; b < first + 11; ++b) bad[1].push_back(b);
  bad[2] = {first + 1};
  // Scheme 86 counts in the view: view block v is physical block v XOR 4064 on this part.
  const u32 view = m.id == 86 ? 4064 : 0;
  for (auto& list : bad)
    for (u32& b : list) b ^= view;
  ASSERT_EQ(PowerUp(bad), 0);
  std::vector<std::string> lines;
  for (const std::string& line : CheckLog())
    if (line.rfind("Not enough", 0) == 0) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>{m.shortage});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  EXPECT_EQ(fw.miscompares[0].address, 0u);
  EXPECT_EQ(fw.miscompares[0].value, 1u);
  EXPECT_EQ(Translate(first + 1)[2], (first + 2) ^ view) << "the socket with one bad block";
}

// The firmware answering the failure with false ends the power-up.
TEST_P(Family, FalseAnswerEndsThePowerUp) {
  const Member& m = GetParam();
  TablesFor(m.kind, TwoPartitions());
  Start(m.id);
  BadLists bad;
  const u32 first = m.kind == TABLE_MBBS ? 200 : 100;
  for (u32 b = first; b < first + 11; ++b) bad[3].push_back(m.id == 86 ? b ^ 4064 : b);
  fw.miscompare_answer = false;
  EXPECT_NE(PowerUp(bad), 0);
}

INSTANTIATE_TEST_SUITE_P(Members, Family, ::testing::ValuesIn(MEMBERS),
                         [](const ::testing::TestParamInfo<Member>& i) { return CaseName(i.param.id); });

// --- The order checks of the table: each refused with 553 before the selection is touched.

struct Refusal {
  const char* name;
  std::vector<Slot> rows;  // blocks
  const char* message;
};

const Refusal REFUSALS[] = {
    {"UsedAfterUnused", {{0, 99, 90}, {UNUSED, UNUSED, UNUSED}, {200, 299, 10}}, "Partition in use after an unused one: "},
    {"EndBelowStart", {{0, 99, 90}, {200, 150, 10}}, "Partition Start address exceeds end address."},
    {"LengthAboveSize", {{0, 99, 101}}, "Partition length exceeds partition size."},
    {"Overlap", {{0, 99, 90}, {99, 199, 10}}, "Partition overlap."},
};

class FamilyRefusals : public PartitionTest, public ::testing::WithParamInterface<Refusal> {};


TEST_P(FamilyRefusals, EveryTableForm) {
  const Refusal& r = GetParam();
  for (const Member& m : MEMBERS) {
    // 243 keeps its own rules (sizes, slot 1 may overlap slot 0), 257 its own order; both apart.
    if (m.kind == TABLE_MBBS || m.id == 257) continue;
    // SMP slots are always in use; v2.1 unused slots need their Start only.
    if (std::string(r.name) == "UsedAfterUnused" && m.kind == TABLE_SMP) continue;
    TablesFor(m.kind, r.rows);
    Build(m.id);
    const sim::FirmwareError e = InitError();
    EXPECT_EQ(e.code, EXC_CONFIG) << m.id;
    EXPECT_EQ(e.message.rfind(r.message, 0), 0u) << m.id << ": " << e.message;
    Destroy();
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FamilyRefusals, ::testing::ValuesIn(REFUSALS),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// --- The mark lists on this part (8-bit bus, 2,048 + 64 bytes) with the default settings.

class FamilyMarkLists : public PartitionTest {
 protected:
  void SetUp() override {
    PartitionTest::SetUp();
    fw.SetImage(std::vector<u8>(size_t(64) * 2112, 0x5A));
  }
};

TEST_F(FamilyMarkLists, OnThisPartWithoutMarkSettings) {
  using M = BadBlockMgr::BB_MARK_CODE_E;
  const std::vector<u16> factory64 = Marks(64, {{0, M::BBMARK_LOW}});
  struct Row {
    u32 id;
    int has;
    std::vector<u16> list;  // up to its end code; empty: none built
  } rows[] = {
      {26, 1, factory64},  {217, 1, factory64}, {190, 1, factory64}, {221, 1, factory64}, {153, 1, factory64},
      {219, 1, factory64}, {231, 1, factory64}, {257, 1, factory64}, {66, 1, factory64},  {215, 1, factory64},
      {115, 1, factory64}, {266, 1, factory64}, {182, 1, factory64}, {243, 1, factory64},
      {136, 1, Marks(55, {{0, M::BBMARK_LOW}, {52, M::BBMARK_LOW}, {53, M::BBMARK_LOW}})},
      {105, 1, Marks(7, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {116, 0, Marks(7, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {114, 0, Marks(7, {{0, M::BBMARK_LOW}, {5, M::BBMARK_LOW}})},
      {129, 1, Marks(55, {{0, M::BBMARK_LOW}, {53, M::BBMARK_LOW}})},
      {86, 0, {}}, {259, 0, {}}, {261, 0, {}}, {120, 0, {}}, {149, 0, {}},
  };
  for (const Row& row : rows) {
    const Member* m = nullptr;
    for (const Member& x : MEMBERS)
      if (x.id == row.id) m = &x;
    ASSERT_NE(m, nullptr);
    TablesFor(m->kind, {{0, 99, 90}});
    Start(row.id);
    EXPECT_EQ(scheme->HasSpecialBBmark(), row.has) << row.id;
    EXPECT_EQ(MarkList(), row.list) << row.id;
    Destroy();
  }
}

// Every object lives in the scratch memory beside the algorithm and the driver: the table and a
// few words, the maps, lists and pages in host memory.
TEST(FamilyObjects, FitTheScratchMemory) {
  const size_t sizes[] = {
      sizeof(BBMgr_QualcommMPF),  sizeof(BBMgr_Skip_MPF_OMAP),  sizeof(BBMgr_BrevikMPF),   sizeof(BBMgr_BrevikMPF_V2),
      sizeof(BBMgr_SkipMPF_MLC),  sizeof(BBMgr_InfinionMPF),    sizeof(BBMgr_Marvell),     sizeof(BBMgr_QMP_spBBM),
      sizeof(BBMgr_QMP_BRCM_ECC), sizeof(BBMgr_QN700_Broadcom), sizeof(BBMgr_Skip_MixedECC), sizeof(BBMgr_Skip_ECC_BL),
      sizeof(BBMgr_MPF_IECC),     sizeof(BBMgr_SkipMPF),        sizeof(BBMgr_SkipMPF_V21), sizeof(BBMgr_SkipMPF_OMAP),
      sizeof(BBMgr_SkipMPF_No_OMAP), sizeof(BBMgr_GenericMPF),  sizeof(BBMgr_XLoader_Skip),
      sizeof(BBMgr_NFC_ECC_Multiple_Parition), sizeof(BBMgr_QualcommMPF_21), sizeof(BBMgr_TV_R520_04),
      sizeof(BBMgr_MBBS_MPF)};
  for (size_t size : sizes) EXPECT_LT(size, 2048u);
}

}  // namespace
