#include "NandFixture.h"

#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"
#include "lm_alg.h"

std::vector<std::string> RecordingScheme::calls;
int RecordingScheme::preprog_count = 0;
u32 RecordingScheme::mark_bad_socket = 0;
u32 RecordingScheme::mark_bad_block = 0;
bool RecordingScheme::mark_bad = false;
int RecordingScheme::mark_bad_result = 0;
int RecordingScheme::scheme_page_block = -1;
int RecordingScheme::scheme_page_page = -1;
u32 RecordingScheme::scheme_page_null = 0;
int RecordingScheme::erase_before_fill = 0;
u32 RecordingScheme::block_budget = BadBlockMgr::NO_LIMIT;

BBM_SCHEME_CONSTRUCT(RecordingScheme)
BBM_REGISTER_SCHEME(RecordingScheme::Construct, RECORDING_SCHEME_ID, "Recording", "tests/nand/NandFixture.cpp")

int RecordingScheme::GetBlocksToMarkBad(int* counts, u32** lists, u8* page, int* pages) {
  calls.push_back("GetBlocksToMarkBad");
  if (!mark_bad) return 2;
  m_list[0] = mark_bad_block;
  counts[mark_bad_socket] = 1;
  lists[mark_bad_socket] = m_list;
  *pages = 1;
  return mark_bad_result;
}

void RecordingScheme::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (int(block) != scheme_page_block || int(page) != scheme_page_page) return;
  mode = DATA_MODE_SCHEME;
  data[scheme_page_null] = nullptr;
}

void NandAlgTest::SetUp() {
  FrameTest::SetUp();
  for (u32 n = 1; n <= 4; ++n) fw.SocketStateSet(1, n);
  m_saved_parms = _parms;
  bDisable_RL = 0;
  RecordingScheme::calls.clear();
  RecordingScheme::preprog_count = 0;
  RecordingScheme::mark_bad = false;
  RecordingScheme::mark_bad_result = 0;
  RecordingScheme::scheme_page_block = -1;
  RecordingScheme::scheme_page_page = -1;
  RecordingScheme::erase_before_fill = 0;
  RecordingScheme::block_budget = BadBlockMgr::NO_LIMIT;
  fw.SetValue("Bad block handling type", 1);
  kalg = AlgoCreate();
  ASSERT_NE(kalg, nullptr);
  kalg->ProgApiPtrSet(&fw);
  alg = static_cast<StdNand*>(static_cast<FlashAlg*>(kalg));
}

void NandAlgTest::TearDown() {
  KSAlgorithm::AlgorithmDestruct(kalg);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u) << "scratch memory left taken";
  EXPECT_EQ(fw.bad_frees, 0u);
  _parms = m_saved_parms;
  bDisable_RL = 0;
  FrameTest::TearDown();
}

void NandAlgTest::Init() { kalg->Initialize(); }

int NandAlgTest::PowerUp() { return kalg->PowerUp(); }

bool LogHas(const sim::Firmware& fw, const std::string& text) {
  for (const std::string& line : fw.EventLog())
    if (line.find(text) != std::string::npos) return true;
  return false;
}
