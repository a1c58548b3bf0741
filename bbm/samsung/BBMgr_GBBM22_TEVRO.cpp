#include "BBMgr_GBBM22_TEVRO.h"

#include "BBMgr_GBBM22_KRDImageFormat.h"

BBMgr_GBBM22_TEVRO::BBMgr_GBBM22_TEVRO(BBM_CTOR_PARAMS)
    : BBMgr_GBBM_Base(BBMgr_GBBM22_KRDImageFormat::LayoutGet(), "BBMgr_GBBM22_TEVRO", BBM_CTOR_ARGS) {}

BBM_SCHEME_CONSTRUCT(BBMgr_GBBM22_TEVRO)

void BBMgr_GBBM22_TEVRO::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block > NumBlocksProgGet() || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  // A socket failure the firmware refuses here would have stopped the power-up; it stops the job.
  if (block == 0 && page == 0 && PCBBufferGenerate()) {
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "PCB rebuild stopped: a socket failure was refused");
    return;
  }
  BBMgr_GBBM_Base::PageDataGet(block, page, mode, data, info);
}

BBM_REGISTER_SCHEME(BBMgr_GBBM22_TEVRO::Construct, 112, "TEVRO GBBM v2.2", "bbm/samsung/BBMgr_GBBM22_TEVRO.cpp")
