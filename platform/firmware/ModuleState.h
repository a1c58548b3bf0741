// The module's programmer-service state as a freshly loaded module has it, for the hosts that load
// the module once and run many jobs in it (the module's tests and benchmarks): no firmware, no live
// scratch block, no failure records, no initialisation callbacks.
#ifndef SIM_MODULESTATE_H
#define SIM_MODULESTATE_H

#include <cstring>

#include "LM_Phapi.h"

// LM_Phapi's state seen from the host (a friend of LM_Phapi).
struct LM_PhapiHostAccess {
  static void Reset() {
    LM_Phapi& s = LM_Phapi::theLM_Phapi;
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = 0;
    LM_Phapi::m_BBMgr_p = nullptr;
    LM_Phapi::pPSCurPtrNum = 0;
    LM_Phapi::nNumInitCB = 0;
    LM_Phapi::m_teardown_depth = 0;
    LM_Phapi::m_last_clock = 0;
    LM_Phapi::m_clock_wraps = 0;
    s.m_saved_ws = 8;
    s.m_board_type = LM_Phapi::BOARD_UNKNOWN;
    s.m_sktctrl_reg = s.m_mode_reg = s.m_osc_enable_reg = s.m_osc_freq_reg = 0;
    s.m_nandmode_reg = s.m_version_reg = s.m_scope_reg = 0;
    s.m_single_port = s.m_gang_port = s.m_cmp_value_reg = s.m_cmp_mask_reg = 0;
    s.m_debug_msgs = 0;
    LM_Phapi::SocketFailStatusClear();
  }
  static u32 ScratchBlocks() { return LM_Phapi::pPSCurPtrNum; }
  static LM_Phapi::BOARD_TYPE_E BoardType() { return LM_Phapi::BOARD_TYPE_E(LM_Phapi::theLM_Phapi.m_board_type); }
  static u32 SavedWaitStates() { return LM_Phapi::theLM_Phapi.m_saved_ws; }
  static void ScratchFill(u8 pattern) { std::memset(LM_Phapi::PsHeapBuff, pattern, sizeof LM_Phapi::PsHeapBuff); }
};

namespace sim {

// Back to the state of a freshly loaded module.
inline void ModuleStateReset() { LM_PhapiHostAccess::Reset(); }
// The controller board LM_Phapi recognised, and the FPGA wait states it found set.
inline LM_Phapi::BOARD_TYPE_E BoardType() { return LM_PhapiHostAccess::BoardType(); }
inline u32 SavedWaitStates() { return LM_PhapiHostAccess::SavedWaitStates(); }
// The scratch blocks taken and not given back.
inline u32 ScratchBlocksInUse() { return LM_PhapiHostAccess::ScratchBlocks(); }
// The whole scratch buffer filled with pattern, so that a member a constructor leaves unset shows.
inline void ScratchFill(u8 pattern) { LM_PhapiHostAccess::ScratchFill(pattern); }

}  // namespace sim

#endif
