/*
 * Carries a run plan onto the simulated programmer, the firmware in one step and the devices in
 * the other. The firmware step empties the plan's image, so a caller that still needs those bytes
 * must use them first; the device step only reads the plan.
 */
#include "Setup.h"

#include <algorithm>

namespace progsim {

namespace {
constexpr u32 SOCKET_ENABLE = 1;
constexpr u32 SOCKET_DISABLE = 4;
constexpr u32 JOB_INFO_IMAGE_SIZE = 18;
}  // namespace

void FirmwareSetUp(sim::Firmware& fw, RunPlan& plan) {
  for (const Setting& s : plan.settings) {
    fw.ClearSetting(s.name);  // a later setting of the name replaces the earlier one whole
    fw.SetString(s.name, s.text);
    if (s.numeric) fw.SetValue(s.name, s.value);
  }
  if (plan.workspace) fw.SetWorkSpaceSize(plan.workspace);
  for (int n = 1; n <= SOCKETS; ++n) {
    const bool active = std::find(plan.active.begin(), plan.active.end(), n) != plan.active.end();
    fw.SocketStateSet(active ? SOCKET_ENABLE : SOCKET_DISABLE, u32(n));
  }
  fw.disable_failed_sockets = true;
  // The image's size as the operator's file has it; the padding and the fill are the buffer's.
  fw.SetJobInfo(JOB_INFO_IMAGE_SIZE, std::to_string(plan.image.size()));
  // The size is taken above because the move can leave the vector empty.
  fw.SetImage(std::move(plan.image));
  plan.image.clear();
  fw.SetImageFill(u64(plan.image_blocks) * BLOCK_BYTES);
  bool programs = false;
  // One programming job anywhere in the list gives the whole run type 1.
  for (const std::string& j : plan.jobs) programs |= j == "program" || j == "otp-program";
  fw.SetJobType(programs ? 1 : 0);
}

void DevicesSetUp(sim::Board& board, const RunPlan& plan, bool fresh) {
  if (fresh)
    for (const FactoryBad& b : plan.bad)
      for (const u32 block : b.blocks)
        board.device(SocketIndex(b.socket))
            .MarkFactoryBad(block, b.page_zero ? sim::NandDevice::FactoryMark::PAGE_ZERO
                                               : sim::NandDevice::FactoryMark::SPARE_BYTE);
  // Faults apply to loaded devices as well as fresh ones.
  for (const Fault& f : plan.faults) {
    sim::NandDevice& d = board.device(SocketIndex(f.socket));
    switch (f.kind) {
      case FaultKind::Program: d.FailProgramAt(f.block, f.page); break;
      case FaultKind::Erase: d.FailEraseAt(f.block); break;
      case FaultKind::Flip:
        // A negative page means the whole block; page 5 runs from 5 to below 6, one pass.
        for (u32 p = f.page < 0 ? 0 : u32(f.page); p < (f.page < 0 ? PAGES_PER_BLOCK : u32(f.page) + 1); ++p)
          d.FlipBitsOnRead(f.block, p, f.bits);
        break;
      case FaultKind::Busy: d.BusyForeverSet(true); break;
      case FaultKind::Id: {
        std::vector<u8> id = d.Id();
        // Inverting every bit ensures the byte differs: 0x12 becomes 0xED. The id must have at
        // least two bytes.
        id[1] ^= 0xFF;
        d.IdSet(id);
        break;
      }
      case FaultKind::Dead: d.DeadSet(true); break;
    }
  }
}

}  // namespace progsim
