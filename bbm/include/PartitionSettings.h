// Operator partition tables read from the settings: one reader for every key form the partition
// schemes use, described as data.
//
// A form says how the keys are named ("QMP Partition 3 Start": a prefix, the slot's number, a
// blank and the field's name; slot 0 is numbered 1 or 0), how many slots there are (a fixed
// number, a count setting such as "SMP Partition Number", or as many as are given in full), the
// fields of a slot with their roles and whether each key is required, the unit of the values
// (blocks, pages, main-area bytes) and the checks the scheme makes, with its own messages, in its
// own order. Reading ends at the first refusal, with error 553 at the scheme's line and file,
// before the scheme has selected or mapped anything; the reader itself reads and checks only.
//
// The table keeps its slots in the object when they are few (the scheme lives in the algorithm's
// scratch memory) and in host memory when a count setting asks for more; the owner's destructor,
// or the next reading, gives that memory back.
#ifndef PARTITIONSETTINGS_H
#define PARTITIONSETTINGS_H

#include <cstddef>

#include "BadBlockMgr.h"
#include "basetypes.h"

class PartitionSettings {
 public:
  // Start = UNUSED marks a slot not in use; a slot whose in-use keys are not all given reads as
  // UNUSED in every value.
  static constexpr u32 UNUSED = 0xFFFFFFFFu;
  static constexpr u32 FIXED_SLOTS = 28;  // slots held in the object; more come from host memory
  static constexpr u32 OTHER_FIELDS = 3;  // fields stored as given (Attribute, ID, flags)

  // What a field holds. Start and End are block numbers, End inclusive; Length is the blocks of
  // image data from Start on; Size the blocks from Start to End. A form with End and no Size
  // gets Size = End - Start + 1 (32-bit arithmetic, as the schemes compute it, for slots in use
  // or not), one with Size and no End gets End = Start + Size - 1, or 0xFFFFFFFE, beyond every
  // device, when that passes 32 bits.
  enum ROLE_E { ROLE_START, ROLE_END, ROLE_LENGTH, ROLE_SIZE, ROLE_OTHER };

  enum NEED_E {
    KEY_REQUIRED,  // absent: error 553 "Missing parameter: <key>"
    KEY_OPTIONAL,  // absent: the field's preset
    KEY_IN_USE,    // absent: the slot is not in use, and its later keys are not read
  };

  // The unit of the values; Start and End round down to their block, Length and Size up to
  // whole blocks. In bytes (of main area), End names the slot's last byte: its block is
  // (End + 1) / block bytes - 1, and an End before the last byte of block 0, which names no
  // block, is refused as an end before the start.
  enum UNIT_E { UNIT_BLOCKS, UNIT_PAGES, UNIT_BYTES };

  enum COUNT_E {
    COUNT_FIXED,  // `slots` slots
    COUNT_KEY,    // the value of `count_key`, at most `slots`
    COUNT_PROBE,  // slots in order until the first one with an absent key, at most `slots`
  };

  // A check of one slot against the device (N blocks) or the slot before. Comparisons are
  // unsigned unless said.
  enum CHECK_E {
    CHECK_END_AT_DEVICE,         // End >= N
    CHECK_END_PAST_DEVICE,       // End > N
    CHECK_START_PAST_DEVICE,     // Start > N
    CHECK_START_INVALID,         // Start negative as a signed number, or > N
    CHECK_START_LENGTH_INVALID,  // Start + Length negative as a signed number, or > N (no wrap)
    CHECK_USED_AFTER_UNUSED,     // a slot in use after one that is not
    CHECK_END_BELOW_START,       // End < Start
    CHECK_LENGTH_ABOVE_SIZE,     // Length > Size
    CHECK_OVERLAP_END,           // Start <= End of the slot before
    CHECK_OVERLAP_SIZE,          // Start < Start + Size of the slot before (no wrap)
  };

  // The slots a check looks at. SCOPE_USED: slots in use (Start != UNUSED); the slot before is the
  // nearest earlier one in use. SCOPE_END_GIVEN: slots whose End is not UNUSED, in use or not; the
  // slot before is the previous slot, whatever it holds.
  enum SCOPE_E { SCOPE_USED, SCOPE_END_GIVEN };

  struct Field {
    const char* name;  // "Start", "Length", "Attribute", ...
    ROLE_E role;
    NEED_E need = KEY_REQUIRED;
    u32 preset = UNUSED;  // for KEY_OPTIONAL, in the form's unit
  };

  struct Check {
    CHECK_E check;
    SCOPE_E scope = SCOPE_USED;
    const char* message = nullptr;  // null: the standard text of the check
    u32 from = 1;                   // overlap checks: the first slot index compared with the one before
  };

  // A constant array and its length, as a form holds its fields and checks.
  template <class T>
  struct List {
    const T* items;
    u32 count;
    constexpr List() : items(nullptr), count(0) {}
    template <std::size_t N>
    constexpr List(const T (&array)[N]) : items(array), count(u32(N)) {}
  };

  struct Form {
    const char* prefix;  // "QMP Partition ": the slot's number follows
    u32 first_number;    // the number of slot 0 in the keys
    u32 slots;           // the fixed count, or the most the count may be (0: the device's blocks)
    List<Field> fields;  // read in this order
    List<Check> read_checks = {};   // each slot's, run as soon as its keys are read
    List<Check> table_checks = {};  // run slot by slot after every slot is read
    UNIT_E unit = UNIT_BLOCKS;
    COUNT_E count = COUNT_FIXED;
    const char* count_key = nullptr;
    NEED_E count_need = KEY_REQUIRED;       // KEY_OPTIONAL: an absent count is 0
    const char* zero_count_message = nullptr;  // a count of 0 is refused with it; null: accepted
  };

  // One slot in blocks. Values the form does not give read as UNUSED.
  struct Partition {
    u32 start;
    u32 end;
    u32 length;
    u32 size;
    u32 other[OTHER_FIELDS];  // the ROLE_OTHER fields in form order
  };

  // The field lists the families share.
  static const Field QMP_FIELDS[3];            // Start, End, Length; required
  static const Field QMP_ATTRIBUTE_FIELDS[4];  // Start, End, Length, Attribute; required
  static const Field ALG_MBBS_FIELDS[3];       // Start, Length, Size; the slot in use only with all three

  PartitionSettings();
  ~PartitionSettings();
  PartitionSettings(const PartitionSettings&) = delete;
  PartitionSettings& operator=(const PartitionSettings&) = delete;

  // Reads and checks the table of `form` for `scheme`; errors carry `line` and `file`. False when
  // an error was raised; the table then holds the slots read before it.
  bool Read(BadBlockMgr& scheme, const Form& form, u16 line, const char* file);
  // The same with the slot count the scheme read itself (CountGet), checked against `form.slots`.
  bool Read(BadBlockMgr& scheme, const Form& form, u32 count, u16 line, const char* file);
  // The value of the form's count key with its checks (missing, 0, above the slots).
  static bool CountGet(BadBlockMgr& scheme, const Form& form, u32* count, u16 line, const char* file);
  // The name of `field`'s key for slot `slot` ("QMP Partition 5 validpagecnt").
  static void KeyFormat(char* key, u32 size, const Form& form, u32 slot, const char* field);

  u32 Count() const { return m_count; }
  // Slot n (below Count(); otherwise error 32 and a slot not in use).
  const Partition& operator[](u32 n) const;
  bool IsPartitionUsed(u32 n) const { return n < m_count && m_slots_p[n].start != UNUSED; }
  // 1 + the index of the last slot in use; 0 when none is.
  u32 UsedNumGet() const;
  // Gives back host memory; the table is empty.
  void Release();

 private:
  struct Walk;
  static bool CountFits(const BadBlockMgr& scheme, const Form& form, u32 count, u16 line, const char* file);
  bool Reserve(BadBlockMgr& scheme, u32 count, u16 line, const char* file);
  bool SlotRead(BadBlockMgr& scheme, const Form& form, u32 n, bool& ended, u16 line, const char* file);
  bool ChecksRun(const BadBlockMgr& scheme, const Form& form, const List<Check>& checks, u32 n, const Walk& walk,
                 u16 line, const char* file) const;

  u32 m_count;
  Partition* m_slots_p;  // m_fixed or m_host_p
  Partition* m_host_p;
  FlashProgAPI* m_flashapi_p;  // the host m_host_p came from
  Partition m_fixed[FIXED_SLOTS];
};

// The reader called from a scheme's member, with the scheme's line and file in its errors, as
// BBM_REQUIRED_SETTING gives them.
#define BBM_PARTITIONS_READ(table, form) (table).Read(*this, (form), __LINE__, LM_SRC_FILE)
#define BBM_PARTITIONS_READ_COUNT(table, form, count) (table).Read(*this, (form), (count), __LINE__, LM_SRC_FILE)
#define BBM_PARTITION_COUNT_GET(form, count_p) PartitionSettings::CountGet(*this, (form), (count_p), __LINE__, LM_SRC_FILE)

#endif
