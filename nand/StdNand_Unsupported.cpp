// Operations this part's algorithm object never runs: the generic OTP forms (the part's own command
// set replaces them) and the unique-ID read, which no job calls. Each answers as the base class
// does, with "not supported" (33) to the firmware and ALG_NOT_SUPPORTED.
#include "StdNand_MT29FOTP.h"

#define STDNAND_NOT_SUPPORTED(signature)                                        \
  signature {                                                                   \
    LM_Phapi::ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, LM_SRC_FILE, nullptr); \
    return ALG_NOT_SUPPORTED;                                                   \
  }

STDNAND_NOT_SUPPORTED(int StdNand::BlankCheckOTP())
STDNAND_NOT_SUPPORTED(int StdNand::ProgramOTP(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand::VerifyOTP(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand::ReadOTP(ImagePageInfo&))

void StdNand_MT29FOTP::ReadUniqueID() {
  LM_Phapi::ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, LM_SRC_FILE, nullptr);
}
