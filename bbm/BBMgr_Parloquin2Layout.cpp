#include "BBMgr_Parloquin2Layout.h"

#include <cstring>

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "BBHostMem.h"
#include "BBImageReader.h"

namespace {

const char SIGNATURE[] = "Parloquin2";
constexpr u32 SIGNATURE_BYTES = sizeof SIGNATURE - 1;
constexpr u32 CODED_BYTES = 128;  // each half of the entries' area is coded
constexpr u32 WORD_BYTES = 4;
constexpr u32 NO_ADDRESS = 0xFFFFFFFFu;

}  // namespace

BBMgr_Parloquin2Layout::BBMgr_Parloquin2Layout(BBM_CTOR_PARAMS)
    : BBMgr_Skip(BBM_CTOR_ARGS),
      m_mgmt_main_bytes(m_dev_word_size * m_page_size),
      m_mgmt_spare_bytes(m_dev_word_size * m_spare_sz),
      m_mgmt_page_bytes(m_dev_word_size * (m_page_size + m_spare_sz)) {}

BBMgr_Parloquin2Layout::~BBMgr_Parloquin2Layout() {}

u32 BBMgr_Parloquin2Layout::tools_calculate_ecc(const u8* data, u32 n) {
  return ecc_parity::PackedCode(n == WORD_BYTES ? ecc_parity::TOOLS_ECC_4 : ecc_parity::TOOLS_ECC_128, data, n);
}

u32 BBMgr_Parloquin2Layout::Search_Valid_Block(u32 socket, u32 b) const {
  while (BadBlocksInRange(socket, b, b)) ++b;
  return b;
}

u32 BBMgr_Parloquin2Layout::Assign_Dynamic_Region(u32 socket, u32 b, u32 w) const {
  for (;;) {
    u32 x = 0;
    for (u32 i = 0; i < w; ++i)
      if (BadBlocksInRange(socket, b + i, b + i)) x = i + 1;
    if (x == 0) return b;
    b += x;
  }
}

void BBMgr_Parloquin2Layout::Store_Address_Into_Managment_Block(u32 socket, u32 index, u32 block) {
  const u32 offset = index < REGION_ENTRY_FIRST    ? SIGNATURE_BYTES + WORD_BYTES * index
                     : index < LIST_ENTRY_FIRST ? CODED_BYTES + WORD_BYTES * (index - REGION_ENTRY_FIRST)
                                                : 2 * CODED_BYTES + WORD_BYTES * (index - LIST_ENTRY_FIRST);
  Be32Put(m_mgmt_pages.BufferGet(socket) + offset, block * AddressUnitGet());
}

void BBMgr_Parloquin2Layout::Store_ECC_Into_Managment_Block(u32 socket, u32 which, u32 code) {
  Be32Put(m_mgmt_pages.BufferGet(socket) + CODED_BYTES * (which + 1) - WORD_BYTES, code);
}

u32 BBMgr_Parloquin2Layout::ManagementCodeGet(u32 socket, u32 which) const {
  u8* half = m_mgmt_pages.BufferGet(socket) + CODED_BYTES * which;
  // The code is that of the half with its own four bytes erased.
  Be32Put(half + CODED_BYTES - WORD_BYTES, NO_ADDRESS);
  return tools_calculate_ecc(half, CODED_BYTES);
}

bool BBMgr_Parloquin2Layout::LayoutCheck() const {
  // The rows cover logical 0 .. N - 1 in order; a device too small for the layout has rows that
  // overlap or run past its end.
  u32 next = 0;
  for (u32 i = 0; i < m_layout.row_count; ++i) {
    const Row& row = m_layout.rows[i];
    if (row.first != next || row.last < row.first) return false;
    next = row.last + 1;
  }
  return next == m_dev_blocks;
}

void BBMgr_Parloquin2Layout::Initialize() {
  m_mgmt_pages.BuffersTake(m_flashapi_p, m_mgmt_page_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the management pages"));
  m_layout = Layout();
  if (!LayoutBuild(m_layout)) return;
  if (!LayoutCheck()) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Device too small for the Parloquin2 layout");
    return;
  }
  // Entries from 200 on name every listed bad block; they must fit the main area.
  if (2 * CODED_BYTES + u64(WORD_BYTES) * m_blk_bad_max > m_mgmt_main_bytes) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Maximum number of bad blocks too large for the management page");
    return;
  }
  m_ws_p = BBWorkSpaceGet(m_flashapi_p, m_layout.slots * SlotBytesGet(),
                          BB_ERROR(EXC_WORKSPACE, "Work Space not large enough, check Database !!!"));
  if (!m_ws_p) return;
  BBImageReader image(*this, BB_ERROR(EXC_DEVICE_STATE, "Image too short for the blocks the layout rewrites"));
  const u32 slot_bytes = SlotBytesGet();
  for (u32 g = 0; g < m_layout.group_count; ++g) {
    const SlotGroup& group = m_layout.groups[g];
    for (u32 j = 0; j < group.blocks; ++j)
      if (!image.BytesRead(u64(group.block + j) * slot_bytes, m_ws_p + size_t(group.slot + j) * slot_bytes, slot_bytes))
        return;
  }
  // Logical 65 carries the second management page: always programmed.
  m_flashapi_p->SectorSelSet(1, MGMT_BLOCK_SECOND, true);
  m_flashapi_p->SectorSelUpdate();
  BadBlockMgr::Initialize();

  u8* pages[MAX_SOCKET_NUM];
  m_mgmt_pages.BuffersGet(pages);
  m_mgmt_pages.PlacesClear();
  m_mgmt_pages.PlaceAdd(0, 0, pages);
  m_mgmt_pages.PlaceAdd(MGMT_BLOCK_SECOND, 0, pages);
}

u8* BBMgr_Parloquin2Layout::HeldBlockGet(u32 block, u32 d) const {
  for (u32 g = 0; g < m_layout.group_count; ++g) {
    const SlotGroup& group = m_layout.groups[g];
    if (block < group.block || block - group.block >= group.blocks) continue;
    const u32 slot = group.slot + (block - group.block) + (d < MAX_SOCKET_NUM ? group.step * (d + 1) : 0);
    return m_ws_p + size_t(slot) * SlotBytesGet();
  }
  return nullptr;
}

void BBMgr_Parloquin2Layout::NewDevicesNotify() {
  BBMgr_Skip::NewDevicesNotify();
  if (!m_ws_p) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_mgmt_pages.BufferGet(s);
    std::memset(page, 0xFF, m_mgmt_page_bytes);
    std::memcpy(page, SIGNATURE, SIGNATURE_BYTES);
    for (u32 i = 0; i < m_layout.entry_count; ++i)
      if (m_layout.entries[i].kind == ENTRY_CONST) Store_Address_Into_Managment_Block(s, i, m_layout.entries[i].value);
  }
  // Relocations start again from the image for every set of devices.
  for (u32 g = 0; g < m_layout.group_count; ++g) {
    const SlotGroup& group = m_layout.groups[g];
    for (u32 j = 0; j < group.blocks; ++j)
      for (u32 d = 0; d < MAX_SOCKET_NUM; ++d)
        std::memcpy(HeldBlockGet(group.block + j, d), HeldBlockGet(group.block + j, MAX_SOCKET_NUM), SlotBytesGet());
  }
}

void BBMgr_Parloquin2Layout::ManagementPageBuild(u32 s) {
  u32* runs = m_run_blk[s];
  for (u32 k = 0; k < m_layout.run_count; ++k) {
    const Run& run = m_layout.runs[k];
    const u32 from = run.from == FROM_PREVIOUS ? runs[k - 1] + run.after : run.from;
    runs[k] = run.kind == RUN_VALID ? Search_Valid_Block(s, from) : Assign_Dynamic_Region(s, from, run.width);
  }
  for (u32 i = 0; i < m_layout.entry_count; ++i) {
    const Entry& e = m_layout.entries[i];
    if (e.kind == ENTRY_VALID) Store_Address_Into_Managment_Block(s, i, Search_Valid_Block(s, e.value));
    if (e.kind == ENTRY_RUN) Store_Address_Into_Managment_Block(s, i, runs[e.value] + e.add);
  }
  Store_ECC_Into_Managment_Block(s, 0, ManagementCodeGet(s, 0));
  for (u32 r = 0; r < m_layout.regions; ++r) {
    const u32 start = RegionStartGet(r);
    u32* jk = m_region_blk[s][r];
    jk[0] = Assign_Dynamic_Region(s, start, REGION_PAIR_BLOCKS);
    jk[1] = Assign_Dynamic_Region(s, jk[0] + REGION_PAIR_BLOCKS, REGION_PAIR_BLOCKS);
    const u32 valid = Search_Valid_Block(s, start + REGION_TAIL_FIRST);
    const u32 entries[REGION_ENTRIES] = {jk[0], jk[1], start + REGION_TAIL_FIRST, valid,
                                         Search_Valid_Block(s, valid + 1), start + REGION_BLOCKS};
    for (u32 k = 0; k < REGION_ENTRIES; ++k)
      Store_Address_Into_Managment_Block(s, REGION_ENTRY_FIRST + REGION_ENTRIES * r + k, entries[k]);
  }
  Store_ECC_Into_Managment_Block(s, 1, ManagementCodeGet(s, 1));
  for (u32 m = 0; m < m_BadBlkCnt[s]; ++m)
    Store_Address_Into_Managment_Block(s, LIST_ENTRY_FIRST + m, m_BadBlkTable_p[s][m].block);
}

void BBMgr_Parloquin2Layout::WordRelocate(u32 d, u32 block, u32 companion, u32 offset, u32 word) {
  Be32Put(HeldBlockGet(block, d) + offset, word);
  u8 bytes[WORD_BYTES];
  Be32Put(bytes, word);
  Be32Put(HeldBlockGet(companion, d) + offset, tools_calculate_ecc(bytes, WORD_BYTES));
}

int BBMgr_Parloquin2Layout::BadBlocksReadNotify() {
  const int result = BBMgr_Skip::BadBlocksReadNotify();
  if (result) return result;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) ManagementPageBuild(s);

  const u32 unit = AddressUnitGet();
  const u32 slot_bytes = SlotBytesGet();
  // Addresses in the region blocks follow each socket's translation of their block; a word whose
  // block lies beyond the device is no address and stays.
  static constexpr u32 RELOCATED[3][2] = {{0, 2}, {1, 3}, {REGION_TAIL_FIRST, REGION_TAIL_FIRST + 1}};
  for (u32 r = 0; r < m_layout.regions; ++r) {
    const u32 start = RegionStartGet(r);
    for (const auto& pair : RELOCATED) {
      const u8* image = HeldBlockGet(start + pair[0], MAX_SOCKET_NUM);
      u32 translated = NO_ADDRESS;
      u32 phys[MAX_SOCKET_NUM] = {};
      for (u32 offset = 0; offset < slot_bytes; offset += WORD_BYTES) {
        const u32 word = Be32Get(image + offset);
        const u32 b = word / unit;
        if (word == NO_ADDRESS || b >= m_dev_blocks) continue;
        if (b != translated) BlockNumTranslate(b, phys);
        translated = b;
        // An address whose block has no block on a socket (clamped onto a listed bad block)
        // keeps the image's word there.
        for (u32 d = 0; d < MAX_SOCKET_NUM; ++d)
          if (phys[d] != b && phys[d] != NO_BLOCK)
            WordRelocate(d, start + pair[0], start + pair[1], offset, word + unit * (phys[d] - b));
      }
    }
  }
  // Redirect blocks: every address goes to the socket's run block; a word whose block lies beyond
  // the device is no address and stays, with its code word.
  for (u32 i = 0; i < m_layout.redirect_count; ++i) {
    const Redirect& redirect = m_layout.redirects[i];
    const u8* image = HeldBlockGet(redirect.block, MAX_SOCKET_NUM);
    for (u32 offset = 0; offset < slot_bytes; offset += WORD_BYTES) {
      const u32 word = Be32Get(image + offset);
      const u32 b = word / unit;
      if (word == NO_ADDRESS || b >= m_dev_blocks) continue;
      for (u32 d = 0; d < MAX_SOCKET_NUM; ++d) {
        const u32 target = m_run_blk[d][redirect.run] + redirect.add;
        if (target != b) WordRelocate(d, redirect.block, redirect.companion, offset, word + unit * (target - b));
      }
    }
  }
  return 0;
}

u32 BBMgr_Parloquin2Layout::SkipClampGet(u32 s, u32 block, u32 from, u32 clamp) {
  SkipRule rule;
  rule.start = from;
  const u32 phys = SkipBlockGet(s, block, rule);
  // The clamp bounds the walk: a walk that passes the region's last block ends there, also when
  // it would pass the device's end (the last region ends at the device's last block).
  if (phys > clamp) return BadBlocksInRange(s, clamp, clamp) ? NO_BLOCK : clamp;
  if (phys >= m_dev_blocks) {
    SkipPastEndRaise(s, block, __LINE__, LM_SRC_FILE);
    return NO_BLOCK;
  }
  return phys;
}

void BBMgr_Parloquin2Layout::BlockNumTranslate(u32 block, u32* phys) {
  const Row* row = nullptr;
  for (u32 i = 0; i < m_layout.row_count && !row; ++i)
    if (block >= m_layout.rows[i].first && block <= m_layout.rows[i].last) row = &m_layout.rows[i];
  if (!row) {
    BBMgr_Skip::BlockNumTranslate(block, phys);
    return;
  }
  const u32 at = block - row->first;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    switch (row->kind) {
      case ROW_SKIP: phys[s] = SkipClampGet(s, block, row->a, row->b); break;
      case ROW_RUN_PAIRS: phys[s] = m_run_blk[s][row->a + at / 2] + at % 2; break;
      case ROW_RUN: phys[s] = m_run_blk[s][row->a] + at; break;
      case ROW_FIXED: phys[s] = row->a; break;
      case ROW_REGION: {
        const u32 start = RegionStartGet(row->a);
        const u32 j = m_region_blk[s][row->a][0];
        const u32 k = m_region_blk[s][row->a][1];
        if (at < REGION_PAIR_BLOCKS)
          phys[s] = j + at;
        else if (at < REGION_SKIP_FIRST)
          phys[s] = k + at - REGION_PAIR_BLOCKS;
        else if (at < REGION_TAIL_FIRST)
          phys[s] = SkipClampGet(s, k + at - REGION_PAIR_BLOCKS, k + REGION_PAIR_BLOCKS, start + REGION_TAIL_FIRST - 1);
        else
          phys[s] = SkipClampGet(s, block, start + REGION_TAIL_FIRST, start + REGION_BLOCKS - 1);
        break;
      }
    }
  }
}

void BBMgr_Parloquin2Layout::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (m_mgmt_pages.PlaceAnswer(block, page, data)) {
    mode = DATA_MODE_SCHEME;
  } else if (m_ws_p && page < m_pages_per_blk && HeldBlockGet(block, MAX_SOCKET_NUM)) {
    mode = DATA_MODE_SCHEME;
    for (u32 d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = HeldBlockGet(block, d) + size_t(page) * m_mgmt_page_bytes;
  } else {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
  }
  // A block clamped onto a listed bad block has no block on that socket: it gets no data there.
  u32 phys[MAX_SOCKET_NUM];
  BlockNumTranslate(block, phys);
  PageDataNoBlockDrop(phys, mode, data);
}
