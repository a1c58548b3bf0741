// The partition settings reader over the key forms of the partition schemes: slot numbering and
// counts, units and their rounding, required, optional and in-use keys, each check with its code
// and message in the scheme's order, and the table's memory.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "PartitionSettings.h"
#include "SchemeFixture.h"

namespace {

using PS = PartitionSettings;
constexpr u32 U = PS::UNUSED;

// A partition scheme reduced to its settings: it reads its form, then selects the first block of
// every slot in use, as the schemes select after reading.
class PartitionScheme : public BadBlockMgr {
 public:
  PartitionScheme(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return SchemeConstruct<PartitionScheme>(p); }
  void BlockNumTranslate(u32 block, u32* phys) override {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = block;
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  void Initialize() override {
    BadBlockMgr::Initialize();
    bool read = false;
    read_line = __LINE__, read = BBM_PARTITIONS_READ(parts, *form);
    if (!read) return;
    for (u32 n = 0; n < parts.Count(); ++n)
      if (parts.IsPartitionUsed(n)) m_flashapi_p->SectorSelSet(1, parts[n].start, true);
    m_flashapi_p->SectorSelUpdate();
  }

  const PS::Form* form = nullptr;
  PS parts;
  int read_line = 0;
};

// --- The forms of the families, as they state them.

const PS::Check QMP_END[] = {{PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN}};
// 16 slots from 1, the device check on every slot whose End is given.
const PS::Form QMP = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, QMP_END};
const PS::Form IMP = {"IMP Partition ", 1, 16, PS::QMP_FIELDS, QMP_END};
// QMP with its invariants refused.
const PS::Check QMP_CHECKED_END[] = {{PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN},
                                     {PS::CHECK_USED_AFTER_UNUSED},
                                     {PS::CHECK_END_BELOW_START},
                                     {PS::CHECK_LENGTH_ABOVE_SIZE},
                                     {PS::CHECK_OVERLAP_END}};
const PS::Form QMP_CHECKED = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, QMP_CHECKED_END};
// Four checks in order, keyed on End.
const PS::Check IECC_END[] = {{PS::CHECK_END_AT_DEVICE, PS::SCOPE_END_GIVEN},
                              {PS::CHECK_END_BELOW_START, PS::SCOPE_END_GIVEN},
                              {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_END_GIVEN},
                              {PS::CHECK_OVERLAP_END, PS::SCOPE_END_GIVEN}};
const PS::Form IECC = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, IECC_END};
// The End check of all 16 slots, then Start and Start + Length of each slot in use.
const PS::Check GENERIC_START[] = {{PS::CHECK_START_INVALID}, {PS::CHECK_START_LENGTH_INVALID}};
const PS::Form GENERIC = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, QMP_END, GENERIC_START};
// End above the device, four keys a slot.
const PS::Check TQ_END[] = {{PS::CHECK_END_PAST_DEVICE, PS::SCOPE_END_GIVEN}};
const PS::Form TQ = {"QMP Partition ", 1, 16, PS::QMP_ATTRIBUTE_FIELDS, TQ_END, GENERIC_START};
// Pages and main-area bytes, counted by "SMP Partition Number"; no slot is exempt from the End check.
const PS::Check SMP_END[] = {{PS::CHECK_END_AT_DEVICE}};
const PS::Form SMP_PAGES = {"SMP Partition ", 1, 28, PS::QMP_FIELDS, SMP_END, {},
                            PS::UNIT_PAGES, PS::COUNT_KEY, "SMP Partition Number"};
const PS::Form SMP_BYTES = {"SMP Partition ", 1, 16, PS::QMP_FIELDS, SMP_END, {},
                            PS::UNIT_BYTES, PS::COUNT_KEY, "SMP Partition Number"};
// From 0, as many slots as "QMP Max Partitions" (none refused).
const PS::Form QMP_V21 = {"QMP Partition ", 0, 0, PS::QMP_FIELDS, QMP_END, {},
                          PS::UNIT_BLOCKS, PS::COUNT_KEY, "QMP Max Partitions", PS::KEY_REQUIRED,
                          "Image Error: Number of Partitions set to 0."};
// From 0, a slot in use only with all three keys; overlap compared from slot 2.
const PS::Check MBBS_CHECKS[] = {{PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_USED, "Partition size too small for data."},
                                 {PS::CHECK_OVERLAP_SIZE, PS::SCOPE_END_GIVEN, nullptr, 2}};
const PS::Form MBBS = {"ALG_MBBS: Partition ", 0, 16, PS::ALG_MBBS_FIELDS, MBBS_CHECKS};
// The same with the last block Start + Size - 1 inside the device.
const PS::Check MBBS_END[] = {{PS::CHECK_END_AT_DEVICE}};
const PS::Form MBBS_CHECKED = {"ALG_MBBS: Partition ", 0, 16, PS::ALG_MBBS_FIELDS, MBBS_END, MBBS_CHECKS};
// Up to 31 slots, as many as are given in full.
const PS::Field PROBED_FIELDS[] = {
    {"ID", PS::ROLE_OTHER}, {"Attribute", PS::ROLE_OTHER}, {"Start", PS::ROLE_START}, {"Length", PS::ROLE_LENGTH}};
const PS::Form PROBED = {"Partition ", 1, 31, PROBED_FIELDS, {}, {}, PS::UNIT_BLOCKS, PS::COUNT_PROBE};
// Optional keys with presets.
const PS::Field PRESET_FIELDS[] = {{"Start", PS::ROLE_START, PS::KEY_OPTIONAL, U},
                                   {"End", PS::ROLE_END, PS::KEY_OPTIONAL, U},
                                   {"Length", PS::ROLE_LENGTH, PS::KEY_OPTIONAL, 0}};
const PS::Form PRESET = {"QMP Partition ", 1, 16, PRESET_FIELDS, QMP_END};
// Start and Size with flags; the Start checked against the device.
const PS::Field MTK_FIELDS[] = {
    {"Start", PS::ROLE_START}, {"Size", PS::ROLE_SIZE}, {"CodeFlag", PS::ROLE_OTHER}, {"MFlag", PS::ROLE_OTHER}};
const PS::Check MTK_START[] = {{PS::CHECK_START_PAST_DEVICE}};
const PS::Form MTK = {"MTK Partition ", 1, 16, MTK_FIELDS, MTK_START};
const PS::Form MTK_COUNTED = {"MTK Partition ", 0, 16, MTK_FIELDS, MTK_START, {}, PS::UNIT_BLOCKS,
                              PS::COUNT_KEY, "Max Partitions", PS::KEY_OPTIONAL,
                              "Image Error: Number of Partitions set to 0."};

struct Setting {
  std::string key;
  u32 value;
};

// The keys of partition `number` (as the key names it) in field order.
std::vector<Setting> Slot(const char* prefix, u32 number, std::vector<std::pair<const char*, u32>> fields) {
  std::vector<Setting> keys;
  for (const auto& f : fields) keys.push_back({prefix + std::to_string(number) + " " + f.first, f.second});
  return keys;
}
std::vector<Setting> Qmp(u32 number, u32 start, u32 end, u32 length, const char* prefix = "QMP Partition ") {
  return Slot(prefix, number, {{"Start", start}, {"End", end}, {"Length", length}});
}
std::vector<Setting> Join(std::vector<std::vector<Setting>> parts) {
  std::vector<Setting> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

PS::Partition Entry(u32 start, u32 end, u32 length, u32 size, u32 o0 = U, u32 o1 = U) {
  return {start, end, length, size, {o0, o1, U}};
}

class PartitionSettingsTest : public SchemeTest {
 protected:
  PartitionScheme* Make(const PS::Form& form, const std::vector<Setting>& settings, bool fill_unused) {
    scheme = PartitionScheme::Construct(&params);
    auto* p = static_cast<PartitionScheme*>(scheme);
    p->form = &form;
    if (fill_unused)
      for (u32 n = 0; n < form.slots; ++n)
        for (u32 f = 0; f < form.fields.count; ++f)
          fw.SetValue(std::string(form.prefix) + std::to_string(form.first_number + n) + " " +
                          form.fields.items[f].name,
                      U);
    for (const Setting& s : settings) fw.SetValue(s.key, s.value);
    return p;
  }
};

}  // namespace

bool operator==(const PS::Partition& a, const PS::Partition& b) {
  return a.start == b.start && a.end == b.end && a.length == b.length && a.size == b.size &&
         a.other[0] == b.other[0] && a.other[1] == b.other[1] && a.other[2] == b.other[2];
}
std::ostream& operator<<(std::ostream& os, const PS::Partition& p) {
  return os << "{start " << p.start << ", end " << p.end << ", length " << p.length << ", size " << p.size
            << ", other " << p.other[0] << " " << p.other[1] << " " << p.other[2] << "}";
}

namespace {

// --- Tables that read: slot numbering, counts, the fields and what is derived from them.

struct ReadRow {
  const char* case_name;
  const PS::Form* form;
  bool fill_unused;  // every key of every slot 0xFFFFFFFF first
  std::vector<Setting> settings;
  u32 count;
  u32 used_num;
  std::vector<std::pair<u32, PS::Partition>> slots;  // index, entry
};

void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.case_name; }

class PartitionReads : public PartitionSettingsTest, public ::testing::WithParamInterface<ReadRow> {};

TEST_P(PartitionReads, TableHoldsTheSlotsInBlocks) {
  const ReadRow& row = GetParam();
  PartitionScheme* p = Make(*row.form, row.settings, row.fill_unused);
  p->Initialize();
  ASSERT_EQ(p->parts.Count(), row.count);
  EXPECT_EQ(p->parts.UsedNumGet(), row.used_num);
  for (const auto& slot : row.slots) {
    EXPECT_EQ(p->parts[slot.first], slot.second) << "slot " << slot.first;
    EXPECT_EQ(p->parts.IsPartitionUsed(slot.first), slot.second.start != U) << "slot " << slot.first;
  }
  u32 used = 0;
  for (u32 n = 0; n < row.count; ++n) used += p->parts.IsPartitionUsed(n);
  EXPECT_EQ(fw.sel_set_calls.size(), used) << "the scheme selects after a reading that passed";
  EXPECT_EQ(fw.sel_update_calls, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PartitionReads,
    ::testing::Values(
        // Two partitions and 14 unused slots (size End - Start + 1 wraps to 1).
        ReadRow{"QmpFromOne", &QMP, true, Join({Qmp(1, 0, 99, 90), Qmp(2, 100, 4095, 3900)}), 16, 2,
                {{0, Entry(0, 99, 90, 100)}, {1, Entry(100, 4095, 3900, 3996)}, {2, Entry(U, U, U, 1)},
                 {15, Entry(U, U, U, 1)}}},
        // Slot 16 is the last; a hole before it is the scheme's to refuse or not.
        ReadRow{"ImpSixteenthSlot", &IMP, true,
                Join({Qmp(1, 0, 99, 90, "IMP Partition "), Qmp(16, 4000, 4095, 10, "IMP Partition ")}), 16, 16,
                {{0, Entry(0, 99, 90, 100)}, {15, Entry(4000, 4095, 10, 96)}}},
        // From 0 with a count: the keys of slot 2 are never read (its End would be refused).
        ReadRow{"QmpV21FromZero", &QMP_V21, false,
                Join({{{"QMP Max Partitions", 2}}, Qmp(0, 0, 99, 90), Qmp(1, 100, 199, 100), Qmp(2, 0, 99999, 1)}), 2,
                2, {{0, Entry(0, 99, 90, 100)}, {1, Entry(100, 199, 100, 100)}}},
        // End = device blocks passes the "above the device" form; the Attribute is kept.
        ReadRow{"QmpAttributeEndAbove", &TQ, true,
                Slot("QMP Partition ", 1, {{"Start", 0}, {"End", 4096}, {"Length", 4000}, {"Attribute", 7}}), 16, 1,
                {{0, Entry(0, 4096, 4000, 4097, 7)}}},
        // Start = device blocks with Length 0 passes the Start checks.
        ReadRow{"GenericStartAtDevice", &GENERIC, true, Qmp(1, 4096, U, 0), 16, 1, {{0, Entry(4096, U, 0, 0xFFFFF000u)}}},
        // In use only with all three keys; slot 1 may overlap slot 0; End = Start + Size - 1.
        ReadRow{"AlgMbbs", &MBBS, false,
                Join({Slot("ALG_MBBS: Partition ", 0, {{"Start", 0}, {"Length", 10}, {"Size", 12}}),
                      Slot("ALG_MBBS: Partition ", 1, {{"Start", 6}, {"Length", 2}, {"Size", 4}}),
                      Slot("ALG_MBBS: Partition ", 2, {{"Start", 20}, {"Length", 4}})}),
                16, 2, {{0, Entry(0, 11, 10, 12)}, {1, Entry(6, 9, 2, 4)}, {2, Entry(U, U, U, U)}}},
        // As many slots as are given in full: partition 4 has its ID only.
        ReadRow{"ProbedUntilAKeyIsMissing", &PROBED, false,
                Join({Slot("Partition ", 1, {{"ID", 1}, {"Attribute", 0x10}, {"Start", 0}, {"Length", 100}}),
                      Slot("Partition ", 2, {{"ID", 2}, {"Attribute", 0x11}, {"Start", 100}, {"Length", 200}}),
                      Slot("Partition ", 3, {{"ID", 3}, {"Attribute", 0x12}, {"Start", 300}, {"Length", 50}}),
                      Slot("Partition ", 4, {{"ID", 4}})}),
                3, 3, {{0, Entry(0, U, 100, U, 1, 0x10)}, {2, Entry(300, U, 50, U, 3, 0x12)}}},
        // Absent optional keys take their presets.
        ReadRow{"OptionalPresets", &PRESET, false,
                Slot("QMP Partition ", 1, {{"Start", 5}, {"End", 9}}), 16, 1,
                {{0, Entry(5, 9, 0, 5)}, {1, Entry(U, U, 0, 1)}}},
        // Start and Size: End derived; flags kept in order.
        ReadRow{"StartAndSize", &MTK, true,
                Slot("MTK Partition ", 1, {{"Start", 2}, {"Size", 10}, {"CodeFlag", 1}, {"MFlag", 0}}), 16, 1,
                {{0, Entry(2, 11, U, 10, 1, 0)}}}),
    [](const ::testing::TestParamInfo<ReadRow>& info) { return std::string(info.param.case_name); });

// --- Units and rounding: one slot of SMP in pages or main-area bytes (131,072 a block).

struct UnitRow {
  const char* case_name;
  const PS::Form* form;
  u32 start, end, length;
  PS::Partition entry;  // when message is null
  const char* message;
};

void PrintTo(const UnitRow& row, std::ostream* os) { *os << row.case_name; }

class PartitionUnits : public PartitionSettingsTest, public ::testing::WithParamInterface<UnitRow> {};

TEST_P(PartitionUnits, StartAndEndRoundDownLengthRoundsUp) {
  const UnitRow& row = GetParam();
  PartitionScheme* p = Make(*row.form,
                            Join({{{"SMP Partition Number", 1}}, Qmp(1, row.start, row.end, row.length, "SMP Partition ")}),
                            false);
  if (row.message) {
    const sim::FirmwareError e = ErrorOf([&] { p->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, row.message);
    EXPECT_TRUE(fw.sel_set_calls.empty());
    return;
  }
  p->Initialize();
  ASSERT_EQ(p->parts.Count(), 1u);
  EXPECT_EQ(p->parts[0], row.entry);
}

const char* const END_TEXT = "Partition End Address exceeds device size.";

INSTANTIATE_TEST_SUITE_P(
    Rows, PartitionUnits,
    ::testing::Values(
        UnitRow{"PagesReserveOfOne", &SMP_PAGES, 0, 191, 65, Entry(0, 2, 2, 3), nullptr},
        UnitRow{"PagesLength64IsOneBlock", &SMP_PAGES, 64, 127, 64, Entry(1, 1, 1, 1), nullptr},
        UnitRow{"PagesInsideABlockRoundDown", &SMP_PAGES, 191, 200, 1, Entry(2, 3, 1, 2), nullptr},
        UnitRow{"PagesLastBlockAccepted", &SMP_PAGES, 0, 262143, 1, Entry(0, 4095, 1, 4096), nullptr},
        UnitRow{"PagesEndBeyondDevice", &SMP_PAGES, 0, 262144, 1, {}, END_TEXT},
        UnitRow{"PagesEndUnusedMarkIsNotExempt", &SMP_PAGES, 0, U, 1, {}, END_TEXT},
        UnitRow{"BytesWholeBlocks", &SMP_BYTES, 131072, 393215, 131073, Entry(1, 2, 2, 2), nullptr},
        UnitRow{"BytesPartialLastBlockLeftOut", &SMP_BYTES, 131071, 393214, 1, Entry(0, 1, 1, 2), nullptr},
        UnitRow{"BytesDeviceEnd", &SMP_BYTES, 0, 536870911, 536870912, Entry(0, 4095, 4096, 4096), nullptr},
        UnitRow{"BytesEndBeyondDevice", &SMP_BYTES, 0, 536870912 + 131071, 1, {}, END_TEXT},
        UnitRow{"BytesEndUnusedMarkBeyondDevice", &SMP_BYTES, 0, U, 1, {}, END_TEXT},
        UnitRow{"BytesEndBeforeFirstBlockEnd", &SMP_BYTES, 0, 100, 1, {},
                "Partition Start address exceeds end address."}),
    [](const ::testing::TestParamInfo<UnitRow>& info) { return std::string(info.param.case_name); });

// --- Refusals: error 553 with the scheme's text at the scheme's line, before any selection.

struct RefusalRow {
  const char* case_name;
  const PS::Form* form;
  bool fill_unused;
  std::vector<Setting> settings;
  std::vector<std::string> cleared;
  const char* message;
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.case_name; }

class PartitionRefusals : public PartitionSettingsTest, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(PartitionRefusals, RefusedBeforeAnySelection) {
  const RefusalRow& row = GetParam();
  PartitionScheme* p = Make(*row.form, row.settings, row.fill_unused);
  for (const std::string& key : row.cleared) fw.ClearSetting(key);
  const sim::FirmwareError e = ErrorOf([&] { p->Initialize(); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, row.message);
  EXPECT_EQ(e.file, "partition_settings_test.cpp");
  EXPECT_EQ(e.line, u16(p->read_line));
  EXPECT_TRUE(fw.sel_set_calls.empty());
  EXPECT_EQ(fw.sel_update_calls, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PartitionRefusals,
    ::testing::Values(
        RefusalRow{"QmpLastKeyMissing", &QMP, true, {}, {"QMP Partition 16 Length"},
                   "Missing parameter: QMP Partition 16 Length"},
        RefusalRow{"QmpEndAtDevice", &QMP, true, Qmp(1, 0, 4096, 10), {}, END_TEXT},
        RefusalRow{"QmpUnusedSlotEndChecked", &QMP, true, Qmp(5, U, 5000, U), {}, END_TEXT},
        RefusalRow{"EndAboveDevice", &TQ, true, Qmp(1, 0, 4097, 10), {}, END_TEXT},
        RefusalRow{"SmpNumberMissing", &SMP_PAGES, false, {}, {}, "Missing parameter: SMP Partition Number"},
        RefusalRow{"SmpNumberAboveSlots", &SMP_PAGES, false, {{"SMP Partition Number", 29}}, {},
                   "SMP Partition Number = 29 exceeds the 28 partitions supported."},
        RefusalRow{"SmpSecondSlotMissing", &SMP_PAGES, false,
                   Join({{{"SMP Partition Number", 2}}, Qmp(1, 0, 63, 64, "SMP Partition ")}), {},
                   "Missing parameter: SMP Partition 2 Start"},
        RefusalRow{"MaxPartitionsZero", &QMP_V21, false, {{"QMP Max Partitions", 0}}, {},
                   "Image Error: Number of Partitions set to 0."},
        RefusalRow{"MaxPartitionsAboveDevice", &QMP_V21, false, {{"QMP Max Partitions", 4097}}, {},
                   "QMP Max Partitions = 4097 exceeds the 4096 partitions supported."},
        RefusalRow{"OptionalCountAbsent", &MTK_COUNTED, false, {}, {}, "Image Error: Number of Partitions set to 0."},
        RefusalRow{"EndBelowStart", &IECC, true, Qmp(1, 10, 5, 0), {}, "Partition Start address exceeds end address."},
        RefusalRow{"UnusedSlotWithEnd", &IECC, true, Qmp(2, U, 0, U), {}, "Partition Start address exceeds end address."},
        RefusalRow{"LengthAboveSize", &IECC, true, Qmp(1, 0, 9, 11), {}, "Partition length exceeds partition size."},
        RefusalRow{"StartOnPreviousEnd", &IECC, true, Join({Qmp(1, 0, 99, 10), Qmp(2, 99, 199, 10)}), {},
                   "Partition overlap."},
        RefusalRow{"EndKeyedUsedAfterUnusedOverlaps", &IECC, true, Qmp(2, 100, 199, 10), {}, "Partition overlap."},
        RefusalRow{"UsedAfterUnused", &QMP_CHECKED, true, Join({Qmp(1, 0, 99, 10), Qmp(3, 200, 299, 10)}), {},
                   "Partition in use after an unused one: QMP Partition 3 Start"},
        RefusalRow{"OverlapWithPreviousUsed", &QMP_CHECKED, true, Join({Qmp(1, 0, 99, 10), Qmp(2, 50, 199, 10)}), {},
                   "Partition overlap."},
        RefusalRow{"CheckedLengthAboveSize", &QMP_CHECKED, true, Qmp(1, 0, 9, 11), {},
                   "Partition length exceeds partition size."},
        // Slot 1's Start is bad, but every End is checked first.
        RefusalRow{"EndChecksOfAllSlotsFirst", &GENERIC, true, Join({Qmp(1, 4097, U, 0), Qmp(16, 0, 4096, 1)}), {},
                   END_TEXT},
        RefusalRow{"StartBeyondDevice", &GENERIC, true, Qmp(1, 4097, U, 0), {},
                   "Partition Start Address is invalid value."},
        RefusalRow{"StartPlusLengthBeyondDevice", &GENERIC, true, Qmp(1, 4000, 4095, 97), {},
                   "Partition Length is invalid value."},
        // 10 + 0xFFFFFFF8 wraps to 2 in 32 bits.
        RefusalRow{"StartPlusLengthWraps", &GENERIC, true, Qmp(1, 10, 4095, 0xFFFFFFF8u), {},
                   "Partition Length is invalid value."},
        RefusalRow{"SizeBelowLength", &MBBS, false,
                   Slot("ALG_MBBS: Partition ", 0, {{"Start", 0}, {"Length", 12}, {"Size", 10}}), {},
                   "Partition size too small for data."},
        RefusalRow{"OverlapFromSlotTwo", &MBBS, false,
                   Join({Slot("ALG_MBBS: Partition ", 0, {{"Start", 0}, {"Length", 10}, {"Size", 12}}),
                         Slot("ALG_MBBS: Partition ", 1, {{"Start", 12}, {"Length", 10}, {"Size", 12}}),
                         Slot("ALG_MBBS: Partition ", 2, {{"Start", 20}, {"Length", 2}, {"Size", 4}})}),
                   {}, "Partition overlap."},
        RefusalRow{"LastBlockAtDevice", &MBBS_CHECKED, false,
                   Slot("ALG_MBBS: Partition ", 0, {{"Start", 4000}, {"Length", 1}, {"Size", 97}}), {}, END_TEXT},
        // 4000 + 0xFFFFFFFF - 1 is block 3998 in 32 bits.
        RefusalRow{"LastBlockPastThirtyTwoBits", &MBBS_CHECKED, false,
                   Slot("ALG_MBBS: Partition ", 0, {{"Start", 4000}, {"Length", 1}, {"Size", U}}), {}, END_TEXT},
        RefusalRow{"StartAboveDevice", &MTK, true,
                   Slot("MTK Partition ", 1, {{"Start", 4097}, {"Size", 1}, {"CodeFlag", 0}, {"MFlag", 0}}), {},
                   "Partition Address exceeds device size."}),
    [](const ::testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.case_name); });

// --- The table's memory: a count beyond the slots the object holds comes from host memory.

TEST_F(PartitionSettingsTest, CountedSlotsBeyondTheObjectLiveInHostMemory) {
  std::vector<Setting> settings = {{"QMP Max Partitions", 40}};
  for (u32 n = 0; n < 40; ++n) {
    const std::vector<Setting> slot = Qmp(n, n * 100, n * 100 + 99, 50);
    settings.insert(settings.end(), slot.begin(), slot.end());
  }
  PartitionScheme* p = Make(QMP_V21, settings, false);
  p->Initialize();
  ASSERT_EQ(p->parts.Count(), 40u);
  EXPECT_EQ(p->parts[39], Entry(3900, 3999, 50, 100));
  const size_t live = fw.LiveAllocations();
  fw.SetValue("QMP Max Partitions", 30);
  p->Initialize();
  EXPECT_EQ(fw.LiveAllocations(), live) << "a second reading gives the first table back";
  EXPECT_EQ(p->parts[29], Entry(2900, 2999, 50, 100));
  fw.SetValue("QMP Max Partitions", 28);
  p->Initialize();
  EXPECT_EQ(fw.LiveAllocations(), live - 1) << "28 slots fit the object";
  // The destruction in TearDown leaves no host memory.
}

TEST_F(PartitionSettingsTest, NoHostMemoryForTheTable) {
  Make(QMP_V21, {{"QMP Max Partitions", 29}}, false);
  {
    PS table;
    fw.FailAllocationAfter(0);
    const sim::FirmwareError e = ErrorOf([&] { table.Read(*scheme, QMP_V21, 7, "scheme.cpp"); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_EQ(e.message, "Not enough memory for the partition table");
    EXPECT_EQ(e.line, 7);
    EXPECT_EQ(e.file, "scheme.cpp");
    EXPECT_EQ(table.Count(), 0u);
  }
  EXPECT_EQ(fw.LiveAllocations(), 0u);
}

TEST_F(PartitionSettingsTest, SlotBeyondTheCountIsAnInternalError) {
  PartitionScheme* p = Make(QMP, Qmp(1, 0, 9, 5), true);
  p->Initialize();
  EXPECT_FALSE(p->parts.IsPartitionUsed(16));
  const sim::FirmwareError e = ErrorOf([&] { (void)p->parts[16]; });
  EXPECT_EQ(e.code, EXC_ASSERT);
}

}  // namespace
