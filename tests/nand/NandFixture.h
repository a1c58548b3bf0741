// The algorithm of the module on the simulated board: AlgoCreate's object with the firmware
// stand-in's pointer, all four sockets active, and a test scheme that records what the algorithm
// asks of it.
#ifndef TESTS_NANDFIXTURE_H
#define TESTS_NANDFIXTURE_H

#include <string>
#include <vector>

#include "FrameFixture.h"
#include "StdNand_MT29FOTP.h"

// Scheme id of RecordingScheme; no scheme of the module has it.
constexpr u32 RECORDING_SCHEME_ID = 0x1F0;

// Skip-free scheme (logical = physical) that logs each power-up call; it can also answer with
// blocks to mark bad and with pre-program blocks.
class RecordingScheme : public BadBlockMgr {
 public:
  explicit RecordingScheme(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void BlockNumTranslate(u32 block, u32* phys) override {
    for (int k = 0; k < MAX_SOCKET_NUM; ++k) phys[k] = block;
  }
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return m_img_blocks; }
  void ResetVariantBeforeBBScan() override { calls.push_back("ResetVariantBeforeBBScan"); }
  int GetBlocksToMarkBad(int* counts, u32** lists, u8* page, int* pages) override;
  void NewDevicesNotify() override {
    calls.push_back("NewDevicesNotify");
    BadBlockMgr::NewDevicesNotify();
  }
  int ReportBadBlock(u16 sockets, u32 block) override {
    calls.push_back("ReportBadBlock " + std::to_string(block) + " " + std::to_string(sockets));
    return BadBlockMgr::ReportBadBlock(sockets, block);
  }
  int ReportBackBadBlock(u8* map) override {
    calls.push_back("ReportBackBadBlock");
    return 0;
  }
  void PostBadBlockInfo() override {
    calls.push_back("PostBadBlockInfo");
    BadBlockMgr::PostBadBlockInfo();
  }
  int BadBlocksReadNotify() override {
    calls.push_back("BadBlocksReadNotify");
    return BadBlockMgr::BadBlocksReadNotify();
  }
  // With scheme_page_block/page set, that page comes in scheme mode without socket
  // scheme_page_null's data (the other sockets get the image page).
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int EraseBadBlockBeforeFillWithZeros() override { return erase_before_fill; }
  u32 TotallyErrorBitsAllowedInBlock(int block) override { return block_budget; }
  int GetNumBlocksPreProg() override { return preprog_count; }
  int GetPreProgBlock(u32 index, u32* value) override { return index % 2 ? -1 : int(index); }

  // What the next scheme object starts from, and what the last one was asked.
  static std::vector<std::string> calls;
  static int preprog_count;
  static u32 mark_bad_socket;  // GetBlocksToMarkBad answers this socket's block mark_bad_block
  static u32 mark_bad_block;
  static bool mark_bad;
  static int mark_bad_result;  // the answer when mark_bad: 0 marks to write, 1 marks already there
  static int scheme_page_block;  // -1: every page in image mode
  static int scheme_page_page;
  static u32 scheme_page_null;
  static int erase_before_fill;
  static u32 block_budget;

 private:
  u32 m_list[1] = {};
};

class NandAlgTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Initialize with the settings given so far; the scheme is "Bad block handling type".
  void Init();
  // Power-up as the firmware starts it; the job result.
  int PowerUp();

  KSAlgorithm* kalg = nullptr;
  StdNand* alg = nullptr;

 private:
  DEVPARMS m_saved_parms{};
};

// What the tests read of the algorithm's own state (StdNand keeps it protected): through pointers
// to StdNand's members named from this class.
struct StdNandState : StdNand {
  static BadBlockMgr* Scheme(const StdNand& a) { return a.*(&StdNandState::m_bb_mgr_p); }
  static const u8* PrimaryMap(const StdNand& a) { return a.*(&StdNandState::m_PrimaryBadBlockInfo_p); }
  static u32 MarkOffset(const StdNand& a) { return a.*(&StdNandState::m_BadBlkmarkOffset); }
  static u16 MarkCompareMask(const StdNand& a) { return a.*(&StdNandState::m_BBMarkCompMask); }
  static u32 BadBlocksMax(const StdNand& a) { return a.*(&StdNandState::m_BlkBadMax); }
};

// The event log holds a line with this text.
bool LogHas(const sim::Firmware& fw, const std::string& text);

#endif
