// Job operations this algorithm does not carry out yet: each answers as the base class does, with
// "not supported" (33) to the firmware and ALG_NOT_SUPPORTED.
#include "StdNand_MT29FOTP.h"

#define STDNAND_NOT_SUPPORTED(signature)                                        \
  signature {                                                                   \
    LM_Phapi::ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, LM_SRC_FILE, nullptr); \
    return ALG_NOT_SUPPORTED;                                                   \
  }

STDNAND_NOT_SUPPORTED(int StdNand::Program(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand::Verify(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand::Read(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand::BlankCheck())
STDNAND_NOT_SUPPORTED(int StdNand::Erase())
STDNAND_NOT_SUPPORTED(int StdNand::ProgStatusCheck())
STDNAND_NOT_SUPPORTED(int StdNand::GetProgResult(u32, u32*, u32))
STDNAND_NOT_SUPPORTED(int StdNand::EraseBlock(u32, u32*, u32*))
STDNAND_NOT_SUPPORTED(int StdNand::ProgramBlock_Std(ImagePageInfo&, u32, u32*))
STDNAND_NOT_SUPPORTED(int StdNand::ProgramBlock_SM(ImagePageInfo&, u32, u32*))
STDNAND_NOT_SUPPORTED(int StdNand::VerifyBlock_Std(ImagePageInfo&, u32, u32*))
STDNAND_NOT_SUPPORTED(int StdNand::VerifyBlock_SM(ImagePageInfo&, u32, u32*))
STDNAND_NOT_SUPPORTED(int StdNand::PreProgVeriBlocks())
STDNAND_NOT_SUPPORTED(int StdNand::BlankCheckOTP())
STDNAND_NOT_SUPPORTED(int StdNand::ProgramOTP(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand::VerifyOTP(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand::ReadOTP(ImagePageInfo&))

STDNAND_NOT_SUPPORTED(int StdNand_MT29FOTP::ProgStatusCheck())
STDNAND_NOT_SUPPORTED(int StdNand_MT29FOTP::BlankCheckOTP())
STDNAND_NOT_SUPPORTED(int StdNand_MT29FOTP::ProgramOTP(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand_MT29FOTP::VerifyOTP(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand_MT29FOTP::ReadOTP(ImagePageInfo&))
STDNAND_NOT_SUPPORTED(int StdNand_MT29FOTP::ReadOTP(ImagePageInfo&, bool))
STDNAND_NOT_SUPPORTED(int StdNand_MT29FOTP::Protect())

void StdNand_MT29FOTP::ReadUniqueID() {
  LM_Phapi::ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, LM_SRC_FILE, nullptr);
}

u8 StdNand_MT29FOTP::StatusCheck(bool) {
  LM_Phapi::ExceptionThrow(EXC_NOT_SUPPORTED, __LINE__, LM_SRC_FILE, nullptr);
  return 0xFF;
}
