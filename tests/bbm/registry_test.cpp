// The scheme registry, the factory and the registry's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BBMgr_Skip.h"
#include "SchemeFixture.h"
#include "ose_sim.h"

namespace {

struct SchemeRow {
  u32 id;
  const char* name;
  const char* file;
};

// Every scheme the module registers, in the registry's (listing) order.
const SchemeRow REGISTERED[] = {
    {0, "None", "bbm/BBMgr_None.cpp"},
    {1, "Skip Bad Blocks", "bbm/BBMgr_Skip.cpp"},
    {53, "Brisco Mode4 style", "bbm/BBMgr_MODE4.cpp"},
    {72, "Brisco Mode5 style", "bbm/BBMgr_MODE5.cpp"},
    {11, "File System style", "bbm/vendor/BBMgr_FS.cpp"},
    {33, "Samsung GBBM2", "bbm/samsung/BBMgr_GBBM2.cpp"},
    {28, "Samsung GBBM2_UPCB", "bbm/samsung/BBMgr_GBBM2_UPCB.cpp"},
    {39, "Skip Tessaly", "bbm/BBMgr_Skip_Tessaly.cpp"},
    {51, "Parloquin2", "bbm/BBMgr_Parloquin2.cpp"},
    {60, "Skip with Specail Bad Block Mark", "bbm/BBMgr_Skip_BBMark.cpp"},
    {16, "Samsung Windows CE style", "bbm/samsung/BBMgr_SamMS.cpp"},
    {21, "1000 Logical Block Skip", "bbm/BBMgr_1000_Logical_Block_Skip.cpp"},
    {54, "1000 Logical Block Skip 2.0", "bbm/BBMgr_2_1000_LogBlock_Skip.cpp"},
    {65, "Parloquin2", "bbm/BBMgr_Parloquin2_1.cpp"},
    {66, "Skip with Partition style", "bbm/partition/BBMgr_Skip_Partition.cpp"},
    {6, "Qualcomm MSM6100 style", "bbm/BBMgr_Qualcomm.cpp"},
    {26, "Qualcomm Multiple Partition style", "bbm/partition/BBMgr_QualcommMPF.cpp"},
    {9, "Qualcomm MSM6100 EFS style", "bbm/partition/BBMgr_QualcommEFS.cpp"},
    {88, "Skip_Harrow", "bbm/BBMgr_Skip_Harrow.cpp"},
    {84, "Skip with DPS", "bbm/BBMgr_Skip_DPS.cpp"},
    {93, "Quill MultiPartition", "bbm/partition/BBMgr_QuillMP.cpp"},
    {94, "Skip with Required Good Blocks", "bbm/BBMgr_Skip_RGB.cpp"},
    {116, "Generic Multiple Partition", "bbm/partition/BBMgr_GenericMPF.cpp"},
    {114, "X-Loader Skip", "bbm/partition/BBMgr_X-Loader_Skip.cpp"},
    {115, "Qualcomm Multiple Partition v2.1", "bbm/partition/BBMgr_QualcommMPF_21.cpp"},
    {98, "Skip Bad Blocks for MLC", "bbm/BBMgr_Skip_MLC.cpp"},
    {95, "GBBM v2.2 for KRD Image Format", "bbm/samsung/BBMgr_GBBM22_KRDImageFormat.cpp"},
    {107, "Skip Bad Blocks within PrivateArea", "bbm/BBMgr_Skip_PrivateArea.cpp"},
    {108, "Monahans BBM", "bbm/vendor/BBMgr_Monahans.cpp"},
    {112, "TEVRO GBBM v2.2", "bbm/samsung/BBMgr_GBBM22_TEVRO.cpp"},
    {120, "Skip with Partition style", "bbm/partition/BBMgr_Skip_Partition_OMAP_boot.cpp"},
    {111, "Samsung PocketMory Filesystem", "bbm/samsung/BBMgr_SAM_PocketMory.cpp"},
    {76, "Datalight FlashFX Pro 3.0", "bbm/vendor/BBMgr_Datalight_v3.cpp"},
    {105, "Marvell File System", "bbm/partition/BBMgr_Marvell.cpp"},
    {99, "MTK File Trans format", "bbm/vendor/BBMgr_MTK.cpp"},
    {127, "QEV No Map style", "bbm/BBMgr_QEV_No_Map.cpp"},
    {129, "NFC MPF", "bbm/partition/BBMgr_NFC_ECC_Multiple_Partition.cpp"},
    {134, "Skip_MX31", "bbm/ctlecc/BBMgr_Skip_MX31.cpp"},
    {23, "Meridane Navigation Skip", "bbm/BBMgr_Meridane_Nav_Skip.cpp"},
    {56, "Qualcomm MSM6280 EFS style", "bbm/partition/BBMgr_Qualcomm6280EFS.cpp"},
    {138, "Skip bad blocks MLC2", "bbm/BBMgr_Skip_MLC2.cpp"},
    {176, "Skip bad blocks MLC4", "bbm/BBMgr_Skip_MLC4.cpp"},
    {186, "Skip bad blocks MLC5", "bbm/BBMgr_Skip_MLC5.cpp"},
    {140, "BBM_ReadBack", "bbm/BBMgr_ReadBack.cpp"},
    {141, "TI X-Loader and FFX3.0", "bbm/vendor/BBMgr_TI_XL_FFX3.cpp"},
    {142, "FlashFX Pro 3.0 with MarvelECC", "bbm/vendor/BBMgr_Datalight_v3_MVECC.cpp"},
    {149, "Skip with Partition style", "bbm/partition/BBMgr_Skip_Partition_NO_OMAP_boot.cpp"},
    {150, "Orvell Navigation large blocks", "bbm/BBMgr_Orvell_Nav_Skip.cpp"},
    {43, "Qualcomm MSM EFS Skip", "bbm/partition/BBMgr_QualcommSkipEFS.cpp"},
    {152, "BBM ICERA", "bbm/ctlecc/BBMgr_ICERA.cpp"},
    {136, "Infinion Multiple Partitions style", "bbm/partition/BBMgr_InfinionMPF.cpp"},
    {153, "Multiple Parition Skip for MLC", "bbm/partition/BBMgr_SkipMPF_MLC.cpp"},
    {139, "Skip bad blocks MLC3", "bbm/BBMgr_Skip_MLC3.cpp"},
    {156, "Mixed style Multiple Partition", "bbm/partition/BBMgr_MixedStyleMPF.cpp"},
    {157, "MTK NAND FDM 4.5", "bbm/vendor/BBMgr_MTK_FDM45.cpp"},
    {160, "Multi-Partition w NFC an BBT", "bbm/partition/BBMgr_NFC_GMPF_LinBBT.cpp"},
    {77, "Samsung GBBM2.2 For PIA File", "bbm/samsung/BBMgr_GBBM2_PIA_RFS121.cpp"},
    {166, "Skip HCC EFFS", "bbm/vendor/BBMgr_Skip_HCC_EFFS.cpp"},
    {173, "Generic MPF NFC_IMX_ECC & BBT", "bbm/partition/BBMgr_GMPF_NFC_IMX_ECC_BBT.cpp"},
    {174, "Corvin NAND", "bbm/BBMgr_Corvin_NAND.cpp"},
    {146, "EMP File System for SDKR2A", "bbm/BBMgr_EMP_SDKR2A.cpp"},
    {181, "Skip with Atmel BBM Largepage", "bbm/BBMgr_Skip_Atmel.cpp"},
    {86, "BroadCom XOR Remapping", "bbm/partition/BBMgr_QN700_Broadcom.cpp"},
    {177, "Skip_MX51", "bbm/ctlecc/BBMgr_Skip_MX51.cpp"},
    {197, "Skip_iMX51_2Kpage", "bbm/ctlecc/BBMgr_Skip_iMX51_2Kpage.cpp"},
    {184, "Multiple Partition Uboot", "bbm/partition/BBMgr_MPF_Uboot.cpp"},
    {183, "Skip in Partitions with Table", "bbm/partition/BBMgr_Skip_Partition_Table.cpp"},
    {190, "Brevik Multiple Partition style", "bbm/partition/BBMgr_BrevikMPF.cpp"},
    {192, "Skip With Monahans ECC", "bbm/BBMgr_Skip_Monahans_ECC.cpp"},
    {201, "Monahans with AtmelECC", "bbm/vendor/BBMgr_Monahans_AtmelECC.cpp"},
    {206, "Datalight FlashFX Pro 3.3", "bbm/vendor/BBMgr_Datalight_v33.cpp"},
    {203, "Mixed style Multiple Partition", "bbm/partition/BBMgr_OndraySkipType.cpp"},
    {208, "FlashFX Pro 3.3 with BCM5892", "bbm/vendor/BBMgr_Datalight_v33_BCM5892.cpp"},
    {209, "Block 0 Only", "bbm/BBMgr_Block0Only.cpp"},
    {172, "XSR with ADI solution", "bbm/samsung/BBMgr_ADI_XSR.cpp"},
    {178, "MTK VRB/QD7/ZP3 Style", "bbm/vendor/BBMgr_MTK_VRB.cpp"},
    {148, "YLK NAND Training", "bbm/vendor/BBMgr_MTK_YLK.cpp"},
    {210, "Datalight FlashFX Pro 4.1", "bbm/vendor/BBMgr_Datalight_v41.cpp"},
    {212, "FlashFX Pro 4.1 with OMAP", "bbm/vendor/BBMgr_Datalight_v41_OMAP.cpp"},
    {213, "MTK_MTD_MP", "bbm/partition/BBMgr_MTK_MTD_MP.cpp"},
    {214, "MTK_MTD_MP", "bbm/vendor/BBMgr_VQ_HIFFS.cpp"},
    {215, "Skip with Partition V21 style", "bbm/partition/BBMgr_Skip_Partition_V21.cpp"},
    {217, "Qualcomm Multiple Partition style", "bbm/partition/BBMgr_Skip_MPF_OMAP.cpp"},
    {169, "QEV No Map Config style", "bbm/BBMgr_QEV_No_Map_Config.cpp"},
    {220, "Generic MPF NFC BBT ECC", "bbm/ctlecc/BBMgr_GMPF_NFC_IMX35_BBT.cpp"},
    {219, "QMP with Special BB Mark", "bbm/partition/BBMgr_QMP_spBBM.cpp"},
    {182, "Tolvane R520 0.4", "bbm/partition/BBMgr_TV_R520_04.cpp"},
    {222, "Zephine RBA style", "bbm/BBMgr_Zephine_RBA.cpp"},
    {221, "Brevik Multiple Partition V2 style", "bbm/partition/BBMgr_BrevikMPF_V2.cpp"},
    {225, "Boot Rom", "bbm/vendor/BBMgr_BootRom.cpp"},
    {227, "Skip_TQ_BBT", "bbm/BBMgr_Skip_TQ_BBT.cpp"},
    {230, "Monahans with InternalECC", "bbm/vendor/BBMgr_Monahans_InternalECC.cpp"},
    {233, "Monahans with InternalECC V2", "bbm/vendor/BBMgr_Monahans_InternalECC_V2.cpp"},
    {185, "MTK VRB/QD7/ZP3 Style V306", "bbm/vendor/BBMgr_MTK_VRB_V306.cpp"},
    {232, "MTK VRB/QD7/ZP3 Style V310", "bbm/vendor/BBMgr_MTK_VRB_V310.cpp"},
    {236, "Monahans_FX41_MIX", "bbm/vendor/BBMgr_Monahans_FX41_MIX.cpp"},
    {237, "Skip MPF KWPS", "bbm/ctlecc/BBMgr_Skip_MPF_KWPS.cpp"},
    {231, "QMP with BRCM ECC", "bbm/partition/BBMgr_QMP_BRCM_ECC.cpp"},
    {238, "MTK Android Nand Writer 6516", "bbm/vendor/BBMgr_MTK_Android_NAND_6516.cpp"},
    {240, "BBM ICERA 4bit ECC", "bbm/ctlecc/BBMgr_ICERA_4bitECC.cpp"},
    {242, "Skip With ReedSolomonECC", "bbm/BBMgr_Skip_With_ReedSolomonECC.cpp"},
    {243, "Multi bad block scheme multi partition style", "bbm/partition/BBMgr_MBBS_MPF.cpp"},
    {118, "Kelvar Bad Block Management", "bbm/partition/BBMgr_KelvarQ4_Skip.cpp"},
    {244, "Skip_TQ_BBT_MPF", "bbm/partition/BBMgr_Skip_TQ_BBT_MPF.cpp"},
    {218, "SELVAN", "bbm/BBMgr_SelvanTelecom.cpp"},
    {247, "Skip BBT", "bbm/BBMgr_Skip_BBT.cpp"},
    {248, "Monahans with BCH ECC", "bbm/vendor/BBMgr_Monahans_with_BCH_ECC.cpp"},
    {251, "Skip BCH24-EC", "bbm/BBMgr_Skip_BCH24EC.cpp"},
    {249, "Multi bad block scheme multi partition style", "bbm/ctlecc/BBMgr_MBBS_MPF_BCH4.cpp"},
    {234, "MPF MECC", "bbm/ctlecc/BBMgr_MPF_MECC.cpp"},
    {254, "Skip with Check image ECC", "bbm/BBMgr_Skip_with_Check_image_ECC.cpp"},
    {257, "MPF IECC", "bbm/partition/BBMgr_MPF_IECC.cpp"},
    {252, "Generic MPF NFC IMX25 BBT", "bbm/ctlecc/BBMgr_GMPF_NFC_IMX25_BBT.cpp"},
    {250, "DORVA UBI Style", "bbm/vendor/BBMgr_DORVA_UBI.cpp"},
    {259, "Skip with mixed ECC", "bbm/partition/BBMgr_Skip_MixedECC.cpp"},
    {261, "Skip ECC BL", "bbm/partition/BBMgr_Skip_ECC_BL.cpp"},
    {262, "Samsung GBBM2 XSR", "bbm/samsung/BBMgr_Samsung_GBBM2_XSR.cpp"},
    {263, "Datalight FlashFX Tera", "bbm/vendor/BBMgr_Datalight_FlashFX_Tera.cpp"},
    {266, "QMP v2.1 Enhance", "bbm/partition/BBMgr_QualcommMPF_21_Enhance.cpp"},
};

struct Listed {
  std::string name;
  u32 id;
  std::string file;
};

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  const size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The registry as GetAllBBSchemes lists it on the debug console.
std::vector<Listed> ParseListing(const std::vector<std::string>& lines) {
  std::vector<Listed> out;
  for (const std::string& line : lines) {
    const size_t tab = line.find("\tID=0x");
    const size_t file = line.find("  FileName=");
    if (line.rfind("    ", 0) != 0 || tab == std::string::npos || file == std::string::npos) continue;
    out.push_back({Trim(line.substr(4, tab - 4)), u32(std::strtoul(line.substr(tab + 6, file - tab - 6).c_str(), nullptr, 16)),
                   Trim(line.substr(file + 11))});
  }
  return out;
}

// Reaches the registry's storage, to put it back after a test fills it.
struct RegistryAccess : BadBlockMgr {
  using BadBlockMgr::BBQ_Ptrs;
  using BadBlockMgr::iNumBBQEntries;
};

// The registry as it was, restored at the end of the scope.
class RegistryRestore {
 public:
  RegistryRestore() : m_count(RegistryAccess::iNumBBQEntries) {
    std::copy(std::begin(RegistryAccess::BBQ_Ptrs), std::end(RegistryAccess::BBQ_Ptrs), m_saved);
  }
  ~RegistryRestore() {
    std::copy(std::begin(m_saved), std::end(m_saved), RegistryAccess::BBQ_Ptrs);
    RegistryAccess::iNumBBQEntries = m_count;
  }
  int Count() const { return m_count; }

 private:
  BadBlockMgr::BBQueryFunc m_saved[BadBlockMgr::BBQ_MAX_ENTRIES];
  int m_count;
};

bool DummyQuery(BadBlockMgr::BB_SUPPORT_QUERY_E, void**) { return false; }

template <u32 ID>
bool IdOnlyQuery(BadBlockMgr::BB_SUPPORT_QUERY_E question, void** answer) {
  if (question != BadBlockMgr::BBQ_ID) return false;
  *answer = BadBlockMgr::IdToAnswer(ID);
  return true;
}

class Registry : public SchemeTest {};

TEST_F(Registry, ListsEverySchemeOnceWithItsIdNameAndFileInListingOrder) {
  console.Clear();
  const int count = BadBlockMgr::GetAllBBSchemes();
  const std::vector<std::string> lines = console.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Registered Bad Blocking schemes are:");
  const std::vector<Listed> listed = ParseListing(lines);
  ASSERT_EQ(int(listed.size()), count) << console.Text();

  std::map<u32, int> seen;
  for (const Listed& l : listed) ++seen[l.id];
  std::vector<u32> expected_order;
  for (const SchemeRow& row : REGISTERED) {
    EXPECT_EQ(seen[row.id], 1) << "id " << row.id;
    expected_order.push_back(row.id);
  }
  std::vector<u32> order;
  for (const Listed& l : listed) {
    const auto row = std::find_if(std::begin(REGISTERED), std::end(REGISTERED), [&](const SchemeRow& r) { return r.id == l.id; });
    ASSERT_NE(row, std::end(REGISTERED)) << "registered but not in the table: id " << l.id;
    EXPECT_EQ(l.name, row->name) << "id " << l.id;
    EXPECT_EQ(l.file, row->file) << "id " << l.id;
    order.push_back(l.id);
  }
  EXPECT_EQ(order, expected_order);
}

// The file a scheme registers is its source's path in the tree; a scheme source placed in any of
// the scheme folders is built and registered under that path.
TEST_F(Registry, FileNamesArePathsOfTheSchemeSourcesInTheTree) {
  console.Clear();
  BadBlockMgr::GetAllBBSchemes();
  std::map<std::string, int> registered;
  for (const Listed& l : ParseListing(console.Lines())) ++registered[l.file];
  const auto text_of = [](const std::string& path) {
    std::ifstream in(std::string(NANDALG_SOURCE_DIR) + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  for (const auto& entry : registered)
    EXPECT_NE(text_of(entry.first).find("BBM_REGISTER_SCHEME("), std::string::npos) << entry.first;
  for (const char* folder : {"bbm", "bbm/partition", "bbm/ctlecc", "bbm/samsung", "bbm/vendor"}) {
    DIR* dir = opendir((std::string(NANDALG_SOURCE_DIR) + "/" + folder).c_str());
    if (!dir) continue;
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".cpp") != 0) continue;
      const std::string path = std::string(folder) + "/" + name;
      const std::string text = text_of(path);
      // The registration macro's own definition lives in a header, so a source that names it
      // registers a scheme.
      if (text.find("\nBBM_REGISTER_SCHEME(") == std::string::npos) continue;
      EXPECT_GE(registered[path], 1) << path << " registers no scheme under its path";
    }
    closedir(dir);
  }
}

TEST_F(Registry, ListingLineFormat) {
  console.Clear();
  BadBlockMgr::GetAllBBSchemes();
  EXPECT_TRUE(console.Contains("    None                          \tID=0x 0  FileName=bbm/BBMgr_None.cpp  \n"))
      << console.Text();
  EXPECT_TRUE(console.Contains("\tID=0xB5  FileName=bbm/BBMgr_Skip_Atmel.cpp\n"));
}

TEST_F(Registry, QueryAnswersFourQuestionsOnly) {
  BadBlockMgr::BBQueryFunc query = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(181, query));
  void* answer = &answer;
  EXPECT_FALSE(query(BadBlockMgr::BB_SUPPORT_QUERY_E(4), &answer));
  EXPECT_EQ(answer, &answer) << "answer changed";
  ASSERT_TRUE(query(BadBlockMgr::BBQ_CTOR, &answer));
  EXPECT_EQ(answer, reinterpret_cast<void*>(&BBMgr_Skip::Construct)) << "181 builds the class of scheme 1";

  EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(2, query));
  EXPECT_EQ(query, nullptr);
}

TEST_F(Registry, RegistrationTakesItsListingPlaceWhateverTheLinkOrder) {
  const RegistryRestore restore;
  EXPECT_EQ(BadBlockMgr::AddBBScheme(IdOnlyQuery<999>), restore.Count() + 1);
  BadBlockMgr::AddBBScheme(IdOnlyQuery<53>);  // listed after 1 and the registered 53, before 72
  BadBlockMgr::AddBBScheme(IdOnlyQuery<998>);
  std::vector<u32> ids;
  for (int i = 0; i < RegistryAccess::iNumBBQEntries; ++i) {
    void* answer = nullptr;
    RegistryAccess::BBQ_Ptrs[i](BadBlockMgr::BBQ_ID, &answer);
    ids.push_back(BadBlockMgr::AnswerToId(answer));
  }
  const auto at = [&](u32 id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  const long fake = long(ids.rend() - std::find(ids.rbegin(), ids.rend(), 53u)) - 1;
  EXPECT_EQ(at(53), at(1) + 1);
  EXPECT_EQ(fake, at(53) + 1) << "after the entries of its own place";
  EXPECT_EQ(at(72), fake + 1);
  EXPECT_EQ(at(999), long(ids.size()) - 2) << "unknown ids follow, in arrival order";
  EXPECT_EQ(at(998), long(ids.size()) - 1);
}

TEST_F(Registry, FullRegistryRefusesAndKeeps256Entries) {
  const RegistryRestore restore;
  int last = 0;
  while (RegistryAccess::iNumBBQEntries < BadBlockMgr::BBQ_MAX_ENTRIES) last = BadBlockMgr::AddBBScheme(DummyQuery);
  EXPECT_EQ(last, 256);
  console.Clear();
  EXPECT_EQ(BadBlockMgr::AddBBScheme(DummyQuery), -1);
  EXPECT_EQ(RegistryAccess::iNumBBQEntries, 256);
  EXPECT_EQ(console.Text(), "BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #256\n");

  // Entries that answer nothing are listed as errors, and the registered schemes keep their place.
  console.Clear();
  EXPECT_EQ(BadBlockMgr::GetAllBBSchemes(), 256);
  const std::string text = console.Text();
  EXPECT_NE(text.find("Error querying BadBlocking Scheme\n"), std::string::npos);
  EXPECT_EQ(ParseListing(console.Lines()).size(), size_t(restore.Count()));
}

TEST_F(Registry, ListingIsWrittenInPiecesBelowTheBuffer) {
  const RegistryRestore restore;
  BadBlockMgr::BBQueryFunc skip = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(1, skip));
  while (RegistryAccess::iNumBBQEntries < 119) BadBlockMgr::AddBBScheme(skip);

  std::vector<std::string> writes;
  sim::SetConsoleSink([&](const char* text) { writes.emplace_back(text); });
  EXPECT_EQ(BadBlockMgr::GetAllBBSchemes(), 119);
  sim::SetConsoleSink(nullptr);
  EXPECT_GT(writes.size(), 2u);
  size_t lines = 0;
  for (const std::string& w : writes) {
    EXPECT_LT(w.size(), 2048u);
    lines += size_t(std::count(w.begin(), w.end(), '\n'));
  }
  EXPECT_EQ(lines, 120u);
}

struct FactoryErrorRow {
  const char* case_name;
  bool set;
  u32 id;
  const char* message;
};

class FactoryErrors : public SchemeTest, public ::testing::WithParamInterface<FactoryErrorRow> {};

TEST_P(FactoryErrors, AreConfigurationErrors) {
  const FactoryErrorRow& row = GetParam();
  if (row.set) fw.SetValue("Bad block handling type", row.id);
  const sim::FirmwareError e = ErrorOf([&] { BadBlockMgr::Construct(&params, nullptr); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, row.message);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
  EXPECT_TRUE(fw.EventLog().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FactoryErrors,
    ::testing::Values(FactoryErrorRow{"Missing", false, 0, "Missing parameter: Bad block handling type"},
                      FactoryErrorRow{"NoScheme2", true, 2, "Unsupported Bad block handling type ID=0x 2"},
                      FactoryErrorRow{"NoScheme300", true, 300, "Unsupported Bad block handling type ID=0x12C"}),
    [](const ::testing::TestParamInfo<FactoryErrorRow>& info) { return std::string(info.param.case_name); });

class Factory : public SchemeTest {};

TEST_F(Factory, BuildsTheChosenSchemeInScratchMemoryAndPostsItsName) {
  ASSERT_NE(Build(181), nullptr);
  EXPECT_NE(dynamic_cast<BBMgr_Skip*>(scheme), nullptr);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 1u);
  ASSERT_EQ(fw.EventLog().size(), 1u);
  EXPECT_EQ(fw.EventLog()[0], "Bad blocking scheme = Skip with Atmel BBM Largepage");
  // Nothing but the record: no lists until Initialize, the poison pattern overwritten.
  EXPECT_EQ(scheme->m_initialized, 0);
  EXPECT_EQ(scheme->m_prog_spare, 0u);
  EXPECT_EQ(scheme->m_BadBlkList_p, nullptr);
  EXPECT_EQ(scheme->m_BadBlkCnt[3], 0u);
  EXPECT_EQ(scheme->m_bbmark_offset, 0u);

  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

TEST_F(Factory, ReadsTheIdFromTheNamedSetting) {
  fw.SetValue("Bad block handling type", 1);
  fw.SetValue("My scheme", 6);
  scheme = BadBlockMgr::Construct(&params, "My scheme");
  ASSERT_NE(scheme, nullptr);
  EXPECT_EQ(fw.EventLog().back(), "Bad blocking scheme = Qualcomm MSM6100 style");

  const std::string long_name(100, 'x');
  fw.SetValue(long_name, 1);
  const sim::FirmwareError e = ErrorOf([&] { BadBlockMgr::Construct(&params, long_name.c_str()); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 1u) << "only the first scheme lives";
}

TEST_F(Factory, SchemeCanBuildASecondSchemeById) {
  BadBlockMgr::BBQueryFunc query = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0, query));
  const char* name = nullptr;
  ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(query, name));
  EXPECT_STREQ(name, "None");
  ASSERT_TRUE(BadBlockMgr::BBSchemeContruct(query, &params, scheme));
  ASSERT_NE(scheme, nullptr);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4096u);
}

}  // namespace
