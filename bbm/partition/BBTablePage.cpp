// The bad-block table page engine; the layout record is described in BBTablePage.h.
#include "BBTablePage.h"

#include <cstring>

#include "ImxRs.h"

const u8 BBTablePage::SIGNATURE_MAIN[SIGNATURE_BYTES] = {'B', 'b', 't', '0'};
const u8 BBTablePage::SIGNATURE_MIRROR[SIGNATURE_BYTES] = {'1', 't', 'b', 'B'};

// The controller's segment: the descriptor's signature, version and two FFh in spare bytes 0..6 of
// segment 0 (a reader compares the first six), and in every segment the Reed-Solomon parity of its
// bytes 0..518 in spare bytes 7..15.
const BBTablePage::Field BBTablePage::NFC_FIELDS[2] = {
    {NFC_SEGMENT_DATA, 0, 6, SEGMENT_0, true},
    {NFC_SEGMENT_DATA + 6, 6, 1, SEGMENT_0, false},
};
const BBTablePage::Code BBTablePage::NFC_CODES[1] = {
    {ComputeNFC_ECC, 0, NFC_RS_DATA_BYTES, NFC_RS_DATA_BYTES, NFC_RS_PARITY_BYTES, ALL_SEGMENTS},
};
const BBTablePage::Layout BBTablePage::NFC_LAYOUT = {
    NFC_SEGMENT_BYTES, NFC_SEGMENT_DATA, NFC_FIELDS, NFC_CODES, RESET_PAGE, SWAP_NONE,
    {SEGMENTS_HOLDING, 0},       false,            false,
};

BBTablePage::BBTablePage(const Layout& layout, u8* page, u32 page_bytes, u32 width, u32 first_block)
    : m_layout(layout), m_page(page), m_page_bytes(page_bytes), m_x16(width == 16), m_first(first_block) {
  // A segment size of 0 makes the whole page one segment. The body is cut to the segment, so a
  // bitmap never runs into the next one.
  m_segment_bytes = layout.segment_bytes ? layout.segment_bytes : page_bytes;
  m_segments = m_segment_bytes ? page_bytes / m_segment_bytes : 0;
  m_body_bytes = layout.body_bytes < m_segment_bytes ? layout.body_bytes : m_segment_bytes;
}

u32 BBTablePage::BlocksPerPage(const Layout& layout, u32 page_bytes) {
  const u32 segment = layout.segment_bytes ? layout.segment_bytes : page_bytes;
  if (!segment) return 0;
  const u32 body = layout.body_bytes < segment ? layout.body_bytes : segment;
  // The division comes first, so a partial segment at the page's end holds no blocks, just as in
  // the constructor.
  return page_bytes / segment * body * BBBlockBitmap::BLOCKS_PER_BYTE;
}

void BBTablePage::DescriptorGet(TABLE_E table, u8* descriptor) {
  // Bytes after the signature and version keep FFh.
  std::memset(descriptor, 0xFF, DESCRIPTOR_BYTES);
  std::memcpy(descriptor, table == TABLE_MIRROR ? SIGNATURE_MIRROR : SIGNATURE_MAIN, SIGNATURE_BYTES);
  descriptor[SIGNATURE_BYTES] = VERSION;
}

u32 BBTablePage::SegmentFirstBlock(u32 s) const {
  // Block numbers run on from segment to segment, counting body bytes only, so bytes outside the
  // bodies use up no numbers.
  return m_first + s * m_body_bytes * BBBlockBitmap::BLOCKS_PER_BYTE;
}

BBBlockBitmap BBTablePage::BodyGet(u32 s) const { return BBBlockBitmap(SegmentGet(s), m_body_bytes, 8, SegmentFirstBlock(s)); }

bool BBTablePage::InSet(const Segments& where, u32 s, u32 blocks) const {
  switch (where.rule) {
    // The mask can name segments 0 to 31 only; the range test also keeps the shift defined.
    case SEGMENTS_MASK: return s < 32 && ((where.mask >> s) & 1);
    // The two rules differ only at the boundary: if segment 1 begins at block 4096 and blocks is
    // 4096, SEGMENTS_HOLDING leaves it out and SEGMENTS_REACHED takes it in.
    case SEGMENTS_HOLDING: return SegmentFirstBlock(s) < blocks;
    case SEGMENTS_REACHED: return SegmentFirstBlock(s) <= blocks;
  }
  return false;
}

// A descriptor written word-exchanged takes its byte i from byte i XOR 1.
u8 BBTablePage::DescriptorByte(const u8* descriptor, u32 i) const {
  if (m_x16 && m_layout.swap == SWAP_DESCRIPTOR) i ^= 1;
  // Past the descriptor's end, the exchange included, the byte reads as FFh.
  return i < DESCRIPTOR_BYTES ? descriptor[i] : 0xFF;
}

void BBTablePage::PairsSwap() {
  // On an odd byte count the last byte has no partner and stays in place.
  for (u32 i = 0; i + 1 < m_page_bytes; i += 2) {
    const u8 t = m_page[i];
    m_page[i] = m_page[i + 1];
    m_page[i + 1] = t;
  }
}

void BBTablePage::Start() {
  if (m_layout.reset == RESET_PAGE) {
    std::memset(m_page, 0xFF, m_page_bytes);
    return;
  }
  // Without RESET_PAGE only the bitmaps are reset; whatever else the page buffer holds is kept.
  for (u32 s = 0; s < m_segments; ++s) std::memset(SegmentGet(s), 0xFF, m_body_bytes);
}

bool BBTablePage::Clear(u32 block) {
  // The segments are tried in turn until one accepts the block. False means that none did, which
  // Build counts as outside this page.
  for (u32 s = 0; s < m_segments; ++s) {
    BBBlockBitmap body = BodyGet(s);
    if (body.BadSet(block)) return true;
  }
  return false;
}

void BBTablePage::Finish(TABLE_E table, u32 blocks) {
  u8 descriptor[DESCRIPTOR_BYTES];
  DescriptorGet(table, descriptor);
  // The fields go in before the codes because a code may cover them: the parity of NFC_CODES
  // includes spare bytes 0 to 6, where NFC_FIELDS puts the descriptor.
  for (u32 f = 0; f < m_layout.fields.count; ++f) {
    const Field& field = m_layout.fields.items[f];
    if (!Fits(field.offset, field.count)) continue;
    for (u32 s = 0; s < m_segments; ++s) {
      if (!InSet(field.where, s, blocks)) continue;
      u8* at = SegmentGet(s) + field.offset;
      for (u32 i = 0; i < field.count; ++i) at[i] = DescriptorByte(descriptor, field.first + i);
    }
  }
  // Exchanged here, the codes are computed over the bytes in their swapped order and are
  // themselves stored unswapped; with SWAP_AFTER_CODES they are computed first and then exchanged
  // with the rest.
  if (m_x16 && m_layout.swap == SWAP_BEFORE_CODES) PairsSwap();
  for (u32 c = 0; c < m_layout.codes.count; ++c) {
    const Code& code = m_layout.codes.items[c];
    // A code that would reach past the segment or overflow the out buffer is left out when
    // writing, while SegmentVerdict answers CHECK_CODE for it.
    if (!Fits(code.data_offset, code.data_bytes) || !Fits(code.code_offset, code.code_bytes) ||
        code.code_bytes > CODE_BYTES_MAX)
      continue;
    for (u32 s = 0; s < m_segments; ++s) {
      if (!InSet(code.where, s, blocks)) continue;
      u8 out[CODE_BYTES_MAX];
      code.encode(SegmentGet(s) + code.data_offset, out);
      std::memcpy(SegmentGet(s) + code.code_offset, out, code.code_bytes);
    }
  }
  if (m_x16 && m_layout.swap == SWAP_AFTER_CODES) PairsSwap();
}

u32 BBTablePage::Build(const BadBlockMgr::BadBlkTable* list, u32 count, TABLE_E table, u32 blocks) {
  // The order matters: Start would wipe marks already made, and Finish computes codes that have to
  // cover the final bitmap.
  Start();
  u32 outside = 0;
  for (u32 i = 0; i < count; ++i)
    if (!Clear(list[i].block)) ++outside;
  Finish(table, blocks);
  return outside;
}

BBTablePage::CHECK_E BBTablePage::SegmentVerdict(u32 s, u32 blocks) const {
  u8 main_d[DESCRIPTOR_BYTES];
  u8 mirror_d[DESCRIPTOR_BYTES];
  DescriptorGet(TABLE_MAIN, main_d);
  DescriptorGet(TABLE_MIRROR, mirror_d);
  const u8* segment = SegmentGet(s);
  for (u32 f = 0; f < m_layout.fields.count; ++f) {
    const Field& field = m_layout.fields.items[f];
    if (!field.checked || !InSet(field.where, s, blocks)) continue;
    if (!Fits(field.offset, field.count)) return CHECK_DESCRIPTOR;
    bool is_main = true;
    // Starting at false when the layout does not read mirrors means a mirror descriptor cannot
    // match.
    bool is_mirror = m_layout.mirror_read;
    for (u32 i = 0; i < field.count; ++i) {
      const u8 b = segment[field.offset + i];
      is_main = is_main && b == DescriptorByte(main_d, field.first + i);
      is_mirror = is_mirror && b == DescriptorByte(mirror_d, field.first + i);
    }
    // Both candidates are followed over the whole field, so bytes partly from one signature and
    // partly from the other match neither.
    if (!is_main && !is_mirror) return CHECK_DESCRIPTOR;
  }
  // A layout with codes_read off is judged by its descriptor alone, and its stored codes are not
  // compared.
  if (!m_layout.codes_read) return CHECK_PASSED;
  for (u32 c = 0; c < m_layout.codes.count; ++c) {
    const Code& code = m_layout.codes.items[c];
    if (!InSet(code.where, s, blocks)) continue;
    if (!Fits(code.data_offset, code.data_bytes) || !Fits(code.code_offset, code.code_bytes) ||
        code.code_bytes > CODE_BYTES_MAX)
      return CHECK_CODE;
    u8 out[CODE_BYTES_MAX];
    // The code is computed afresh into a local buffer and compared, so the page itself is not
    // changed.
    code.encode(segment + code.data_offset, out);
    if (std::memcmp(segment + code.code_offset, out, code.code_bytes) != 0) return CHECK_CODE;
  }
  return CHECK_PASSED;
}
