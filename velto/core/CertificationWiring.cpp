// The certification-service client over the settings record, the launcher's texts and the daily logs.
#include "velto/core/CertificationWiring.h"

#include "velto/core/DailyLog.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"

namespace velto {

// Builds the certification client's settings from the current state, gives the client its logs and
// message box, and copies what a session learned back into the settings record. Each call returns
// an independent copy, so later changes to the record do not reach settings already taken. The
// proxy has two sources: host and port come from the settings record, user and password from the
// launcher's texts.
CertificationSettings CertificationSettingsNow() {
    const SysParams& sys = Sys();
    const LaunchFields& launch = Launch();
    CertificationSettings s;
    s.taxpayerNumber = sys.NSRSBH.str();
    s.operatorCode = sys.OperatorCode.str();
    s.serverPassword = sys.ServerPassword.str();
    s.serverUrl = sys.RzServerUrl;
    // The record holds a number: 0 is false, and any other value is true.
    s.secureServer = sys.SecureServer != 0;
    s.proxyHost = sys.PROXY.str();
    s.proxyPort = sys.XPORT;
    s.proxyUser = launch.F_ProxyUserName;
    s.proxyPassword = launch.F_ProxyPassword;
    s.fixedAssetMode = sys.FixedAssetMode != 0;
    s.acceptVersion = sys.ZzsIsAcceptVersion;
    s.appFolder = sys.AppFolder.str();
    return s;
}

void InstallCertificationHooks(MessageBoxHandler showBox) {
    ServiceLogSink sink;
    sink.daily = [](const std::string& title, const std::string& category, const std::string& text) {
        // The sink passes title, category, text, but the log takes the text first. All three are
        // strings, so the compiler would not notice a wrong order.
        WriteDailyLog(text, title, category);
    };
    sink.folder = [](const std::string& folder, const std::string& category, const std::string& text) {
        WriteFolderLog(text, folder, category);
    };
    sink.submit = [](const std::string& folder, const std::string& text) { WriteSubmitLog(text, folder); };
    SetServiceLogSink(std::move(sink));
    SetMessageBoxHandler(std::move(showBox));
}

// Keeps the session's submission form in the settings record, where it outlasts the session; the
// short-form flag is stored as 1 or 0.
void StoreSubmitForm(const CertificationSession& session) {
    SysParams& sys = Sys();
    sys.CipherShortForm = session.CipherShortForm() ? 1 : 0;
    sys.CipherLength = session.CipherLength();
    sys.MYTX = session.Mytx();
}

void StoreWelcomeText(const CertificationSession& session) { Sys().WelcomeText = session.WelcomeText(); }

}  // namespace velto
