// The transport's hooks over the settings record, the launcher's texts and the daily logs.
#include "velto/core/AcceptTransportWiring.h"

#include <memory>

#include "velto/core/DailyLog.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"

namespace velto {

namespace {

// The fixed folder of the framework traces; the daily log maps it under the program folder.
constexpr char kFrameworkLogFolder[] = "c:\\rz";

}  // namespace

// Takes a fresh snapshot of the settings record and the launcher's texts for the transport, while
// the functions below supply the framework's endpoint and install both sides. Because the
// functions themselves are installed, not their results, a login or settings change reaches the
// next call without a new installation. The proxy texts are copied as they stand, switch included;
// nothing is decided about them here.
AcceptTransportSettings AcceptTransportSettingsNow() {
    const SysParams& sys = Sys();
    const LaunchFields& launch = Launch();
    AcceptTransportSettings s;
    s.nsrsbh = sys.NSRSBH.str();
    s.acceptVersion = sys.AcceptVersion;
    s.frameworkVersion = sys.FrameworkVersion;
    s.message.rzfs = sys.Rzfs;
    s.message.certificatePassword = sys.CertificatePassword;
    s.message.launcherPassword = launch.F_szPasswd;
    s.message.proxySwitch = launch.F_fDLlogin;
    s.message.proxyHost = launch.F_DLserverIP;
    s.message.proxyPort = launch.F_DLserverPort;
    s.message.proxyUser = launch.F_ProxyUserName;
    s.message.proxyPassword = launch.F_ProxyPassword;
    return s;
}

AcceptFrameworkEndpoint AcceptFrameworkEndpointNow() {
    const LaunchFields& launch = Launch();
    AcceptFrameworkEndpoint endpoint;
    endpoint.address = Sys().AcceptAddress;
    // Both conditions must hold: a switch of "Y" with an empty host leaves the proxy members at
    // their defaults, and so does a host with any other switch text, such as "y".
    if (launch.F_fDLlogin == "Y" && !launch.F_DLserverIP.empty()) {
        endpoint.http.proxyHost = launch.F_DLserverIP;
        // A port text that does not parse keeps the endpoint's default port, while the host, user
        // and password are still set.
        if (auto port = ParsePort(launch.F_DLserverPort)) endpoint.http.proxyPort = static_cast<std::uint16_t>(*port);
        endpoint.http.proxyUser = launch.F_ProxyUserName;
        endpoint.http.proxyPassword = launch.F_ProxyPassword;
    }
    return endpoint;
}

void InstallAcceptTransportHooks(std::function<void(const std::string&, const std::string&)> showError,
                                 std::function<void(const std::string&)> showMessage) {
    AcceptTransportHooks hooks;
    // The function is stored, not called, so the settings are read when the transport asks for
    // them.
    hooks.settings = AcceptTransportSettingsNow;
    hooks.logFolder = kFrameworkLogFolder;
    hooks.folderLog = [](const std::string& message, const std::string& folder, const std::string& category) {
        WriteFolderLog(message, folder, category);
    };
    hooks.dailyLog = [](const std::string& message, const std::string& title, const std::string& category) {
        WriteDailyLog(message, title, category);
    };
    hooks.showError = std::move(showError);
    hooks.showMessage = std::move(showMessage);
    // The hooks are handed over complete in one call; the local object must not be used after the
    // move.
    SetAcceptTransportHooks(std::move(hooks));
}

// The framework gets the endpoint function rather than an endpoint, so the address and proxy can
// still change after installation.
void InstallAcceptFramework() { SetAcceptFramework(std::make_shared<HttpAcceptFramework>(AcceptFrameworkEndpointNow)); }

}  // namespace velto
