// The rules that single skip schemes add: the required-good areas refused while the scan reports
// (88, 94), scheme 254's block 0, scheme 146's file-system blocks and spare codes, the pages the
// MLC schemes leave unprogrammed, scheme 242's extra block and scheme 107's private area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "BBMgr_EMP_SDKR2A.h"
#include "BBMgr_Skip_With_ReedSolomonECC.h"
#include "BBMgr_Skip_with_Check_image_ECC.h"
#include "SkipFamilyFixture.h"

namespace {

// One MisCompare call reduced to the values that the tables compare. The operation is checked in
// Calls and is therefore not stored here.
struct Call {
  u8 mask;
  u32 address;
  u16 value;
  // Needed by EXPECT_EQ, which compares whole vectors of calls, so their order and number count as
  // well.
  bool operator==(const Call& o) const { return mask == o.mask && address == o.address && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
  // The mask is converted to int because a u8 would be printed as a character.
  return os << "{mask " << int(c.mask) << ", address " << c.address << ", value " << c.value << "}";
}

// The MisCompare calls so far; every one is for the bad-block re-check operation.
std::vector<Call> Calls(const sim::Firmware& fw) {
  std::vector<Call> calls;
  for (const sim::MisCompareCall& c : fw.miscompares) {
    EXPECT_EQ(c.op, AlgorithmTypes::READ);
    calls.push_back({c.mask, c.address, c.value});
  }
  return calls;
}

// --- Required-good areas refused while the scan reports (88 fixed, 94 from the settings).

struct AreaRow {
  const char* case_name;
  u32 id;
  u32 start, count;  // the settings of 94
  u32 block;
  // Bit n stands for socket index n; the same block is bad on each socket whose bit is set.
  u16 sockets;
  std::vector<Call> calls;  // empty: the block is listed
  // Null when the console text is not checked.
  const char* debug;
};

class RequiredGoodArea : public SkipFamilyTest, public ::testing::WithParamInterface<AreaRow> {};

// A bad block inside the area is reported through MisCompare during the scan and kept out of the
// socket's list; one outside is listed without a call. PowerUp returns 0 in both cases, because
// the firmware lets the job go on.
TEST_P(RequiredGoodArea, BadBlockInsideFailsAtOnceAndIsNotListed) {
  const AreaRow& row = GetParam();
  // Set for scheme 88 too, where they have no effect: its area is fixed at blocks 0 to 9 even
  // though these rows give a count of 0.
  fw.SetValue("Required good block area: Start block", row.start);
  fw.SetValue("Required good block area: Number of blocks", row.count);
  Start(row.id);
  BadLists bad;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (row.sockets & (1u << s)) bad[s] = {row.block};
  console.Clear();
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Calls(fw), row.calls);
  if (row.debug) {
    EXPECT_TRUE(console.Contains(row.debug)) << console.Text();
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* list = nullptr;
    // The table must hold one block only on the sockets that had it and only if no call was
    // expected; all other sockets must have an empty table.
    const bool listed = (row.sockets & (1u << s)) && row.calls.empty();
    EXPECT_EQ(scheme->GetBadBlockTable(s, &list), listed ? 1u : 0u) << "socket index " << s;
  }
  EXPECT_TRUE(CheckLog().empty()) << "the base check sees no block of the area";
}

// The address is block * 4096 + 2048, so block 9 gives 38912. Two sockets with the same bad block
// get one call each, not one call with a joint mask. The area of 94 runs from start to start +
// count - 1: with 100 and 20, block 119 is refused while 99 and 120 are listed. A count of 0
// covers no block, not even the start.
INSTANTIATE_TEST_SUITE_P(
    Rows, RequiredGoodArea,
    ::testing::Values(
        AreaRow{"HarrowBlock9", 88, 0, 0, 9, 0x4, {{0x04, 9 * 4096 + 2048, 0}},
                "BBMgr_Skip_Harrow::ReportBadBlock() ERROR:  badblk#9 found within the block#0~#9 is not allowed\n"},
        AreaRow{"HarrowBlock0TwoSockets", 88, 0, 0, 0, 0x5, {{0x01, 2048, 0}, {0x04, 2048, 0}}, nullptr},
        AreaRow{"HarrowBlock10", 88, 0, 0, 10, 0x4, {}, nullptr},
        AreaRow{"RGBLastBlock", 94, 100, 20, 119, 0x2, {{0x02, 119 * 4096 + 2048, 0}},
                "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#119 found within the block#100~#119 is not allowed\n"},
        AreaRow{"RGBAfter", 94, 100, 20, 120, 0x2, {}, nullptr},
        AreaRow{"RGBBefore", 94, 100, 20, 99, 0x8, {}, nullptr},
        AreaRow{"RGBEmptyArea", 94, 100, 0, 100, 0x1, {}, nullptr}),
    [](const ::testing::TestParamInfo<AreaRow>& info) { return std::string(info.param.case_name); });

// A false answer from the firmware ends the job, and ReportBadBlock passes this on as 1. Block
// 3000 lies outside both areas, so the firmware is not asked and the result is 0 in spite of the
// same answer.
TEST_F(RequiredGoodArea, ReportsSayWhenTheFirmwareEndsTheJob) {
  for (u32 id : {88u, 94u}) {
    fw.SetValue("Required good block area: Start block", 0);
    Start(id);
    fw.miscompare_answer = false;
    scheme->NewDevicesNotify();
    EXPECT_EQ(scheme->ReportBadBlock(0x3, 1), 1) << id;
    EXPECT_EQ(scheme->ReportBadBlock(0x3, 3000), 0) << id;
    fw.miscompare_answer = true;
    Destroy();
  }
}

// The last MAX_SOCKET_NUM log entries are one line per socket, with socket index 0, labelled Skt4,
// first. The line lists 12 and 13 while the number in brackets stays 0.
TEST_F(RequiredGoodArea, ListedBlocksAreNotCountedAsFound) {
  Start(88);
  BadLists bad;
  bad[0] = {12, 13};
  PowerUp(bad);
  EXPECT_EQ(fw.EventLog().at(fw.EventLog().size() - MAX_SOCKET_NUM), "Skt4 bad blocks= < 0> 12, 13,");
}

// Only Build has run, so the report has to stop at the assertion, whatever the block number.
TEST_F(RequiredGoodArea, NoReportBeforeInitialize) {
  for (u32 id : {88u, 94u}) {
    Build(id);
    const sim::FirmwareError e = ErrorOf([&] { scheme->ReportBadBlock(0x1, 20); });
    EXPECT_EQ(e.code, EXC_ASSERT);
    EXPECT_EQ(e.message, "not intialized");
    Destroy();
  }
}

// --- Scheme 254: logical block 0 always in physical block 0; a bad block 0 fails no socket.

class CheckImageEcc : public SkipFamilyTest {};

// On socket index 1, logical 0 stays in bad block 0 while logical 1 moves to 2, since block 0
// still shifts the blocks after it. Without this exception logical 0 would land in block 1. The
// cast gives access to the overload with a start block.
TEST_F(CheckImageEcc, Block0StaysInPlaceAndStillCountsForLaterBlocks) {
  Start(254);
  BadLists bad;
  bad[1] = {0};
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  EXPECT_EQ(Translate(0), (Phys{0, 0, 0, 0}));
  EXPECT_EQ(Translate(1), (Phys{1, 2, 1, 1}));
  u32 phys[4];
  static_cast<BBMgr_Skip_with_Check_image_ECC*>(scheme)->BlockNumTranslate(0, phys, 7);
  EXPECT_EQ(phys[1], 0u) << "from any start block";
  EXPECT_EQ(scheme->NeedBBMStyleErase(), 1);
}

// A bad block 0 is tolerated even inside the required area, but it does not excuse others: 5 fails
// in the area 0 to 9, and 1 passes when the area begins at 5. With 81 bad blocks the maximum of 80
// is exceeded and the socket fails, block 0 included in the list or not excused by it.
TEST_F(CheckImageEcc, BaseCheckWithoutItsBlock0Rule) {
  struct Row {
    std::vector<u32> bad3;  // socket index 3
    u32 area_start, area_blocks;
    std::vector<std::string> log;
  } rows[] = {
      {{0}, 0, 10, {}},
      {{0, 5}, 0, 10, {"Bad block in Required good block area on Skt1"}},
      {{0, 1}, 5, 10, {}},
      {std::vector<u32>(81, 0), 0, 0, {"To many bad blocks on Skt1, need:82 blocks"}},
  };
  // Fills the list with 101 to 180 after the leading 0, which makes 81 different blocks.
  for (u32 i = 1; i < 81; ++i) rows[3].bad3[i] = 100 + i;
  for (const Row& row : rows) {
    fw.SetValue("Required good block area: Start block", row.area_start);
    fw.SetValue("Required good block area: Number of blocks", row.area_blocks);
    Start(254);
    // Drops the calls of the previous row, because Calls returns everything collected so far.
    fw.miscompares.clear();
    BadLists bad;
    bad[3] = row.bad3;
    EXPECT_EQ(PowerUp(bad), 0);
    EXPECT_EQ(CheckLog(), row.log);
    const std::vector<Call> failed = {{0x08, 0, 1}};
    EXPECT_EQ(Calls(fw), row.log.empty() ? std::vector<Call>() : failed);
    Destroy();
  }
}

// --- Scheme 146: the MBBS and IFBS blocks, after the base check.

struct EmpRow {
  const char* case_name;
  u32 socket;
  std::vector<u32> bad;
  // What the firmware answers to a MisCompare call; false ends the job and makes PowerUp return 1.
  bool answer;
  int result;
  std::vector<std::string> log;
  std::vector<Call> calls;
};

class EmpFileSystem : public SkipFamilyTest, public ::testing::WithParamInterface<EmpRow> {};

// The base check runs before the scheme's own two checks, and a false answer stops the sequence at
// that point. Log and calls are compared in order, so they show how far the checks went.
TEST_P(EmpFileSystem, MbbsAndIfbsBlocksFailTheSocket) {
  const EmpRow& row = GetParam();
  Start(146);
  fw.miscompare_answer = row.answer;
  BadLists bad;
  bad[row.socket] = row.bad;
  EXPECT_EQ(PowerUp(bad), row.result);
  EXPECT_EQ(CheckLog(), row.log);
  EXPECT_EQ(Calls(fw), row.calls);
}

// A bad block 0 gives two calls, the base's with value 1 and then the scheme's with value 0, while
// block 1 gives the second kind alone. When the firmware ends the job at the base check, the MBBS
// message is missing. DUT numbers rise with the socket index and Skt labels fall, so index 3 is
// both DUT4 and Skt1.
INSTANTIATE_TEST_SUITE_P(
    Rows, EmpFileSystem,
    ::testing::Values(
        EmpRow{"Ifbs", 0, {1}, true, 0, {"\tIFBS block of DUT1\tis bad\n"}, {{0x01, 0, 0}}},
        EmpRow{"MbbsAfterTheBaseBlock0Failure", 0, {0}, true, 0,
               {"Block 0 is bad on Skt4", "\tMBBS block of DUT1\tis bad\n"}, {{0x01, 0, 1}, {0x01, 0, 0}}},
        EmpRow{"BothOnTheLastSocket", 3, {0, 1, 7}, true, 0,
               {"Block 0 is bad on Skt1", "\tMBBS block of DUT4\tis bad\n", "\tIFBS block of DUT4\tis bad\n"},
               {{0x08, 0, 1}, {0x08, 0, 0}, {0x08, 0, 0}}},
        EmpRow{"OtherBlocksPass", 2, {2, 100}, true, 0, {}, {}},
        EmpRow{"FirmwareEndsAtTheBaseCheck", 0, {0}, false, 1, {"Block 0 is bad on Skt4"}, {{0x01, 0, 1}}},
        EmpRow{"FirmwareEndsAtIfbs", 1, {1}, false, 1, {"\tIFBS block of DUT2\tis bad\n"}, {{0x02, 0, 0}}}),
    [](const ::testing::TestParamInfo<EmpRow>& info) { return std::string(info.param.case_name); });

TEST_F(EmpFileSystem, SectorCodesInTheSpareArea) {
  u8 sector[512] = {};
  u8 ecc[3];
  BBMgr_EMP_SDKR2A::LLCalculateECC512(sector, ecc);
  EXPECT_EQ((std::vector<u8>(ecc, ecc + 3)), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
  // Setting a single bit of an all-zero sector turns each code byte from FFh to AAh, so every
  // second bit of the code changes.
  sector[0] = 0x01;
  BBMgr_EMP_SDKR2A::LLCalculateECC512(sector, ecc);
  EXPECT_EQ((std::vector<u8>(ecc, ecc + 3)), (std::vector<u8>{0xAA, 0xAA, 0xAA}));

  for (u8 width : {8, 16}) {
    params.data_width = width;
    Start(146);
    auto* emp = static_cast<BBMgr_EMP_SDKR2A*>(scheme);
    std::vector<u8> data(2048);
    // The second term makes the sectors differ. Since 512 * 7 is a multiple of 256, i * 7 alone
    // would repeat the same bytes in each sector, and codes stored in the wrong order would go
    // unnoticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = u8(i * 7 + i / 512);
    // The codes as the target computes them: on a 16-bit bus over the word-swapped sectors, and
    // stored word-swapped.
    std::vector<u8> spare(64, 0xFF);
    for (u32 q = 0; q < 4; ++q) {
      // A copy is swapped, because CompareSpareValue later needs the page data in its original
      // order.
      std::vector<u8> s(data.begin() + q * 512, data.begin() + (q + 1) * 512);
      if (width == 16) BBMgr_EMP_SDKR2A::SwapBuff(s.data(), 512);
      // The four codes take spare bytes 11 to 22, three per sector, starting at 11, 14, 17 and 20.
      BBMgr_EMP_SDKR2A::LLCalculateECC512(s.data(), &spare[11 + 3 * q]);
    }
    // The swap waits until all codes are stored: they start at an odd offset, so byte pairs reach
    // across the border between neighbouring codes.
    if (width == 16) BBMgr_EMP_SDKR2A::SwapBuff(spare.data(), 64);
    EXPECT_EQ(emp->CompareSpareValue(data.data(), spare.data()), 1) << int(width);
    // Byte 1500 lies in the third sector, and one flipped bit there is enough for the comparison
    // to fail.
    data[1500] ^= 0x10;
    EXPECT_EQ(emp->CompareSpareValue(data.data(), spare.data()), 0) << int(width);
    Destroy();
  }
}

// --- Pages the MLC schemes leave unprogrammed.

struct GapRow {
  u32 id;
  u32 block;
  std::vector<u32> gaps;  // pages of the block left unprogrammed
};

class MlcPages : public SkipFamilyTest {};

// A gap page is marked by null data pointers while the mode is still IMAGE, so callers must test
// the pointers and not rely on the mode. The gaps are in logical block 0 alone, pages 2 to 5 for
// scheme 98 and 4 to 9 for the others, and reads return the image data there too.
TEST_F(MlcPages, PagesOfLogicalBlock0LeftUnprogrammed) {
  const GapRow rows[] = {{98, 0, {2, 3, 4, 5}},       {98, 1, {}},  {138, 0, {4, 5, 6, 7, 8, 9}},
                         {176, 0, {4, 5, 6, 7, 8, 9}}, {186, 0, {4, 5, 6, 7, 8, 9}}, {186, 1, {}}};
  params.img_blocks = 2;
  for (const GapRow& row : rows) {
    std::vector<u8> image(size_t(2) * 64 * PageBytes());
    ImagePageInfo info = Window(image, 0);
    Start(row.id);
    for (u32 page = 0; page < 64; ++page) {
      // Starts with the other mode, so that the check below proves the call has set it.
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SCHEME;
      u8* data[4] = {};
      scheme->PageDataGet(row.block, page, mode, data, info);
      EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
      const bool gap = std::find(row.gaps.begin(), row.gaps.end(), page) != row.gaps.end();
      u8* const expected = gap ? nullptr : image.data() + (size_t(row.block) * 64 + page) * PageBytes();
      for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], expected) << row.id << " page " << page << " socket " << s;
      u8* read = nullptr;
      scheme->PageDataGetRead(row.block, page, read, info);
      EXPECT_EQ(read, image.data() + (size_t(row.block) * 64 + page) * PageBytes()) << "read jobs read every page";
    }
    const sim::FirmwareError e = ErrorOf([&] {
      BadBlockMgr::DATA_MODE_E mode;
      u8* data[4] = {};
      scheme->PageDataGet(0, 64, mode, data, info);
    });
    EXPECT_EQ(e.code, EXC_RANGE) << "the base's range check comes first";
    Destroy();
  }
}

// Scheme 139 decides by content: a page with all bytes FFh gets null pointers, but only when
// programming. The changed bytes are the first and the last of the page, 2111 being the last of
// 2112 bytes on 8 bits and 4223 the last of 4224 on 16 bits, so the spare area is part of the
// test.
TEST_F(MlcPages, ErasedPagesStayErasedInAProgramJob) {
  struct Row {
    u32 op;
    u8 width;
    size_t changed;  // a byte of the page that is not FFh; SIZE_MAX none
    bool skipped;
  } rows[] = {
      {AlgorithmTypes::PROGRAM, 8, SIZE_MAX, true}, {AlgorithmTypes::PROGRAM, 8, 2111, false},
      {AlgorithmTypes::PROGRAM, 8, 0, false},       {AlgorithmTypes::VERIFY, 8, SIZE_MAX, false},
      {AlgorithmTypes::PROGRAM, 16, SIZE_MAX, true}, {AlgorithmTypes::PROGRAM, 16, 4223, false},
  };
  for (const Row& row : rows) {
    // The width must be set before the image is sized, because PageBytes depends on it.
    params.data_width = row.width;
    params.img_blocks = 2;
    std::vector<u8> image(size_t(2) * 64 * PageBytes(), 0xFF);
    const size_t at = (size_t(64) + 5) * PageBytes();  // block 1, page 5
    if (row.changed != SIZE_MAX) image[at + row.changed] = 0xFE;
    ImagePageInfo info = Window(image, 0);
    Start(139);
    fw.SetDevOp(row.op);
    console.Clear();
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[4] = {};
    scheme->PageDataGet(1, 5, mode, data, info);
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], row.skipped ? nullptr : image.data() + at) << row.changed;
    EXPECT_EQ(console.Contains("Page Skip on Blk = 1, Page = 5\n"), row.skipped);
    Destroy();
  }
}

// --- Scheme 242: one logical block more than the skip scheme.

class ReedSolomonEcc : public SkipFamilyTest {};

// Socket index 2 has 4096 - 80 = 4016 good blocks, so logical 4015 takes physical 4095 and the
// extra block 4016 finds no room. With 79 bad blocks it just fits: 4016 + 79 = 4095.
TEST_F(ReedSolomonEcc, ExtraBlockDoesNotFitASocketWithTheMaximumOfBadBlocks) {
  console.Clear();
  Start(242);
  EXPECT_TRUE(console.Contains("BBMgr_Skip_With_Hamming_ECC::Initialize\n"));
  BadLists bad;
  for (u32 b = 0; b < 80; ++b) bad[2].push_back(100 + b);  // the maximum, all below the last block
  for (u32 b = 0; b < 79; ++b) bad[1].push_back(200 + b);
  console.Clear();
  EXPECT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(console.Contains("m_bSetBBTable = 1\n"));
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4017u);
  EXPECT_EQ(Translate(4015), (Phys{4015, 4094, 4095, 4015}));
  const sim::FirmwareError e = ErrorOf([&] { Translate(4016); });
  EXPECT_EQ(e.code, EXC_RANGE) << "never a block past the device end";

  bad[2].pop_back();
  PowerUp(bad);
  EXPECT_EQ(Translate(4016), (Phys{4016, 4095, 4095, 4016}));
}

// An image of three blocks gives a count of four. Page 63 of block 2 is the last page of the
// image, so the data for block 3 would have to come from behind its end.
TEST_F(ReedSolomonEcc, ExtraBlockComesFromTheImage) {
  params.img_blocks = 3;
  Start(242);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4u);
  std::vector<u8> image(size_t(3) * 64 * PageBytes());
  ImagePageInfo info = Window(image, 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  scheme->PageDataGet(2, 63, mode, data, info);
  EXPECT_EQ(data[3], image.data() + image.size() - PageBytes());
  const sim::FirmwareError e = ErrorOf([&] { scheme->PageDataGet(3, 0, mode, data, info); });
  EXPECT_EQ(e.code, EXC_RANGE) << "the extra block lies beyond a shorter image";
}

// With an odd length the last byte has no partner and stays in place.
TEST_F(ReedSolomonEcc, SwapBuffExchangesBytePairs) {
  Start(242);
  u8 bytes[] = {1, 2, 3, 4, 5};
  static_cast<BBMgr_Skip_With_ReedSolomonECC*>(scheme)->SwapBuff(bytes, 5);
  EXPECT_EQ((std::vector<u8>(bytes, bytes + 5)), (std::vector<u8>{2, 1, 4, 3, 5}));
}

// --- Scheme 107: jobs cover the private area only.

class PrivateArea : public SkipFamilyTest {};

// The count is the smaller of area and image: 100 for a large image, but 20 when the image is
// shorter than an area of 33. An area of 4016 is the largest accepted here, the device's 4096
// blocks less the maximum of 80 bad ones.
TEST_F(PrivateArea, CountsFollowTheArea) {
  struct Row {
    u32 area, img_blocks, count;
  } rows[] = {{100, 4096, 100}, {4016, 4096, 4016}, {33, 20, 20}};
  for (const Row& row : rows) {
    fw.SetValue("Blocks of Private Area", row.area);
    params.img_blocks = row.img_blocks;
    console.Clear();
    Start(107);
    EXPECT_TRUE(console.Contains("BBMgr_Skip_PRA::Initialize ()\n"));
    EXPECT_TRUE(console.Contains("Blocks of Private Area=#" + std::to_string(row.area) + "\n"));
    EXPECT_EQ(scheme->NumBlocksProgGet(), row.count);
    EXPECT_EQ(scheme->NumBlocksReadGet(), row.count);
    Destroy();
  }
}

}  // namespace
