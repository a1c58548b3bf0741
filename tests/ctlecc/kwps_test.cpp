// Scheme 237: the QMP table with Attribute, the selection, the maps and block 0's list and status
// pages with their CRC-16 and BCH-8 check bytes.
#include <gtest/gtest.h>

#include "BBMgr_Skip_MPF_KWPS.h"
#include "BrcmBch.h"
#include "Crc.h"
#include "CtlEccFixture.h"

namespace {

constexpr u32 UNUSED = 0xFFFFFFFFu;

// Fixture for scheme 237. A test that needs other partitions calls Table before Start or Build,
// since Initialize checks the rows.
class Kwps : public CtlEccTest {
 protected:
  using Row = QmpRow;
  void SetUp() override {
    CtlEccTest::SetUp();
    ImageSet(40);
    // A row is start, end and length; the blocks beyond the length are the reserve. Here 1..9
    // keeps 1 spare block, 10..19 keeps 2 and 20..39 keeps 4. Block 0 stays outside because it
    // carries the list and status pages.
    Table({{1, 9, 8}, {10, 19, 8}, {20, 39, 16}});
  }
  // Every slot with Attribute 55h.
  void Table(const std::vector<Row>& rows) {
    const u32 attribute = 0x55;
    QmpTable(rows, &attribute);
  }
  // Valid only between building scheme 237 and Destroy; for another scheme class the cast gives
  // null.
  BBMgr_MPF_KWSP& Kw() { return *dynamic_cast<BBMgr_MPF_KWSP*>(scheme); }
  // A quarter is 512 bytes or 4,096 data bits. Correcting 8 bits with 13 check bits each takes 104
  // bits, the 13 bytes returned.
  static Bytes Checks(const u8* quarter) {
    Bytes c(13);
    BRCM_bch(quarter, c.data(), 13, 4096 + 104, 4096, 8, 512, 13);
    return c;
  }
  // The spare area of a list or status page: FF but the four quarters' check bytes.
  static void SpareExpect(const u8* page) {
    for (u32 k = 0; k < 4; ++k) {
      EXPECT_EQ(Bytes(page + 2052 + 14 * k, page + 2065 + 14 * k), Checks(page + 512 * k)) << "quarter " << k;
      // The groups are 14 bytes apart but 13 long, so a byte stays free before each: quarter 1
      // fills 2066..2078 and 2079 is FF.
      EXPECT_EQ(page[2048 + 14 * k + 3], 0xFF);
    }
    EXPECT_EQ(Bytes(page + 2048, page + 2052), Bytes(4, 0xFF));
    EXPECT_EQ(Bytes(page + 2108, page + 2112), Bytes(4, 0xFF));
  }
};

TEST_F(Kwps, ListAndStatusPages) {
  Start(237);
  BadLists bad;
  bad[1] = {3, 300, 4095};
  ASSERT_EQ(PowerUp(bad), 0);
  // No bad blocks: the CRC-16 of BA DD B1 0C 00 00 is 0xF734.
  const u8* empty = Kw().ListPageGet(0);
  EXPECT_EQ(Bytes(empty, empty + 8), (Bytes{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x00, 0x34, 0xF7}));
  EXPECT_EQ(Bytes(empty + 8, empty + 2048), Bytes(2040, 0xFF));
  SpareExpect(empty);
  // 512 FF bytes have the check bytes 10 AE D1 .. 4A.
  EXPECT_EQ(Bytes(empty + 2066, empty + 2079),
            (Bytes{0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A}));

  const u8* list = Kw().ListPageGet(1);
  // The count and the block numbers take two bytes each, high byte first: 300 is 01 2C.
  EXPECT_EQ(Bytes(list, list + 12), (Bytes{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x03, 0x00, 0x03, 0x01, 0x2C, 0x0F, 0xFF}));
  // The CRC follows the last entry directly and covers 4 + 2 + 3 x 2 = 12 bytes. Unlike the
  // numbers, it is stored low byte first.
  const u32 crc = ecc_crc::CRC16_BBLIST.Compute(list, 12);
  EXPECT_EQ(Bytes(list + 12, list + 14), (Bytes{u8(crc), u8(crc >> 8)}));
  EXPECT_EQ(list[14], 0xFF);
  SpareExpect(list);

  const u8* status = Kw().StatusPageGet(1);
  Bytes want(2048, 0xFF);
  const Bytes head = {'S', 'T', 'A', 'T', 0x00, 0x03, 0x00, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
  std::copy(head.begin(), head.end(), want.begin());
  for (u32 i = 1266; i < 1270; ++i) want[i] = 0;
  // The FF fill counts too, so the head and the zeros must be in place before this is computed.
  const u32 status_crc = ecc_crc::CRC16_BBLIST.Compute(want.data(), 2020);
  want[2020] = u8(status_crc);
  want[2021] = u8(status_crc >> 8);
  EXPECT_EQ(Bytes(status, status + 2048), want);
  SpareExpect(status);

  for (u32 page = 0; page < 5; ++page) {
    const Page p = PageGet(0, page);
    if (page < 4) {
      EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SCHEME) << page;
      // This compares pointers, not contents: pages 0 to 2 all hand out the socket's one list
      // buffer, page 3 its status buffer.
      EXPECT_EQ(p.data[1], page < 3 ? list : status) << page;
    } else {
      EXPECT_EQ(p.data[1], ImagePage(0, 4));
    }
  }
}

TEST_F(Kwps, SelectionAndMaps) {
  Table({{2, 9, 6}, {10, 19, 8}});
  Start(237);
  std::vector<std::pair<u32, bool>> calls;
  for (const sim::SectorSelSetCall& c : fw.sel_set_calls) calls.push_back({c.sector, c.selected});
  // After 4,096 calls come block 0, then the first Length blocks of each partition: 2..7 and
  // 10..17. The reserve blocks 8, 9, 18 and 19 get no call of their own here.
  ASSERT_EQ(calls.size(), 4096u + 1 + 6 + 8);
  EXPECT_EQ(calls[4096], (std::pair<u32, bool>{0, true}));
  EXPECT_EQ(calls[4097], (std::pair<u32, bool>{2, true}));
  EXPECT_EQ(calls.back(), (std::pair<u32, bool>{17, true}));
  EXPECT_EQ(fw.sel_update_calls, 1u);

  BadLists bad;
  bad[0] = {4, 12};
  bad[2] = {11, 12, 13};  // one more than partition 2's reserve of 2
  EXPECT_EQ(PowerUp(bad), 0);
  // The log counts partitions from 0 and DUTs downwards: socket index 2 is DUT2, with mask 1 << 2.
  EXPECT_EQ(CheckLog(), (std::vector<std::string>{"Not enough blocks in partition 1 on DUT2 \n"}));
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x4);
  // Block 0 belongs to no partition and still stands for itself.
  EXPECT_EQ(Translate(0), (Phys{0, 0, 0, 0}));
  EXPECT_EQ(Translate(1), (Phys{BBBlockMap::UNMAPPED, BBBlockMap::UNMAPPED, BBBlockMap::UNMAPPED, BBBlockMap::UNMAPPED}));
  EXPECT_EQ(Translate(4)[0], 5u);
  // Socket 2 skips 11 to 13 and lands on 14, although it was failed. Socket 0 keeps 11, as its bad
  // block 4 shifts only the first partition.
  EXPECT_EQ(Translate(11), (Phys{11, 11, 14, 11}));
  EXPECT_EQ(Translate(12)[0], 13u);
}

TEST_F(Kwps, TableErrors) {
  struct Case {
    std::vector<Row> rows;
    u32 code;
    const char* message;
  } cases[] = {
      {{{0, 4097, 1}}, 553, "Partition End Address exceeds device size."},
      // The mapping needs End >= Start and Length within the partition.
      {{{20, 10, 1}}, 553, "Partition Start address exceeds end address."},
      {{{0, 9, 11}}, 553, "Partition length exceeds partition size."},
      {{{4096, 4096, 1}}, 553, "Partition Length is invalid value."},
  };
  for (const Case& c : cases) {
    Table(c.rows);
    Build(237);
    // Forget earlier calls, so that the check below sees only what Initialize does: a refused
    // table must leave the selection untouched.
    fw.sel_set_calls.clear();
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, c.code) << c.message;
    EXPECT_EQ(e.message, c.message);
    EXPECT_TRUE(fw.sel_set_calls.empty()) << c.message;
    Destroy();
  }
  Table({{1, 9, 8}});
  // Partition 3 is not in use, yet its Attribute must still be present.
  fw.ClearSetting("QMP Partition 3 Attribute");
  Build(237);
  EXPECT_EQ(ErrorOf([&] { scheme->Initialize(); }).message, "Missing parameter: QMP Partition 3 Attribute");
  Destroy();
  fw.SetValue("QMP Partition 3 Attribute", 0);
  fw.SetWorkSpaceSize(0x4200 - 1);
  Build(237);
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, 545u);
  EXPECT_EQ(e.message, "Work Space not large enough, check Database !!!");
}

TEST_F(Kwps, EndAtTheDeviceEndStopsTheMapping) {
  // End 4096 passes Initialize, which refuses 4097, but the mapping at power-up requires an end
  // below the 4,096 blocks.
  Table({{4000, 4096, 8}});
  Start(237);
  const sim::FirmwareError e = ErrorOf([&] { PowerUp({}); });
  EXPECT_EQ(e.code, 32u);
  EXPECT_EQ(e.message, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
