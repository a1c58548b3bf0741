// The module's programmer services: the firmware pointer for code without an algorithm at hand,
// the FPGA socket registers, board recognition and FPGA bus wait states, the LIFO scratch memory
// in which the algorithm, the NAND controller object and the bad-block scheme live, one failure
// record per socket, and the error and event-log paths.
#ifndef LM_PHAPI_H
#define LM_PHAPI_H

#include <new>
#include <utility>

#include "AlgorithmTypes.h"
#include "ExcCodes.h"
#include "FlashProgAPI.h"
#include "basetypes.h"

class BadBlockMgr;

constexpr int MAX_SOCKET_NUM = 4;

class LM_Phapi {
 public:
  static constexpr u32 SCRATCH_BYTES = 131072;
  static constexpr u32 SCRATCH_MAX_BLOCKS = 13;
  static constexpr u32 MAX_INIT_CALLBACKS = 10;

  enum BOARD_TYPE_E : u32 { BOARD_UNKNOWN = 0, BOARD_FPGA_CS3 = 1, BOARD_FPGA_CS0 = 2 };

  struct SocketFailRecord {
    AlgorithmTypes::DEV_OP_E op;
    u64 address;
  };

  LM_Phapi();
  ~LM_Phapi();

  static void Initialize();
  static void LMRegisterAPI(FlashProgAPI* p);

  static u16 ActiveDUTMaskGet();

  static void* AlignedBufGet(u32 size);
  static void AlignedBufFree(void* p);

  // Objects in scratch memory: a failed allocation constructs nothing and gives null; destruction
  // runs the destructor without freeing and releases the block.
  template <class T, class... Args>
  static T* PlaceNew(Args&&... args) {
    void* mem = AlignedBufGet(u32(sizeof(T)));
    if (!mem) return nullptr;
    return new (mem) T(std::forward<Args>(args)...);
  }
  template <class T>
  static void PlaceDelete(T* obj) {
    if (!obj) return;
    obj->~T();
    AlignedBufFree(obj);
  }

  static void SetFPGAAccessWS(int ws);
  static void SetNandLegacyMode(bool on);

  static void SocketFailStatusSet(AlgorithmTypes::DEV_OP_E op, u8 mask, u64 address);
  static void SocketFailStatusClear();
  static void SocketFailStatusGet(int dut, AlgorithmTypes::DEV_OP_E* op, u64* address);

  static u32 ExceptionThrow(u32 code, u16 line, const char* file, const char* message);

  // While an object is torn down, errors go to the debug console instead of ending the job: a
  // destructor cannot hand control back to the firmware.
  class TeardownScope {
   public:
    TeardownScope() { ++m_teardown_depth; }
    ~TeardownScope() { --m_teardown_depth; }
    TeardownScope(const TeardownScope&) = delete;
    TeardownScope& operator=(const TeardownScope&) = delete;
  };
  static bool InTeardown() { return m_teardown_depth > 0; }

  // Services that no part of the algorithm calls, kept for the firmware interface's users.
  static u16 FPGAVerGet();
  static void EnableHWByteSwap(bool on);
  static void EnableAddressShift(bool on);
  static void Set32BitAddressShift(int mode);
  static bool ActiveReadDUTGet(u16* dut);
  static u16 ActiveSocketMaskGet();
  static bool ActiveReadSocketGet(u16* socket);
  static void SetGNGWSBit(bool on);
  static void OSC_Control_A31(bool on, AlgorithmTypes::OSC_FREQ_E freq);
  static void SetGangSktMode(u16 mask);
  static void SetSingleSktMode(u16 dut);
  static void ScopePinSet(bool on);
  static u32 SingleSktBaseAddrGet();
  static u32 GangSktBaseAddrGet();
  static u32 ClockMS();
  static void InitCallbackSet(void (*cb)());

  static bool DebugMessagesGet() { return theLM_Phapi.m_debug_msgs != 0; }

  static FlashProgAPI* m_flashapi_p;
  static u8 m_initialized;
  static BadBlockMgr* m_BBMgr_p;

 private:
  // A host that runs many jobs in one loaded module puts this state back as loaded between them.
  friend struct LM_PhapiHostAccess;

  static LM_Phapi theLM_Phapi;

  u32 m_saved_ws = 8;
  u32 m_board_type = BOARD_UNKNOWN;
  // Bus addresses of FPGA registers 6, 5, 8, 21, 26, 12 and of the scope register.
  u32 m_sktctrl_reg = 0;
  u32 m_mode_reg = 0;
  u32 m_osc_enable_reg = 0;
  u32 m_osc_freq_reg = 0;
  u32 m_nandmode_reg = 0;
  u32 m_version_reg = 0;
  u32 m_scope_reg = 0;
  u32 m_single_port = 0;
  u32 m_gang_port = 0;
  u32 m_cmp_value_reg = 0;
  u32 m_cmp_mask_reg = 0;
  u8 m_debug_msgs = 0;
  SocketFailRecord m_fail[MAX_SOCKET_NUM];

  alignas(8) static u8 PsHeapBuff[SCRATCH_BYTES];
  static u32 pPsElements[SCRATCH_MAX_BLOCKS + 1];
  static u32 pPSCurPtrNum;
  static void (*InitializeCallBacks[MAX_INIT_CALLBACKS])();
  static u32 nNumInitCB;
  static int m_teardown_depth;
  static u32 m_last_clock;
  static u32 m_clock_wraps;
};

// The error path of every subsystem: code, source line, source file and message to the firmware.
u32 ExcErrorMsg(u32 code, u16 line, const char* file, const char* message);

// Event-log text, cut at line ends and into lines of 85 characters.
void Post2EvtLog(const char* text);

u16 ActiveDUTMaskGet();
u16 ActiveSocketMaskGet();
u32 SysEvtChk();
void ScopePinSet(bool on);
u32 SingleSktBaseAddrGet();
u32 GangSktBaseAddrGet();
void orra_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void AddMallocInfo(void* p, int line, const char* file);
void RemoveMallocInfo(void* p);
void DumpMallocInfo();

#endif
