#include "BBMgr_BrevikMPF_V2.h"

#include <cstdio>

#include "ose.h"

BBMgr_BrevikMPF_V2::~BBMgr_BrevikMPF_V2() { dbgprintf("BBMgr_BrevikMPF_V2: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_BrevikMPF_V2)

void BBMgr_BrevikMPF_V2::Initialize() {
  BadBlockMgr::Initialize();
  if (!PartitionsRead(BBPartition::QMP_FORM) || !ValidPagesRead()) return;
  SelectionGaps();
  MapsTake(BBPartition::MAPS_FAIL);
  QmpMarkListBuild(MARK_LIST_ENTRIES, false, ErrMsgDataWidth);
}

bool BBMgr_BrevikMPF_V2::ValidPagesRead() {
  // The table refuses a partition in use after an unused one, so those in use are the first ones.
  m_part_count = m_parts.UsedNumGet();
  for (u32 n = FIRST_COUNTED; n < m_part_count; ++n) {
    char key[SETTING_NAME_CHARS];
    PartitionSettings::KeyFormat(key, sizeof key, BBPartition::QMP_FORM, n, "validpagecnt");
    if (!BBM_REQUIRED_SETTING(key, &m_part_valid_pages[n])) return false;
    // The count must end in the partition's last image block, or the pages it means are not the
    // ones left out.
    const Partition& p = m_parts[n];
    const u64 before = (u64(p.length) - 1) * m_pages_per_blk;
    const u32 valid = m_part_valid_pages[n];
    if (p.length != 0 && (valid < before || valid > before + m_pages_per_blk)) {
      char msg[SETTING_NAME_CHARS + 96];
      std::snprintf(msg, sizeof msg, "Invalid setting for \"%s\": %u pages do not end in the partition's last image block",
                    key, valid);
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
      return false;
    }
  }
  return true;
}

void BBMgr_BrevikMPF_V2::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  mode = DATA_MODE_IMAGE;
  for (u32 n = FIRST_COUNTED; n < m_part_count; ++n) {
    const Partition& p = m_parts[n];
    if (p.length == 0 || block != p.start + p.length - 1) continue;
    // The page numbered exactly V is still programmed.
    const u32 v = m_part_valid_pages[n] - (p.length - 1) * m_pages_per_blk;
    if (v < page && page < m_pages_per_blk) {
      PageDataNone(data);
      return;
    }
  }
  BBPartitionScheme::PageDataGet(block, page, mode, data, info);
}

BBM_REGISTER_SCHEME(BBMgr_BrevikMPF_V2::Construct, 221, "Brevik Multiple Partition V2 style",
                    "bbm/partition/BBMgr_BrevikMPF_V2.cpp")
