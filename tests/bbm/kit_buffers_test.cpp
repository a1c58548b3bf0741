// The shared pieces that hold and read bytes: host blocks a scheme owns and the checked work
// space, the scheme page buffers and the table of built pages, and the image reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBImageReader.h"
#include "KitFixture.h"

namespace {

// --- Host memory.

class HostMemory : public KitTest {};

// Initialize takes 11 host blocks: the base's four lists and flat list, four maps, the list and
// the page buffers. Whichever allocation fails, the error names that buffer and is reported at
// the scheme's source; a second Initialize completes, and destruction gives back every block.
TEST_F(HostMemory, AllocationFailureAtEachStepLeaksNothing) {
  const char* const texts[] = {"No enough memory for the bad block lists", KitScheme::MAP_TEXT, KitScheme::LIST_TEXT,
                               KitScheme::PAGES_TEXT};
  for (int n = 0; n <= 11; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    // The limits follow the order of allocation: 0 to 4 are the base's lists, 5 to 8 the maps, 9
    // the list and 10 the page buffers. At 11 nothing fails. Adding or moving an allocation in the
    // scheme means changing these numbers.
    const char* expected = n < 5 ? texts[0] : n < 9 ? texts[1] : n < 10 ? texts[2] : texts[3];
    scheme = KitScheme::Construct(&params);
    fw.FailAllocationAfter(n);
    if (n < 11) {
      const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
      EXPECT_EQ(e.code, 553u);
      EXPECT_EQ(e.message, expected);
      if (n >= 5) {
        EXPECT_EQ(e.file, "KitFixture.h") << "reported at the scheme's line";
      }
    } else {
      scheme->Initialize();
    }
    // Lifts the limit, so the same object, left half built by the failure, gets a second
    // Initialize. It must end with 11 blocks, neither losing nor doubling those it took before the
    // error.
    fw.FailAllocationAfter(-1);
    scheme->Initialize();
    EXPECT_EQ(fw.LiveAllocations(), 11u);
    scheme->Initialize();
    EXPECT_EQ(fw.LiveAllocations(), 11u) << "a second Initialize keeps or replaces, never adds";
    EXPECT_TRUE(static_cast<KitScheme*>(scheme)->m_map.Ready());
    Destroy();
    EXPECT_EQ(fw.LiveAllocations(), 0u);
    EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
  }
  EXPECT_EQ(fw.bad_frees, 0u);
}

TEST_F(HostMemory, BlockKeepsItsSizeAndIsFreedOnce) {
  {
    BBHostArray<u32> list;
    u32* first = list.Take(&fw, 10, BB_ERROR(EXC_CONFIG, "list"));
    ASSERT_NE(first, nullptr);
    list.Fill(7);
    // Asking again for the same count returns the same block with its contents, so the 7 written
    // before is still there. Another count replaces the block, and a count of 0 frees it and
    // returns null.
    EXPECT_EQ(list.Take(&fw, 10, BB_ERROR(EXC_CONFIG, "list")), first) << "same size: kept";
    EXPECT_EQ(list[9], 7u);
    EXPECT_NE(list.Take(&fw, 20, BB_ERROR(EXC_CONFIG, "list")), nullptr);
    EXPECT_EQ(list.CountGet(), 20u);
    EXPECT_EQ(fw.LiveAllocations(), 1u) << "another size: the first block given back";
    EXPECT_EQ(list.Take(&fw, 0, BB_ERROR(EXC_CONFIG, "list")), nullptr);
    EXPECT_EQ(fw.LiveAllocations(), 0u);
    list.Take(&fw, 3, BB_ERROR(EXC_CONFIG, "list"));
    // Free is called twice and the destructor runs at the closing brace, yet the block may be
    // given back once. A missing null after the first Free would show in bad_frees.
    list.Free();
    list.Free();
  }
  EXPECT_EQ(fw.LiveAllocations(), 0u);
  EXPECT_EQ(fw.bad_frees, 0u);

  BBHostArray<u64> huge;
  // 0x20000000 elements of 8 bytes are 2^32 bytes, which becomes 0 in a 32-bit size. The request
  // must be refused before that, and the array must stay empty.
  const sim::FirmwareError e = ErrorOf([&] { huge.Take(&fw, 0x20000000u, BB_ERROR(EXC_CONFIG, "No enough memory for huge")); });
  EXPECT_EQ(e.code, 553u) << "a size beyond 32 bits";
  EXPECT_EQ(huge.Get(), nullptr);
}

TEST_F(HostMemory, WorkSpaceSmallerThanNeededIsRefused) {
  const BBError fail = BB_ERROR(EXC_WORKSPACE, "Work Space not large enough, check Database !!!");
  // One byte short of the need is refused and the exact size is accepted. The error carries this
  // file's name because BB_ERROR is evaluated in the test and handed down.
  fw.SetWorkSpaceSize(33791);
  const sim::FirmwareError e = ErrorOf([&] { BBWorkSpaceGet(&fw, 33792, fail); });
  EXPECT_EQ(e.code, 545u);
  EXPECT_EQ(e.message, "Work Space not large enough, check Database !!!");
  EXPECT_EQ(e.file, "kit_buffers_test.cpp");
  fw.SetWorkSpaceSize(33792);
  void* space = nullptr;
  fw.WorkSpaceGet(&space);
  EXPECT_EQ(BBWorkSpaceGet(&fw, 33792, fail), space);
}

// --- Scheme pages.

class SchemePages : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    image.resize(size_t(2) * 64 * PAGE_BYTES);
    // The page number is added to the running pattern so that a page taken from the wrong place is
    // told apart from the right one.
    for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i * 7 + i / PAGE_BYTES);
    info = Window(image, 0);
  }
  std::vector<u8> image;
  ImagePageInfo info{};
};

TEST_F(SchemePages, TableAnswersInSchemeModeAndOtherPagesComeFromTheImage) {
  KitScheme* kit = Kit();
  std::vector<u8> table(3 * PAGE_BYTES, 0x11);
  u8* pages[MAX_SOCKET_NUM] = {table.data(), nullptr, table.data(), table.data()};
  // Places three consecutive pages of block 1, pages 2 to 4, one PAGE_BYTES apart in the table.
  // Page 4 is thus answered at table + 2 * PAGE_BYTES, and a null pointer stays null for its
  // socket without any offset added. The array is reused right afterwards, so the entry has to
  // keep its own copy of the pointers.
  kit->m_pages.PlaceAdd(1, 2, pages, 3, PAGE_BYTES);
  kit->m_pages.BuffersGet(pages);
  kit->m_pages.PlaceAdd(0, 5, pages);

  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
  u8* data[MAX_SOCKET_NUM] = {};
  kit->PageDataGet(1, 4, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  EXPECT_EQ(data[0], table.data() + 2 * PAGE_BYTES);
  EXPECT_EQ(data[1], nullptr) << "that socket's page stays unprogrammed";
  kit->PageDataGet(0, 5, mode, data, info);
  EXPECT_EQ(data[3], kit->m_pages.BufferGet(3));

  // Page 1 lies just before the entry and page 5 just after it. Page 5 is also placed in block 0,
  // so the lookup has to compare the block as well as the page.
  for (u32 page : {1u, 5u}) {
    kit->PageDataGet(1, page, mode, data, info);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE) << "page " << page;
    EXPECT_EQ(data[2], image.data() + (64 + page) * PAGE_BYTES);
  }
  kit->m_pages.PlacesClear();
  kit->PageDataGet(1, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
}

TEST_F(SchemePages, ImagePageCopiedIntoEachSocketsBufferToPatch) {
  KitScheme* kit = Kit();
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
  u8* data[MAX_SOCKET_NUM] = {};
  // Block 1, page 63 is page 127 of the image and its last one. The copy goes to a buffer per
  // socket and the mode changes to scheme, so a scheme can patch one socket's bytes without
  // changing the others or the image.
  kit->PageDataGetCopy(1, 63, mode, data, info, kit->m_pages);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8> page(image.begin() + 127 * PAGE_BYTES, image.end());
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    ASSERT_EQ(data[s], kit->m_pages.BufferGet(s));
    EXPECT_EQ(std::vector<u8>(data[s], data[s] + PAGE_BYTES), page) << "socket " << s;
  }
  data[2][0] ^= 0xFF;
  EXPECT_EQ(data[1][0], page[0]) << "the buffers are apart";
  EXPECT_EQ(image[127 * PAGE_BYTES], page[0]) << "the image is untouched";

  EXPECT_EQ(ErrorOf([&] { kit->PageDataGetCopy(2, 0, mode, data, info, kit->m_pages); }).code, 40u)
      << "the base's range check";
}

TEST_F(SchemePages, TableHoldsAFixedNumberOfEntries) {
  BBSchemePages pages;
  u8* none[MAX_SOCKET_NUM] = {};
  // The pointers are all null, and still each entry is answered with true: a placed page counts as
  // found even if no socket has data for it. One entry more than PLACES ends with error 32 and
  // leaves the table as it was.
  for (u32 i = 0; i < BBSchemePages::PLACES; ++i) pages.PlaceAdd(i, 0, none);
  EXPECT_EQ(ErrorOf([&] { pages.PlaceAdd(99, 0, none); }).code, 32u);
  u8* got[MAX_SOCKET_NUM];
  for (u32 i = 0; i < BBSchemePages::PLACES; ++i) EXPECT_TRUE(pages.PlaceAnswer(i, 0, got)) << i;
  EXPECT_FALSE(pages.PlaceAnswer(99, 0, got)) << "the refused entry is not in the table";
}

// --- Image reader.

class ImageReader : public KitTest {
 protected:
  static constexpr u32 MAIN = 2048;
  static constexpr u32 BLOCK_BYTES = 64 * PAGE_BYTES;

  void SetUp() override {
    KitTest::SetUp();
    image.resize(size_t(3) * BLOCK_BYTES);
    for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i ^ (i >> 8) ^ (i >> 16));
    // A reader built without a window takes its bytes from this firmware image, so it has to be
    // set before a test reads.
    fw.SetImage(image);
    scheme = KitScheme::Construct(&params);
  }

  std::vector<u8> Raw(u64 offset, u32 length) const {
    return std::vector<u8>(image.begin() + long(offset), image.begin() + long(offset + length));
  }

  std::vector<u8> image;
};

TEST_F(ImageReader, MainStreamPassesOverSpareBytes) {
  BBImageReader reader(*scheme, BB_ERROR(EXC_CONFIG, "Size unmatch.\n"));
  std::vector<u8> got(16);
  // Across a page end: the last 8 main bytes of page 0, then page 1 from its first byte.
  ASSERT_TRUE(reader.MainRead(MAIN - 8, got.data(), 16));
  // Main offsets count main bytes alone, so eight bytes from MAIN - 8 end page 0 and the next ones
  // come from raw offset PAGE_BYTES, past the spare area. A read across a block end works the same
  // way.
  std::vector<u8> want = Raw(MAIN - 8, 8);
  const std::vector<u8> next = Raw(PAGE_BYTES, 8);
  want.insert(want.end(), next.begin(), next.end());
  EXPECT_EQ(got, want);
  // Across a block end.
  ASSERT_TRUE(reader.MainRead(u64(64) * MAIN - 4, got.data(), 8));
  want = Raw(u64(63) * PAGE_BYTES + MAIN - 4, 4);
  const std::vector<u8> block1 = Raw(BLOCK_BYTES, 4);
  want.insert(want.end(), block1.begin(), block1.end());
  EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + 8), want);
  // Several whole pages.
  std::vector<u8> pages(3 * MAIN);
  ASSERT_TRUE(reader.MainRead(MAIN, pages.data(), 3 * MAIN));
  EXPECT_EQ(std::vector<u8>(pages.begin() + 2 * MAIN, pages.end()), Raw(3 * PAGE_BYTES, MAIN));
  // 65 main pages and 3 bytes are one block of 64 pages, one page more and column 3.
  EXPECT_EQ(reader.RawOffsetOfMain(u64(65) * MAIN + 3), u64(BLOCK_BYTES) + PAGE_BYTES + 3);
}

TEST_F(ImageReader, PagesAndColumns) {
  BBImageReader reader(*scheme, BB_ERROR(EXC_CONFIG, "Size unmatch.\n"));
  std::vector<u8> got(24);
  // Unlike MainRead, a page read takes raw bytes with the spare area included and goes straight on
  // into the following page. The start must lie in the block and page: page 64 and column
  // PAGE_BYTES are the first values refused.
  ASSERT_TRUE(reader.PageRead(1, 63, 2100, got.data(), 24));
  EXPECT_EQ(got, Raw(u64(BLOCK_BYTES) + 63 * PAGE_BYTES + 2100, 24)) << "runs on into block 2";
  EXPECT_EQ(ErrorOf([&] { reader.PageRead(0, 64, 0, got.data(), 1); }).code, 553u);
  EXPECT_EQ(ErrorOf([&] { reader.PageRead(0, 0, PAGE_BYTES, got.data(), 1); }).code, 553u);
}

TEST_F(ImageReader, ReadPastTheImageIsTheSchemesError) {
  BBImageReader reader(*scheme, BB_ERROR(EXC_DEVICE_STATE, "Size unmatch.\n"));
  std::vector<u8> got(8, 0);
  const u64 end = image.size();
  // Four bytes from end - 4 reach exactly the last byte, and a fifth gives the error that was
  // passed to the constructor, with its code, message and file.
  ASSERT_TRUE(reader.BytesRead(end - 4, got.data(), 4));
  EXPECT_EQ(std::vector<u8>(got.begin(), got.begin() + 4), Raw(end - 4, 4));
  sim::FirmwareError e = ErrorOf([&] { reader.BytesRead(end - 4, got.data(), 5); });
  EXPECT_EQ(e.code, 552u);
  EXPECT_EQ(e.message, "Size unmatch.\n");
  EXPECT_EQ(e.file, "kit_buffers_test.cpp");
  EXPECT_EQ(ErrorOf([&] { reader.MainRead(u64(3) * 64 * MAIN - 2, got.data(), 4); }).code, 552u);
  // The offset is 2^64 - 3, so adding 4 wraps to 1, which would look like a place inside the
  // image. The length has to be compared with the bytes that are left, not with the sum.
  EXPECT_EQ(ErrorOf([&] { reader.BytesRead(~u64(0) - 2, got.data(), 4); }).code, 552u) << "offset wraps";

  std::fill(got.begin(), got.end(), 0);
  // The padded read returns how many bytes really came from the image, here 3, and fills the other
  // 5 with 0xFF instead of raising an error. The buffer is zeroed first so that the filling can be
  // seen.
  EXPECT_EQ(reader.BytesReadPadded(end - 3, got.data(), 8), 3u);
  std::vector<u8> want = Raw(end - 3, 3);
  want.insert(want.end(), 5, 0xFF);
  EXPECT_EQ(got, want);
}

TEST_F(ImageReader, WindowReadsStayInsideTheWindow) {
  // A job window over block 1's first two pages.
  std::vector<u8> window = Raw(BLOCK_BYTES, 2 * PAGE_BYTES);
  const ImagePageInfo info = Window(window, BLOCK_BYTES);
  // Given a window, the reader still takes offsets from the start of the image and subtracts the
  // window's own. Reads that begin one byte before the window or end one byte after it fail, even
  // though the firmware image holds those bytes.
  BBImageReader reader(*scheme, info, BB_ERROR(EXC_RANGE, nullptr));
  std::vector<u8> got(16);
  ASSERT_TRUE(reader.MainRead(u64(64) * MAIN + MAIN - 8, got.data(), 16));
  std::vector<u8> want = Raw(u64(BLOCK_BYTES) + MAIN - 8, 8);
  const std::vector<u8> next = Raw(u64(BLOCK_BYTES) + PAGE_BYTES, 8);
  want.insert(want.end(), next.begin(), next.end());
  EXPECT_EQ(got, want);
  ASSERT_TRUE(reader.PageRead(1, 1, PAGE_BYTES - 4, got.data(), 4)) << "up to the window's last byte";

  const sim::FirmwareError e = ErrorOf([&] { reader.PageRead(1, 1, PAGE_BYTES - 4, got.data(), 5); });
  EXPECT_EQ(e.code, 40u);
  EXPECT_EQ(e.message, "") << "no message";
  EXPECT_EQ(ErrorOf([&] { reader.BytesRead(u64(BLOCK_BYTES) - 1, got.data(), 2); }).code, 40u) << "before it";
  EXPECT_EQ(ErrorOf([&] { reader.PageRead(2, 0, 0, got.data(), 1); }).code, 40u) << "past it";
  // The padded read also ends at the window: its last byte is the one real byte, and the rest is
  // 0xFF although the image goes on.
  EXPECT_EQ(reader.BytesReadPadded(u64(BLOCK_BYTES) + 2 * PAGE_BYTES - 1, got.data(), 4), 1u);
  EXPECT_EQ(got[1], 0xFF);
}

}  // namespace
