// The 4.1 header spare layouts: scheme 210 (status byte and two ECC copies) and 212 (OMAP: one
// cleared byte, the on-chip ECC by block).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FlashFxFixture.h"
#include "HammingEcc.h"

namespace {

class V41Test : public FlashFxTest {
 protected:
  std::vector<u8> Spare(u32 s = 0, u32 copy = 0) {
    const std::vector<u8> page = PageOf(scheme->NumBlocksReadGet() + copy, 0, s);
    const u32 main = params.main_words * params.data_width / 8;
    return std::vector<u8>(page.begin() + main, page.end());
  }
  // The header's 3-byte ECC of sector u: bytes 1, 0, 2 | 3 of the complemented sector code.
  std::vector<u8> SectorEcc(u32 u) {
    const std::vector<u8> page = PageOf(scheme->NumBlocksReadGet(), 0, 0);
    u8 code[3];
    EccGen_S(page.data() + 512 * u, code);
    return {code[1], code[0], u8(code[2] | 3)};
  }
  static std::vector<u8> Erased(std::map<u32, u8> set) {
    std::vector<u8> v(64, 0xFF);
    for (const auto& b : set) v.at(b.first) = b.second;
    return v;
  }
};

class Scheme210 : public V41Test {};

TEST_F(Scheme210, DefaultSpareLayout) {
  Start(210);
  EXPECT_EQ(LogLines("of spare area"),
            (std::vector<std::string>{"Two copies of ECC result stored from #12 and #8 of spare area, 0 based.",
                                      "Block Status is stored at #7th byte of spare area, 0 based. will be updated"}));
  PowerUp({});
  // Sector 0's code: offset 14 (the copy number) does not change it.
  const std::vector<u8> want = Erased({{7, 0x0F}, {8, 252}, {9, 255}, {10, 243}, {12, 252}, {13, 255}, {14, 243}});
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 copy = 0; copy < 2; ++copy) EXPECT_EQ(Spare(s, copy), want) << s << " copy " << copy;
  EXPECT_EQ(Spare(), want) << "handed out again";
}

TEST_F(Scheme210, Settings) {
  struct Row {
    const char* name;
    std::map<std::string, u32> settings;
    const char* message;  // an Initialize line, or null
    std::map<u32, u8> fixed;
    std::vector<std::pair<u32, u32>> ecc;  // (spare offset, sector) of each 3-byte code
  } rows[] = {
      {"distance 12", {{"ECC1 store from", 20}, {"ECC2 store from", 8}}, nullptr, {{7, 0x0F}},
       {{20, 0}, {23, 1}, {26, 2}, {29, 3}, {8, 0}, {11, 1}, {14, 2}, {17, 3}}},
      {"equal positions", {{"ECC1 store from", 8}, {"ECC2 store from", 8}}, nullptr, {{7, 0x0F}}, {}},
      {"position past the spare area", {{"ECC1 store from", 62}}, nullptr, {{7, 0x0F}}, {{12, 0}, {8, 0}}},
      {"hardware ECC", {{"Hardware ECC", 1}}, "HW ECC will be used for the header.", {{3, 0x0F}}, {}},
      {"no header ECC", {{"FlashFX: Header ECC", 0}}, nullptr, {}, {}},
      {"status beyond the spare area", {{"Block Status Position", 64}}, nullptr, {}, {{12, 0}, {8, 0}}},
  };
  for (const Row& row : rows) {
    for (const auto& kv : row.settings) fw.SetValue(kv.first, kv.second);
    Start(210);
    if (row.message) {
      EXPECT_EQ(LogLines(row.message).size(), 1u) << row.name;
    }
    if (row.settings.count("Block Status Position")) {
      EXPECT_TRUE(LogLines("Block Status").empty()) << row.name;
    }
    PowerUp({});
    std::vector<u8> want = Erased(row.fixed);
    for (const auto& e : row.ecc) {
      const std::vector<u8> code = SectorEcc(e.second);
      std::copy(code.begin(), code.end(), want.begin() + e.first);
    }
    EXPECT_EQ(Spare(2, 1), want) << row.name;
    Destroy();
    for (const auto& kv : row.settings) fw.ClearSetting(kv.first);
    fw.ClearEventLog();
  }
}

// On a 16-bit bus the codes go in the 8-bit order and are stored pair-exchanged; the status byte
// keeps its position.
TEST_F(Scheme210, SixteenBitSpare) {
  SixteenBit();
  Start(210);
  PowerUp({});
  EXPECT_EQ(Spare(1), Erased({{7, 0x0F}, {8, 0xFF}, {9, 0xFC}, {11, 0xF3}, {12, 0xFF}, {13, 0xFC}, {15, 0xF3}}));
}

// Scheme 210 as the composite builds it: a device of its own, numbered from 0.
TEST_F(Scheme210, OwnDeviceSize) {
  params.dev_blocks = params.img_blocks = 4085;
  Start(210);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 3990u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 3992u);
  BadLists bad;
  bad[0] = {7, 4084};
  bad[3] = {3989};
  PowerUp(bad);
  EXPECT_EQ(Translate(3990), (Phys{4082, 4083, 4083, 4083}));
  EXPECT_EQ(Translate(7), (Phys{4081, 7, 7, 7}));
  EXPECT_EQ(Translate(3989), (Phys{3989, 3989, 3989, 4082}));
  const std::vector<u8> page = PageOf(3990, 0, 3);
  EXPECT_EQ(Le32(page, 8), 3990u | 0x80000000u);  // 3990 has eight one bits
  EXPECT_EQ(Le32(page, 26) & 0xFFFF, 0x805Fu);    // R = 95
}

class Scheme212 : public V41Test {};

TEST_F(Scheme212, ClearedSpareByteInBothWidths) {
  for (bool x16 : {false, true}) {
    if (x16) SixteenBit();
    Start(212);
    PowerUp({});
    const std::vector<u8> want = Erased({{x16 ? 2u : 3u, 0x00}});
    EXPECT_EQ(Spare(0, 0), want) << x16;
    EXPECT_EQ(Spare(3, 1), want) << x16;
    EXPECT_EQ(Spare(3, 1), want) << "handed out again";
    Destroy();
  }
}

TEST_F(Scheme212, EccPositionSetting) {
  struct Row {
    u32 value;
    std::vector<std::string> lines;
  } rows[] = {
      {52,
       {"WARNNING! The value 52 of [ECC store from] is invalid, max #51 allowed\n",
        "OMAP ECC result store from #2 byte of spare area, 0 based.\n"}},
      {51, {"OMAP ECC result store from #51 byte of spare area, 0 based.\n"}},
  };
  for (const Row& row : rows) {
    fw.SetValue("ECC store from", row.value);
    Start(212);
    std::vector<std::string> lines = LogLines("ECC store from");
    for (const std::string& l : LogLines("OMAP ECC result")) lines.push_back(l);
    EXPECT_EQ(lines, row.lines) << row.value;
    Destroy();
    fw.ClearEventLog();
  }
}

TEST_F(Scheme212, OnChipEccByBlock) {
  Start(212);
  for (int b : {0, 3}) EXPECT_EQ(scheme->QueryExpOnChipECCState(b), 0) << b;
  for (int b : {4, 4001}) EXPECT_EQ(scheme->QueryExpOnChipECCState(b), 15) << b;
  Destroy();
  fw.SetValue("OMAP ECC Block Cnt", 10);
  Start(212);
  EXPECT_EQ(scheme->QueryExpOnChipECCState(9), 0);
  EXPECT_EQ(scheme->QueryExpOnChipECCState(10), 15);
}

}  // namespace
