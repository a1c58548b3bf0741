// Error codes handed to the firmware with ExceptionThrow. The firmware ends the job with the code.
#ifndef EXCCODES_H
#define EXCCODES_H

#include "basetypes.h"

enum : u32 {
  EXC_SCRATCH_MEM = 31,     // LIFO scratch memory exhausted or too many blocks live
  EXC_ASSERT = 32,          // internal check; messages begin "assert failed: "
  EXC_NOT_SUPPORTED = 33,   // operation not supported by this algorithm
  EXC_BOARD_TYPE = 37,      // controller board not recognised
  EXC_ARG_RANGE = 39,       // argument out of range
  EXC_RANGE = 40,           // index out of range
  EXC_SIZE = 41,            // image larger than the space for it
  EXC_WORKSPACE = 545,      // host work space too small
  EXC_DEVICE_STATE = 552,   // device or data state
  EXC_CONFIG = 553,         // missing or invalid setting, area beyond the device, allocation failed
  EXC_RL_SEEK = 689,        // image-stream seek failed
};

#endif

// The source file named in error reports: the file's own name, without the build's directories.
#define LM_SRC_FILE __FILE_NAME__
