/*
 * Fills partition 0 with copies of the image's first block and leaves the other partitions to the
 * base class. Initialize selects the blocks and reads that block into work space, PartitionMap
 * spares one block, and PageDataGet serves the copies from the buffer.
 */
#include "BBMgr_Skip_Partition_OMAP_boot.h"

#include "BBHostMem.h"
#include "BBImageReader.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

// Partition 0 is read in any case: a count of 0 is refused.
const PS::Form SMP_BOOT_FORM = {
    "SMP Partition ",       1, 16, PS::QMP_FIELDS, BBPartition::END_CHECKS, BBPartition::ORDER_CHECKS, PS::UNIT_PAGES,
    PS::COUNT_KEY, "SMP Partition Number", PS::KEY_REQUIRED,
    "SMP Partition Number is 0: this scheme needs partition 1 for the copies of image block 0."};

}  // namespace

BBMgr_SkipMPF_OMAP::~BBMgr_SkipMPF_OMAP() { dbgprintf("BBMgr_SkipMPF_OMAP: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_SkipMPF_OMAP)

void BBMgr_SkipMPF_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  if (!PartitionsRead(SMP_BOOT_FORM)) return;
  const Partition& boot = m_parts[0];
  SelectionRangeSet(boot.start, boot.end, true, false);
  // End is inclusive while the range's upper bound is not: for blocks 0 to 3 the line above
  // selects 0 to 2 and this one drops 3. The 64-bit sum keeps End + 1 from wrapping.
  SelectionRangeSet(boot.end, u64(boot.end) + 1, false, false);
  SelectionReserves(1, false);
  MapsTake(BBPartition::MAPS_FAIL);
  // Image block 0, every page with its spare bytes, for the copies.
  const u32 bytes = m_page_sz_bytes * m_pages_per_blk;
  m_boot_blk_p = BBWorkSpaceGet(m_flashapi_p, bytes,
                                BB_ERROR(EXC_WORKSPACE, "Work space too small for one block of the image (boot copies)"));
  if (!m_boot_blk_p) return;
  BBImageReader image(*this, BB_ERROR(EXC_CONFIG, "Image Error: the image is shorter than the one block it copies"));
  // A null pointer sends PageDataGet back to the base class, so a partly read block is not served
  // as a copy.
  if (!image.BytesRead(0, m_boot_blk_p, bytes)) m_boot_blk_p = nullptr;
}

bool BBMgr_SkipMPF_OMAP::PartitionMap(u32 s, u32 n) {
  if (n != 0) return BBPartitionScheme::PartitionMap(s, n);
  // Partition 0 carries the copies on every logical block but its last: one bad block fits.
  Partition boot = m_parts[0];
  // Four blocks give a length of 3, which leaves one block to replace a bad one.
  boot.length = boot.size - 1;
  SkipRule rule;
  rule.start = boot.start;
  return PartitionSkipMap(s, n, boot, rule, boot.start, boot.start);
}

void BBMgr_SkipMPF_OMAP::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block > m_parts[0].end || !m_boot_blk_p || page >= m_pages_per_blk) {
    BBPartitionScheme::PageDataGet(block, page, mode, data, info);
    return;
  }
  mode = DATA_MODE_SCHEME;
  // All sockets point at the same buffered page, spare bytes included, so nothing may patch it per
  // socket.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_boot_blk_p + size_t(page) * m_page_sz_bytes;
  PageDataUnmappedDrop(block, mode, data);
}

BBM_REGISTER_SCHEME(BBMgr_SkipMPF_OMAP::Construct, 120, "Skip with Partition style",
                    "bbm/partition/BBMgr_Skip_Partition_OMAP_boot.cpp")
