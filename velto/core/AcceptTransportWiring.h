// Connects the acceptance-framework transport to the program: its settings come from the settings
// record and the launcher's texts at each call, its traces go to the daily folder logs under "c:\rz"
// and the daily request log, and its message boxes to the functions the program hands over.
#pragma once

#include <functional>
#include <string>

#include "velto/service/AcceptTransport.h"
#include "velto/service/HttpAcceptFramework.h"

namespace velto {

// The transport settings of this moment: NSRSBH, AcceptVersion, FrameworkVersion, Rzfs and
// CertificatePassword of the settings record; the launcher's password and proxy texts.
AcceptTransportSettings AcceptTransportSettingsNow();

// Where the acceptance framework reaches its other side now: AcceptAddress of the settings record,
// through the launcher's proxy when its proxy switch is "Y".
AcceptFrameworkEndpoint AcceptFrameworkEndpointNow();

// Installs the framework's Linux form over AcceptFrameworkEndpointNow.
void InstallAcceptFramework();

// Installs the transport's hooks. `showError` (text, caption) shows a message box with an error icon
// and `showMessage` a plain message window; both must reach the main thread themselves, since the
// scan worker posts through the transport too.
void InstallAcceptTransportHooks(std::function<void(const std::string&, const std::string&)> showError,
                                 std::function<void(const std::string&)> showMessage);

}  // namespace velto
