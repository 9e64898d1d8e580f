// The enterprise and network values kept in the first rows of RZ_QYINFO and RZ_NET_PARA, as the data
// module loads and saves them. Member names are those of the settings record, which copies them.
#pragma once

#include <string>

namespace velto {

struct EnterpriseSettings {
    // RZ_QYINFO
    std::string NSRSBH;
    std::string NSRMC;
    std::string ADDR;
    std::string TELNO;
    std::string BANK;
    std::string YHZH;
    std::string SWJGDM;
    std::string SWJGMC;
    // RZ_NET_PARA
    std::string SERVER;
    std::string DIALUP;
    int PORT = 80;
    std::string PROXY;
    int XPORT = 80;
    int ONLINE = 0;
    int HANGUP = 0;
    int IntimeMode = 0;  // column INTIME
    int AutoCommit = 1;  // column RZAUTO
    int AUTOF1 = 1;
    std::string SJHOME;
    std::string SJGGDZ;
};

}  // namespace velto
