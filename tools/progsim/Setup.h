// The programmer as a run sets it up: the firmware's settings, work space, image and sockets, and
// the devices' factory bad blocks and faults.
#ifndef PROGSIM_SETUP_H
#define PROGSIM_SETUP_H

#include "Board.h"
#include "Firmware.h"
#include "RunRequest.h"

namespace progsim {

// Socket number 1..4 as the event log numbers them -> the board's socket index.
inline int SocketIndex(int socket_number) { return SOCKETS - socket_number; }

// The image moves from the plan into the firmware (a whole device's image is not held twice).
void FirmwareSetUp(sim::Firmware& fw, RunPlan& plan);
// fresh: the devices are new (not loaded from a devices file), so they take the factory bad blocks.
void DevicesSetUp(sim::Board& board, const RunPlan& plan, bool fresh);

}  // namespace progsim

#endif
