// The launcher's texts of this run (the fields of the launcher parameter the program keeps): written
// only by the parameter parser and, for the proxy fields, by the settings loader; read-only to the
// rest of the program.
#pragma once

#include <string>

namespace velto {

struct LaunchFields {
    std::string F_Nsrsbh;         // taxpayer number; not empty = silent login with the launcher's data
    std::string F_Qymc;           // company name
    std::string F_RzSubServer;    // certification-server address
    std::string F_YSSubServer;    // transport-invoice server address
    std::string F_Czyid;          // operator code
    std::string F_szPasswd;       // operator password
    std::string F_fDLlogin;       // "Y" = go through the proxy
    std::string F_DLserverIP;     // proxy host
    std::string F_DLserverPort;   // proxy port, decimal text (see ParsePort)
    std::string F_ProxyUserName;  // proxy user
    std::string F_ProxyPassword;  // proxy password
};

// The launcher's texts of this process.
LaunchFields& Launch();

}  // namespace velto
