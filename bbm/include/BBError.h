// The error a shared piece raises on behalf of the scheme that uses it: the code and message the
// scheme itself reports for that failure, reported at the scheme's line and source file (as
// the scheme's messages name them), not at the shared piece's.
#ifndef BBERROR_H
#define BBERROR_H

#include "ExcCodes.h"
#include "LM_Phapi.h"
#include "basetypes.h"

struct BBError {
  u32 code;
  const char* msg;  // null: no message
  u16 line;
  const char* file;

  // Hands the error to the firmware, which ends the job and does not come back here; the stand-in
  // throws instead.
  void Raise() const { ExcErrorMsg(code, line, file, msg); }
};

// The error `code` with `msg`, at the line and source of the call.
#define BB_ERROR(code, msg) (BBError{(code), (msg), u16(__LINE__), LM_SRC_FILE})

#endif
