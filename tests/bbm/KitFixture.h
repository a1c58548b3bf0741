// The fixture of the shared scheme pieces: a test-only scheme that takes a block map, a list and
// the scheme page buffers in its Initialize, as the families do, and opens the base's protected
// services to the tests.
#ifndef TESTS_BBM_KITFIXTURE_H
#define TESTS_BBM_KITFIXTURE_H

#include <vector>

#include "BBBlockMap.h"
#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "SchemeFixture.h"

class KitScheme : public BadBlockMgr {
 public:
  static constexpr const char* MAP_TEXT = "No enough memory for the block maps";
  static constexpr const char* LIST_TEXT = "No enough memory for the view list";
  static constexpr const char* PAGES_TEXT = "No enough memory for the page buffers";

  KitScheme(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return SchemeConstruct<KitScheme>(p); }

  void Initialize() override {
    BadBlockMgr::Initialize();
    m_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, MAP_TEXT));
    m_list.Take(m_flashapi_p, m_blk_bad_max, BB_ERROR(EXC_CONFIG, LIST_TEXT));
    m_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, PAGES_TEXT));
  }
  void BlockNumTranslate(u32 block, u32* phys) override { BlockMapTranslate(m_map, block, phys); }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    PageDataGetPages(block, page, mode, data, info, m_pages);
  }

  using BadBlockMgr::BadBlocksInRange;
  using BadBlockMgr::BlockMapSkipSet;
  using BadBlockMgr::PageDataGetCopy;
  using BadBlockMgr::ReplacementChainGet;
  using BadBlockMgr::ReplacementGet;
  using BadBlockMgr::ReplacementsAssign;
  using BadBlockMgr::ReplacementWalk;
  using BadBlockMgr::ReplaceRule;
  using BadBlockMgr::SKIP_DOWN;
  using BadBlockMgr::SKIP_UP;
  using BadBlockMgr::SkipBlockGet;
  using BadBlockMgr::SkipRule;
  using BadBlockMgr::SocketFail;

  BBBlockMap m_map;
  BBHostArray<u32> m_list;
  BBSchemePages m_pages;
};

class KitTest : public SchemeTest {
 protected:
  static constexpr u32 N = 4096;
  static constexpr u32 PAGE_BYTES = 2112;

  // The test scheme initialised and powered up with `bad` on each socket.
  KitScheme* Kit(const BadLists& bad = BadLists()) {
    scheme = KitScheme::Construct(&params);
    scheme->Initialize();
    EXPECT_EQ(PowerUp(bad), 0);
    return static_cast<KitScheme*>(scheme);
  }

  // The replacement words of socket s's list, in list order.
  std::vector<u32> Replacements(u32 s) const {
    std::vector<u32> out;
    for (u32 i = 0; i < scheme->m_BadBlkCnt[s]; ++i) out.push_back(scheme->m_BadBlkTable_p[s][i].reserved);
    return out;
  }
};

#endif
