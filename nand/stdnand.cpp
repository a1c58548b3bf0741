// Construction of the algorithm object and its initialisation: the controller driver, the
// operator's settings, the bad-block scheme and the choice of acceleration paths.
#include "stdnand.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ose.h"

namespace {

// Algorithm numbers whose adapters have fixed control pins; they run the controller in legacy mode.
constexpr u32 LEGACY_ALGOS[] = {54,  55,  81,  84,  85,  94,  132, 154, 170,  292,  301,  327,  402,
                                426, 507, 646, 674, 698, 718, 734, 812, 899, 2125, 2174, 2359, 2506};
constexpr u32 ALGO_Q771 = 54;  // adapter Q771 needs SE on pin A9h
constexpr PIN_NAME_E LEGACY_PIN_CE = PIN_NAME_E(8);
constexpr PIN_NAME_E LEGACY_PIN_WE = PIN_NAME_E(0xA6);
constexpr PIN_NAME_E LEGACY_PIN_OE = PIN_NAME_E(0xA7);
constexpr PIN_NAME_E LEGACY_PIN_ALE = PIN_NAME_E(0xA5);
constexpr PIN_NAME_E LEGACY_PIN_CLE = PIN_NAME_E(0xA4);
constexpr PIN_NAME_E LEGACY_PIN_SE = PIN_NAME_E(0xA9);

constexpr u32 RESERVED1_MARK_OFFSET_GIVEN = 0x8000;
constexpr u32 RESERVED1_MARK_OFFSET_MASK = 0x7FFF;
constexpr u32 RESERVED2_READY_BIT_GIVEN = 1u << 23;
constexpr u32 RESERVED3_RESET_BEFORE_80H = 1u << 0;
constexpr u32 RESERVED3_RESET_BEFORE_READ = 1u << 2;
constexpr u32 RESERVED4_DIE_RELATIVE = 1u << 12;

constexpr u16 MASK_LOW_BYTE = 0xFF00;  // compare mask bits set = ignored: the low byte is compared
constexpr u16 READY_BIT = 0x40;        // status bit 6
constexpr u32 ERRBITS_CHIP_UNLIMITED = 0xFFFFFFF;
constexpr u32 PREPROG_SPARE_FLAGS = 5;
constexpr u32 SMALL_PAGE_MAIN_WORDS = 1024;
constexpr u32 FPGA_ACCELERATED_FAMILY = 0xF000;
constexpr u32 FPGA_ACCEL_ERRBITS_A = 0xF116;  // FPGAs that count more than 14 bit errors per page
constexpr u32 FPGA_ACCEL_ERRBITS_B = 0xF117;
constexpr u32 ERRBITS_PAGE_MAX_FPGA = 14;
constexpr u32 ERRBITS_PAGE_MAX = 254;

bool IsLegacyAlgo(u32 number) {
  for (u32 n : LEGACY_ALGOS)
    if (n == number) return true;
  return false;
}

StdNandParamsPins LegacyPins(const StdNandParams* p) {
  return {*p, LEGACY_PIN_WE, LEGACY_PIN_OE, LEGACY_PIN_ALE, LEGACY_PIN_CLE, LEGACY_PIN_CE, LEGACY_PIN_SE, nullptr, 0, 0};
}

}  // namespace

u32 GetNum512bPages(u32 n) { return (n + 511) / 512; }

// --- Construction.

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, const StdNandParamsPins& p,
                 NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E kind,
                 u64 die_avail_start, u64 die_img_start, u64 dev_avail_size, u64 die_avail_end, u64 die_img_end,
                 bool use8bit_marking)
    : FlashAlg64(parms, pins, groups) {
  // The bases are the firmware's kind and interface; the object's own state starts cleared.
  m_AlgoType = kind;
  m_APIType = PROG_API_FLASH;
  m_DevParms64_p = parms64;
  m_bb_mgr_p = nullptr;
  m_nand_api_p = nullptr;
  m_AleStyle = p.ale_style;
  m_DevBlocks = p.dev_blocks;
  m_ImgBlocks = p.img_blocks;
  m_BlkBadMax = p.blk_bad_max;
  m_PagesPerBlk = p.pages_per_blk;
  m_MainWords = p.main_words;
  m_SpareWords = p.spare_words;
  m_read_timeout = p.read_timeout;
  m_ResetTimeout = p.reset_timeout;
  m_WaitStates = u8(p.wait_states);
  m_SectorSelBase = p.sector_select_base;
  m_pinCE = p.pin_ce;
  m_pinWE = p.pin_we;
  m_pinOE = p.pin_oe;
  m_pinALE = p.pin_ale;
  m_pinCLE = p.pin_cle;
  m_pinSE = p.pin_se;
  m_BBSchemeSFName = p.bb_scheme_sf_name;
  m_DieAvailStart = die_avail_start;
  m_DieImgStart = die_img_start;
  m_DevAvailSize = dev_avail_size;
  m_DieAvailEnd = die_avail_end;
  m_DieImgEnd = die_img_end;
  m_RLStreamPos = ~u64(0);
  m_OTPInfo_p = otp;
  m_DieInfo_p = dies;
  m_DataWidth = parms->data_width;
  m_VerifyDivisor = 1;
  m_bUse8BitBadBlockMarking = use8bit_marking;

  m_ErrBitsAllowedPage = m_ErrBitsPerPageLimit = 0;
  std::memset(m_pdwErrorBitsAllowLeftInBlock, 0, sizeof m_pdwErrorBitsAllowLeftInBlock);
  std::memset(m_pErrorBitsAllowLeftPerChip, 0, sizeof m_pErrorBitsAllowLeftPerChip);
  std::memset(m_BitErrHistogram, 0, sizeof m_BitErrHistogram);
  m_ReadyMask = READY_BIT;
  m_bLegacyAlgo = m_bCheckBBMarkInData = m_bSchemeReady = m_bInterleavedVerify = false;
  m_bResetBefore80h = m_bResetBeforeRead = m_bForceOTPBlankCheck = m_bReadJob = m_bImageChecked = false;
  m_PrimaryBadBlockInfo_p = m_SecondaryBadBlockInfo_p = nullptr;
  std::memset(m_CmpReg_p, 0, sizeof m_CmpReg_p);
  m_MarkBadResult = NO_MARKS_TO_WRITE;
  m_MarkBadPage_p = nullptr;
  m_MarkBadPages = 0;
  m_ScanMapCopy_p = nullptr;
  m_DisabledDuts = 0;
  m_FirstRunFlags = 0;
  m_bSkipFreePages = m_bSkipLastFreeSpace = false;
  m_bHardwareECC = m_bNoSafetyIDCheck = false;
  std::memset(m_ExtraIDs, 0, sizeof m_ExtraIDs);
  m_OneDie = {};
  CtorInit();
  if (parms->algo_number == ALGO_Q771 && m_pinSE != LEGACY_PIN_SE)
    Fail(EXC_DEVICE_STATE, __LINE__, "m_pinSE must be A9 on adapter Q771");
}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
                 NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E kind,
                 u64 die_avail_start, u64 die_img_start, u64 dev_avail_size, u64 die_avail_end, u64 die_img_end,
                 bool use8bit_marking)
    : StdNand(parms, pins, groups, *params, otp, dies, parms64, kind,
              die_avail_start, die_img_start, dev_avail_size, die_avail_end, die_img_end, use8bit_marking) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
                 NandDieInfo* dies, u32 die_avail_start, u32 die_img_start, u32 dev_avail_size, u32 die_avail_end,
                 u32 die_img_end, bool use8bit_marking)
    : StdNand(parms, pins, nullptr, *params, otp, dies, nullptr, AlgorithmTypes::ALGO_TYPE_FLASHALG64,
              die_avail_start, die_img_start, dev_avail_size, die_avail_end, die_img_end, use8bit_marking) {
  m_DevSectors_p = sectors;
}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
                 u32 die_avail_start, u32 die_img_start, u32 dev_avail_size, u32 die_avail_end, u32 die_img_end,
                 bool use8bit_marking)
    : StdNand(parms, pins, sectors, params, otp, nullptr, die_avail_start, die_img_start, dev_avail_size,
              die_avail_end, die_img_end, use8bit_marking) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, u32 die_avail_start,
                 u32 die_img_start, u32 dev_avail_size, u32 die_avail_end, u32 die_img_end, bool use8bit_marking)
    : StdNand(parms, pins, sectors, params, nullptr, nullptr, die_avail_start, die_img_start, dev_avail_size,
              die_avail_end, die_img_end, use8bit_marking) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params, bool use8bit_marking)
    : StdNand(parms, pins, nullptr, LegacyPins(params), nullptr, nullptr, nullptr,
              AlgorithmTypes::ALGO_TYPE_FLASHALG64, 0, 0, 0, 0, 0, use8bit_marking) {
  m_DevSectors_p = sectors;
  if (!m_bLegacyAlgo) Fail(EXC_DEVICE_STATE, __LINE__, "Obsolete ctor used; please use Parameterset with Pins");
}

void StdNand::CtorInit() {
  dbgprintf("StdNand CtorInit\n");
  ScratchMemorySet();
  m_BBSchemeId = 0;
  m_bFill00 = false;
  m_pPageFreeStatus = nullptr;
  m_pBlockLastFreeSpaceBgnPage = nullptr;
  m_BBDetection = 0;
  m_BBQueryStyle = BadBlockMgr::BBMARK_DEFAULT;
  m_PreProgBuf_p = nullptr;
  m_PreProgCount = 0;
  m_ProgPending = ProgPending{};
  m_ProgFailedDuts = 0;
  m_WindowOutDuts = 0;
  m_WindowFailedDuts = 0;
  m_ExtraIDCount = 0;
  m_ChipECCState = CHIP_ECC_UNKNOWN;

  // Where the factory mark sits in the spare area, and which bits of it are compared.
  const DEVPARMS* d = m_DevParms_p;
  if (d->reserved1 & RESERVED1_MARK_OFFSET_GIVEN) {
    m_BadBlkmarkOffset = d->reserved1 & RESERVED1_MARK_OFFSET_MASK;
    m_BBMarkDefaultMask = m_DataWidth == 8 ? MASK_LOW_BYTE : 0;
  } else if (m_DataWidth == 8) {
    m_BadBlkmarkOffset = 5;  // small-page x8 parts: spare byte 5
    m_BBMarkDefaultMask = MASK_LOW_BYTE;
  } else if (m_bUse8BitBadBlockMarking) {
    m_BadBlkmarkOffset = 2;
    m_BBMarkDefaultMask = 0;
  } else {
    m_BadBlkmarkOffset = 0;
    m_BBMarkDefaultMask = 0;
  }
  m_BBMarkCompMask = m_BBMarkDefaultMask;
  m_bResetBefore80h = (d->reserved3 & RESERVED3_RESET_BEFORE_80H) != 0;
  m_bResetBeforeRead = (d->reserved3 & RESERVED3_RESET_BEFORE_READ) != 0;
  m_bLegacyAlgo = IsLegacyAlgo(d->algo_number);

  m_ErrBitsAllowedPage = m_ErrBitsPerPageLimit = 0;
  m_ErrBitsAllowedChip = ERRBITS_CHIP_UNLIMITED;
  std::memset(m_MarkBadCount_p, 0, sizeof m_MarkBadCount_p);
  std::memset(m_MarkBadList_p, 0, sizeof m_MarkBadList_p);

  m_PageWords = m_MainWords + m_SpareWords;
  m_PageBytes = m_PageWords * (m_DataWidth / 8);
  m_bReadJob = false;
  m_uSdelayBusyPoll = 0;
  MarkScanPagesInit();
}

StdNand::~StdNand() {
  dbgprintf("StdNand dtor\n");
  // Scratch memory is given back in the reverse order of taking: the scheme (built last) first.
  if (m_bb_mgr_p) {
    m_bb_mgr_p->DeleteObj();
    m_bb_mgr_p = nullptr;
  }
  if (m_nand_api_p) {
    NANDHardwareAPI::DeleteObj(m_nand_api_p);
    m_nand_api_p = nullptr;
  }
  HostFree(reinterpret_cast<void*&>(m_PrimaryBadBlockInfo_p));
  HostFree(reinterpret_cast<void*&>(m_SecondaryBadBlockInfo_p));
  HostFree(reinterpret_cast<void*&>(m_MarkBadPage_p));
  HostFree(reinterpret_cast<void*&>(m_ScanMapCopy_p));
  HostFree(reinterpret_cast<void*&>(m_pPageFreeStatus));
  HostFree(reinterpret_cast<void*&>(m_pBlockLastFreeSpaceBgnPage));
  HostFree(reinterpret_cast<void*&>(m_PreProgBuf_p));
}

// --- Small services.

// The accelerated controller's page engine for this part, then the control pins.
void StdNand::ControllerSetUp() {
  if (m_nand_api_p->SpeedUpInstalled()) {
    NAND_API_PARMS parms;
    InitAPIParams(&parms);
    m_nand_api_p->SetFPGADefaults();
    m_nand_api_p->SM_InitNandParameters(&parms);
  }
  m_nand_api_p->InitPins(m_pinCE, m_pinWE, m_pinOE, m_pinALE, m_pinCLE);
}

bool StdNand::Setting(const char* name, u32* value) { return m_FlashProgAPI_p && m_FlashProgAPI_p->SFValueGet(name, value); }

void StdNand::Debugf(const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  dbgprintf("%s", text);
}

void StdNand::EvtLogf(const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  ::Post2EvtLog(text);
}

void StdNand::Fail(u32 code, u16 line, const char* message) { ExcErrorMsg(code, line, LM_SRC_FILE, message); }

void* StdNand::HostAlloc(u32 bytes, u16 line, const char* message) {
  void* p = m_FlashProgAPI_p ? m_FlashProgAPI_p->MemAlloc(bytes) : nullptr;
  if (!p) Fail(EXC_CONFIG, line, message);
  return p;
}

void StdNand::HostFree(void*& p) {
  if (p && m_FlashProgAPI_p) m_FlashProgAPI_p->MemFree(p);
  p = nullptr;
}

u32 StdNand::AlgoTypeGet() { return m_AlgoType & ALGO_TYPE_MASK; }

// --- Initialisation.

void StdNand::InitAPIParams(NAND_API_PARMS* p) {
  std::memset(p, 0, sizeof *p);
  p->PageSize = m_MainWords + m_SpareWords;
  switch (m_AleStyle) {
    case 0: p->NumAddrBytes = 3; break;
    case 1: case 2: case 4: p->NumAddrBytes = 4; break;
    case 3: case 5: case 6: case 7: p->NumAddrBytes = 5; break;
    default: Fail(EXC_DEVICE_STATE, __LINE__, "m_AleStyle invalid"); return;
  }
  p->DataWidth = m_DataWidth;
  p->WaitStates = m_WaitStates;
  p->TwoByteReadCmd = TwoByteReadCmd();
  p->uSdelayBusyPoll = m_uSdelayBusyPoll;
}

int StdNand::Initialize() {
  Debugf("*******StdNand was built at %s_%s*******************\n", __DATE__, __TIME__);
  if (!m_FlashProgAPI_p) {
    Fail(EXC_CONFIG, __LINE__, "Initialization failed");
    return 0;
  }
  FlashProgAPI* api = m_FlashProgAPI_p;
  if (!m_PrimaryBadBlockInfo_p)
    m_PrimaryBadBlockInfo_p = static_cast<u8*>(HostAlloc(m_DevBlocks, __LINE__, "No enough memory m_PrimaryBadBlockInfo_p"));
  if (!m_SecondaryBadBlockInfo_p)
    m_SecondaryBadBlockInfo_p =
        static_cast<u8*>(HostAlloc(m_DevBlocks, __LINE__, "No enough memory m_SecondaryBadBlockInfo_p"));
  // No block is known bad before the first scan.
  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);

  KSAlgorithm::Initialize();
  DevParmsOverride(api, m_DevParms_p);

  if (!m_nand_api_p) m_nand_api_p = NANDHardwareAPI::CreateObj();
  if (!m_nand_api_p || m_nand_api_p->Initialize(api, m_bLegacyAlgo) != 0)
    Fail(EXC_DEVICE_STATE, __LINE__, "NandAPI initialize failed");

  BadBlkmarkSettingsRead();

  const u32 n = (m_DevParms_p->reserved3 >> 8) & 0xF;
  m_uSdelayBusyPoll = n == 0 ? 0 : 50 * (1u << n) - 50;
  Debugf("m_uSdelayBusyPoll = #%d(uS)\n", int(m_uSdelayBusyPoll));

  ControllerSetUp();

  SchemeBuild();

  u32 v = 1;
  Setting("Check BB Marker In DataFile", &v);
  m_bCheckBBMarkInData = v != 0;
  ErrorBitSettingsRead();

  v = 0;
  if (Setting("Force OTP Blank Check", &v) && v) {
    m_bForceOTPBlankCheck = true;
    Debugf("Force OTP Blank Check Enabled \n");
  }
  m_BBSchemeId = 1;
  Setting("Bad block handling type", &m_BBSchemeId);
  if (m_BBSchemeId == 0) Debugf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");
  v = 0;
  Setting("Fill00 to Initial BB", &v);
  if (v) {
    if (api->JobTypeGet() != 1) Fail(EXC_CONFIG, __LINE__, "\"Fill00 to Initial BB\" can only be used in Program Job");
    m_bFill00 = true;
    Debugf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");
  }

  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) m_CmpReg_p[k] = api->FPGARegAddrGet(13 + k);
  m_ReadyMask = READY_BIT;
  if (m_DevParms_p->reserved2 & RESERVED2_READY_BIT_GIVEN) {
    m_ReadyMask = u16(1u << ((m_DevParms_p->reserved2 >> 20) & 7));
    Debugf("Ready Bit status is 0x%X\n", m_ReadyMask);
  }

  const char* name = "Verify After Programming";
  if (Setting(name, &v)) {
    EvtLogf("%s=%d", name, int(v));
    if (v > 1) Fail(EXC_CONFIG, __LINE__, "Unexpected setting for Verify After Programming");
    m_bInterleavedVerify = v == 1;
  }
  name = "Verify Level";
  if (Setting(name, &v)) {
    EvtLogf("%s=%d", name, int(v));
    switch (v) {
      case 10: m_VerifyDivisor = 10; break;
      case 25: m_VerifyDivisor = 4; break;
      case 50: m_VerifyDivisor = 2; break;
      case 100: m_VerifyDivisor = 1; break;
      default: Fail(EXC_CONFIG, __LINE__, "Unexpected setting for Verify Level");
    }
  }

  // The page that marks a new bad block; kept for the object's life, refilled at every power-down.
  if (!m_MarkBadPage_p) m_MarkBadPage_p = static_cast<u8*>(HostAlloc(m_PageBytes, __LINE__, "No enough memory m_MarkBadPage_p"));
  std::memset(m_MarkBadPage_p, 0xFF, m_PageBytes);

  v = 0;
  Setting("Skip Free Pages", &v);
  m_bSkipFreePages = v != 0;
  if (m_bSkipFreePages) Debugf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
  v = 0;
  Setting("Skip Last Free Space", &v);
  m_bSkipLastFreeSpace = v != 0;
  if (m_bSkipLastFreeSpace)
    Debugf("Within a block, The last Free spaces which all pages are filled with all 0xFF will skip programming\n");
  if ((m_bSkipFreePages || m_bSkipLastFreeSpace) && !m_pPageFreeStatus) {
    const u32 bits = m_ImgBlocks * m_PagesPerBlk;
    m_pPageFreeStatus = static_cast<u8*>(HostAlloc((bits + 7) / 8, __LINE__, "No enough space for m_pPageFreeStatus"));
    m_pBlockLastFreeSpaceBgnPage =
        static_cast<u16*>(HostAlloc(m_ImgBlocks * 2, __LINE__, "No enough space for m_pBlockLastFreeSpaceBgnPage"));
    std::memset(m_pPageFreeStatus, 0, (bits + 7) / 8);
    std::memset(m_pBlockLastFreeSpaceBgnPage, 0xFF, m_ImgBlocks * 2);
  }

  m_BBQueryStyle = BadBlockMgr::BBMARK_DEFAULT;
  m_BBDetection = 0;
  Setting("bad block detection", &m_BBDetection);
  if (m_BBDetection) {
    m_BBQueryStyle = m_bb_mgr_p->BB_QueryStyle();
    ::Post2EvtLog("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n");
    ::Post2EvtLog("Please NOT insert programmed chips and blank chips together!\n");
    switch (m_BBQueryStyle) {
      case BadBlockMgr::BBMARK_DEFAULT:
        ::Post2EvtLog("BBM Use BBMARK_DEFAULT BB mark style\n");
        if (m_DevParms_p->reserved4 & 0x80) ::Post2EvtLog("value 0x00 of BB mark means bad block, otherwise good block\n");
        break;
      case BadBlockMgr::BBMARK_PAGECHECK: ::Post2EvtLog("BBM Use BBMARK_PAGECHECK BB mark style\n"); break;
      case BadBlockMgr::BBMARK_TABLE: ::Post2EvtLog("BBM Use BBMARK_TABLE BB mark style\n"); break;
      default: Fail(EXC_CONFIG, __LINE__, "Error: Unknown BB MARK STYLE");
    }
  }

  const u32 dies = DieCount();
  if (!m_DieInfo_p) {
    if (dies > 1) Fail(EXC_CONFIG, __LINE__, "Error: No die info while die numbers > 1");
    m_OneDie = {m_DevParms_p->device_id, m_pinCE, 0, m_DevBlocks - 1};
    m_DieInfo_p = &m_OneDie;
  }
  Debugf("bad block detection is #%d\n", int(m_BBDetection));
  Debugf("StdNand::Initialize DieNumber = #%d\n", int(dies));
  if (m_DevParms_p->reserved4 & RESERVED4_DIE_RELATIVE) Debugf("SUBTRACT_STARTBLK for die block translate = true\n");
  if (CpuPathForced()) Debugf("Force OrraII to use std mode\n");
  if (m_PageBytes % 4) Debugf("Warnning, pagesize = #%dB not 4bytes aligned!\n", int(m_PageBytes));
  if (m_bb_mgr_p->BBMDisturbBlankCheck())
    Debugf("BBMDisturbBlankCheck return true, Please note it might not work properly while multi-die supportted!\n");

  const int preprog = m_bb_mgr_p->GetNumBlocksPreProg();
  if (preprog > 0) {
    HostFree(reinterpret_cast<void*&>(m_PreProgBuf_p));
    m_PreProgCount = 0;
    m_PreProgBuf_p = static_cast<u8*>(HostAlloc(u32(preprog) + PREPROG_SPARE_FLAGS, __LINE__, "No enough memory m_PreProgBuf_p"));
    std::memset(m_PreProgBuf_p, 0, u32(preprog) + PREPROG_SPARE_FLAGS);
    m_PreProgCount = u32(preprog);
    Debugf("#%d blocks needs to be pre-programmed!\n", preprog);
  }

  ::Post2EvtLog("While an addressed error report, The address is formatted as:\n");
  ::Post2EvtLog("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");

  v = 0;
  if (Setting("forcely close safety ID check", &v) && v) {
    m_bNoSafetyIDCheck = true;
    ::Post2EvtLog(
        "safety ID check(what is designed to make sure the chip is properly working while detect BB) had been forcely "
        "closed, NOT recommend!\n");
  }
  v = 0;
  if (Setting("Hardware ECC", &v) && v == 1) m_bHardwareECC = true;

  RapidlineCheck();
  ExtraIDsRead();
  return 0;
}

void StdNand::BadBlkmarkSettingsRead() {
  const bool small16 = m_DataWidth > 8 && m_MainWords < SMALL_PAGE_MAIN_WORDS;
  u32 v;
  if (Setting("BB: max allowed", &v) && v < m_DevBlocks) m_BlkBadMax = v;
  if (Setting("BB: mark position", &v) && v < m_SpareWords) {
    m_BadBlkmarkOffset = v;
    if (small16) {
      // The list has a code per spare word and its end mark in the last entry.
      if (v >= DEFAULT_BBMARK_ENTRIES - 1) {
        Fail(EXC_CONFIG, __LINE__, "BB: mark position lies beyond the mark list");
        return;
      }
      std::memset(default_BBmark_16bitsmallpage, 0, sizeof default_BBmark_16bitsmallpage);
      default_BBmark_16bitsmallpage[DEFAULT_BBMARK_ENTRIES - 1] = BadBlockMgr::BBMARK_END;
      default_BBmark_16bitsmallpage[v] = BadBlockMgr::BBMARK_WORD_OR;
    }
  }
  if (Setting("BB: mark mask", &v) && v != 0xFFFF && m_DataWidth > 8 && !m_bUse8BitBadBlockMarking) {
    m_BBMarkCompMask = u16(v);
    if (small16) {
      // The mask picks the code of each compared word: whole word, low byte or high byte.
      const u16 offset = m_BBMarkCompMask == 0xFF00 ? 2 : m_BBMarkCompMask == 0x00FF ? 4 : 0;
      for (u16& code : default_BBmark_16bitsmallpage) {
        if (code >= BadBlockMgr::BBMARK_WORD && code <= BadBlockMgr::BBMARK_HIGH_OR && (m_BBMarkCompMask == 0 || offset))
          code = u16(((code - 1) & 1) + 1 + offset);
      }
    }
  }
  Debugf("m_BlkBadMax = #%d, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n", int(m_BlkBadMax),
         int(m_BadBlkmarkOffset), m_BBMarkCompMask);
}

void StdNand::ErrorBitSettingsRead() {
  u32 v;
  if (Setting("Error bits allowed in one page", &v)) {
    m_ErrBitsAllowedPage = m_ErrBitsPerPageLimit = v;
    EvtLogf("Error bits allowed in one page=#%d", int(v));
  }
  if (Setting("Error bits allowed per chip", &v) && v) {
    m_ErrBitsAllowedChip = v;
    EvtLogf("Error bits allowed per chip=#%d", int(v));
  }
  const u32 page = m_ErrBitsAllowedPage;
  const u32 version = m_nand_api_p->FPGAVersionGet();
  if (page > ERRBITS_PAGE_MAX_FPGA && version >= FPGA_ACCELERATED_FAMILY && version != FPGA_ACCEL_ERRBITS_A &&
      version != FPGA_ACCEL_ERRBITS_B)
    Fail(EXC_CONFIG, __LINE__, "Error bits allowed per page exceeds maximum of 14");
  if (page > ERRBITS_PAGE_MAX) {
    if (m_nand_api_p->ErrBitsPerSectorGet())
      ::Post2EvtLog("We don't check SF <Error bits allowed in one page>");
    else
      Fail(EXC_CONFIG, __LINE__, "Error bits allowed per page exceeds maximum of 254");
  }
}

void StdNand::SchemeBuild() {
  BadBlockMgr::GetAllBBSchemes();
  if (!m_bb_mgr_p) {
    BadBlockMgr::BB_SCHEME_PARAMS p;
    p.dev_blocks = m_DevBlocks;
    p.img_blocks = m_ImgBlocks;
    p.pages_per_blk = m_PagesPerBlk;
    p.blk_bad_max = m_BlkBadMax;
    p.main_words = m_MainWords;
    p.spare_words = m_SpareWords;
    p.flashapi_p = m_FlashProgAPI_p;
    p.data_width = m_DevParms_p->data_width;
    p.die_avail_start = u32(m_DieAvailStart);
    p.die_img_start = u32(m_DieImgStart);
    p.die_avail_end = u32(m_DieAvailEnd);
    p.die_img_end = u32(m_DieImgEnd);
    p.dev_avail_size = u32(m_DevAvailSize);
    m_bb_mgr_p = BadBlockMgr::Construct(&p, m_BBSchemeSFName);
    if (m_bb_mgr_p) {
      const u32 offset = m_bb_mgr_p->GetBadBlockMarkOffset();
      if (offset) m_BadBlkmarkOffset = offset & 0xFF;
      m_bb_mgr_p->Initialize();
      m_bb_mgr_p->NewImageDataNotify();
      m_bSchemeReady = true;
    }
  }
  if (!m_bSchemeReady) Fail(EXC_CONFIG, __LINE__, "Initialization failed");
}

void StdNand::RapidlineCheck() {
  if (m_bSkipFreePages || m_bSkipLastFreeSpace) {
    bDisable_RL = 1;
    ::Post2EvtLog("Disable RL as Skip Free Pages enabled.\n");
  }
  const u32 blocks = m_bb_mgr_p->NumBlocksProgGet();
  for (u32 b = 0; b < blocks; ++b) {
    if (!m_FlashProgAPI_p->SectorSelGet(1, b + m_SectorSelBase)) continue;
    if (QueryExpOnChipECCState(b)) {
      bDisable_RL = 1;
      ::Post2EvtLog("Disable RL as On-Chip ECC enabled.\n");
      break;
    }
  }
  if (DieCount() > 1) {
    bDisable_RL = 1;
    ::Post2EvtLog("Disable RL as Multi-Dies not supported yet\n");
  }
  u32 v = 0;
  if (Setting("Disable Rapidline", &v) && v) {
    bDisable_RL = 1;
    ::Post2EvtLog("Disable RL as special feature disabled it\n");
  }
  if (IsSupported(AlgorithmTypes::SUPPORT_FPGA_STREAM, nullptr)) {
    ::Post2EvtLog("WARNNING: Rapidline can't fully support checking BB mark within data file\n");
    ::Post2EvtLog("Rapidline can be disabled via speical feature [Disable Rapidline]\n");
  }
}

void StdNand::ExtraIDsRead() {
  m_ExtraIDCount = 0;
  u32 count = 0;
  if (!Setting("extra ID: check extra IDs", &count) || count < 1 || count > MAX_EXTRA_IDS) return;
  m_ExtraIDCount = count;
  char text[200];
  int len = std::snprintf(text, sizeof text, "check #%d extra IDs: ", int(count));
  for (u32 i = 1; i <= count; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "extra ID: %dth ID value", int(i));
    u32 v = 0xFFFF;
    Setting(name, &v);
    m_ExtraIDs[i - 1] = u16(v);
    len += std::snprintf(text + len, sizeof text - len, "_0x%X", m_ExtraIDs[i - 1]);
  }
  ::Post2EvtLog(text);
}

// --- Operations without a protection area.

int StdNand::Protect() {
  Debugf("StdNand::Protect()\n");
  SwitchToDie(0, nullptr);
  return ALG_OK;
}

int StdNand::VerifySecProt() {
  SwitchToDie(0, nullptr);
  return ALG_OK;
}

int StdNand::ReadSecProt() {
  SwitchToDie(0, nullptr);
  return ALG_OK;
}

bool StdNand::IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) {
  if (out) *out = nullptr;
  if (query == AlgorithmTypes::SUPPORT_BASIC) return true;
  if (query != AlgorithmTypes::SUPPORT_FPGA_STREAM) return false;
  if (!m_nand_api_p) {
    Fail(EXC_DEVICE_STATE, __LINE__, nullptr);
    return false;
  }
  return !bDisable_RL && m_nand_api_p->IsRLSupported();
}

// --- Pre-programmed blocks.

bool StdNand::PreProgBlockGet(u32 index, u32* phys, u32* block) {
  if (!m_PreProgBuf_p || index >= m_PreProgCount) return false;
  const int b = m_bb_mgr_p->GetPreProgBlock(index, phys);
  if (b < 0 || u32(b) >= m_ImgBlocks) return false;
  *block = u32(b);
  return true;
}

int StdNand::PreProgVeriBlocksFlagRestore() {
  int restored = 0;
  for (u32 i = 0; i < m_PreProgCount; ++i) {
    if (!m_PreProgBuf_p[i]) continue;
    u32 phys[MAX_SOCKET_NUM];
    u32 block;
    if (PreProgBlockGet(i, phys, &block)) {
      m_FlashProgAPI_p->SectorSelSet(1, block, true);
      ++restored;
    }
    m_PreProgBuf_p[i] = 0;
  }
  return restored;
}
