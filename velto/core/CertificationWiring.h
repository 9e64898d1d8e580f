// Connects the certification-service client to the program: a session's settings come from the
// settings record and the launcher's proxy texts, its log lines go to the daily logs, its message
// boxes to the function the program hands over, and what its calls leave goes back into the record.
#pragma once

#include "velto/service/CertificationSession.h"
#include "velto/service/ServiceHooks.h"

namespace velto {

// The client settings of this moment: NSRSBH, OperatorCode, ServerPassword, RzServerUrl,
// SecureServer, PROXY, XPORT, FixedAssetMode, ZzsIsAcceptVersion and AppFolder of the settings
// record; the proxy user and password the launcher or the settings file gave.
CertificationSettings CertificationSettingsNow();

// Routes the client's log lines to WriteDailyLog, WriteFolderLog and WriteSubmitLog, and its message
// boxes to `showBox`, which must reach the main thread itself (the scan worker certifies too).
void InstallCertificationHooks(MessageBoxHandler showBox);

// After rzSubmit: CipherShortForm, CipherLength and MYTX of the record take the session's values.
void StoreSubmitForm(const CertificationSession& session);
// After a successful login: WelcomeText of the record takes the session's welcome text.
void StoreWelcomeText(const CertificationSession& session);

}  // namespace velto
