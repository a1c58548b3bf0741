#include "BBMgr_Skip_PrivateArea.h"

#include "ose.h"

namespace {

const char* const PRA_BLOCKS = "Blocks of Private Area";

}  // namespace

BBMgr_Skip_PRA::~BBMgr_Skip_PRA() { dbgprintf("BBMgr_Skip_PRA: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_PRA)

void BBMgr_Skip_PRA::Initialize() {
  dbgprintf("BBMgr_Skip_PRA::Initialize ()\n");
  BadBlockMgr::Initialize();
  if (!LargePageCheck()) return;
  m_pra_blocks = PRA_BLOCKS_PRESET;
  if (!BBM_REQUIRED_FEATURE(PRA_BLOCKS, &m_pra_blocks)) return;
  // The area must hold its blocks on a socket with the maximum of bad blocks; compared in 64 bits
  // so that a maximum above the device size refuses every area instead of wrapping.
  if (u64(m_pra_blocks) + m_blk_bad_max > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "the value of 'Blocks of Private Area' is over range!");
    return;
  }
  dbgprintf("Blocks of Private Area=#%d\n", int(m_pra_blocks));
}

BBM_REGISTER_SCHEME(BBMgr_Skip_PRA::Construct, 107, "Skip Bad Blocks within PrivateArea",
                    "bbm/BBMgr_Skip_PrivateArea.cpp")
