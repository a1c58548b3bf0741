#include "BBMgr_SAM_PocketMory.h"

#include <cstdio>
#include <cstring>

#include "EncReg.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

// "PocketMory 1 Start", "PocketMory 1 End", "PocketMory 1 Length", "PocketMory 1 Option", .. 7;
// an End at or beyond the device (other than 0xFFFFFFFF, not used) is refused as each is read.
const PS::Field FIELDS[] = {
    {"Start", PS::ROLE_START}, {"End", PS::ROLE_END}, {"Length", PS::ROLE_LENGTH}, {"Option", PS::ROLE_OTHER}};
const PS::Check END_CHECK[] = {{PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN}};
const PS::Form FORM = {"PocketMory ", 1, BBMgr_SAMSUNG_Pocketmory::PARTITIONS, FIELDS, END_CHECK};

// Option bits of partition 1.
constexpr u32 OPTION_TWO_PLANES = 0x000F0000;
constexpr u32 OPTION_TWO_BANKS = 0x0F000000;
constexpr u32 OPTION_TWO_CHIPS = 0xF0000000;  // two banks of two chips

constexpr u32 CONTEXT_LIST_ENTRIES = 65;
constexpr u32 CONTEXT_LIST_USED = 10;
constexpr u32 PARTITION5_MAX = 2 * BBMgr_SAMSUNG_Pocketmory::CANDIDATES;  // two blocks a status byte

// The spare of a built page: a layout per main-area size.
constexpr u8 SPARE_HEAD[] = {0xFF, 0x00, 0xFF, 0xFF};
constexpr u32 SPARE_TYPE_BYTE = 8;
constexpr u32 PARITY_STRIDE = 8;  // 7 parity bytes and a 0x00

const char* const TOC_SHORT = "Not enough blocks in TOC on DUT%d \n";
const char* const RESERVE_SHORT = "Not enough blocks in VFS reserved area on DUT%d \n";
const char* const PAIRS_SHORT = "Not enough good block pairs in partition 3 on DUT%d \n";

void Le16Put(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}

void Le32Put(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

u32 Le16Get(const u8* p) { return u32(p[0]) | u32(p[1]) << 8; }

bool Refuse(u16 line, const char* text) {
  ExcErrorMsg(EXC_CONFIG, line, LM_SRC_FILE, text);
  return false;
}

}  // namespace

BBMgr_SAMSUNG_Pocketmory::BBMgr_SAMSUNG_Pocketmory(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_dwPad{},
      m_dwPartStart{},
      m_dwPartEnd{},
      m_dwPartLength{},
      m_dwPartOption{},
      m_dwBankPhysStart{},
      m_dwBankLogStart{},
      m_dwTotBankNum(0),
      m_planes(1),
      m_chip_blocks(0),
      m_ReserveUsed{} {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: ctor\n");
}

BBM_SCHEME_CONSTRUCT(BBMgr_SAMSUNG_Pocketmory)

// The owners among the members give the buffers back after this.
BBMgr_SAMSUNG_Pocketmory::~BBMgr_SAMSUNG_Pocketmory() { dbgprintf("BBMgr_SAMSUNG_Pocketmory: dtor\n"); }

void BBMgr_SAMSUNG_Pocketmory::Initialize() {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: Initialize\n");
  BadBlockMgr::Initialize();
  if (!LayoutRead()) return;
  BlocksSelect();

  const BBError no_memory = BB_ERROR(EXC_CONFIG, "No enough memory for the PocketMory maps and contexts");
  m_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, no_memory);
  m_map.UnmappedFill();
  m_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, no_memory);
  m_pages.BuffersFill(0xFF);
  const bool new_contexts = m_contexts.CountGet() == 0;
  m_contexts.Take(m_flashapi_p, MAX_SOCKET_NUM * BANKS_MAX * CONTEXT_BYTES, no_memory);
  if (new_contexts) m_contexts.Fill(0xFF);
  m_spare_block.Take(m_flashapi_p, 512, no_memory);
  m_blank.Take(m_flashapi_p, m_page_sz_bytes, no_memory);
  m_blank.Fill(0xFF);
}

bool BBMgr_SAMSUNG_Pocketmory::LayoutRead() {
  if (!BBM_PARTITIONS_READ(m_parts, FORM)) return false;
  for (u32 i = 0; i < PARTITIONS; ++i) {
    m_dwPartStart[i] = m_parts[i].start;
    m_dwPartEnd[i] = m_parts[i].end;
    m_dwPartLength[i] = m_parts[i].length;
    m_dwPartOption[i] = m_parts[i].other[0];
  }
  m_parts.Release();

  const u32 option = m_dwPartOption[0];
  m_planes = option & OPTION_TWO_PLANES ? 2 : 1;
  m_dwTotBankNum = (option & OPTION_TWO_BANKS ? 2 : 1) * (option & OPTION_TWO_CHIPS ? 2 : 1);
  m_chip_blocks = option & OPTION_TWO_CHIPS ? m_dev_blocks / 2 : m_dev_blocks;
  dbgprintf("m_dwTotBankNum = %d\n", int(m_dwTotBankNum));
  const u32 bank_blocks = m_dev_blocks / m_dwTotBankNum;
  for (u32 b = 0; b < m_dwTotBankNum; ++b) {
    m_dwBankPhysStart[b] = b * bank_blocks;
    m_dwBankLogStart[b] = u32(u64(b) * (u64(E(7)) + 1));
  }

  // The pads: blocks before partitions 1..6 and after partition 7's used length. None may be
  // negative, nor may any block the scheme names lie outside the device or its fixed tables.
  s64 pads[PARTITIONS];
  pads[0] = S(1);
  for (u32 k = 2; k <= 6; ++k) pads[k - 1] = s64(S(k)) - (s64(S(k - 1)) + Len(k - 1));
  pads[6] = s64(E(7)) - (s64(S(7)) + Len(7)) + 1;
  for (u32 k = 1; k <= PARTITIONS; ++k) {
    if (pads[k - 1] >= 0) continue;
    char msg[80];
    std::snprintf(msg, sizeof msg, "PocketMory %u overlaps the partition before it", k);
    if (k == PARTITIONS) std::snprintf(msg, sizeof msg, "PocketMory %u Length exceeds its End", k);
    return Refuse(__LINE__, msg);
  }
  for (u32 i = 0; i < PARTITIONS; ++i) m_dwPad[i] = u32(pads[i]);
  for (u32 b = 0; b < m_dwTotBankNum; ++b)
    for (u32 i = 0; i < PARTITIONS; ++i)
      dbgprintf("dwBankCnt = %d, dwStart = %d, m_dwPad[%d] = %d\n", int(b), int(m_dwBankLogStart[b]), int(i),
                int(m_dwPad[i]));

  if (m_img_blocks > m_dev_blocks) return Refuse(__LINE__, "Image blks exceed device blks");
  if (m_mainarea_sz_bytes < CONTEXT_BYTES) return Refuse(__LINE__, "Pages too small for the VFL context");
  if (m_dev_blocks > BITMAP_BLOCKS) return Refuse(__LINE__, "Device too large for the VFL context's bitmap");
  if (S(6) - S(5) > PARTITION5_MAX) return Refuse(__LINE__, "PocketMory 5 spans more than 8 blocks");
  if (S(7) - S(6) > RESERVE_ENTRIES) return Refuse(__LINE__, "PocketMory 6 spans more than 800 blocks");
  // The highest logical block any step maps or selects, in every bank.
  u64 highest = u64(S(3)) + Len(3) + 1;
  for (u32 b = 0; b < m_dwTotBankNum; ++b) {
    const u64 l0 = m_dwBankLogStart[b];
    for (u64 last : {u64(bank_blocks) - 1, u64(S(2)), u64(S(5)), u64(S(4)) + Len(4) + 1, u64(S(7)) + Len(7) + 1,
                     u64(E(7))})
      if (l0 + last > highest) highest = l0 + last;
  }
  if (highest >= m_dev_blocks) return Refuse(__LINE__, "PocketMory partitions exceed the device blocks");
  return true;
}

void BBMgr_SAMSUNG_Pocketmory::BlocksSelect() {
  for (u32 k = PARTITIONS; k >= 1; --k) {
    const u32 pad = m_dwPad[k - 1];
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      const u32 l0 = m_dwBankLogStart[b];
      for (u32 i = 0; i < pad; ++i)
        m_flashapi_p->SectorSelSet(1, k < PARTITIONS ? l0 + S(k) - 1 - i : l0 + E(7) - i, false);
      m_flashapi_p->SectorSelSet(1, l0 + S(5), true);
    }
    m_flashapi_p->SectorSelSet(1, 0, true);
  }
  m_flashapi_p->SectorSelUpdate();
}

// --- Power-up.

int BBMgr_SAMSUNG_Pocketmory::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      if (CheckInitialBad(m_dwBankPhysStart[b], s)) continue;
      EvtLogPrintf("System block is bad, %d bad block in socket %d \n", int(m_dwBankPhysStart[b]),
                   int(SocketNumChange(s + 1)));
      if (!SocketFail(s)) result = 1;
    }
  return result ? result : MapBlocks();
}

bool BBMgr_SAMSUNG_Pocketmory::SocketFailPost(u32 s, const char* message) {
  EvtLogPrintf(message, int(SocketNumChange(s + 1)));
  return SocketFail(s);
}

void BBMgr_SAMSUNG_Pocketmory::MakeVFLCxtLs() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      u8* c = ContextGet(s, b);
      const u32 p0 = m_dwBankPhysStart[b];
      const auto bad = [&](u64 x) { return p0 + x < m_dev_blocks && !CheckInitialBad(u32(p0 + x), s); };
      Le32Put(c + CXT_BANK, b);
      for (u32 i = 0; i < CONTEXT_LIST_ENTRIES; ++i)
        Le16Put(c + CXT_LIST + 2 * i, i < CONTEXT_LIST_USED ? S(7) / m_planes + i : 0xFFFF);
      Le16Put(c + 134, 0);
      Le32Put(c + 136, 0xFFFFFFFF);
      Le32Put(c + CXT_BLOCK_INDEX, 3);
      Le16Put(c + 146, 0);
      Le16Put(c + 148, 0);
      std::memset(c + CXT_RESERVE, 0, 2 * RESERVE_ENTRIES);
      std::memset(c + CXT_BITMAP, 0xFF, CXT_STATUS - CXT_BITMAP);

      u32 count = 0;
      for (u32 x = S(6); x < S(7); ++x) {
        const bool is_bad = bad(x);
        Le16Put(c + CXT_RESERVE + 2 * (x - S(6)), is_bad ? 0xFFFF : 0);
        count += is_bad;
      }
      // The bad blocks of partition 4 and of partition 7 onwards, each with its bitmap bit
      // cleared; their entries overwrite those above from index 0 on.
      u32 n = 0;
      const auto listed = [&](u32 x) {
        if (n < RESERVE_ENTRIES) Le16Put(c + CXT_RESERVE + 2 * n, x);
        ++n;
        ++count;
        c[CXT_BITMAP + x / 64] &= u8(~(1u << (7 - (x / 8) % 8)));
      };
      for (u32 x = S(4); x < S(5); ++x)
        if (bad(x)) listed(x);
      for (u32 x = S(5); x < S(6); x += m_planes) {
        const bool is_bad = bad(x);
        c[CXT_STATUS + (x - S(5)) / 2] = is_bad ? 1 : 0;
        count += is_bad;
      }
      for (u32 x = S(7); x < m_dev_blocks; ++x)
        if (bad(x)) listed(x);
      m_ReserveUsed[s][b] = n;
      Le16Put(c + CXT_BAD_COUNT, count);
      Le16Put(c + CXT_BAD_PER_PLANE, m_planes == 1 ? count : (count + 1) / 2);
    }
}

bool BBMgr_SAMSUNG_Pocketmory::Place(u32 s, u32 logical, u32 phys, bool& failed) {
  if (phys < m_dev_blocks && CheckInitialBad(phys, s)) {
    m_map.EntrySet(s, logical, phys);
    return true;
  }
  m_map.EntrySet(s, logical, BBBlockMap::UNMAPPED);
  if (failed) return true;
  failed = true;
  EvtLogPrintf("No good block for logical block %d on DUT%d \n", int(logical), int(SocketNumChange(s + 1)));
  return SocketFail(s);
}

int BBMgr_SAMSUNG_Pocketmory::MapBlocks() {
  MakeVFLCxtLs();
  bool refused = false;
  const u32 bank_blocks = m_dev_blocks / m_dwTotBankNum;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    bool failed = false;
    for (u32 b = 0; b < m_dwTotBankNum; ++b)
      for (u32 k = 0; k < bank_blocks; ++k) m_map.EntrySet(s, m_dwBankLogStart[b] + k, m_dwBankPhysStart[b] + k);

    // Room checks, in signed arithmetic: a partition shorter than its used length has none.
    if (s64(E(2)) - S(2) - Len(2) + 1 < s64(BadBlocksInRange(s, S(2), E(2)))) refused |= !SocketFailPost(s, TOC_SHORT);
    u32 reserve_need = 0;
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 x = m_BadBlkTable_p[s][i].block;
      reserve_need += (x >= S(4) && x <= E(4)) || (x >= S(7) && x <= E(7));
    }
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      const bool short_reserve = s64(E(6)) - S(6) < s64(reserve_need) || m_ReserveUsed[s][b] > RESERVE_ENTRIES;
      if (short_reserve) refused |= !SocketFailPost(s, RESERVE_SHORT);
    }

    // TOC: the first good block of partition 2.
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      const u32 p0 = m_dwBankPhysStart[b];
      u32 m = S(2);
      while (m < E(2) && !CheckInitialBad(p0 + m, s)) ++m;
      refused |= !Place(s, m_dwBankLogStart[b] + S(2), p0 + m, failed);
    }
    // Partition 3 (bank 0): the good pairs in order; pairs with a bad block are passed over.
    u32 w = S(3);
    for (u64 m = S(3); m <= u64(S(3)) + Len(3); m += 2) {
      if (!CheckInitialBad(u32(m), s) || !CheckInitialBad(u32(m + 1), s)) continue;
      m_map.EntrySet(s, w, u32(m));
      m_map.EntrySet(s, w + 1, u32(m + 1));
      w += 2;
    }
    if (w - S(3) < Len(3)) refused |= !SocketFailPost(s, PAIRS_SHORT);
    // Partitions 4 and 7: a bad block goes to the reserve block its entry names.
    for (u32 k : {4u, 7u})
      for (u64 m = S(k); m <= u64(S(k)) + Len(k); m += 2)
        for (u32 b = 0; b < m_dwTotBankNum; ++b)
          for (u32 q : {u32(m), u32(m + 1)}) {
            const u32 p0 = m_dwBankPhysStart[b];
            u32 phys = p0 + q;
            if (!CheckInitialBad(phys, s)) {
              const u8* c = ContextGet(s, b);
              const u32 used = m_ReserveUsed[s][b] < RESERVE_ENTRIES ? m_ReserveUsed[s][b] : RESERVE_ENTRIES;
              for (u32 i = 0; i < used; ++i)
                if (Le16Get(c + CXT_RESERVE + 2 * i) == (q & 0xFFFF)) {
                  phys = p0 + S(6) + i;
                  break;
                }
            }
            refused |= !Place(s, m_dwBankLogStart[b] + q, phys, failed);
          }
    // Partition 5: the first candidate whose status reads good holds the context.
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      u8* c = ContextGet(s, b);
      const u32 logical = m_dwBankLogStart[b] + S(5);
      u32 phys = m_map.EntryGet(s, logical);
      for (u32 a = 0; a < CANDIDATES; ++a)
        if (c[CXT_STATUS + a] == 0) {
          Le32Put(c + CXT_BLOCK_INDEX, (a + 3) & 3);
          phys = m_dwBankPhysStart[b] + S(5) + a;
          break;
        }
      refused |= !Place(s, logical, phys, failed);
    }
  }
  return refused ? 1 : 0;
}

// --- Jobs.

void BBMgr_SAMSUNG_Pocketmory::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  for (u32 b = 0; b < m_dwTotBankNum; ++b) {
    const bool status = block == m_dwBankLogStart[b] && page == STATUS_PAGE;
    const bool context = block == m_dwBankLogStart[b] + S(5) && page == 0;
    if (!status && !context) continue;
    mode = DATA_MODE_SCHEME;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* buf = m_pages.BufferGet(s);
      u8* spare = buf + m_mainarea_sz_bytes;
      const u8* c = ContextGet(s, b);
      if (status) {
        std::memset(buf, 0xFF, m_page_sz_bytes);
        std::memcpy(buf, c + CXT_STATUS, CANDIDATES);
      } else {
        std::memset(buf, 0x00, m_mainarea_sz_bytes);
        std::memset(spare, 0xFF, m_spare_sz_bytes);
        std::memcpy(buf, c, CONTEXT_BYTES);
      }
      MakeSpareData(buf, spare, status ? SPARE_STATUS : SPARE_CONTEXT);
      data[s] = buf;
    }
  }
  // An erased image page is left unprogrammed.
  if (mode == DATA_MODE_IMAGE && data[0] && std::memcmp(data[0], m_blank.Get(), m_page_sz_bytes) == 0)
    PageDataNone(data);
}

void BBMgr_SAMSUNG_Pocketmory::MakeSpareData(u8* page, u8* spare, u32 type) {
  if (m_spare_sz_bytes < sizeof SPARE_HEAD) return;
  std::memcpy(spare, SPARE_HEAD, sizeof SPARE_HEAD);
  // 2,048-byte pages: four sector parities from spare byte 16; 4,096-byte pages: eight from 24.
  u32 sectors = 0, first = 0;
  if (m_mainarea_sz_bytes == 2048 && m_spare_sz_bytes >= 64) {
    sectors = 4;
    first = 16;
  } else if (m_mainarea_sz_bytes == 4096 && m_spare_sz_bytes >= 104) {
    sectors = 8;
    first = 24;
  } else {
    return;
  }
  std::memset(spare + 4, 0xFF, first - 4);
  spare[SPARE_TYPE_BYTE] = type == SPARE_CONTEXT ? 0x00 : 0xFF;
  for (u32 i = 0; i < sectors; ++i) {
    enc_reg(512, page + 512 * i, spare + first + PARITY_STRIDE * i);
    spare[first + PARITY_STRIDE * i + ENC_REG_PARITY_BYTES] = 0x00;
  }
  // The spare's own parity: its bytes 4 .. tail - 1, padded with 0xFF to 512 bytes, then copied.
  const u32 tail = first + PARITY_STRIDE * sectors;
  u8* block = m_spare_block.Get();
  std::memset(block, 0xFF, 512);
  std::memcpy(block, spare + 4, tail - 4);
  enc_reg(512, block, spare + tail);
  spare[tail + ENC_REG_PARITY_BYTES] = 0x00;
  std::memcpy(spare + tail + PARITY_STRIDE, spare + tail, PARITY_STRIDE);
}

BBM_REGISTER_SCHEME(BBMgr_SAMSUNG_Pocketmory::Construct, 111, "Samsung PocketMory Filesystem",
                    "bbm/samsung/BBMgr_SAM_PocketMory.cpp")
