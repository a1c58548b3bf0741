#include "BBMgr_BootRom.h"

#include "BootRomBch.h"
#include "ose.h"

namespace {

// The reserved area a new object holds: 2 % of the device, at its top.
constexpr u32 PRESET_PERCENT = 2;

}  // namespace

BBMgr_BootRom::BBMgr_BootRom(BBM_CTOR_PARAMS) : MonahansNr(BBM_CTOR_ARGS, "BBMgr_BootRom") {
  m_ReservedBlocks = PRESET_PERCENT * dev_blocks / 100;
  m_ReservedAreaStart = dev_blocks - m_ReservedBlocks;
  m_UpdateEcc = 1;
  m_WidthFatal = 1;
}

BBM_SCHEME_CONSTRUCT(BBMgr_BootRom)

void BBMgr_BootRom::Initialize() {
  dbgprintf("BBMgr_BootRom::Initialize () m_dev_word_size = #%dByte\n", int(m_dev_word_size));
  BadBlockMgr::Initialize();
  if (!SpareBytesCheck()) return;
  // The table must lie inside the bytes the BCH code covers.
  if (!ReservedBlocksRead(m_spec_func_RBA_size, BCH::DATA_BYTES)) return;
  u32 value = 0;
  if (m_flashapi_p->SFValueGet("Reserved block direction", &value)) m_CountDown = value == 1;
  if (m_flashapi_p->SFValueGet(m_spec_func_RBA_start, &value)) {
    m_ReservedAreaStart = value;
    if (u64(value) + m_ReservedBlocks < m_dev_blocks) m_ReservedAreaNext = value + m_ReservedBlocks;
  }
  AreaDeselect();
  BuffersTake();
}

BBM_REGISTER_SCHEME(BBMgr_BootRom::Construct, 225, "Boot Rom", "bbm/vendor/BBMgr_BootRom.cpp")
