// Codes shared between the firmware and every programming algorithm.
#ifndef ALGORITHMTYPES_H
#define ALGORITHMTYPES_H

#include "basetypes.h"

// Results of the job operations.
enum : int {
  ALG_OK = 0,
  ALG_ABORTED = 1,        // the firmware's event check asked to stop
  ALG_NOT_SUPPORTED = 2,
  ALG_BLANK_FAIL = 3,
  ALG_PROGRAM_FAIL = 6,
  ALG_PROTECT_FAIL = 7,
  ALG_ERASE_FAIL = 10,
  ALG_VERIFY_FAIL = 11,
  ALG_READ_FAIL = 12,
};

class AlgorithmTypes {
 public:
  // The operation a socket failure belongs to.
  enum DEV_OP_E : u32 {
    BLANK_CHECK = 1,
    ERASE = 2,
    PROGRAM = 3,
    PROTECT = 4,
    VERIFY = 5,
    READ = 6,          // read, and the re-check of bad blocks
    BBMARK_STYLE = 7,  // bad-block mark style error
    NO_OP = 25,
  };

  enum ALGO_TYPE_E : u32 {
    ALGO_TYPE_0 = 0,
    ALGO_TYPE_KSALG = 1,
    ALGO_TYPE_FLASHALG = 2,
    ALGO_TYPE_3 = 3,
    ALGO_TYPE_4 = 4,
    ALGO_TYPE_FLASHALG64 = 5,  // this system's NAND algorithm
    ALGO_TYPE_6 = 6,
    ALGO_TYPE_7 = 7,
    ALGO_TYPE_8 = 8,
    ALGO_TYPE_9 = 9,
    ALGO_TYPE_10 = 10,
  };

  enum ALG_SUPPORT_QUERY_E : u32 {
    SUPPORT_BASIC = 0,         // always true
    SUPPORT_FPGA_STREAM = 2,   // FPGA image streaming
  };

  // Oscillator frequency codes of FPGA register 21, bits 16-23.
  enum OSC_FREQ_E : u32 {
    OSC_FREQ_0 = 0,
  };
};

enum PROG_API_TYPE_E : u32 {
  PROG_API_PLAIN = 1,
  PROG_API_FLASH = 2,
};

// Type word bit 31: the object lives in LM_Phapi scratch memory.
constexpr u32 ALGO_TYPE_SCRATCH_BIT = 0x80000000u;
constexpr u32 ALGO_TYPE_MASK = 0xFFFFu;

#endif
