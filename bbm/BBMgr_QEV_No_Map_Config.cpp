#include "BBMgr_QEV_No_Map_Config.h"

const BBMgrQEV_No_Map::LimitRule BBMgrQEV_No_Map_Config::CONFIG_LIMIT = {
    "# of Allowable Bad Blocks in Boot Area", true, "Too many bad blocks in Boot Storage Area of SKT%u (%u bad blks)",
    "BBMgrQEV_No_Map_Config: dtor\n"};

BBM_SCHEME_CONSTRUCT(BBMgrQEV_No_Map_Config)

BBM_REGISTER_SCHEME(BBMgrQEV_No_Map_Config::Construct, 169, "QEV No Map Config style",
                    "bbm/BBMgr_QEV_No_Map_Config.cpp")
