// Transport request settings from the settings record and the launcher's proxy texts.
#include "velto/transport/TransportSetup.h"

#include "velto/core/LaunchFields.h"

namespace velto::transport {

TransportSettings TransportSettingsNow(SysParams& params) {
    // Must run before transportUrl is read below. Once filled, the address no longer follows a
    // later change of RzServerUrl.
    if (params.YsServerUrl.empty()) params.YsServerUrl = params.RzServerUrl;
    const LaunchFields& launch = Launch();
    TransportSettings s;
    s.taxpayerNumber = params.NSRSBH.str();
    s.operatorCode = params.YsOperatorCode;
    s.operatorPassword = params.YsOperatorPassword;
    s.transportUrl = params.YsServerUrl;
    s.dataFolder = params.AppFolder.str();
    s.proxyHost = params.PROXY.str();
    s.proxyPort = params.XPORT;
    // The proxy login comes from the launch fields while host and port come from the settings
    // record, so both must be filled before this call.
    s.proxyUser = launch.F_ProxyUserName;
    s.proxyPassword = launch.F_ProxyPassword;
    s.acceptFramework = params.YsIsAcceptVersion != 0;
    return s;
}

}  // namespace velto::transport
