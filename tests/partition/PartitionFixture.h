// The fixture of the partition scheme tests: operator tables as rows of blocks, the program
// selection as the firmware recorded it, and the maps per socket.
#ifndef TESTS_PARTITION_PARTITIONFIXTURE_H
#define TESTS_PARTITION_PARTITIONFIXTURE_H

#include <string>
#include <utility>
#include <vector>

#include "SchemeFixture.h"

constexpr u32 UNUSED = 0xFFFFFFFFu;
constexpr u32 N_BLOCKS = 4096;

// One slot of an operator table, in the unit of its keys.
struct Slot {
  u32 start;
  u32 end;
  u32 length;
};

// One range of SectorSelSet calls on list 1, in call order: from `first` to `last` (downward when
// first > last), all with `selected`.
struct SelRun {
  u32 first;
  u32 last;
  bool selected;
  bool operator==(const SelRun& o) const { return first == o.first && last == o.last && selected == o.selected; }
};

inline std::ostream& operator<<(std::ostream& os, const SelRun& r) {
  return os << (r.selected ? "+" : "-") << r.first << ".." << r.last;
}

// The key families of the partition tables.
enum TableKind {
  TABLE_QMP,   // "QMP Partition 1 Start" .. 16, blocks
  TABLE_IMP,   // "IMP Partition 1 Start" .. 16, blocks
  TABLE_SMP,   // "SMP Partition Number", "SMP Partition 1 Start" .., pages
  TABLE_V21,   // "QMP Max Partitions", "QMP Data Offset" 0, "QMP Partition 0 Start" .., blocks
  TABLE_MBBS,  // "ALG_MBBS: Partition 0 Start|Length|Size", blocks
};

class PartitionTest : public SchemeTest {
 protected:
  static constexpr u32 PAGES_PER_BLOCK = 64;

  // The table in the keys of `kind`, from rows in blocks (SMP: Start and End in pages of the
  // first and last block, Length in pages; MBBS: Size = End - Start + 1).
  void TablesFor(TableKind kind, const std::vector<Slot>& rows) {
    switch (kind) {
      case TABLE_QMP: TableSet(rows); break;
      case TABLE_IMP: TableSet(rows, "IMP Partition "); break;
      case TABLE_SMP: {
        std::vector<Slot> pages;
        for (const Slot& r : rows)
          pages.push_back({r.start * PAGES_PER_BLOCK, r.end * PAGES_PER_BLOCK + PAGES_PER_BLOCK - 1,
                           r.length * PAGES_PER_BLOCK});
        fw.SetValue("SMP Partition Number", u32(rows.size()));
        TableSet(pages, "SMP Partition ", 1, u32(rows.size()));
        break;
      }
      case TABLE_V21:
        fw.SetValue("QMP Max Partitions", u32(rows.size()));
        fw.SetValue("QMP Data Offset", 0);
        TableSet(rows, "QMP Partition ", 0, u32(rows.size()));
        break;
      case TABLE_MBBS:
        // A slot is in use only with all three keys: an unused row writes none, and the keys of
        // earlier tables go first.
        for (u32 i = 0; i < 16; ++i)
          for (const char* field : {"Start", "Length", "Size"})
            fw.ClearSetting("ALG_MBBS: Partition " + std::to_string(i) + " " + field);
        for (u32 i = 0; i < rows.size(); ++i) {
          if (rows[i].start == UNUSED) continue;
          const std::string key = "ALG_MBBS: Partition " + std::to_string(i) + " ";
          fw.SetValue(key + "Start", rows[i].start);
          fw.SetValue(key + "Length", rows[i].length);
          fw.SetValue(key + "Size", rows[i].end - rows[i].start + 1);
        }
        break;
    }
  }

  // "<prefix><first + i> Start|End|Length" for the rows, then the remaining slots up to `slots`
  // written unused (all three 0xFFFFFFFF).
  void TableSet(const std::vector<Slot>& rows, const std::string& prefix = "QMP Partition ", u32 first = 1,
                u32 slots = 16) {
    for (u32 i = 0; i < slots; ++i) {
      const Slot s = i < rows.size() ? rows[i] : Slot{UNUSED, UNUSED, UNUSED};
      const std::string key = prefix + std::to_string(first + i) + " ";
      fw.SetValue(key + "Start", s.start);
      fw.SetValue(key + "End", s.end);
      fw.SetValue(key + "Length", s.length);
    }
  }

  // The SectorSelSet calls of list 1 since the last clear, folded into runs of consecutive blocks.
  std::vector<SelRun> SelRuns() const {
    std::vector<SelRun> runs;
    for (const sim::SectorSelSetCall& c : fw.sel_set_calls) {
      if (c.list != 1) continue;
      if (!runs.empty() && runs.back().selected == c.selected) {
        SelRun& r = runs.back();
        const bool up_ok = r.first <= r.last && c.sector == r.last + 1;
        const bool down_ok = r.first >= r.last && c.sector + 1 == r.last;
        if (up_ok || down_ok) {
          r.last = c.sector;
          continue;
        }
      }
      runs.push_back({c.sector, c.sector, c.selected});
    }
    return runs;
  }

  // Socket s's physical blocks of logical first .. last.
  std::vector<u32> MapOf(u32 s, u32 first, u32 last) {
    std::vector<u32> out;
    for (u32 b = first; b <= last; ++b) out.push_back(Translate(b)[s]);
    return out;
  }

  // first, first + 1, .., last.
  static std::vector<u32> Run(u32 first, u32 last) {
    std::vector<u32> out;
    for (u32 b = first; b <= last; ++b) out.push_back(b);
    return out;
  }
  static std::vector<u32> Cat(std::vector<u32> a, const std::vector<u32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // The error of Initialize; no selection call came before it.
  sim::FirmwareError InitError() {
    fw.sel_set_calls.clear();
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_TRUE(fw.sel_set_calls.empty()) << "selection changed before the refusal";
    return e;
  }

  // The entries of the scheme's mark list up to and including its end code.
  std::vector<u16> MarkList() const {
    std::vector<u16> out;
    const u16* list = scheme->GetSpecialBBmark();
    for (u32 i = 0; list && i < 512; ++i) {
      out.push_back(list[i]);
      if (list[i] == BadBlockMgr::BBMARK_END) break;
    }
    return out;
  }
  // A list of `entries` codes, 0 but for the given words, the end code last.
  static std::vector<u16> Marks(u32 entries, const std::vector<std::pair<u32, u16>>& codes) {
    std::vector<u16> out(entries, 0);
    out.back() = BadBlockMgr::BBMARK_END;
    for (const auto& c : codes) out.at(c.first) = c.second;
    return out;
  }
};

#endif
