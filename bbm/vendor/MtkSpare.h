// The spare area of the pages the MediaTek FDM schemes build: which sectors of the main area get a
// Hamming code, where each code goes, and what the last spare field holds, as one descriptor per
// page kind and geometry. The codes are those of ecc/MtkHamming.h: GetECCVal, 4 bytes over 512
// main bytes (version 1); make_ecc_256_ECC2, 3 bytes over each 256-byte half (version 2), with
// make_ecc_8_ECC2, 2 bytes over 8 spare bytes, on header pages. Every byte a form does not name
// keeps the value the page had (the image's spare bytes).
#ifndef MTKSPARE_H
#define MTKSPARE_H

#include "basetypes.h"

struct MtkSpareForm {
  enum EXTRA_E : u8 {
    EXTRA_NONE,
    EXTRA_SUM,    // the last 16-bit word: the sum of the others, little-endian, after the codes
    EXTRA_VALUE,  // the page's value, a little-endian u32 at value_at
  };
  u8 sectors;     // 512-byte sectors coded, from main byte 0
  u8 code_at;     // spare offset of sector 0's code
  u8 code_step;   // and of sector i's: code_at + code_step * i
  EXTRA_E extra;
  u8 value_at;
  // Version 2 header pages: the code of spare bytes code_step * i .. + 7 follows sector i's six
  // bytes.
  bool spare_code;
};

// The four forms of a layout, by geometry (large: the scheme's 2,048-byte or 2,048-word page) and
// page kind, and the code version.
struct MtkSpareLayout {
  bool version2;
  MtkSpareForm normal_large;
  MtkSpareForm header_large;
  MtkSpareForm normal_small;
  MtkSpareForm header_small;

  const MtkSpareForm& FormGet(bool large, bool header) const {
    return large ? (header ? header_large : normal_large) : (header ? header_small : normal_small);
  }
};

namespace mtk_spare {

// The file-transfer and FDM 4.5 layouts: headers of a large page code their first two sectors.
extern const MtkSpareLayout FTL_V1;
extern const MtkSpareLayout FTL_V2;
// The VRB layouts: headers of a large page code all four sectors; with FMD 5 no header value.
extern const MtkSpareLayout VRB_V1;
extern const MtkSpareLayout VRB_V1_FMD5;
extern const MtkSpareLayout VRB_V2;

}  // namespace mtk_spare

// The spare area `spare` (spare_bytes long) of the page whose main area is `main`, by `form`;
// `value` is written where the form says.
void MtkSpareWrite(const MtkSpareForm& form, bool version2, const u8* main, u8* spare, u32 spare_bytes, u32 value);

#endif
