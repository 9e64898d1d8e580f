// What the certification-service client takes from the settings record and the login: the server,
// the proxy, the operator and the switches of the request builders. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velto {

struct CertificationSettings {
    std::string taxpayerNumber;   // NSRSBH of the open enterprise
    std::string operatorCode;     // OperatorCode
    std::string serverPassword;   // ServerPassword; never logged
    std::string serverUrl;        // RzServerUrl, e.g. "https://host:port"
    bool secureServer = false;    // SecureServer (the address begins "https")
    std::string proxyHost;        // PROXY; empty = no proxy
    std::uint16_t proxyPort = 80; // XPORT
    std::string proxyUser;        // proxy user name (launcher or settings file)
    std::string proxyPassword;    // proxy password; never logged
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 60000;
    bool fixedAssetMode = false;  // FixedAssetMode
    int acceptVersion = 0;        // ZzsIsAcceptVersion: 1 = VAT requests go through the acceptance framework
    std::string appFolder;        // AppFolder, the folder of the submission logs
};

// The acceptance framework's real-time call (its own component): posts the request, fills reply and
// returns 0, or returns the framework's non-zero error code and shows its own message.
using AcceptanceTransport = std::function<int(const std::string& request, const std::string& replyFile,
                                              std::string& reply, const std::string& serviceUrl)>;

// Which transport carries a VAT request.
enum class VatTransport { PostingLibrary, AcceptanceFramework };
inline VatTransport ChooseVatTransport(const CertificationSettings& settings) {
    return settings.acceptVersion != 0 ? VatTransport::AcceptanceFramework : VatTransport::PostingLibrary;
}

}  // namespace velto
