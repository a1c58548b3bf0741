// Scheme 238: the skip placement, the mark block on N - 1 with its text and list pages, and the
// sockets that cannot take a mark block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BBMgr_MTK_Android_NAND_6516.h"
#include "MtkMiscFixture.h"

namespace {

// 40 characters; the mark pages also hold a terminating zero, so the text takes bytes 0 to 40 and
// the rest of the main area stays FF.
const std::string MARK = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

class Mark6516 : public MtkMiscTest {
 protected:
  // The cast is unchecked, so it holds only after Start(238); the first test proves the type with
  // a dynamic_cast.
  BBMgr_MTK6516* Scheme() { return static_cast<BBMgr_MTK6516*>(scheme); }
  // The mark block's page 0..63 as socket s gets it.
  std::vector<u8> MarkPage(u32 page, u32 s = 0) { return Ask(Scheme()->m_markBlock, page).page[s]; }
};

TEST_F(Mark6516, MarkBlockIsTheLastLogicalBlockOnTheDevicesLastBlock) {
  Start(238);
  ASSERT_NE(dynamic_cast<BBMgr_MTK6516*>(scheme), nullptr);
  EXPECT_EQ(fw.EventLog().at(0), "Bad blocking scheme = MTK Android Nand Writer 6516");
  // 4096 device blocks less 80 reserved for bad ones leave 4016 image blocks, 0 to 4015; the mark
  // block adds one, as logical block 4016.
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4017u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 4017u);
  EXPECT_EQ(Scheme()->m_markBlock, 4016u);
  EXPECT_EQ(Selections(1, true), std::vector<u32>{4016});
  EXPECT_TRUE(Selections(1, false).empty());
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(scheme->NeedBBMStyleErase(), 1);

  BadLists bad;
  bad[1] = {0, 4095};
  bad[2] = {7, 1000};
  PowerUp(bad);
  EXPECT_EQ(Translate(0), (Phys{0, 1, 0, 0}));
  // Each bad block at or below the target shifts it up by one. On socket 2, block 999 moves to
  // 1000 because of bad block 7, and 1000 is bad itself, so it ends on 1001.
  EXPECT_EQ(Translate(999), (Phys{999, 1000, 1001, 999}));
  EXPECT_EQ(Translate(4015), (Phys{4015, 4016, 4017, 4015}));
  // Socket 1's mark block is bad: it is failed and gets nothing there.
  EXPECT_EQ(Translate(4016), (Phys{4095, BadBlockMgr::NO_BLOCK, 4095, 4095}));

  EXPECT_LT(sizeof(BBMgr_MTK6516), 4096u);
  // Clearing first leaves only the destructors' lines, which run from the derived class down to
  // the base.
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_MTK6516: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
}

TEST_F(Mark6516, TextPagesCarryTheMarkAndAZeroAtTheMarkPosition) {
  struct Row {
    bool set;
    u32 value;
    // The zero goes to byte 2048 + 2 * value: 5 gives 2058 and 31 gives 2110. An absent setting
    // and 0x0FFFFFFF both act as 24, giving 2096. Value 32 would give 2112, just past the page, so
    // it is refused.
    u32 zero_at;  // 0: error 553
  } rows[] = {
      {false, 0, 2096}, {true, 0x0FFFFFFF, 2096}, {true, 5, 2058}, {true, 0, 2048}, {true, 31, 2110},
      {true, 32, 0},    {true, 0x10000000, 0},
  };
  for (const Row& row : rows) {
    if (row.set) fw.SetValue("BB: mark position", row.value);
    if (!row.zero_at) {
      const sim::FirmwareError e = ErrorOf([&] { Start(238); });
      EXPECT_EQ(e.code, EXC_CONFIG) << row.value;
      EXPECT_EQ(e.message, "Invalid setting for \"BB: mark position\"");
    } else {
      Start(238);
      PowerUp(BadLists());
      std::vector<u8> want(PAGE_BYTES, 0xFF);
      // The extra byte copies the string's terminating zero, which the page must hold too.
      std::memcpy(want.data(), MARK.c_str(), MARK.size() + 1);
      want[row.zero_at] = 0x00;
      for (u32 page : {0u, 1u, 60u, 62u}) EXPECT_EQ(MarkPage(page, 3), want) << row.value << " page " << page;
      for (u32 page : {2u, 30u, 59u, 61u}) EXPECT_EQ(MarkPage(page, 3), std::vector<u8>(PAGE_BYTES, 0xFF)) << page;
    }
    // Runs after a refused Start as well, so each row begins without a scheme.
    Destroy();
    fw.ClearSetting("BB: mark position");
  }
}

TEST_F(Mark6516, ListPageHoldsTheCurrentDevicesBadBlocksOnly) {
  Start(238);
  // Before a power-up the last page is a blank page.
  EXPECT_EQ(MarkPage(63), std::vector<u8>(PAGE_BYTES, 0xFF));
  BadLists bad;
  bad[0] = {7, 1000};
  EXPECT_EQ(PowerUp(bad), 0);
  const Answer a = Ask(4016, 63);
  EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SCHEME);
  std::vector<u8> want(PAGE_BYTES, 0x00);
  // Each entry is four bytes, high byte first: 7 is 00000007 and 1000 is 000003E8. Unused entries
  // are zero, not FF, so a socket without bad blocks gets an all-zero page.
  const std::vector<u8> list = Hex("00000007000003E8");
  std::copy(list.begin(), list.end(), want.begin());
  EXPECT_EQ(a.page[0], want);
  EXPECT_EQ(a.page[1], std::vector<u8>(PAGE_BYTES, 0x00));

  // A new device set with fewer bad blocks: no entry of the earlier set is left behind.
  bad[0] = {7};
  EXPECT_EQ(PowerUp(bad), 0);
  // Block 1000 filled bytes 4 to 7 as 00 00 03 E8, so only the last two need clearing.
  want[6] = want[7] = 0;
  EXPECT_EQ(MarkPage(63, 0), want);
}

TEST_F(Mark6516, PagesAreBuiltInTheSchemeNeverInTheImageWindow) {
  Start(238);
  PowerUp(BadLists());
  for (u32 page : {0u, 2u, 63u}) {
    BlockWindow w = Window(4016);
    // A copy taken before the request shows whether building the page wrote into the caller's
    // window.
    const std::vector<u8> before = w.bytes;
    const Answer a = Ask(4016, page, w);
    EXPECT_EQ(w.bytes, before) << "page " << page;
    for (bool in_window : a.image) EXPECT_FALSE(in_window) << "page " << page;
  }
  // The image's own blocks are its pages.
  BlockWindow w = Window(20);
  const Answer a = Ask(20, 5, w);
  EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_TRUE(a.image[0]);
  EXPECT_EQ(a.page[2], WindowPage(w, 5));
}

TEST_F(Mark6516, SocketsThatCannotTakeTheMarkBlockFail) {
  Start(238);
  BadLists bad;
  bad[1] = {4095};              // the mark block itself
  // The range excludes its end, so 100 to 179 are bad. Image block 4015 then shifts by 80 to 4095,
  // the place of the mark block; with 79 it stops at 4094.
  bad[2] = Range(100, 180);     // 80 bad blocks below: the image's last block reaches N - 1
  bad[3] = Range(100, 179);     // 79: the last block lands on 4094
  EXPECT_EQ(PowerUp(bad), 0);
  ASSERT_EQ(fw.miscompares.size(), 2u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x2);
  EXPECT_EQ(fw.miscompares[1].mask, 0x4);
  for (const sim::MisCompareCall& c : fw.miscompares) {
    EXPECT_EQ(c.op, AlgorithmTypes::READ);
    EXPECT_EQ(c.address, 0u);
    EXPECT_EQ(c.value, 1u);
  }
  // The log numbers sockets in reverse: index 1 is Skt3 and index 2 is Skt2.
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Mark block #4095 is bad on Skt3",
                                                   "Image blocks reach the mark block #4095 on Skt2"}));
  const u32 none = BadBlockMgr::NO_BLOCK;
  // Socket 1 loses only its mark block and still maps 4015, while socket 2 has no place for 4015
  // or for the mark block.
  EXPECT_EQ(Translate(4015), (Phys{4015, 4015, none, 4094}));
  EXPECT_EQ(Translate(4016), (Phys{4095, none, none, 4095}));
  const Answer text = Ask(4016, 0);
  EXPECT_FALSE(text.page[0].empty());
  EXPECT_TRUE(text.page[1].empty());
  EXPECT_TRUE(text.page[2].empty());
  EXPECT_TRUE(Ask(4016, 63).page[1].empty());

  fw.miscompare_answer = false;
  EXPECT_EQ(PowerUp(bad), 1) << "a refused failure report";
}

TEST_F(Mark6516, ListPageMustHoldTheMaximumOfBadBlocks) {
  // At four bytes an entry, 528 entries fill the 2112-byte page exactly; 529 would need 2116.
  params.blk_bad_max = 528;
  Start(238);
  Destroy();
  params.blk_bad_max = 529;
  const sim::FirmwareError e = ErrorOf([&] { Start(238); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Too many bad blocks allowed for the bad block list page");
}

TEST_F(Mark6516, SixteenBitBusHoldsTheTextInOrder) {
  SixteenBitBus();
  fw.SetValue("BB: mark position", 5);
  Start(238);
  PowerUp(BadLists());
  const std::vector<u8> page = MarkPage(0);
  // The zero and one FF bring the text to 42 bytes, an even count, so the zero is swapped with its
  // neighbour and lands on byte 41.
  std::string swapped = MARK + '\0' + '\xFF';
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_EQ(std::string(page.begin(), page.begin() + 42), swapped);
  EXPECT_EQ(page[42], 0xFF);
  // The mark position is not swapped: it stays on the even byte 2048 + 2 * 5.
  EXPECT_EQ(page[2058], 0x00);
}

}  // namespace
