// The part descriptor's tables: what the firmware reads of the part and what the algorithm is
// built from.
#ifndef MTI_MT29F4G08ABBDAH4_VFBGA63_H
#define MTI_MT29F4G08ABBDAH4_VFBGA63_H

#include "stdnand.h"

extern DEVPARMS _parms;
extern DEVPINS* const _pins;  // 63 entries, one per ball
extern DEVSECTORGROUPS IntTarnSectorGroups[];
extern const NAND_OTP_Sector* const OTPSectors;
extern NAND_OTP_Info nandotp_info;
extern StdNandParamsPins alg_params;

#endif
