// The GBBM master: settings, checks, special blocks, replacements and translation. The pages and
// their placement are in BBMgr_GBBM_Pages.cpp.
#include "BBMgr_GBBM_Base.h"

#include <cstring>

#include "ose.h"

namespace {

using PS = PartitionSettings;

const char* const UNLOCKED_START = "Unlocked area: Start block";
const char* const OS_START = "OS: Start block";
const char* const OS_SIZE = "OS: Number of blocks";
const char* const LPCB_LOCATION = "LPCB location in image file";
const char* const BOOT_CODE = "BootCode SizeBlock";
const char* const NUM_OF_PART_ENTRY = "NumOfPartEntry";

// The partition keys: "Partition 1 ID" .. "Partition 31 Length", read in this order.
const PS::Field PARTITION_FIELDS[] = {
    {"ID", PS::ROLE_OTHER}, {"Attribute", PS::ROLE_OTHER}, {"Start", PS::ROLE_START}, {"Length", PS::ROLE_LENGTH}};
constexpr u32 FIELD_ID = 0;
constexpr u32 FIELD_ATTRIBUTE = 1;
const PS::Form PROBED_FORM = {"Partition ", 1, BBMgr_GBBM_Base::PARTITIONS_MAX, PARTITION_FIELDS, {}, {},
                              PS::UNIT_BLOCKS, PS::COUNT_PROBE};
// More than the page's 31 entries is refused before any partition key is read.
const PS::Form COUNTED_FORM = {"Partition ", 1, BBMgr_GBBM_Base::PARTITIONS_MAX, PARTITION_FIELDS, {}, {},
                               PS::UNIT_BLOCKS, PS::COUNT_KEY, NUM_OF_PART_ENTRY};

const char* const CHECK_TEXT[] = {
    "Image blks exceed device blks",                     // CHECK_IMAGE_SIZE
    "UBA area exceeds device size.",                     // CHECK_UBA_IN_DEVICE
    "RBA area exceeds device size.",                     // CHECK_RBA_IN_DEVICE
    "RBA area is not at the end of the device",          // CHECK_RBA_AT_END
    "UBA start block is in RBA area.",                   // CHECK_UBA_OUTSIDE_RBA
    "Start of second partition is below UBA start",      // CHECK_UNLOCKED_ABOVE_UBA
    "Start of second partition is below UBA start",      // CHECK_UNLOCKED_ABOVE_BOOT
    "Start of second partition overlaps with RBA area",  // CHECK_UNLOCKED_BELOW_RBA
    "bootloader block size overlaps with XSR area",      // CHECK_BOOT_BELOW_XSR
    "Image blks do not reach past the UBA start and the RBA area",  // CHECK_IMAGE_REACHES_RBA
    "RBA area is not at the end of the device",          // CHECK_RBA_ENDS_IMAGE
};
static_assert(sizeof CHECK_TEXT / sizeof CHECK_TEXT[0] == BBMgr_GBBM_Base::CHECK_RBA_ENDS_IMAGE + 1,
              "one message per check");

}  // namespace

const u8 BBMgr_GBBM_Base::GBBM2_BOTTOM[2] = {ROLE_UPCB1, ROLE_UPCB2};
const u8 BBMgr_GBBM_Base::GBBM2_TOP[1] = {ROLE_LPCB1};
const u8 BBMgr_GBBM_Base::V22_BOTTOM[4] = {ROLE_HEAD1, ROLE_HEAD2, ROLE_UPCB1, ROLE_UPCB2};
const u8 BBMgr_GBBM_Base::V22_TOP[2] = {ROLE_LPCB1, ROLE_LPCB2};
const u8 BBMgr_GBBM_Base::GBBM2_CHECKS[8] = {
    CHECK_IMAGE_SIZE,         CHECK_UBA_IN_DEVICE,      CHECK_RBA_IN_DEVICE,      CHECK_RBA_AT_END,
    CHECK_UBA_OUTSIDE_RBA,    CHECK_UNLOCKED_ABOVE_UBA, CHECK_UNLOCKED_BELOW_RBA, CHECK_IMAGE_REACHES_RBA,
};
const u8 BBMgr_GBBM_Base::V22_STEPS[6] = {STEP_RBA_START, STEP_RBA_SIZE, STEP_POST_RBA, STEP_UBA_START, STEP_POST_UBA,
                                         STEP_POST_UNLOCKED};

BBMgr_GBBM_Base::BBMgr_GBBM_Base(const Layout& layout, const char* class_name, BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_BusWidth(data_width),
      m_usRBAStartNo(0),
      m_usRBABlkAmount(0),
      m_usUBAStartNo(0),
      m_LogicalBlkAmount(0),
      m_UnlockedAreaStartBlk(0),
      m_LPCB_Location(0),
      m_dwBootLoaderBlks(0),
      m_SpecialBlk{},
      m_PageBufBytes(0),
      m_KindBuf{},
      m_BlankPageBuf(nullptr),
      m_WorkPageBuf(nullptr),
      m_EPIAId(0),
      m_EPIASize(0),
      m_EPIAInf{},
      m_dwDevicePartitionID{},
      m_dwDevicePartitionAttribute{},
      m_dwDevicePartitionStart{},
      m_dwDevicePartitionLength{},
      m_partition_num(0),
      m_layout(layout),
      m_class_name(class_name) {
  if (m_layout.ctor_line) dbgprintf("%s::ctor\n", m_class_name);
}

// The owners among the members give the heap buffers back after this; the work space stays the
// host's.
BBMgr_GBBM_Base::~BBMgr_GBBM_Base() { dbgprintf("%s: dtor\n", m_class_name); }

// --- Initialisation.

void BBMgr_GBBM_Base::Initialize() {
  if (m_layout.partition_lines) dbgprintf("OK1\n");
  PartitionsRead();
  if (m_layout.partition_lines) dbgprintf("OK1\n");

  if (!BBM_REQUIRED_SETTING(UNLOCKED_START, &m_UnlockedAreaStartBlk)) return;
  u32 rba_size = 0;
  if (!BBM_REQUIRED_SETTING(m_spec_func_RBA_size, &rba_size)) return;
  // The special blocks take their room in the RBA before any bad block does; a smaller RBA would
  // leave the lists a wrapped-around capacity.
  if (rba_size < SpecialsGet()) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "RBA area is smaller than the special blocks");
    return;
  }
  m_blk_bad_max = rba_size - SpecialsGet();
  BadBlockMgr::Initialize();
  BuffersTake();

  AreaSettingsRead();
  if (m_layout.epia) EpiaRead();
  AreaChecksRun();

  if (m_layout.n_without_uba)
    m_LogicalBlkAmount = m_img_blocks - m_usRBABlkAmount;
  else if (m_usRBAStartNo > m_usUBAStartNo)
    m_LogicalBlkAmount = m_img_blocks - m_usUBAStartNo - m_usRBABlkAmount;
  else
    m_LogicalBlkAmount = m_img_blocks - m_usUBAStartNo;
  BlocksSelect();
}

void BBMgr_GBBM_Base::PartitionsRead() {
  switch (m_layout.partitions) {
    case PARTS_NONE: return;
    case PARTS_COUNTED:
      if (!BBM_PARTITIONS_READ(m_parts, COUNTED_FORM)) return;
      break;
    default:
      if (!BBM_PARTITIONS_READ(m_parts, PROBED_FORM)) return;
      break;
  }
  const u32 read = m_parts.Count();
  for (u32 i = 0; i < read; ++i) {
    const PS::Partition& p = m_parts[i];
    m_dwDevicePartitionID[i] = p.other[FIELD_ID];
    m_dwDevicePartitionAttribute[i] = p.other[FIELD_ATTRIBUTE];
    m_dwDevicePartitionStart[i] = p.start;
    m_dwDevicePartitionLength[i] = p.length;
    if (m_layout.partition_lines)
      dbgprintf("m_Partition = %d, m_dwDevicePartitionID = %4X, m_dwDevicePartitionAttribute = %4X, "
                "m_dwDevicePartitionStart = %4X, m_dwDevicePartitionLength = %4X, \n",
                int(i), m_dwDevicePartitionID[i], m_dwDevicePartitionAttribute[i], m_dwDevicePartitionStart[i],
                m_dwDevicePartitionLength[i]);
  }
  m_parts.Release();
  if (m_layout.partitions == PARTS_COUNTED) {
    m_partition_num = read;
    return;
  }

  if (read < PARTITIONS_MAX) {
    EvtLogPrintf("Partition info number is %d \n", int(read));
    if (read > 0) {
      const u32 last = read - 1;
      EvtLogPrintf("Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, m_Length = %4X, \n", int(read),
                   m_dwDevicePartitionID[last], m_dwDevicePartitionAttribute[last], m_dwDevicePartitionStart[last],
                   m_dwDevicePartitionLength[last]);
    }
  }
  if (m_layout.partitions == PARTS_PROBED) {
    m_partition_num = read;
  } else {
    // The first partition normally starts at block 0 and is counted by the 1; one that does not
    // adds an entry beyond those read (a zero entry, the arrays start so), and the page holds 31.
    u32 num = 1;
    for (u32 i = 0; i < read; ++i)
      if (m_dwDevicePartitionStart[i] != 0) ++num;
    m_partition_num = num < PARTITIONS_MAX ? num : PARTITIONS_MAX;
  }
  dbgprintf("m_partition_num = %d\n", int(m_partition_num));
}

void BBMgr_GBBM_Base::BuffersTake() {
  m_PageBufBytes = (m_page_size + m_spare_sz) * m_dev_word_size;
  const u32 kind_buffers = (KINDS - 1) * MAX_SOCKET_NUM;  // the empty map is one page for all
  const u32 own = 3 + (m_layout.work_space ? 0 : kind_buffers);  // blank, empty map, work page
  u8* mem = static_cast<u8*>(m_pages.Take(m_flashapi_p, u64(own) * m_PageBufBytes,
                                          BB_ERROR(EXC_CONFIG, "No enough memory for the PCB page buffers")));
  if (!mem) return;
  m_large.BuffersTake(m_flashapi_p, m_PageBufBytes, BB_ERROR(EXC_CONFIG, "No enough memory for the PCB page buffers"));
  m_PartTable.Take(m_flashapi_p, PARTITIONS_MAX * 4, BB_ERROR(EXC_CONFIG, "No enough memory for the partition table"));
  std::memset(mem, 0xFF, size_t(own) * m_PageBufBytes);
  m_large.BuffersFill(0xFF);

  m_BlankPageBuf = mem;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) m_KindBuf[KIND_EMPTY_MAP][s] = mem + m_PageBufBytes;
  m_WorkPageBuf = mem + 2 * size_t(m_PageBufBytes);
  if (!m_layout.work_space) {
    u8* kinds = mem + 3 * size_t(m_PageBufBytes);
    for (u32 kind = 0; kind + 1 < KINDS; ++kind)
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
        m_KindBuf[kind][s] = kinds + (size_t(kind) * MAX_SOCKET_NUM + s) * m_PageBufBytes;
    return;
  }
  // The host work space holds buffer j of socket s at (4j + s) pages, j in this order.
  static const u8 WORK_SPACE_ORDER[] = {KIND_ULOCKPCH,   KIND_PARTI, KIND_UNLOCKED_MAP, KIND_LOCKED_MAP,
                                        KIND_LOCKPCHD,   KIND_EPIA,  KIND_ULOCKPCH2};
  const u32 bytes = u32(sizeof WORK_SPACE_ORDER) * MAX_SOCKET_NUM * m_PageBufBytes;
  u8* ws = BBWorkSpaceGet(m_flashapi_p, bytes, BB_ERROR(EXC_WORKSPACE, "Work space too small for the PCB page buffers"));
  if (!ws) return;
  std::memset(ws, 0xFF, bytes);
  for (u32 j = 0; j < sizeof WORK_SPACE_ORDER; ++j)
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      m_KindBuf[WORK_SPACE_ORDER[j]][s] = ws + (size_t(j) * MAX_SOCKET_NUM + s) * m_PageBufBytes;
}

void BBMgr_GBBM_Base::AreaSettingsRead() {
  // The steps that read a required key into a member (none: the value is not used).
  struct KeyStep {
    u8 step;
    const char* key;
    u32 BBMgr_GBBM_Base::*value;
  };
  const KeyStep KEYS[] = {
      {STEP_RBA_START, m_spec_func_RBA_start, &BBMgr_GBBM_Base::m_usRBAStartNo},
      {STEP_RBA_SIZE, m_spec_func_RBA_size, &BBMgr_GBBM_Base::m_usRBABlkAmount},
      {STEP_UBA_START, m_spec_func_UBA_start, &BBMgr_GBBM_Base::m_usUBAStartNo},
      {STEP_OS_START, OS_START, nullptr},
      {STEP_OS_SIZE, OS_SIZE, nullptr},
      {STEP_BOOT_CODE, BOOT_CODE, &BBMgr_GBBM_Base::m_dwBootLoaderBlks},
  };
  for (u32 i = 0; i < m_layout.area_steps.count; ++i) {
    const u8 step = m_layout.area_steps.items[i];
    bool read = false;
    for (const KeyStep& k : KEYS) {
      if (k.step != step) continue;
      u32 unused = 0;
      if (!BBM_REQUIRED_SETTING(k.key, k.value ? &(this->*k.value) : &unused)) return;
      read = true;
    }
    if (read) continue;
    switch (step) {
      case STEP_LPCB_LOCATION: {
        u32 location = 0;
        if (!BBM_REQUIRED_SETTING(LPCB_LOCATION, &location)) return;
        m_LPCB_Location = location == 1 ? 1 : 0;
        if (location == 0)
          EvtLogPrintf("m_LPCB_Location=0, Next block after UPCB#2");
        else if (location == 1)
          EvtLogPrintf("m_LPCB_Location=1, Last block of device image");
        else if (location == 2)
          EvtLogPrintf("m_LPCB_Location=2, Last block of device image (DLL handle)");
        else
          EvtLogPrintf("Error: m_LPCB_Location = %d is larger than 2", int(location));
        break;
      }
      case STEP_POST_RBA:
        EvtLogPrintf("m_usRBAStartNo=%d, m_usRBABlkAmount=%d", int(m_usRBAStartNo), int(m_usRBABlkAmount));
        break;
      case STEP_POST_RBA_BOOT:
        EvtLogPrintf("m_usRBAStartNo=%d, m_usRBABlkAmount=%d m_dwBootLoaderBlks = %d", int(m_usRBAStartNo),
                     int(m_usRBABlkAmount), int(m_dwBootLoaderBlks));
        break;
      case STEP_POST_UBA:
        EvtLogPrintf("m_usUBAStartNo=%d", int(m_usUBAStartNo));
        break;
      case STEP_POST_UNLOCKED:
        EvtLogPrintf("m_UnlockedAreaStartBlk=%d", int(m_UnlockedAreaStartBlk));
        break;
      default: break;
    }
  }
}

void BBMgr_GBBM_Base::EpiaRead() {
  if (!BBM_REQUIRED_SETTING("EPIAID", &m_EPIAId)) return;
  if (!BBM_REQUIRED_SETTING("EPIASize", &m_EPIASize)) return;
  std::memset(m_EPIAInf, 0xFF, sizeof m_EPIAInf);
  // Each text takes at most 252 bytes, nothing is read past the host's text, and the rest of its
  // field is 0x00 (so is the whole field of a text the host does not have).
  const char* const names[] = {"EPIAInf1", "EPIAInf2"};
  for (u32 i = 0; i < 2; ++i) {
    u8* field = m_EPIAInf + i * EPIA_TEXT_BYTES;
    std::memset(field, 0, EPIA_TEXT_BYTES);
    const char* text = nullptr;
    if (!m_flashapi_p->SFStringGet(names[i], &text) || !text) continue;
    size_t n = 0;
    while (n < EPIA_TEXT_BYTES && text[n]) ++n;
    std::memcpy(field, text, n);
  }
}

void BBMgr_GBBM_Base::AreaChecksRun() {
  const u64 rba_end = u64(m_usRBAStartNo) + m_usRBABlkAmount;
  for (u32 i = 0; i < m_layout.checks.count; ++i) {
    const u8 check = m_layout.checks.items[i];
    bool refused = false;
    switch (check) {
      case CHECK_IMAGE_SIZE: refused = m_img_blocks > m_dev_blocks; break;
      case CHECK_UBA_IN_DEVICE: refused = m_usUBAStartNo >= m_dev_blocks; break;
      case CHECK_RBA_IN_DEVICE: refused = rba_end > m_dev_blocks; break;
      case CHECK_RBA_AT_END: refused = rba_end != m_dev_blocks; break;
      case CHECK_UBA_OUTSIDE_RBA: refused = m_usRBAStartNo <= m_usUBAStartNo && m_usUBAStartNo <= rba_end; break;
      case CHECK_UNLOCKED_ABOVE_UBA: refused = m_UnlockedAreaStartBlk < m_usUBAStartNo; break;
      case CHECK_UNLOCKED_ABOVE_BOOT: refused = m_UnlockedAreaStartBlk < BOOT_AREA_BLOCKS; break;
      case CHECK_UNLOCKED_BELOW_RBA: refused = m_UnlockedAreaStartBlk >= m_usRBAStartNo; break;
      case CHECK_BOOT_BELOW_XSR: refused = m_dwBootLoaderBlks >= BOOT_AREA_BLOCKS; break;
      case CHECK_IMAGE_REACHES_RBA:
        refused = m_usRBAStartNo > m_usUBAStartNo && m_img_blocks < u64(m_usUBAStartNo) + m_usRBABlkAmount;
        break;
      case CHECK_RBA_ENDS_IMAGE: refused = u64(m_img_blocks) != rba_end; break;
    }
    if (refused) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, CHECK_TEXT[check]);
      return;
    }
  }
}

void BBMgr_GBBM_Base::BlocksSelect() {
  switch (m_layout.selection) {
    case SELECT_UNREAD:
    case SELECT_SPECIALS: {
      const u32 first = m_layout.selection == SELECT_UNREAD ? NumBlocksReadGet() : m_LogicalBlkAmount;
      for (u32 b = first; b < NumBlocksProgGet(); ++b) {
        m_flashapi_p->SectorSelSet(1, b, true);
        m_flashapi_p->SectorSelSet(0, b, true);
      }
      break;
    }
    case SELECT_BOOT:
      for (u32 b = m_dwBootLoaderBlks; b < BOOT_AREA_BLOCKS; ++b) m_flashapi_p->SectorSelSet(1, b, false);
      for (u32 b = m_usRBAStartNo; b < m_usRBAStartNo + SpecialsGet(); ++b) m_flashapi_p->SectorSelSet(1, b, true);
      for (u32 b = m_usRBAStartNo + SpecialsGet(); b < m_dev_blocks; ++b) m_flashapi_p->SectorSelSet(1, b, false);
      break;
  }
  m_flashapi_p->SectorSelUpdate();
}

// --- Power-up.

int BBMgr_GBBM_Base::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  return PCBBufferGenerate();
}

int BBMgr_GBBM_Base::CalculateReplacementBlks() {
  int result = 0;
  const u32 bottom = m_layout.bottom_roles.count;
  const u32 top = m_layout.top_roles.count;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_BadBlkCnt[s] > m_blk_bad_max) {
      EvtLogPrintf("Reserved block array too small, need:%d blocks on DUT%d \n", int(m_BadBlkCnt[s]), int(s + 1));
      if (!SocketFail(s)) result = 1;
      continue;
    }
    // The bottom front walks up from the RBA start, the top front down from the last block; each
    // gives its special blocks first, then the replacements of its area's bad blocks in list order.
    ReplaceRule up;
    up.start = m_usRBAStartNo;
    up.taken = bottom;
    ReplaceRule down;
    down.start = m_dev_blocks - 1;
    down.direction = SKIP_DOWN;
    down.taken = top;
    bool overflow = false;
    for (u32 i = 0; i < bottom + top; ++i) {
      const u32 block = i < bottom ? ReplacementWalk(s, i, up) : ReplacementWalk(s, i - bottom, down);
      m_SpecialBlk[RoleOf(i)][s] = block;
      overflow |= block == NO_BLOCK;
    }

    u32 locked = 0;
    const u32 locked_first = m_layout.boot_area ? BOOT_AREA_BLOCKS : 0;
    if (m_UnlockedAreaStartBlk > locked_first) {
      down.lower = locked_first;
      down.upper = m_UnlockedAreaStartBlk - 1;
      overflow |= !ReplacementsAssign(s, down, &locked);
    }
    u32 unlocked = 0;
    if (m_usRBAStartNo > m_UnlockedAreaStartBlk) {
      up.lower = m_UnlockedAreaStartBlk;
      up.upper = m_usRBAStartNo - 1;
      overflow |= !ReplacementsAssign(s, up, &unlocked);
    }
    ReplaceRule rba;
    rba.lower = m_usRBAStartNo;
    rba.in_place = true;
    ReplacementsAssign(s, rba);

    // The fronts must not meet: the highest block taken from the bottom lies below the lowest
    // taken from the top.
    if (!overflow) {
      const u32 highest = ReplacementWalk(s, bottom + unlocked - 1, up);
      const u32 lowest = ReplacementWalk(s, top + locked - 1, down);
      overflow = highest >= lowest;
    }
    if (overflow) {
      ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "RBA table overflow");
      return 1;
    }
    if (m_layout.replacement_line)
      dbgprintf(" m_first_UPCB_blk[%d] = %d m_first_LPCB_blk[%d] = %d\n", int(s), int(m_SpecialBlk[ROLE_UPCB1][s]),
                int(s), int(m_SpecialBlk[ROLE_LPCB1][s]));
  }
  return result;
}

// --- Jobs.

void BBMgr_GBBM_Base::BlockNumTranslate(u32 block, u32* phys) {
  if (block > NumBlocksProgGet()) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  if (block >= m_LogicalBlkAmount) {
    const u32 k = block - m_LogicalBlkAmount;
    if (k >= SpecialsGet()) {
      ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
      return;
    }
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = SpecialBlockGet(k, s);
    return;
  }
  if (m_layout.boot_area && block < BOOT_AREA_BLOCKS) {
    // The boot code takes the good blocks of the boot area in order; block 0 is never skipped.
    SkipRule boot;
    boot.start = 1;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = SkipBlockGet(s, block, boot);
    return;
  }
  u64 p = u64(block) + m_usUBAStartNo;
  if (m_usUBAStartNo <= m_usRBAStartNo && p >= m_usRBAStartNo) p += m_usRBABlkAmount;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (p >= m_dev_blocks) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "effective block number exceeds device size");
      return;
    }
    phys[s] = ReplacementGet(s, u32(p));
  }
}

u32 BBMgr_GBBM_Base::NumWordsProgPerPageGet(u32 block, u32 page) {
  return m_page_size + (m_prog_spare || block >= m_LogicalBlkAmount ? m_spare_sz : 0);
}

u32 BBMgr_GBBM_Base::NumWordsReadPerPageGet(u32 block, u32 page) {
  return m_page_size + (m_prog_spare == 1 ? m_spare_sz : 0);
}
