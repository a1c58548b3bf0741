#include "BBMgr_Skip_BBMark.h"

#include "ose.h"

namespace {

const char* const MARKER_OFFSET = "Bad Block Marker Offset";
const char* const MARK_MASKS = "Bad Block Mark Masks";

// Spare words 0 and 5 carry the factory mark besides the operator's marker word.
constexpr u32 FACTORY_MARK_WORDS[] = {0, 5};

}  // namespace

BBMgr_Skip_BBMark::~BBMgr_Skip_BBMark() {
  dbgprintf("BBMgr_Skip_BBMark: dtor\n");
  if (m_bb_mark_list_p) m_flashapi_p->MemFree(m_bb_mark_list_p);
  m_bb_mark_list_p = nullptr;
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_BBMark)

void BBMgr_Skip_BBMark::BlockNumTranslate(u32 block, u32* phys, u32 start) {
  SkipRule rule;
  rule.start = start;
  SkipTranslate(block, phys, rule);
}

void BBMgr_Skip_BBMark::Initialize() {
  BadBlockMgr::Initialize();
  if (m_bb_mark_list_p) return;

  // Every setting is checked before the list is taken, so that a refused setting leaves no list
  // (HasSpecialBBmark then answers 0) and no host memory behind.
  u32 offset = 0;
  if (!BBM_REQUIRED_SETTING(MARKER_OFFSET, &offset)) return;
  u32 masks = 0;
  m_flashapi_p->SFValueGet(MARK_MASKS, &masks);
  u16 code = BBMARK_PASS;
  if (m_dev_word_size == 1) {
    code = BBMARK_LOW;
  } else if (m_dev_word_size == 2) {
    code = SpecialBBMarkCodeForMasks(masks);
    // A list without a code would find no bad block at all.
    if (code == BBMARK_PASS) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid setting for \"Bad Block Mark Masks\"");
      return;
    }
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "device data width specified niether 16 nor 8!?");
    return;
  }
  if (!SpecialBBMarkWordCheck(MARK_LIST_ENTRIES, offset, MARKER_OFFSET)) return;

  u16* list = SpecialBBMarkListAlloc(MARK_LIST_ENTRIES);
  if (!list) return;
  for (u32 word : FACTORY_MARK_WORDS) SpecialBBMarkSet(list, MARK_LIST_ENTRIES, word, code, MARKER_OFFSET);
  SpecialBBMarkSet(list, MARK_LIST_ENTRIES, offset, code, MARKER_OFFSET);
  m_bb_mark_list_p = list;
}

BBM_REGISTER_SCHEME(BBMgr_Skip_BBMark::Construct, 60, "Skip with Specail Bad Block Mark", "bbm/BBMgr_Skip_BBMark.cpp")
