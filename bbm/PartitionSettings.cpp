// The partition settings reader: keys formatted per slot, values converted to blocks, the form's
// checks run in the form's order.
#include "PartitionSettings.h"

#include <cstdio>

#include "LM_Phapi.h"

namespace {

constexpr u32 NO_SLOT = 0xFFFFFFFFu;

// The standard texts of the checks, by CHECK_E.
const char* const CHECK_TEXT[] = {
    "Partition End Address exceeds device size.",   // CHECK_END_AT_DEVICE
    "Partition End Address exceeds device size.",   // CHECK_END_PAST_DEVICE
    "Partition Address exceeds device size.",       // CHECK_START_PAST_DEVICE
    "Partition Start Address is invalid value.",    // CHECK_START_INVALID
    "Partition Length is invalid value.",           // CHECK_START_LENGTH_INVALID
    "Partition in use after an unused one: ",       // CHECK_USED_AFTER_UNUSED, then the Start key
    "Partition Start address exceeds end address.", // CHECK_END_BELOW_START
    "Partition length exceeds partition size.",     // CHECK_LENGTH_ABOVE_SIZE
    "Partition overlap.",                           // CHECK_OVERLAP_END
    "Partition overlap.",                           // CHECK_OVERLAP_SIZE
};
static_assert(sizeof CHECK_TEXT / sizeof CHECK_TEXT[0] == PartitionSettings::CHECK_OVERLAP_SIZE + 1,
              "one text per check");

const PartitionSettings::Partition NOT_IN_USE = {
    PartitionSettings::UNUSED,
    PartitionSettings::UNUSED,
    PartitionSettings::UNUSED,
    PartitionSettings::UNUSED,
    {PartitionSettings::UNUSED, PartitionSettings::UNUSED, PartitionSettings::UNUSED}};

bool Refuse(u16 line, const char* file, const char* text) {
  ExcErrorMsg(EXC_CONFIG, line, file, text);
  return false;
}

bool HasRole(const PartitionSettings::Form& form, PartitionSettings::ROLE_E role) {
  for (u32 i = 0; i < form.fields.count; ++i)
    if (form.fields.items[i].role == role) return true;
  return false;
}

u32 BlocksDown(u32 value, u64 unit) { return u32(value / unit); }
u32 BlocksUp(u32 value, u64 unit) { return u32((u64(value) + unit - 1) / unit); }

}  // namespace

const PartitionSettings::Field PartitionSettings::QMP_FIELDS[3] = {
    {"Start", ROLE_START}, {"End", ROLE_END}, {"Length", ROLE_LENGTH}};
const PartitionSettings::Field PartitionSettings::QMP_ATTRIBUTE_FIELDS[4] = {
    {"Start", ROLE_START}, {"End", ROLE_END}, {"Length", ROLE_LENGTH}, {"Attribute", ROLE_OTHER}};
const PartitionSettings::Field PartitionSettings::ALG_MBBS_FIELDS[3] = {
    {"Start", ROLE_START, KEY_IN_USE}, {"Length", ROLE_LENGTH, KEY_IN_USE}, {"Size", ROLE_SIZE, KEY_IN_USE}};

// What the checks of slot n know of the slots before it, in slot order.
struct PartitionSettings::Walk {
  bool unused_seen = false;
  u32 last_used = NO_SLOT;
  void After(const Partition& p, u32 n) {
    if (p.start == UNUSED)
      unused_seen = true;
    else
      last_used = n;
  }
};

PartitionSettings::PartitionSettings() : m_count(0), m_slots_p(m_fixed), m_host_p(nullptr), m_flashapi_p(nullptr) {}

PartitionSettings::~PartitionSettings() { Release(); }

void PartitionSettings::Release() {
  if (m_host_p) m_flashapi_p->MemFree(m_host_p);
  m_host_p = nullptr;
  m_slots_p = m_fixed;
  m_count = 0;
}

const PartitionSettings::Partition& PartitionSettings::operator[](u32 n) const {
  if (n < m_count) return m_slots_p[n];
  ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: slot < partition count");
  return NOT_IN_USE;
}

u32 PartitionSettings::UsedNumGet() const {
  for (u32 n = m_count; n > 0; --n)
    if (m_slots_p[n - 1].start != UNUSED) return n;
  return 0;
}

void PartitionSettings::KeyFormat(char* key, u32 size, const Form& form, u32 slot, const char* field) {
  std::snprintf(key, size, "%s%u %s", form.prefix, form.first_number + slot, field);
}

bool PartitionSettings::CountGet(BadBlockMgr& scheme, const Form& form, u32* count, u16 line, const char* file) {
  if (!form.count_key) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: form.count_key != NULL");
    return false;
  }
  u32 value = 0;
  if (form.count_need == KEY_REQUIRED) {
    if (!scheme.SFValueGetPrivate(form.count_key, &value, line, file)) return false;
  } else {
    scheme.m_flashapi_p->SFValueGet(form.count_key, &value);
  }
  if (value == 0 && form.zero_count_message) return Refuse(line, file, form.zero_count_message);
  if (!CountFits(scheme, form, value, line, file)) return false;
  *count = value;
  return true;
}

bool PartitionSettings::CountFits(const BadBlockMgr& scheme, const Form& form, u32 count, u16 line,
                                  const char* file) {
  const u32 limit = form.slots ? form.slots : scheme.m_dev_blocks;
  if (count <= limit) return true;
  char msg[BadBlockMgr::SETTING_NAME_CHARS + 64];
  std::snprintf(msg, sizeof msg, "%s = %u exceeds the %u partitions supported.",
                form.count_key ? form.count_key : "Partition count", count, limit);
  return Refuse(line, file, msg);
}

bool PartitionSettings::Read(BadBlockMgr& scheme, const Form& form, u16 line, const char* file) {
  u32 count = form.slots;
  if (form.count == COUNT_KEY && !CountGet(scheme, form, &count, line, file)) return false;
  return Read(scheme, form, count, line, file);
}

bool PartitionSettings::Read(BadBlockMgr& scheme, const Form& form, u32 count, u16 line, const char* file) {
  Release();
  u32 others = 0;
  for (u32 i = 0; i < form.fields.count; ++i)
    if (form.fields.items[i].role == ROLE_OTHER) ++others;
  if (others > OTHER_FIELDS) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: other fields <= OTHER_FIELDS");
    return false;
  }
  if (!CountFits(scheme, form, count, line, file) || !Reserve(scheme, count, line, file)) return false;

  Walk walk;
  for (u32 n = 0; n < count; ++n) {
    bool ended = false;
    if (!SlotRead(scheme, form, n, ended, line, file)) return false;
    if (ended) break;
    if (!ChecksRun(scheme, form, form.read_checks, n, walk, line, file)) return false;
    walk.After(m_slots_p[n], n);
  }
  Walk table_walk;
  for (u32 n = 0; n < m_count; ++n) {
    if (!ChecksRun(scheme, form, form.table_checks, n, table_walk, line, file)) return false;
    table_walk.After(m_slots_p[n], n);
  }
  return true;
}

bool PartitionSettings::Reserve(BadBlockMgr& scheme, u32 count, u16 line, const char* file) {
  if (count <= FIXED_SLOTS) return true;
  const u64 bytes = u64(count) * sizeof(Partition);
  m_flashapi_p = scheme.m_flashapi_p;
  if (bytes <= 0xFFFFFFFFu) m_host_p = static_cast<Partition*>(m_flashapi_p->MemAlloc(u32(bytes)));
  if (!m_host_p) return Refuse(line, file, "Not enough memory for the partition table");
  m_slots_p = m_host_p;
  return true;
}

bool PartitionSettings::SlotRead(BadBlockMgr& scheme, const Form& form, u32 n, bool& ended, u16 line,
                                 const char* file) {
  Partition p = NOT_IN_USE;
  u32 other = 0;
  bool in_use = true;
  for (u32 i = 0; i < form.fields.count; ++i) {
    const Field& field = form.fields.items[i];
    char key[BadBlockMgr::SETTING_NAME_CHARS];
    KeyFormat(key, sizeof key, form, n, field.name);
    u32 value = field.preset;
    if (form.count == COUNT_PROBE) {
      if (!scheme.m_flashapi_p->SFValueGet(key, &value)) {
        ended = true;
        return true;
      }
    } else if (field.need == KEY_REQUIRED) {
      if (!scheme.SFValueGetPrivate(key, &value, line, file)) return false;
    } else if (!scheme.m_flashapi_p->SFValueGet(key, &value) && field.need == KEY_IN_USE) {
      in_use = false;
      break;
    }
    switch (field.role) {
      case ROLE_START: p.start = value; break;
      case ROLE_END: p.end = value; break;
      case ROLE_LENGTH: p.length = value; break;
      case ROLE_SIZE: p.size = value; break;
      case ROLE_OTHER: p.other[other++] = value; break;
    }
  }
  if (!in_use) p = NOT_IN_USE;

  if (in_use && form.unit != UNIT_BLOCKS) {
    const bool has_end = HasRole(form, ROLE_END);
    const u64 pages = scheme.m_pages_per_blk;
    const u64 unit = form.unit == UNIT_PAGES ? pages : pages * scheme.m_mainarea_sz_bytes;
    if (HasRole(form, ROLE_START)) p.start = BlocksDown(p.start, unit);
    if (has_end && form.unit == UNIT_PAGES) p.end = BlocksDown(p.end, unit);
    if (has_end && form.unit == UNIT_BYTES) {
      // A last byte before the end of block 0 leaves no whole block: the end lies before any start.
      const u64 blocks = (u64(p.end) + 1) / unit;
      if (blocks == 0) return Refuse(line, file, CHECK_TEXT[CHECK_END_BELOW_START]);
      p.end = u32(blocks - 1);
    }
    if (HasRole(form, ROLE_LENGTH)) p.length = BlocksUp(p.length, unit);
    if (HasRole(form, ROLE_SIZE)) p.size = BlocksUp(p.size, unit);
  }
  if (in_use && HasRole(form, ROLE_END) && !HasRole(form, ROLE_SIZE)) p.size = p.end - p.start + 1;
  if (in_use && HasRole(form, ROLE_SIZE) && !HasRole(form, ROLE_END)) {
    // A last block past 32 bits is no block: it stays beyond every device instead of wrapping
    // into one.
    const u64 last = u64(p.start) + p.size - 1;
    p.end = last < UNUSED ? u32(last) : UNUSED - 1;
  }

  m_slots_p[n] = p;
  m_count = n + 1;
  return true;
}

bool PartitionSettings::ChecksRun(const BadBlockMgr& scheme, const Form& form, const List<Check>& checks, u32 n,
                                  const Walk& walk, u16 line, const char* file) const {
  const Partition& p = m_slots_p[n];
  const u32 device = scheme.m_dev_blocks;
  for (u32 i = 0; i < checks.count; ++i) {
    const Check& c = checks.items[i];
    const bool used_scope = c.scope == SCOPE_USED;
    if (used_scope ? p.start == UNUSED : p.end == UNUSED) continue;
    const u32 before = used_scope ? walk.last_used : (n > 0 ? n - 1 : NO_SLOT);
    const bool compared = n >= c.from && before != NO_SLOT;
    const Partition& prev = compared ? m_slots_p[before] : NOT_IN_USE;
    bool refused = false;
    switch (c.check) {
      case CHECK_END_AT_DEVICE: refused = p.end >= device; break;
      case CHECK_END_PAST_DEVICE: refused = p.end > device; break;
      case CHECK_START_PAST_DEVICE: refused = p.start > device; break;
      case CHECK_START_INVALID: refused = p.start >= 0x80000000u || p.start > device; break;
      case CHECK_START_LENGTH_INVALID: {
        const u64 sum = u64(p.start) + p.length;
        refused = sum >= 0x80000000u || sum > device;
        break;
      }
      case CHECK_USED_AFTER_UNUSED: refused = walk.unused_seen; break;
      case CHECK_END_BELOW_START: refused = p.end < p.start; break;
      case CHECK_LENGTH_ABOVE_SIZE: refused = p.length > p.size; break;
      case CHECK_OVERLAP_END: refused = compared && p.start <= prev.end; break;
      case CHECK_OVERLAP_SIZE: refused = compared && u64(prev.start) + prev.size > p.start; break;
    }
    if (!refused) continue;
    if (c.message) return Refuse(line, file, c.message);
    if (c.check != CHECK_USED_AFTER_UNUSED) return Refuse(line, file, CHECK_TEXT[c.check]);
    const char* start = form.fields.count ? form.fields.items[0].name : "";
    for (u32 f = 0; f < form.fields.count; ++f)
      if (form.fields.items[f].role == ROLE_START) start = form.fields.items[f].name;
    char key[BadBlockMgr::SETTING_NAME_CHARS];
    KeyFormat(key, sizeof key, form, n, start);
    char msg[BadBlockMgr::SETTING_NAME_CHARS + 48];
    std::snprintf(msg, sizeof msg, "%s%s", CHECK_TEXT[CHECK_USED_AFTER_UNUSED], key);
    return Refuse(line, file, msg);
  }
  return true;
}
