// The MediaTek spare layouts as data, and the one writer that serves them.
#include "MtkSpare.h"

#include <cstddef>

#include "MtkHamming.h"
#include "MtkPages.h"
#include "WordSum.h"

namespace mtk_spare {

namespace {

using F = MtkSpareForm;
constexpr F NORMAL_LARGE_V1 = {4, 44, 4, F::EXTRA_SUM, 0, false};
constexpr F NORMAL_SMALL_V1 = {1, 8, 0, F::EXTRA_SUM, 0, false};
constexpr F HEADER_SMALL_V1 = {1, 0, 0, F::EXTRA_VALUE, 12, false};
constexpr F HEADER_SMALL_V1_NO_VALUE = {1, 0, 0, F::EXTRA_NONE, 0, false};
constexpr F NORMAL_LARGE_V2 = {4, 8, 16, F::EXTRA_NONE, 0, false};
constexpr F NORMAL_SMALL_V2 = {1, 8, 0, F::EXTRA_NONE, 0, false};
constexpr F HEADER_SMALL_V2 = {1, 8, 0, F::EXTRA_NONE, 0, true};

}  // namespace

const MtkSpareLayout FTL_V1 = {false, NORMAL_LARGE_V1, {2, 8, 16, F::EXTRA_VALUE, 4, false}, NORMAL_SMALL_V1,
                               HEADER_SMALL_V1};
const MtkSpareLayout FTL_V2 = {true, NORMAL_LARGE_V2, {2, 8, 16, F::EXTRA_NONE, 0, true}, NORMAL_SMALL_V2,
                               HEADER_SMALL_V2};
const MtkSpareLayout VRB_V1 = {false, NORMAL_LARGE_V1, {4, 8, 16, F::EXTRA_VALUE, 4, false}, NORMAL_SMALL_V1,
                               HEADER_SMALL_V1};
const MtkSpareLayout VRB_V1_FMD5 = {false, NORMAL_LARGE_V1, {4, 8, 16, F::EXTRA_NONE, 0, false}, NORMAL_SMALL_V1,
                                    HEADER_SMALL_V1_NO_VALUE};
const MtkSpareLayout VRB_V2 = {true, NORMAL_LARGE_V2, {4, 8, 16, F::EXTRA_NONE, 0, true}, NORMAL_SMALL_V2,
                               HEADER_SMALL_V2};

}  // namespace mtk_spare

namespace {

constexpr u32 SECTOR_BYTES = 512;
constexpr u32 HALF_BYTES = 256;
constexpr u32 V1_CODE_BYTES = 4;
constexpr u32 V2_CODE_BYTES = 6;  // a 3-byte code per half sector
constexpr u32 SPARE_CODE_DATA = 8;
constexpr u32 SPARE_CODE_BYTES = 2;

bool Fits(u32 at, u32 bytes, u32 spare_bytes) { return at + bytes <= spare_bytes; }

}  // namespace

void MtkSpareWrite(const MtkSpareForm& form, bool version2, const u8* main, u8* spare, u32 spare_bytes, u32 value) {
  for (u32 i = 0; i < form.sectors; ++i) {
    const u8* sector = main + std::size_t(i) * SECTOR_BYTES;
    const u32 at = form.code_at + u32(form.code_step) * i;
    if (!version2) {
      if (Fits(at, V1_CODE_BYTES, spare_bytes)) GetECCVal(sector, spare + at);
      continue;
    }
    if (!Fits(at, V2_CODE_BYTES + (form.spare_code ? SPARE_CODE_BYTES : 0), spare_bytes)) continue;
    make_ecc_256_ECC2(spare + at, sector);
    make_ecc_256_ECC2(spare + at + 3, sector + HALF_BYTES);
    const u32 data_at = u32(form.code_step) * i;
    if (form.spare_code && Fits(data_at, SPARE_CODE_DATA, spare_bytes))
      make_ecc_8_ECC2(spare + at + V2_CODE_BYTES, spare + data_at);
  }
  if (form.extra == MtkSpareForm::EXTRA_VALUE && Fits(form.value_at, 4, spare_bytes)) MtkLe32Put(spare + form.value_at, value);
  if (form.extra == MtkSpareForm::EXTRA_SUM && spare_bytes >= 2) {
    const u32 words = spare_bytes / 2;
    MtkLe16Put(spare + 2 * (words - 1), ecc_sum::WordSum16(spare, words - 1, ecc_sum::WordOrder::LITTLE));
  }
}
