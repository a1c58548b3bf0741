// The standard NAND programming algorithm: every job the firmware starts, on up to four sockets at
// once, through the FPGA NAND controller driver and the operator's bad-block scheme.
//
// The object lives in LM_Phapi scratch memory (with the driver and the scheme above it) and is
// driven through three views: the firmware's KSAlgorithm/FlashAlg table (power, ID, erase, blank
// check, protect), the AlgImagePaging table (program, verify, read with an ImagePageInfo) that
// this class extends with the job steps below, and Alg64 (the sector groups). Job steps call each
// other through those slots, so the OTP subclass replaces the OTP steps and the status check.
//
// Sources: stdnand.cpp (construction, Initialize), StdNand_Device.cpp (bus primitives),
// StdNand_Power.cpp (power-up, ID, power-down), StdNand_Scan.cpp (bad-block scan and marks); the
// job operations each have a file of their own.
#ifndef STDNAND_H
#define STDNAND_H

#include "BadBlockMgr.h"
#include "FlashAlg64.h"
#include "NANDAPI.h"

typedef AlgorithmTypes::DEV_OP_E DEV_OP_E;

// The part's geometry, timings and (in the full form) control pins.
struct StdNandParams {
  u32 dev_blocks;
  u32 img_blocks;
  u32 pages_per_blk;
  u32 blk_bad_max;
  u32 main_words;
  u32 spare_words;
  u32 ale_style;      // address-cycle style 0..7
  u32 read_timeout;   // busy polls after a page read
  u32 reset_timeout;  // busy polls after a reset
};

// The full form: the older one followed by the control pins and the scheme setting.
struct StdNandParamsPins : StdNandParams {
  PIN_NAME_E pin_we;
  PIN_NAME_E pin_oe;
  PIN_NAME_E pin_ale;
  PIN_NAME_E pin_cle;
  PIN_NAME_E pin_ce;
  PIN_NAME_E pin_se;
  const char* bb_scheme_sf_name;  // null: "Bad block handling type"
  u32 sector_select_base;         // added to a block in every SectorSelGet query
  u32 wait_states;                // FPGA wait states of the controller
};

// One OTP page as the firmware addresses it (sector) and where it sits in OTP mode.
struct NAND_OTP_Sector {
  u32 sector;
  u32 block;
  u32 page;
  u32 column;  // column address of the page, added to report addresses
};

struct NAND_OTP_Info {
  u32 num_otp_sectors;
  u32 entry_cmd_cnt;
  u8 entry_cmds[4];
  u32 confirm_flags;  // bit 0: read confirm command; bit 1: program confirm command
  u8 read_confirm_cmd;
  u8 prog_confirm_cmd;
  const NAND_OTP_Sector* otp_sectors_p;  // ended by an all-zero entry
};

// One die: its device ID, chip-enable pin and block range.
struct NandDieInfo {
  u16 device_id;
  PIN_NAME_E pin_ce;
  u32 first_block;
  u32 last_block;
};

// Set once any reason to stay off the streaming engine was found; never cleared.
extern u8 bDisable_RL;

// The mark-code list of 16-bit small-page parts (codes of BadBlockMgr::BB_MARK_CODE_E, one per
// spare word); Initialize rewrites it for "BB: mark position" and "BB: mark mask".
constexpr u32 DEFAULT_BBMARK_ENTRIES = 33;
extern u16 default_BBmark_16bitsmallpage[DEFAULT_BBMARK_ENTRIES];

// ceil(n / 512).
u32 GetNum512bPages(u32 n);

// The firmware's socket states (SocketStateSet/Get) and its socket numbers: index k is socket 4 - k.
constexpr u32 SOCKET_ENABLE = 1;
constexpr u32 SOCKET_DISABLE = 4;
inline u32 SocketNumber(u32 k) { return BadBlockMgr::SocketNumChange(k + 1); }

class StdNand : public FlashAlg64 {
 public:
  // Tag of the scratch-memory placement: the object is built in a block of LM_Phapi scratch memory,
  // which an error inside the constructor gives back.
  enum SCRATCH_E { SCRATCH };
  static void* operator new(std::size_t size, SCRATCH_E) noexcept { return LM_Phapi::AlignedBufGet(u32(size)); }
  static void operator delete(void* p, SCRATCH_E) noexcept { LM_Phapi::AlignedBufFree(p); }
  static void operator delete(void*) noexcept {}

  // The main form and the older forms with the per-sector table (kind 5, 32-bit size words).
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, StdNandParamsPins* params,
          NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E kind,
          u64 die_avail_start, u64 die_img_start, u64 dev_avail_size, u64 die_avail_end, u64 die_img_end,
          bool use8bit_marking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, u32 die_avail_start,
          u32 die_img_start, u32 dev_avail_size, u32 die_avail_end, u32 die_img_end, bool use8bit_marking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
          u32 die_avail_start, u32 die_img_start, u32 dev_avail_size, u32 die_avail_end, u32 die_img_end,
          bool use8bit_marking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParamsPins* params, NAND_OTP_Info* otp,
          NandDieInfo* dies, u32 die_avail_start, u32 die_img_start, u32 dev_avail_size, u32 die_avail_end,
          u32 die_img_end, bool use8bit_marking);
  // Obsolete: no pins; only the algorithm numbers with fixed pins may use it.
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, StdNandParams* params, bool use8bit_marking);

  // One CreateObj per constructor form: the object in scratch memory, or null.
  template <class... Args>
  static StdNand* CreateObj(Args... args) {
    return Place<StdNand>(args...);
  }

  // --- AlgImagePaging view, in slot order after the bases'.
  ~StdNand() override;
  int Program(ImagePageInfo& info) override;
  int Verify(ImagePageInfo& info) override;
  int VerifySecProt() override;
  int Read(ImagePageInfo& info) override;
  bool IsSupported(AlgorithmTypes::ALG_SUPPORT_QUERY_E query, void** out) override;
  int ReadSecProt() override;
  virtual bool IDCheckNoDieSwitch(const char* prefix);
  virtual void SetUpPrePowerUp();
  virtual int SetUpPostPowerUp();
  virtual int ProgStatusCheck();
  virtual int GetProgResult(u32 block, u32* dieBlock, u32 page);
  virtual int EraseBlock(u32 block, u32* phys, u32* dieBlock);
  virtual int ProgramBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock);
  virtual int ProgramBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock);
  virtual int VerifyBlock_Std(ImagePageInfo& info, u32 block, u32* dieBlock);
  virtual int VerifyBlock_SM(ImagePageInfo& info, u32 block, u32* dieBlock);
  virtual int PreProgVeriBlocks();
  virtual int PreProgVeriBlocksFlagRestore();
  virtual int BlankCheckOTP();
  virtual int ProgramOTP(ImagePageInfo& info);
  virtual int VerifyOTP(ImagePageInfo& info);
  virtual int ReadOTP(ImagePageInfo& info);
  // Physical (phys, may be null) and die-relative blocks of a logical block per socket, and the
  // die of each socket (dieIndex, may be null). Always 1. Records the sockets whose physical block
  // lies outside the device (0xFFFFFFFF or at or beyond the block count): the job guard below.
  virtual int BlockNumTranslate(u32 logical, u32* phys, u32* dieBlock, u32* dieIndex);
  // Records and reports a socket failure; true = go on with the other sockets.
  virtual bool MisCompare(DEV_OP_E op, u8 mask, u32 address, u16 expected);
  virtual bool CheckDieExist(u32 die, u32* dieIndex);
  virtual bool SwitchToDie(u32 die, u32* dieIndex);
  virtual int GetBBMarkPages(int block);
  virtual int GetRealBBMarkPage(int block, int index);

  // --- KSAlgorithm/FlashAlg view.
  int Initialize() override;
  u32 AlgoTypeGet() override;
  int PowerUp() override;
  int PowerDown() override;
  int IDCheck() override;
  int BlankCheck() override;
  int Erase() override;
  int Protect() override;
  using FlashAlg64::EraseBlock;

  // --- Device control primitives.
  // Chip enable of the current die (active low); the driver takes the level to every socket.
  void ChipEnable(bool high);
  void ChipEnablePulse();
  static u32 DeviceAddrCompute(u32 block, u32 page) { return block << 12 | page; }
  // Enables the sockets of mask that this object disabled and disables the other active ones;
  // true when a socket remains active.
  bool SetDutsState(u8 mask);
  void DisableAllDutsExcept(u32 k, bool disabled[MAX_SOCKET_NUM]);
  void EnableDutsExcept(u32 k, const bool disabled[MAX_SOCKET_NUM]);
  // Command with a page (or row-only) address on every socket; with wait, waits for ready and
  // re-issues the command. 0, or 1 when a socket stayed busy and the firmware said stop.
  int BlkAddSet(u8 cmd, bool wait, u32 logical, u32* phys, u32 page, u32 timeout, bool rowOnly);
  int BlkAddSet(u8 cmd, bool wait, u32 logical, u32 page, u32 timeout, bool rowOnly);
  // 00h-address-30h page read (to `column`), ready for data reads. `reread30`: 30h once more
  // after the return to data output when reserved2 bit 4 asks for it. 0; 1 when the address
  // phase failed, 2 when the page load timed out.
  int PageReadCmd(u32 logical, u32* phys, u32 page, u32 column, bool reread30);
  int BusyWait(int count, DEV_OP_E op, u32 address, bool report);
  int ResetDevice();
  int ResetDie();
  // One page on socket k alone: 0 done, 1 aborted by the operator, 2 address phase failed.
  int PageProgramDut(u32 k, u32 logical, u32* phys, u32 page, const u8* data, u32 words);
  void GenerateDevAddr(const u32* phys, u32 page, u32 out[5]);
  void GetDutsValue(u16 out[MAX_SOCKET_NUM]);
  static u32 GetSocketEnumFromWord(u32 socketNumber) { return socketNumber > MAX_SOCKET_NUM ? 0 : socketNumber; }
  void SetChipECC(u8 mask);
  u8 QueryExpOnChipECCState(u32 block);
  void InitAPIParams(NAND_API_PARMS* p);
  void ControllerSetUp();

  // --- Bad-block scan and marks.
  int BadBlockMemUpdate(u8* map);
  u16 SpecialBBmarkCompare(const u16* codes);
  void CheckImageBadBlkmark(u32 words, u8* const* data, BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page,
                            const u16* codes);
  bool IsBlockBad(u32 socket, u32 block);
  u8 CheckDutlife(BadBlockMgr::DATA_MODE_E mode, u8* const* data);
  void FillBadBlock();
  void MarkBadBlock();
  void WriteNewBadBlocks();
  void AddNewBadBlocksToTable(u8* map);
  bool IDCheckLoop(u32 count);

  // --- Erase and blank check.
  int EraseFullDevice();
  int EraseUsingBBM();
  int BlankCheck_Std();
  int BlankCheck_SM();

  // --- Program.
  int Program_Std(ImagePageInfo& info);
  int Program_SM(ImagePageInfo& info);
  // Recomputes the block's free-page bits (and its trailing free run) from the image of this job.
  void CheckBlockFreePages(ImagePageInfo& info, u32 block);
  bool SkipPageAsFree(u32 block, u32 page);
  int CheckPageFree(const u8* data, u32 block, u32 page, u32 words);
  // One page's data cycles: the same words on every socket, or each socket its own page.
  void PageProgramGang(const u8* data, u32 words);
  void PageProgramSet(u8* const* data, u32 words);

  // --- Verify and read.
  int Verify_Std(ImagePageInfo& info);
  int Verify_SM(ImagePageInfo& info);
  int PageVerifyGang(u32 block, u32 page, const u8* data, u32 words);
  int PageVerifySet(u32 block, u32 page, u8* const* data, u32 words);
  // Judges a page's bit errors against the page, block and chip budgets (counts: the CPU's per
  // socket counts; null: the controller's records for the sockets of mismatch); the failing sockets.
  u16 ProcessVerifyBitFail(u32 block, u32 page, u16 mismatch, int* counts);

  // --- Rapidline streaming.
  int PV_RL(ImagePageInfo& info, DEV_OP_E op);
  int RL_Seek(u64 offset, int& fillLevel, int& requiredLevel, int& reserved, u32& bramAddr);
  void CreatePseudoImagePageInfo(ImagePageInfo& info, int block, int page);
  void DestroyPseudoImagePageInfo(ImagePageInfo& info);

  // --- For the job operations.
  u32 DieCount() const { return ((m_DevParms_p->reserved4 >> 8) & 0xF) + 1; }
  // The pre-program block of index i (< count given at Initialize) with each socket's physical
  // block; false when there is none or the scheme names no block inside the image.
  bool PreProgBlockGet(u32 index, u32* phys, u32* block);

 protected:
  template <class T, class... Args>
  static T* Place(Args... args) {
    T* obj = new (SCRATCH) T(args...);
    if (obj) obj->ScratchMemorySet();
    return obj;
  }

  // Bus cycles through the controller: command (CLE), address (ALE) with one byte per socket,
  // data in on every socket, and the gang compare (compare value and mask, then one data read
  // whose result has bit k set when socket k differed).
  void CmdWrite(u8 cmd);
  // The command cycle of a command its address cycles follow: with reserved2 bit 16 the chip
  // enable goes high and low again after it.
  void CmdWriteForAddress(u8 cmd) {
    CmdWrite(cmd);
    if (m_DevParms_p->reserved2 & RESERVED2_CE_PULSE_AFTER_CMD) ChipEnablePulse();
  }
  void AddrWrite(u8 value);
  void AddrWriteSockets(const u16 bytes[MAX_SOCKET_NUM]);
  // The address cycles of a page (or its row only) on each socket's block.
  void AddrCycles(const u32* blocks, u32 page, u32 column, bool rowOnly);
  void DataWrite(u16 value);
  // A page's words on every socket (big-endian words on a 16-bit bus).
  void PageDataOut(const u8* data, u32 words);
  void DataWriteSockets(const u16 values[MAX_SOCKET_NUM]);
  void CmpValueSet(u16 value);
  void CmpMaskSet(u16 mask);
  u8 GangRead();
  static void Spin(u32 iterations);

  bool Setting(const char* name, u32* value);
  void Debugf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void EvtLogf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Fail(u32 code, u16 line, const char* message);
  void* HostAlloc(u32 bytes, u16 line, const char* message);
  void HostFree(void*& p);

  bool TwoByteReadCmd() const { return (m_DevParms_p->reserved2 & 0x11) != 0; }
  bool CpuPathForced() const { return (m_DevParms_p->reserved4 & 0x4) != 0; }
  // Program, verify and blank check run on the FPGA page state machine.
  bool StateMachinePath() const { return !CpuPathForced() && m_nand_api_p->SpeedUpInstalled(); }

  // The status of a program or erase: fail bit 0 clear, ready and not-write-protected (bit 7) set.
  u16 ProgStatusValue() const { return u16(m_ReadyMask | 0x80); }
  void ProgStatusCompareLoad();
  // Up to `polls` gang reads until every socket matches, spinning between them (70h again before
  // each further read with reserved4 bit 1 when `resend`); the sockets still mismatching.
  u8 GangPoll(u32 polls, u32 spin, bool resend);
  // The sockets of a state-machine result: its timed-out (high nibble) and failed (low) sockets.
  static u8 FailedSockets(u16 result) { return u8((result | result >> 4) & 0xF); }

  // A job page from the scheme: its words, mode and data, and the sockets that receive it (0 none).
  struct JobPage {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    u8* data[MAX_SOCKET_NUM] = {};
    u32 words = 0;
    u8 sockets = 0;
    bool stop = false;  // a socket failed by the job guard and the firmware said stop
  };
  // False when no socket receives the page (or on stop). The sockets whose block lies outside the
  // device never receive it; those the page has data for fail with op (the job guard).
  bool JobPageGet(ImagePageInfo& info, u32 block, u32 page, JobPage& pg, DEV_OP_E op);

  // --- The job guard: a translated block outside the device is never addressed.
  // The sockets of a page (0xFF all, else a mask; 0 none) less those whose block of the last
  // translation lies outside the device. Of those, the ones the page has data for (image mode:
  // data[0], every socket; scheme mode: data[k]) fail with op at the page's address, once per
  // translation; stop is set when the firmware answers stop.
  u8 WindowGuard(DEV_OP_E op, u32 block, u32 page, BadBlockMgr::DATA_MODE_E mode, u8* const* data, u8 sockets,
                 bool& stop);
  // Runs step() with the active sockets whose block lies outside the device left out (when every
  // active socket is outside, step does not run: 0); then those sockets are active again.
  template <class F>
  int WindowRun(F step) {
    const u8 active = u8(LM_Phapi::ActiveDUTMaskGet() & 0xF);
    const u8 out = u8(active & m_WindowOutDuts);
    if (!out) return step();
    int result = 0;
    if (SetDutsState(u8(active & ~out))) result = step();
    SetDutsState(active);
    return result;
  }
  // Only the sockets of `sockets` take part until PageSocketsRestore (0xFF: all, nothing done).
  void PageSocketsSet(u8 sockets) {
    if (sockets != 0xFF) SetDutsState(sockets);
  }
  void PageSocketsRestore(u8 sockets) {
    if (sockets != 0xFF) SetDutsState(0xFF);
  }
  // The image mark check of a block's mark pages before they are programmed.
  void ImageMarkCheck(ImagePageInfo& info, const JobPage& pg, u32 block, u32 page);
  // The words of a page compared (the spare area not when on-chip ECC corrects it).
  u32 VerifyWordsGet(u32 block, u32 page, bool skipSpare);
  // The page allowance of a block: the smaller of the setting and the scheme's.
  void PageAllowanceSet(u32 block);
  // Last block of a verify or streaming pass: the scheme's read count for a read operation.
  u32 VerifyEndGet(const ImagePageInfo& info);
  static u32 JobEndGet(const ImagePageInfo& info, u32 limit);

  // The program whose status is not yet collected: its page and the sockets that programmed it.
  struct ProgPending {
    bool valid;
    bool bySM;  // started on the state machine (its result register), else by CPU cycles (status)
    u8 sockets;
    u32 block;
    u32 page;
  };
  void ProgPendingSet(u32 block, u32 page, bool bySM);
  // Collects the pending program's status on exactly the sockets that programmed it; non-zero when
  // the firmware said stop.
  int ProgPendingCollect();

  // Image address and size of a sector (block or OTP page) from the part's address map.
  bool SectorAddressGet(u32 sector, u64* start, u32* size);

  // --- OTP pages: the steps the generic forms and the part's command set share
  // (StdNand_OTPSectors.h).
  // step(index, entry, target in the image window, elements) for each OTP page in the job's
  // sector range and, unless all, selected for programming; the first non-zero answer ends the
  // walk. A page beyond the address map or the window is refused (error 40, ALG_READ_FAIL).
  template <class F>
  int OTPSectorsRun(ImagePageInfo& info, bool all, F step);
  // step(index, entry, elements) for each OTP page selected for programming, or every page with
  // "Force OTP Blank Check" (no sector range); a page beyond the address map is refused with
  // ALG_BLANK_FAIL.
  template <class F>
  int OTPBlankSectorsRun(F step);
  // n elements of the data width from the single-socket port into target (big-endian words).
  void OTPDataRead(u8* target, u32 n);
  // n elements of an OTP page compared on every socket with the image elements (image null: with
  // erased elements; byteWide: the low byte of each element with the image's bytes), each
  // difference reported at its element's address; *failed set on a difference. False when the
  // firmware said stop.
  bool OTPCompare(DEV_OP_E op, const NAND_OTP_Sector& e, const u8* image, u32 n, bool byteWide, bool* failed);
  // The generic forms' access to one OTP page (StdNand_OTPGeneric.cpp).
  template <class F>
  int OTPGenericAccess(const NAND_OTP_Sector& e, bool program, const u8* data, u32 n, bool firstRead, int resetFail,
                       F body);

  // Runs step() once for each die that holds one of the sockets' blocks; the first non-zero result.
  template <class F>
  int DiesRun(u32* dieIndex, F step) {
    const u32 dies = DieCount();
    int result = 0;
    for (u32 d = 0; d < dies && !result; ++d)
      if (CheckDieExist(d, dieIndex) && SwitchToDie(d, dieIndex)) result = step();
    if (dies > 1) SetDutsState(0xFF);
    return result;
  }

 private:
  // The constructor every form delegates to.
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, const StdNandParamsPins& params,
          NAND_OTP_Info* otp, NandDieInfo* dies, DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E kind,
          u64 die_avail_start, u64 die_img_start, u64 dev_avail_size, u64 die_avail_end, u64 die_img_end,
          bool use8bit_marking);
  void CtorInit();
  void MarkScanPagesInit();
  void BadBlkmarkSettingsRead();
  void ErrorBitSettingsRead();
  void SchemeBuild();
  void RapidlineCheck();
  void ExtraIDsRead();
  bool SafetyIDCheck(const char* format, u32 value);
  int ScanTables(u8* map);
  int ScanPageCheck(u8* map);
  int ScanMarks(u8* map);
  u16 MarkReadCompare(u32 block, u32 page);
  // Of the sockets that read a mark on the page, those whose page the scheme knows as its own
  // (read whole into `buf`, taken on first use).
  u8 OwnMarkPagesFind(u32 block, u32* dieBlock, u32 page, u16 sockets, u8*& buf);
  u8 MarkDefaultCompare();

 protected:
  BadBlockMgr* m_bb_mgr_p;
  NANDHardwareAPI* m_nand_api_p;
  u32 m_AleStyle;
  u32 m_DevBlocks;
  u32 m_ImgBlocks;
  u32 m_BlkBadMax;
  u64 m_DieAvailStart;
  u64 m_DieImgStart;
  u64 m_DevAvailSize;
  u64 m_DieAvailEnd;
  u64 m_DieImgEnd;
  u32 m_SectorSelBase;
  u64 m_RLStreamPos;  // all ones: where the stream stands is unknown
  NAND_OTP_Info* m_OTPInfo_p;
  u32 m_PagesPerBlk;
  u32 m_MainWords;
  u32 m_SpareWords;
  u32 m_PageWords;
  u32 m_PageBytes;
  u32 m_read_timeout;
  u32 m_ResetTimeout;
  u8 m_WaitStates;
  u32 m_ErrBitsAllowedPage;
  u32 m_ErrBitsPerPageLimit;
  u32 m_pdwErrorBitsAllowLeftInBlock[MAX_SOCKET_NUM];
  u32 m_ErrBitsAllowedChip;
  s32 m_pErrorBitsAllowLeftPerChip[MAX_SOCKET_NUM];
  u32 m_BitErrHistogram[4][MAX_SOCKET_NUM];  // [bit errors - 1][socket]
  PIN_NAME_E m_pinCE;
  PIN_NAME_E m_pinWE;
  PIN_NAME_E m_pinOE;
  PIN_NAME_E m_pinALE;
  PIN_NAME_E m_pinCLE;
  PIN_NAME_E m_pinSE;
  const char* m_BBSchemeSFName;
  u16 m_BBMarkDefaultMask;
  u16 m_ReadyMask;
  u8 m_DataWidth;
  u32 m_BadBlkmarkOffset;
  u16 m_BBMarkCompMask;
  u8 m_VerifyDivisor;
  bool m_bUse8BitBadBlockMarking;
  bool m_bLegacyAlgo;
  bool m_bCheckBBMarkInData;
  bool m_bSchemeReady;
  bool m_bInterleavedVerify;
  bool m_bResetBefore80h;
  bool m_bResetBeforeRead;
  bool m_bForceOTPBlankCheck;
  bool m_bReadJob;
  bool m_bImageChecked;
  u8* m_PrimaryBadBlockInfo_p;
  u8* m_SecondaryBadBlockInfo_p;
  u32 m_CmpReg_p[MAX_SOCKET_NUM];  // bus addresses of FPGA registers 13-16
  int m_MarkBadResult;
  int m_MarkBadCount_p[MAX_SOCKET_NUM];
  u32* m_MarkBadList_p[MAX_SOCKET_NUM];
  u8* m_MarkBadPage_p;
  int m_MarkBadPages;
  u8* m_ScanMapCopy_p;
  u8 m_DisabledDuts;
  NandDieInfo* m_DieInfo_p;
  u8 m_FirstRunFlags;  // bit 0: no program job since power-up; bit 1: no verify job
  u32 m_BBSchemeId;
  bool m_bFill00;
  u8* m_pPageFreeStatus;
  u16* m_pBlockLastFreeSpaceBgnPage;
  bool m_bSkipFreePages;
  bool m_bSkipLastFreeSpace;
  u32 m_uSdelayBusyPoll;
  int m_BBQueryStyle;
  u32 m_BBDetection;
  u8* m_PreProgBuf_p;
  u8 m_ChipECCState;  // 0xF0: unknown
  bool m_bHardwareECC;
  bool m_bNoSafetyIDCheck;
  u32 m_ExtraIDCount;
  u16 m_ExtraIDs[10];

  // Pre-program blocks the buffer has flags for (the scheme's count at Initialize).
  u32 m_PreProgCount;
  // The die table built when the part gives none.
  NandDieInfo m_OneDie;
  // The program status not yet collected, and the sockets whose program failure this job has
  // reported (the final status check does not report them again).
  ProgPending m_ProgPending;
  u8 m_ProgFailedDuts;
  // The job guard: the sockets whose block of the last translation lies outside the device, and
  // those of them already failed for it.
  u8 m_WindowOutDuts;
  u8 m_WindowFailedDuts;
  // Mark pages of a block, from reserved4 bits 4, 5, 6 and 13.
  int m_MarkPageCount;
  int m_MarkPages[4];

 public:
  static constexpr u8 CHIP_ECC_UNKNOWN = 0xF0;
  static constexpr u32 RESERVED2_CE_PULSE_AFTER_CMD = 1u << 16;  // chip enable pulsed after a command
  static constexpr u32 MAX_EXTRA_IDS = 10;
  static constexpr int NO_MARKS_TO_WRITE = 2;  // GetBlocksToMarkBad: nothing to mark
};

#endif
