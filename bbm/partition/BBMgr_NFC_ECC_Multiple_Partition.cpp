#include "BBMgr_NFC_ECC_Multiple_Partition.h"

#include "ose.h"

namespace {

const BadBlockMgr::SpecialBBMarkCode MARKS_X8[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {53, BadBlockMgr::BBMARK_LOW}, {54, BadBlockMgr::BBMARK_END}};
const BadBlockMgr::SpecialBBMarkCode MARKS_X16[] = {
    {0, BadBlockMgr::BBMARK_WORD}, {5, BadBlockMgr::BBMARK_WORD}, {6, BadBlockMgr::BBMARK_END}};

}  // namespace

BBMgr_NFC_ECC_Multiple_Parition::BBMgr_NFC_ECC_Multiple_Parition(BBM_CTOR_PARAMS) : BBMgr_GenericMPF(BBM_CTOR_ARGS) {
  // The bus width is known here already; the list is built once, with the object.
  const SpecialBBMarkLayout layout = {NFC_MARK_LIST_ENTRIES, MARKS_X8, 3, MARKS_X16, 3, ErrMsgDataWidth, true};
  SpecialBBMarkListBuild(m_nfc_mark_list_p, layout);
}

BBMgr_NFC_ECC_Multiple_Parition::~BBMgr_NFC_ECC_Multiple_Parition() {
  dbgprintf("BBMgr_NFC_ECC_Multiple_Parition: dtor\n");
  SpecialBBMarkListFree(m_nfc_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_NFC_ECC_Multiple_Parition)

BBM_REGISTER_SCHEME(BBMgr_NFC_ECC_Multiple_Parition::Construct, 129, "NFC MPF",
                    "bbm/partition/BBMgr_NFC_ECC_Multiple_Partition.cpp")
