#include "JobFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

void NandJobTest::SetUp() {
  NandAlgTest::SetUp();
  fw.SetValue("forcely close safety ID check", 1);
}

std::vector<u8> NandJobTest::ImageMake(u32 blocks, u32 seed) {
  std::vector<u8> image(size_t(blocks) * BLOCK_BYTES);
  u32 x = seed * 2654435761u + 1;
  for (u8& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = u8(x);
  }
  for (size_t page = 0; page < image.size() / PAGE_BYTES; ++page) image[page * PAGE_BYTES + 2048] = 0xFF;
  return image;
}

void NandJobTest::ImageSet(std::vector<u8> image, u32 selected) {
  m_image = image;
  fw.SetJobInfo(18, std::to_string(image.size()));
  fw.SetImage(std::move(image));
  for (u32 list = 0; list < 2; ++list) {
    fw.SelectAll(list, false);
    for (u32 b = 0; b < selected; ++b) fw.SectorSelSet(list, b, true);
  }
  fw.sel_set_calls.clear();
}

ImagePageInfo NandJobTest::ImageInfo() { return fw.PageInfo(0, ImageBlocks(), 0, u32(fw.Image().size())); }

int NandJobTest::Erase() {
  fw.SetDevOp(OP_ERASE);
  return falg()->Erase();
}

int NandJobTest::BlankCheck() {
  fw.SetDevOp(OP_BLANK_CHECK);
  return falg()->BlankCheck();
}

int NandJobTest::Program() {
  fw.SetDevOp(OP_PROGRAM);
  fw.SetJobType(1);
  ImagePageInfo info = ImageInfo();
  return alg->Program(info);
}

int NandJobTest::Verify() {
  fw.SetDevOp(OP_VERIFY);
  ImagePageInfo info = ImageInfo();
  return alg->Verify(info);
}

int NandJobTest::Read(std::vector<u8>* out) {
  fw.SetDevOp(OP_READ);
  fw.SetImage(std::vector<u8>(m_image.size(), 0x00));
  ImagePageInfo info = ImageInfo();
  const int r = alg->Read(info);
  *out = fw.Image();
  fw.SetImage(m_image);
  return r;
}

bool NandJobTest::DeviceHolds(int k, u32 phys, u32 b) const {
  for (u32 p = 0; p < PAGES; ++p) {
    const std::vector<u8> page = board.device(k).PageRead(phys, p);
    if (!std::equal(page.begin(), page.end(), m_image.begin() + long(b * BLOCK_BYTES + p * PAGE_BYTES))) return false;
  }
  return true;
}

u32 NandJobTest::PhysGet(int k, u32 b) {
  u32 phys[MAX_SOCKET_NUM];
  StdNandState::Scheme(*alg)->BlockNumTranslate(b, phys);
  return phys[k];
}

std::string MisComparesText(const sim::Firmware& fw) {
  std::string text;
  char line[64];
  for (const sim::MisCompareCall& m : fw.miscompares) {
    std::snprintf(line, sizeof line, "op %u mask 0x%X address 0x%X\n", unsigned(m.op), unsigned(m.mask),
                  unsigned(m.address));
    text += line;
  }
  return text;
}

void ExpectOneFailure(const sim::Firmware& fw, AlgorithmTypes::DEV_OP_E op, u8 mask, u32 address) {
  ASSERT_EQ(fw.miscompares.size(), 1u) << MisComparesText(fw);
  EXPECT_EQ(fw.miscompares[0].op, op);
  EXPECT_EQ(fw.miscompares[0].mask, mask);
  EXPECT_EQ(fw.miscompares[0].address, address);
}
