// The GBBM family's pages: the page kinds, their spare layouts per geometry, the x16 pair swap,
// the placement of every special page and the map limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_ADI_XSR.h"
#include "BBMgr_GBBM2_PIA_RFS121.h"
#include "BBMgr_GBBM2_UPCB.h"
#include "EccGenM.h"
#include "HammingEcc.h"
#include "SamsungFixture.h"

namespace {

using Bytes = std::vector<u8>;
using Strings = std::vector<std::string>;

// Builds the special pages of the GBBM schemes for a chosen geometry and compares them byte by
// byte. A test sets geometry and areas and starts a scheme by number; PowerUp then builds a buffer
// per page kind and socket, which Kind copies out. Page asks for what a job would program, made of
// those buffers, blank pages or the image. Bad blocks must be known before the buffers are built,
// so a later change shows up only after a rebuild. SmallDevice's image carries block and page
// numbers, which reveals a page passed through.
class GbbmPages : public SamsungTest {
 protected:
  // A small device whose image is held whole: 64 blocks, RBA 48 + 16, unlocked area from 20.
  void SmallDevice(const Geometry& g) {
    GeometrySet(g);
    params.dev_blocks = params.img_blocks = 64;
    params.blk_bad_max = 10;
    Areas(48, 16, 0, 20);
    ImageSet(64);
  }
  // A copy of the buffer as it stands, so it needs a PowerUp first and has to be taken again after
  // a rebuild.
  Bytes Kind(u8 kind, u32 s) const { return Bytes(Gbbm()->m_KindBuf[kind][s], Gbbm()->m_KindBuf[kind][s] + PageBytes()); }
  Bytes Spare(const Bytes& page) const { return Slice(page, MainBytes(), PageBytes() - MainBytes()); }
  static Bytes Ecc3(const u8* sector, bool inverted) {
    // EccGen3 leaves its result in the shared ecc_gen, so the 3 bytes are copied out before
    // another call can overwrite them.
    EccGen3(sector, inverted);
    return Bytes(ecc_gen, ecc_gen + 3);
  }
  static Bytes Header(const char* signature, u32 block) {
    // 20 bytes in all: 8 of signature, 01 00, the block number low byte first at bytes 10 and 11,
    // then 8 zeros. Block 4001 is 0x0FA1 and so gives A1 0F.
    Bytes h = Text(signature, 8);
    for (int b : {0x01, 0x00, int(block & 0xFF), int(block >> 8 & 0xFF), 0, 0, 0, 0, 0, 0, 0, 0}) h.push_back(u8(b));
    return h;
  }
  u32 N() const { return Gbbm()->m_LogicalBlkAmount; }
  // Sector n and slot n of a four-sector page.
  static Bytes SectorOf(const Bytes& page, u32 n) { return Slice(page, 512 * n, 512); }
  static Bytes SlotOf(const Bytes& page, u32 n) { return Slice(page, 2048 + 16 * n, 16); }
};

// --- Scheme 33.

TEST_F(GbbmPages, Gbbm2SmallPageSpareByKind) {
  GeometrySet(SMALL8);
  Areas(4000, 96, 10, 100);
  Start(33);
  ASSERT_EQ(PowerUp({}), 0);
  const Bytes ul = Kind(G::KIND_ULOCKPCH, 0);
  EXPECT_EQ(Slice(ul, 0, 20), Header("ULOCKPCH", 4001)) << "names UPCB#2";
  EXPECT_TRUE(AllOf(ul, 20, 492, 0xFF));
  EXPECT_EQ(Slice(Kind(G::KIND_LOCKPCHD, 2), 0, 20), Header("LOCKPCHD", 4095)) << "names the LPCB itself";
  // Page address 4,000 × 32 = 128,000 for the header, + 2 for the unlocked map; none for the
  // locked map.
  const Bytes e = Ecc3(ul.data(), false);
  // The spare starts with a 3-byte page address, low byte first, then FE FF FF, the plain code of
  // the 512 main bytes and 00 00.
  EXPECT_EQ(Spare(ul), (Bytes{0x00, 0xF4, 0x01, 0xFE, 0xFF, 0xFF, e[0], e[1], e[2], 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF}));
  const Bytes um = Kind(G::KIND_UNLOCKED_MAP, 1);
  EXPECT_EQ(Slice(Spare(um), 0, 6), Hex({0x02, 0xF4, 0x01, 0xFE, 0xFF, 0xFF}));
  const Bytes lm = Kind(G::KIND_LOCKED_MAP, 1);
  const Bytes le = Ecc3(lm.data(), false);
  // Without an address the rest moves up by three bytes, so FE stands first and the code at bytes
  // 3 to 5.
  EXPECT_EQ(Spare(lm), (Bytes{0xFE, 0xFF, 0xFF, le[0], le[1], le[2], 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF}));
  EXPECT_EQ(Slice(Spare(Kind(G::KIND_LOCKPCHD, 0)), 0, 3), Hex({0xE0, 0xFF, 0x01})) << "(4,096 - 1) × 32";
  // A socket without bad blocks: both maps are the header alone.
  for (const Bytes& map : {um, lm}) {
    EXPECT_EQ(Slice(map, 0, 4), Hex({0xFE, 0xFC, 0x01, 0x00}));
    EXPECT_TRUE(AllOf(map, 4, 508, 0xFF));
  }
  Destroy();
  // 16-bit 512-word pages keep an erased spare.
  GeometrySet(SMALL16);
  Start(33);
  ASSERT_EQ(PowerUp({}), 0);
  for (u8 kind : {G::KIND_ULOCKPCH, G::KIND_LOCKPCHD, G::KIND_UNLOCKED_MAP, G::KIND_LOCKED_MAP})
    EXPECT_EQ(Spare(Kind(kind, 0)), Bytes(32, 0xFF)) << int(kind);
}

TEST_F(GbbmPages, Gbbm2SmallPagePlacement) {
  SmallDevice(SMALL8);
  Start(33);
  ASSERT_EQ(PowerUp({}), 0);
  ASSERT_EQ(N(), 48u);
  struct Row {
    // k counts from block 48, the first after the 48 logical blocks: 0 and 1 are the two UPCBs and
    // 2 the LPCB. A small page holds one 512-byte sector, so header and map need pages of their
    // own.
    u32 k, page;
    u8 kind;  // or SRC_BLANK
  } rows[] = {{0, 0, G::KIND_ULOCKPCH}, {0, 1, G::KIND_ULOCKPCH},   {0, 2, G::SRC_BLANK},     {0, 3, G::SRC_BLANK},
              {0, 4, G::KIND_UNLOCKED_MAP}, {0, 31, G::KIND_UNLOCKED_MAP}, {1, 0, G::SRC_BLANK}, {1, 31, G::SRC_BLANK},
              {2, 0, G::KIND_LOCKPCHD}, {2, 4, G::KIND_LOCKED_MAP}, {2, 30, G::KIND_LOCKED_MAP}};
  for (const Row& row : rows) {
    const PageOut out = Page(48 + row.k, row.page);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_SCHEME);
    // Pointers are compared, not bytes: the page is the kind buffer of that socket itself, and a
    // blank page is the one shared buffer.
    for (u32 s = 0; s < 4; ++s)
      EXPECT_EQ(out.data[s], row.kind == G::SRC_BLANK ? Gbbm()->BlankPageGet() : Gbbm()->m_KindBuf[row.kind][s])
          << row.k << "/" << row.page;
  }
  // The LPCB's pages 2 and 3 are the image's.
  const PageOut image = Page(50, 3);
  EXPECT_EQ(image.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(image.Bytes(0, PageBytes()), ImagePage(50, 3));
  EXPECT_EQ(Page(47, 5).Bytes(0, PageBytes()), ImagePage(47, 5));
  // Block 51 is one past the three special blocks and page 32 one past the last page of a 32-page
  // block.
  for (auto [block, page] : {std::pair<u32, u32>{51, 0}, {50, 32}}) {
    const sim::FirmwareError e = ErrorOf([&] { Page(block, page); });
    EXPECT_EQ(e.code, EXC_RANGE) << block << "/" << page;
  }
}

TEST_F(GbbmPages, Gbbm2MapHolds127Records) {
  Areas(3900, 196, 0, 100);
  Start(33);
  BadLists bad;
  // Blocks 200 to 326 are 127 records, and 4 + 127 × 4 = 512 fills the sector exactly.
  // Replacements are stored as offsets from the RBA start, so the records run from 2 to 128.
  for (u32 b = 200; b < 327; ++b) bad[0].push_back(b);
  ASSERT_EQ(PowerUp(bad), 0);
  const Bytes um = Kind(G::KIND_UNLOCKED_MAP, 0);
  EXPECT_EQ(Slice(um, 4, 4), Hex({200, 0, 2, 0})) << "the first replacement follows the two UPCBs";
  EXPECT_EQ(Slice(um, 508, 4), Hex({326 & 0xFF, 326 >> 8, 128, 0}));
  EXPECT_TRUE(AllOf(Kind(G::KIND_LOCKED_MAP, 0), 4, 508, 0xFF));
  EXPECT_TRUE(fw.miscompares.empty());

  // One record more fails socket 0 alone and PowerUp still returns 0. Block 7 lies below the
  // unlocked start of 100, so it goes to the locked map, whose replacements come down from 4094
  // because the LPCB holds 4095.
  bad[0].push_back(1000);
  bad[2] = {7};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (Strings{"Map table is too small for 128 blocks on DUT1 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x1);
  EXPECT_EQ(Slice(Kind(G::KIND_LOCKED_MAP, 2), 0, 8), Hex({0xFE, 0xFC, 0x01, 0x00, 7, 0, 4094 - 3900, 0}))
      << "the other sockets get their pages";
}

TEST_F(GbbmPages, Gbbm2LargePagesPairSwappedOn16BitBuses) {
  SmallDevice(LARGE16);
  fw.SetOption(8, false);
  Start(33);
  BadLists bad;
  bad[1] = {30};
  ASSERT_EQ(PowerUp(bad), 0);
  // The image words are in the other byte order (OptionGet(8) false): every built page swapped.
  const Bytes ul = Kind(G::KIND_ULOCKPCH, 1);
  EXPECT_EQ(Slice(ul, 0, 12), Hex({'L', 'U', 'C', 'O', 'P', 'K', 'H', 'C', 0x00, 0x01, 0x00, 49}));
  for (u8 kind : {G::KIND_ULOCKPCH, G::KIND_LOCKPCHD, G::KIND_UNLOCKED_MAP, G::KIND_LOCKED_MAP}) {
    const Bytes spare = Spare(Kind(kind, 1));
    // Before the swap FE stands at byte 5 of the slot; exchanging each byte pair brings it to 4.
    // No code follows on these pages.
    EXPECT_EQ(Slice(spare, 0, 8), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF})) << int(kind);
    EXPECT_TRUE(AllOf(spare, 8, 56, 0xFF));
  }
  const Bytes um = Kind(G::KIND_UNLOCKED_MAP, 1);
  // Block 30 is above the unlocked start of 20, so it goes to this map and gets offset 2, which is
  // block 50. Each 16-bit number shows its high byte first after the swap.
  EXPECT_EQ(Slice(um, 0, 8), Hex({0xFC, 0xFE, 0x00, 0x01, 0, 30, 0, 2}));

  // UPCB#1: the header twice, then the map twice and its header alone twice.
  const Bytes p0 = Page(48, 0).Bytes(1, 2112);
  EXPECT_EQ(SectorOf(p0, 0), Slice(ul, 0, 512));
  EXPECT_EQ(SectorOf(p0, 1), Slice(ul, 0, 512));
  EXPECT_TRUE(AllOf(p0, 1024, 1024, 0xFF));
  EXPECT_EQ(SlotOf(p0, 1), Slice(ul, 2048, 16));
  EXPECT_TRUE(AllOf(p0, 2048 + 32, 32, 0xFF));
  const Bytes p1 = Page(48, 1).Bytes(1, 2112);
  EXPECT_EQ(SectorOf(p1, 1), Slice(um, 0, 512));
  EXPECT_EQ(Slice(p1, 1024, 4), Hex({0xFC, 0xFE, 0x00, 0x01}));
  EXPECT_TRUE(AllOf(p1, 1028, 508, 0xFF));
  EXPECT_EQ(SlotOf(p1, 3), Slice(um, 2048, 16));
  EXPECT_EQ(Page(48, 2).data[1], Gbbm()->BlankPageGet());
  // The LPCB's first page over the image's: its sectors 2 and 3 and their slots stay.
  const Bytes lpcb = Page(50, 0).Bytes(2, 2112);
  const Bytes image = ImagePage(50, 0);
  EXPECT_EQ(SectorOf(lpcb, 0), Slice(Kind(G::KIND_LOCKPCHD, 2), 0, 512));
  EXPECT_EQ(Slice(lpcb, 1024, 1024), Slice(image, 1024, 1024));
  EXPECT_EQ(Slice(lpcb, 2048 + 32, 32), Slice(image, 2048 + 32, 32));

  // Image words in the device's order: nothing swapped.
  fw.SetOption(8, true);
  // The swap is applied while the pages are built, so the option takes effect with a new PowerUp.
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Slice(Kind(G::KIND_ULOCKPCH, 1), 0, 12), Hex({'U', 'L', 'O', 'C', 'K', 'P', 'C', 'H', 0x01, 0x00, 49, 0}));
}

TEST_F(GbbmPages, Gbbm2OnThisPartStopsAtTheSpecialBlocks) {
  Areas(4000, 96, 10, 100);
  fw.SetImage({});
  // A full image would take 4096 × 64 × 2112 bytes, about 553 million, so a fill of that size is
  // given in place of stored bytes.
  fw.SetImageFill(u64(4096) * 64 * 2112);
  Start(33);
  ASSERT_EQ(PowerUp({}), 0);
  EXPECT_EQ(Slice(Spare(Kind(G::KIND_LOCKED_MAP, 3)), 0, 8), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}));
  EXPECT_EQ(Page(3989, 63).mode, BadBlockMgr::DATA_MODE_IMAGE);
  // 4000 - 10 = 3990 logical blocks precede the special ones, so 3989 is the last block served
  // from the image.
  const sim::FirmwareError e = ErrorOf([&] { Page(3990, 0); });
  EXPECT_EQ(e.code, EXC_DEVICE_STATE);
  EXPECT_EQ(e.message, "Under development.");
}

TEST_F(GbbmPages, UnsupportedGeometries) {
  struct Row {
    u32 main_words;
    u8 width;
    const char* message;
  } rows[] = {{256, 8, "Under development."}, {1024, 8, "Not defined spare area."}, {4096, 8, "Not defined spare area."}};
  for (const Row& row : rows) {
    params.main_words = row.main_words;
    params.spare_words = row.main_words / 32;
    params.data_width = row.width;
    Areas(4000, 96, 10, 100);
    Start(33);
    console.Clear();
    const sim::FirmwareError e = ErrorOf([&] { PowerUp({}); });
    EXPECT_EQ(e.code, EXC_DEVICE_STATE);
    EXPECT_EQ(e.message, row.message);
    EXPECT_EQ(console.Contains("m_page_size = "), std::string(row.message) == "Not defined spare area.");
    Destroy();
  }
}

// --- Scheme 28.

TEST_F(GbbmPages, UpcbHeadersOnTheImagePages) {
  SmallDevice({2048, 64, 8, 64});
  Start(28);
  BadLists bad;
  // Block 48 is bad on socket 3, so its first UPCB moves to 49 while the other sockets keep 48, as
  // upcb1 lists.
  bad[3] = {48};
  ASSERT_EQ(PowerUp(bad), 0);
  const u32 upcb1[4] = {48, 48, 48, 49};
  for (u32 k : {0u, 1u}) {
    const PageOut out = Page(48 + k, 0);
    for (u32 s = 0; s < 4; ++s) {
      const Bytes page = out.Bytes(s, 2112);
      const Bytes ul = Kind(G::KIND_ULOCKPCH, s);
      Bytes header = Slice(ul, 0, 512);
      // Bytes 10 and 11 hold the block named by the header, the one difference between the two
      // copies.
      if (k == 1) header[10] = u8(upcb1[s]), header[11] = 0;  // UPCB#2's copy names UPCB#1
      EXPECT_EQ(SectorOf(page, 0), header) << k << " " << s;
      EXPECT_EQ(SectorOf(page, 1), header);
      EXPECT_EQ(Slice(page, 1024, 1024), Slice(ImagePage(48 + k, 0), 1024, 1024));
      EXPECT_EQ(SlotOf(page, 0), Slice(ul, 2048, 16));
      EXPECT_EQ(SlotOf(page, 2), Slice(ImagePage(48 + k, 0), 2048 + 32, 16));
    }
  }
  const PageOut blank = Page(49, 2);
  EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(blank.data[0], Gbbm()->BlankPageGet());
  EXPECT_EQ(scheme->NumBlocksReadGet(), 51u);
  // A read compares the special blocks with the image.
  u8* read = nullptr;
  ImagePageInfo info = WholeWindow();
  scheme->PageDataGetRead(50, 0, read, info);
  EXPECT_EQ(Bytes(read, read + 2112), ImagePage(50, 0));
}

TEST_F(GbbmPages, UpcbLpcbFromTheLastDeviceBlock) {
  SmallDevice({2048, 64, 8, 64});
  fw.SetValue("LPCB location in image file", 1);
  Start(28);
  ASSERT_EQ(PowerUp({}), 0);
  // A window over the job's blocks only: the last device block comes from the host.
  ImagePageInfo info = fw.PageInfo(0, 51, 0, 51 * 64 * 2112);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(50, 0, mode, data, info);
  const Bytes page(data[0], data[0] + 2112);
  EXPECT_EQ(SectorOf(page, 0), Slice(Kind(G::KIND_LOCKPCHD, 0), 0, 512));
  EXPECT_EQ(Slice(page, 1024, 1024), Slice(ImagePage(63, 0), 1024, 1024));
  EXPECT_EQ(Slice(page, 2048 + 32, 32), Slice(ImagePage(63, 0), 2048 + 32, 32));
  u8* read = nullptr;
  scheme->PageDataGetRead(50, 7, read, info);
  EXPECT_EQ(Bytes(read, read + 2112), ImagePage(63, 7));
  auto* upcb = static_cast<BBMgr_GBBM2_UPCB*>(scheme);
  // Page 64 is one past the last page of a 64-page block, so even the valid last block is refused.
  EXPECT_EQ(ErrorOf([&] { upcb->PageDataGetExtra(63, 64, mode, data, info); }).code, EXC_RANGE);
  Destroy();

  // An image smaller than the device has no last device block.
  params.img_blocks = 60;
  Start(28);
  ASSERT_EQ(PowerUp({}), 0);
  EXPECT_EQ(ErrorOf([&] { Page(46, 0); }).code, EXC_RANGE);
}

// --- Scheme 262.

TEST_F(GbbmPages, XsrPartitionPage) {
  struct Row {
    const char* name;
    // Format 1 gives start and length in bytes, and the page stores blocks: 26214400 / 131072 =
    // 200. A remainder is dropped, as 131072 × 5 + 7 gives 5.
    u32 format;
    std::vector<std::array<u32, 4>> parts;
    std::vector<std::array<u32, 4>> entries;
  } rows[] = {
      {"blocks", 0, {{1, 0xA, 0, 100}, {2, 0xB, 100, 200}, {3, 0xC, 300, 400}},
       {{1, 0xA, 0, 100}, {2, 0xB, 100, 200}, {3, 0xC, 300, 400}}},
      // Bytes of main area: 64 pages of 2,048 bytes a block.
      {"bytes", 1, {{1, 0xA, 0, 13107200}, {2, 0xB, 13107200, 26214400}, {3, 0xC, 39321600, 131072 * 5 + 7}},
       {{1, 0xA, 0, 100}, {2, 0xB, 100, 200}, {3, 0xC, 300, 5}}},
      // A first partition off block 0: one more entry, of zeros.
      {"first off block 0", 0, {{1, 0xA, 5, 100}}, {{1, 0xA, 5, 100}, {0, 0, 0, 0}}},
  };
  for (const Row& row : rows) {
    Areas(4000, 96, 0, 100);
    Partitions(row.parts);
    fw.SetValue("Partition Table Format start size", row.format);
    Start(262);
    ASSERT_EQ(PowerUp({}), 0);
    const Bytes parti = Kind(G::KIND_PARTI, 1);
    Bytes want = Text("PARTI\0\0\0", 8);
    // The count at byte 12 includes the added zero entry, so one partition off block 0 gives 2,
    // and the 16-byte header is followed by 32 bytes of entries.
    for (int b : {0x00, 0x10, 0x01, 0x00, int(row.entries.size()), 0, 0, 0}) want.push_back(u8(b));
    for (const auto& e : row.entries)
      for (u32 v : e)
        for (u32 i = 0; i < 4; ++i) want.push_back(u8(v >> (8 * i)));
    EXPECT_EQ(Slice(parti, 0, want.size()), want) << row.name;
    EXPECT_TRUE(AllOf(parti, want.size(), 2048 - want.size(), 0x00)) << "the main area is 00 around the page";
    EXPECT_EQ(Slice(Spare(parti), 0, 8), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(Kind(G::KIND_LOCKED_MAP, 1), 0, 4), Hex({0xFE, 0xFC, 0x00, 0x00}));
    EXPECT_EQ(Slice(Kind(G::KIND_UNLOCKED_MAP, 1), 0, 4), Hex({0xFE, 0xFC, 0x01, 0x00}));
    Destroy();
    // A row may have fewer partitions than the one before, and keys left over from three
    // partitions could be read as part of the next table.
    for (size_t i = 0; i < row.parts.size(); ++i)
      for (const char* f : {"ID", "Attribute", "Start", "Length"}) fw.ClearSetting("Partition " + std::to_string(i + 1) + " " + f);
  }
  Areas(4000, 96, 0, 100);
  Partitions({{1, 0xA, 0, 100}});
  fw.ClearSetting("Partition Table Format start size");
  Start(262);
  const sim::FirmwareError e = ErrorOf([&] { PowerUp({}); });
  EXPECT_EQ(e.message, "Missing parameter: Partition Table Format start size") << "read at power-up";
}

TEST_F(GbbmPages, XsrSmallPages) {
  SmallDevice(SMALL8);
  Start(262);
  ASSERT_EQ(PowerUp({}), 0);
  for (u32 page : {2u, 3u}) EXPECT_EQ(Page(50, page).data[3], Gbbm()->m_KindBuf[G::KIND_PARTI][3]);
  EXPECT_TRUE(AllOf(Spare(Kind(G::KIND_PARTI, 3)), 0, 16, 0xFF)) << "the partition page's spare is left erased";
  Destroy();

  // 16-bit 512-word pages: both halves of the main area alike; FE at spare bytes 5 and 21
  // (4 and 20 once swapped).
  SmallDevice(SMALL16);
  fw.SetOption(8, false);
  Start(262);
  ASSERT_EQ(PowerUp({}), 0);
  const Bytes spare = Spare(Kind(G::KIND_ULOCKPCH, 0));
  // The 32 spare bytes serve the two 512-byte halves with 16 each, so the FE appears twice, 16
  // bytes apart.
  Bytes want(32, 0xFF);
  want[4] = want[20] = 0xFE;
  EXPECT_EQ(spare, want);
  struct Row {
    u32 k, page;
    u8 kind;
  } rows[] = {{0, 0, G::KIND_ULOCKPCH}, {0, 2, G::KIND_UNLOCKED_MAP}, {0, 3, G::KIND_UNLOCKED_MAP},
              {2, 0, G::KIND_LOCKPCHD}, {2, 1, G::KIND_PARTI},        {2, 2, G::KIND_LOCKED_MAP}};
  for (const Row& row : rows) {
    const PageOut out = Page(48 + row.k, row.page);
    ASSERT_EQ(out.mode, BadBlockMgr::DATA_MODE_SCHEME);
    const Bytes page = out.Bytes(2, 1056);
    const Bytes kind = Kind(row.kind, 2);
    EXPECT_EQ(Slice(page, 0, 512), Slice(kind, 0, 512)) << row.k << "/" << row.page;
    EXPECT_EQ(Slice(page, 512, 512), Slice(kind, 0, 512));
    EXPECT_EQ(Spare(page), Spare(kind));
  }
  // Page 1 lies blank between the header and the maps, and page 4 is the image's again.
  EXPECT_EQ(Page(48, 1).data[0], Gbbm()->BlankPageGet());
  EXPECT_EQ(Page(48, 4).mode, BadBlockMgr::DATA_MODE_IMAGE);
}

TEST_F(GbbmPages, XsrLargePagesCarryTheMainAreaCode) {
  SmallDevice(LARGE16);
  Partitions({{1, 0xA, 0, 100}, {2, 0xB, 100, 200}});
  Start(262);
  ASSERT_EQ(PowerUp({}), 0);
  // The code of each sector of the page with the 16-bit halves of every 32-bit group exchanged,
  // stored e1 e0 FF e2.
  const auto code = [](const Bytes& page, u32 n) {
    Bytes copy(512);
    // Bytes 0 to 3 of each group are taken as 2, 3, 0, 1. The code is computed over the sector as
    // served, not over a kind buffer, so the sectors that hold the mark are covered as well.
    for (u32 i = 0; i < 512; i += 4) {
      copy[i] = page[512 * n + i + 2];
      copy[i + 1] = page[512 * n + i + 3];
      copy[i + 2] = page[512 * n + i];
      copy[i + 3] = page[512 * n + i + 1];
    }
    Bytes e(3);
    ECC_GenM(e.data(), copy.data());
    return Bytes{e[1], e[0], 0xFF, e[2]};
  };
  const Bytes p0 = Page(48, 0).Bytes(0, 2112);
  EXPECT_EQ(SectorOf(p0, 0), Slice(Kind(G::KIND_ULOCKPCH, 0), 0, 512));
  Bytes mark(512, 0xFF);
  mark[4] = 0x01, mark[5] = 0xF8, mark[6] = mark[7] = 0x00;
  EXPECT_EQ(SectorOf(p0, 2), mark);
  EXPECT_EQ(SectorOf(p0, 3), mark);
  EXPECT_EQ(Slice(SlotOf(p0, 3), 0, 8), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
  for (u32 n = 0; n < 4; ++n) EXPECT_EQ(Slice(SlotOf(p0, n), 8, 4), code(p0, n)) << n;
  const Bytes lpcb = Page(50, 0).Bytes(3, 2112);
  EXPECT_EQ(SectorOf(lpcb, 3), Slice(Kind(G::KIND_PARTI, 3), 0, 512));
  for (u32 n = 0; n < 4; ++n) EXPECT_EQ(Slice(SlotOf(lpcb, n), 8, 4), code(lpcb, n)) << n;
  // A blank special page: FF FF FF FF at slot bytes 8..11.
  const PageOut blank = Page(49, 0);
  // The code of an erased sector is FF FF FF by itself, so a blank page already carries the right
  // one.
  EXPECT_EQ(Slice(blank.Bytes(0, 2112), 2048 + 8, 4), Hex({0xFF, 0xFF, 0xFF, 0xFF}));
}

// --- Schemes 95 and 112.

TEST_F(GbbmPages, KrdLargePages) {
  SmallDevice({2048, 64, 8, 64});
  fw.SetValue("NumOfPartEntry", 3);
  Partitions({{1, 0xA, 0, 20}, {2, 0xB, 20, 28}, {3, 0xC, 48, 16}});
  fw.SetValue("EPIAID", 0x01020304);
  fw.SetValue("EPIASize", 0x200);
  fw.SetString("EPIAInf1", "first");
  fw.SetString("EPIAInf2", "second");
  Start(95);
  BadLists bad;
  bad[1] = {25};  // unlocked
  ASSERT_EQ(PowerUp(bad), 0);
  // Every sector placed carries its EccGen3 complemented in its slot.
  const auto slot_ok = [&](const Bytes& page, u32 n, const Bytes& kind) {
    // The slot is taken from the kind page and bytes 8 to 10 are then replaced by the code of the
    // sector actually served, so a sector that differs from the kind's first one still has to
    // match its own code.
    Bytes want = Slice(kind, 2048, 16);
    const Bytes e = Ecc3(page.data() + 512 * n, true);
    std::copy(e.begin(), e.end(), want.begin() + 8);
    return SlotOf(page, n) == want;
  };
  // UPCB#1: its header names UPCB#2, the EPIA record beside it; UPCB#2's header names UPCB#1.
  const Bytes u1 = Page(50, 0).Bytes(1, 2112);
  EXPECT_EQ(Slice(u1, 0, 20), Header("ULOCKPCH", 51));
  // The record starts with ID and size as 32-bit numbers, low byte first, so 0x01020304 reads 4 3
  // 2 1. The first string follows at byte 8 and the second 252 bytes later, at byte 260.
  EXPECT_EQ(Slice(u1, 1024, 16), Hex({4, 3, 2, 1, 0, 2, 0, 0, 'f', 'i', 'r', 's', 't', 0, 0, 0}));
  EXPECT_EQ(Slice(u1, 1024 + 8 + 252, 7), Text("second", 7));
  EXPECT_TRUE(slot_ok(u1, 0, Kind(G::KIND_ULOCKPCH, 1)));
  EXPECT_TRUE(slot_ok(u1, 3, Kind(G::KIND_EPIA, 1)));
  const Bytes u2 = Page(51, 0).Bytes(1, 2112);
  EXPECT_EQ(Slice(u2, 512, 20), Header("ULOCKPCH", 50));
  // The maps: a header in every sector; the first LPCB's page 0 the partition page.
  for (u32 k : {2u, 3u}) {
    const Bytes map = Page(48 + k, 1).Bytes(1, 2112);
    // Two head blocks and two UPCBs come before the first unlocked replacement, so block 25 gets
    // offset 4, which is 48 + 4 = 52.
    EXPECT_EQ(Slice(map, 0, 8), Hex({0xFE, 0xFC, 0x01, 0x00, 25, 0, 4, 0})) << "25 replaced by 52";
    EXPECT_EQ(Slice(map, 1024, 4), Hex({0xFE, 0xFC, 0x01, 0x00}));
    EXPECT_TRUE(AllOf(map, 1028, 508, 0xFF));
    for (u32 n = 0; n < 4; ++n) EXPECT_TRUE(slot_ok(map, n, Kind(G::KIND_UNLOCKED_MAP, 1))) << n;
  }
  const Bytes l0 = Page(52, 0).Bytes(0, 2112);
  EXPECT_EQ(Slice(l0, 0, 20), Header("LOCKPCHD", 62)) << "names the second LPCB";
  EXPECT_EQ(Slice(l0, 1024, 20), Hex({'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I', 0x00, 0x10, 0x01, 0x00, 3, 0, 0, 0, 1, 0,
                                      0, 0}));
  // The third entry starts at 16 + 2 × 16 = 48, and the fill behind the 64 bytes used is FF where
  // scheme 262 has 00.
  EXPECT_EQ(Slice(l0, 1024 + 16 + 32, 16), Hex({3, 0, 0, 0, 0xC, 0, 0, 0, 48, 0, 0, 0, 16, 0, 0, 0}));
  EXPECT_TRUE(AllOf(l0, 1024 + 64, 448, 0xFF));
  EXPECT_TRUE(slot_ok(l0, 2, Kind(G::KIND_PARTI, 0)));

  // The head blocks are blank pages in image mode, the second LPCB and the later pages blank in
  // scheme mode.
  for (u32 block : {48u, 49u}) {
    const PageOut out = Page(block, 5);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_IMAGE);
    EXPECT_EQ(out.data[0], Gbbm()->BlankPageGet());
  }
  for (auto [block, page] : {std::pair<u32, u32>{53, 0}, {50, 2}, {51, 3}, {52, 63}}) {
    const PageOut out = Page(block, page);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_SCHEME) << block << "/" << page;
    EXPECT_EQ(out.data[2], Gbbm()->BlankPageGet());
  }
}

TEST_F(GbbmPages, KrdMapsFillSectorsAndFailAbove254Entries) {
  GeometrySet({2048, 64, 8, 64});
  params.dev_blocks = params.img_blocks = 1024;
  Areas(700, 324, 0, 100);
  Start(95);
  BadLists bad;
  // 130 blocks: 127 fill sector 0 with blocks 100 to 226, and the last 3 go to sector 1 behind a
  // header of its own. The offsets run on across the sectors, from 130 to 131.
  for (u32 b = 100; b < 230; ++b) bad[0].push_back(b);
  ASSERT_EQ(PowerUp(bad), 0);
  const Bytes um = Kind(G::KIND_UNLOCKED_MAP, 0);
  EXPECT_EQ(Slice(um, 4 + 4 * 126, 4), Hex({226, 0, 130, 0})) << "record 127 ends sector 0";
  EXPECT_EQ(Slice(um, 512, 16), Hex({0xFE, 0xFC, 0x01, 0x00, 227, 0, 131, 0, 228, 0, 132, 0, 229, 0, 133, 0}));
  EXPECT_TRUE(AllOf(um, 528, 496, 0xFF));
  EXPECT_EQ(Page(702, 2).data[0], Gbbm()->BlankPageGet());

  // 125 more make 255, one above the 2 × 127 = 254 records the two sectors hold.
  for (u32 b = 230; b < 355; ++b) bad[0].push_back(b);
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (Strings{"Map table is too small for 255 blocks on DUT1 \n"}));
  EXPECT_TRUE(AllOf(Kind(G::KIND_UNLOCKED_MAP, 0), 0, 2112, 0xFF)) << "a failed socket's maps stay erased";
}

TEST_F(GbbmPages, KrdSmallPages) {
  SmallDevice(SMALL8);
  Start(95);
  ASSERT_EQ(PowerUp({}), 0);
  EXPECT_EQ(Page(51, 0).data[0], Gbbm()->BlankPageGet()) << "the second UPCB is blank";
  EXPECT_EQ(Page(52, 2).data[1], Gbbm()->m_KindBuf[G::KIND_PARTI][1]);
  const Bytes parti = Kind(G::KIND_PARTI, 1);
  EXPECT_EQ(Slice(parti, 0, 16), Hex({'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I', 0x00, 0x10, 0x01, 0x00, 0, 0, 0, 0}));
  // From byte 16 these 512 bytes are the other 496 of the main area and all 16 of the spare.
  EXPECT_TRUE(AllOf(parti, 16, 512, 0xFF)) << "no entries, and the spare left erased";
  // The second header and the EPIA record take the spare without a page address.
  for (u8 kind : {G::KIND_ULOCKPCH2, G::KIND_EPIA}) {
    const Bytes k = Kind(kind, 1);
    EXPECT_EQ(Slice(Spare(k), 0, 3), Hex({0xFE, 0xFF, 0xFF}));
    // The code moves up to byte 3 as in the locked map of scheme 33 and is stored plain here, not
    // complemented as on large pages.
    EXPECT_EQ(Slice(Spare(k), 3, 3), Ecc3(k.data(), false));
  }
}

TEST_F(GbbmPages, KrdLarge16BitSlotsAreSwappedButTheirCodeIsNot) {
  SmallDevice(LARGE16);
  fw.SetOption(8, false);
  Start(95);
  ASSERT_EQ(PowerUp({}), 0);
  const Bytes p = Page(52, 1).Bytes(0, 2112);
  Bytes want = Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF});
  // The code is taken over the swapped main bytes as served and appended without a swap, whereas
  // the FE before it has moved from byte 5 to 4.
  const Bytes e = Ecc3(p.data() + 512, true);
  want.insert(want.end(), e.begin(), e.end());
  EXPECT_EQ(Slice(SlotOf(p, 1), 0, 11), want);
  EXPECT_EQ(Slice(p, 0, 4), Hex({0xFC, 0xFE, 0x00, 0x01}));
  EXPECT_EQ(Slice(p, 1024, 4), Hex({0xFC, 0xFE, 0x00, 0x01})) << "the map's second sector";
}

TEST_F(GbbmPages, TevroRebuildsAtTheFirstPageOfBlockZero) {
  SmallDevice({2048, 64, 8, 64});
  Start(112);
  ASSERT_EQ(PowerUp({}), 0);
  // The lists change after the power-up built the pages.
  scheme->NewDevicesNotify();
  // Mask 0x4 is socket 2. Block 5 is below the unlocked start of 20, so the rebuild has to put it
  // in the locked map.
  scheme->ReportBadBlock(0x4, 5);
  EXPECT_TRUE(AllOf(Kind(G::KIND_LOCKED_MAP, 2), 4, 508, 0xFF));
  Page(0, 1);
  Page(10, 0);
  EXPECT_TRUE(AllOf(Kind(G::KIND_LOCKED_MAP, 2), 4, 508, 0xFF)) << "no other page rebuilds";
  EXPECT_EQ(Page(0, 0).Bytes(0, 2112), ImagePage(0, 0));
  // 61 is the first block below the two LPCBs at 63 and 62, and 61 - 48 = 13 is the offset stored.
  EXPECT_EQ(Slice(Kind(G::KIND_LOCKED_MAP, 2), 4, 4), Hex({5, 0, 61 - 48, 0})) << "5 replaced by 61";

  // A socket failure the firmware refuses during the rebuild ends the job.
  scheme->NewDevicesNotify();
  // Blocks 20 to 30 are 11, one above the blk_bad_max of 10. With miscompare_answer false the
  // failed socket turns into an error that leaves Page.
  for (u32 b = 20; b < 31; ++b) scheme->ReportBadBlock(0x1, b);
  fw.miscompare_answer = false;
  const sim::FirmwareError e = ErrorOf([&] { Page(0, 0); });
  EXPECT_EQ(e.code, EXC_DEVICE_STATE);
  EXPECT_EQ(fw.EventLog().back(), "Reserved block array too small, need:11 blocks on DUT1 \n");
}

// --- Schemes 77 and 172.

TEST_F(GbbmPages, PiaLargePagesCarryGetEcc) {
  SmallDevice({2048, 64, 8, 64});
  Partitions({{1, 0, 0, 20}});
  Start(77);
  BadLists bad;
  bad[0] = {5};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 54u);
  for (u8 kind : {G::KIND_ULOCKPCH, G::KIND_PARTI, G::KIND_LOCKPCHD, G::KIND_UNLOCKED_MAP, G::KIND_LOCKED_MAP}) {
    const Bytes k = Kind(kind, 0);
    Bytes want = Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF});
    Bytes code(4);
    // The code covers the first 512 bytes of the kind page alone and takes 4 bytes from slot byte
    // 8, one more than EccGen3 gives.
    BBMgr_GBBM2_PIA_RFS121::GetECC(k.data(), code.data());
    want.insert(want.end(), code.begin(), code.end());
    for (int i = 0; i < 4; ++i) want.push_back(0xFF);
    EXPECT_EQ(Slice(Spare(k), 0, 16), want) << int(kind);
  }
  EXPECT_EQ(Slice(Kind(G::KIND_LOCKPCHD, 0), 0, 20), Header("LOCKPCHD", 63)) << "names the first LPCB";
  EXPECT_EQ(Slice(Kind(G::KIND_LOCKED_MAP, 0), 0, 8), Hex({0xFE, 0xFC, 0x01, 0x00, 5, 0, 13, 0}));
  // The maps in sectors 0 and 1 with the slot they were built with; sectors 2 and 3 blank.
  const Bytes p = Page(52, 1).Bytes(0, 2112);
  // The sector repeats the buffer's first sector, so the slot built for that one fits here without
  // a new code.
  EXPECT_EQ(SectorOf(p, 1), Slice(Kind(G::KIND_LOCKED_MAP, 0), 0, 512));
  EXPECT_EQ(SlotOf(p, 1), Slice(Kind(G::KIND_LOCKED_MAP, 0), 2048, 16));
  EXPECT_TRUE(AllOf(p, 1024, 1024, 0xFF));
  EXPECT_TRUE(AllOf(p, 2048 + 32, 32, 0xFF));
}

TEST_F(GbbmPages, PiaMapTestFailsAt128Entries) {
  Areas(3800, 296, 0, 100);
  Start(77);
  BadLists bad;
  // Blocks 200 to 327 are 128, all unlocked, one more than the 127 records of a sector.
  for (u32 b = 200; b < 328; ++b) bad[3].push_back(b);
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), (Strings{"Map table is too small for 128 blocks on DUT4 \n"}));
}

TEST_F(GbbmPages, AdiEmptyMapsAndBootBlocksOutOfTheLockedMap) {
  SmallDevice({2048, 64, 8, 64});
  fw.SetValue("BootCode SizeBlock", 3);
  Start(172);
  BadLists bad;
  // Boot code takes blocks 0 to 2, so the bad block 2 is left out of the locked map. Block 10 gets
  // offset 13, the same as the single bad block of the scheme 77 test.
  bad[0] = {2, 10};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Slice(Kind(G::KIND_LOCKED_MAP, 0), 0, 12), Hex({0xFE, 0xFC, 0x01, 0x00, 10, 0, 13, 0, 0xFF, 0xFF, 0xFF,
                                                           0xFF}));
  EXPECT_EQ(Slice(Kind(G::KIND_LOCKPCHD, 0), 0, 20), Header("LOCKPCHD", 62)) << "names the second LPCB";
  const Bytes empty = Kind(G::KIND_EMPTY_MAP, 2);
  EXPECT_EQ(Slice(empty, 0, 4), Hex({0xFE, 0xFC, 0x01, 0x00}));
  EXPECT_TRUE(AllOf(empty, 4, 2044, 0xFF));
  Bytes code(3);
  static_cast<BBMgr_ADI_XSR*>(scheme)->GetECC(empty.data(), code.data());
  EXPECT_EQ(Slice(Spare(empty), 0, 16), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, code[0], code[1], code[2],
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  for (u32 k : {2u, 4u}) {
    const Bytes p = Page(48 + k, 1).Bytes(0, 2112);
    // Scheme 77 leaves sectors 2 and 3 of the map page blank; here both hold the empty map, header
    // included, with the slot built for it. k = 2 is the first UPCB and 4 the first LPCB.
    EXPECT_EQ(SectorOf(p, 2), Slice(empty, 0, 512)) << k;
    EXPECT_EQ(SectorOf(p, 3), Slice(empty, 0, 512));
    EXPECT_EQ(SlotOf(p, 3), Slice(empty, 2048, 16));
  }
  EXPECT_EQ(Page(50, 0).Bytes(0, 2112).at(1024), 0xFF) << "page 0 as scheme 77 places it";
}

}  // namespace
