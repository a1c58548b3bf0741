// The fixture of the skip-family scheme tests: the settings every scheme of the family needs to
// initialise (the required-good area of scheme 94, out of the way of the tests' bad blocks, and
// a private area of scheme 107 as large as the skip scheme's count).
#ifndef TESTS_BBM_SKIPFAMILYFIXTURE_H
#define TESTS_BBM_SKIPFAMILYFIXTURE_H

#include <string>

#include "SchemeFixture.h"

class SkipFamilyTest : public SchemeTest {
 protected:
  static constexpr u32 AREA_START = 3000;
  static constexpr u32 AREA_BLOCKS = 10;

  void SetUp() override {
    SchemeTest::SetUp();
    fw.SetValue("Required good block area: Start block", AREA_START);
    fw.SetValue("Required good block area: Number of blocks", AREA_BLOCKS);
    fw.SetValue("Blocks of Private Area", 4016);
  }

  u32 PageBytes() const { return u32(params.data_width / 8) * (params.main_words + params.spare_words); }
};

inline std::string IdName(u32 id) { return "Id" + std::to_string(id); }

#endif
