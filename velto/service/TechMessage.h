// Technical messages for the acceptance framework: the small XML document that tells the framework
// which application and service a call belongs to, the taxpayer, the certificate password and the
// proxy. Composed in memory for each call and never stored (it carries the certificate password).
#pragma once

#include <string>

namespace velto {

// The settings a message carries, read by the caller at the moment of composing.
struct TechMessageSettings {
    std::string launcherPassword;     // launcher field F_szPasswd
    std::string certificatePassword;  // CertificatePassword
    std::string proxySwitch;          // F_fDLlogin: the proxy block goes in only for exactly "Y"
    std::string proxyHost;            // F_DLserverIP
    std::string proxyPort;            // F_DLserverPort, as text
    std::string proxyUser;            // F_ProxyUserName
    std::string proxyPassword;        // F_ProxyPassword
    int rzfs = 2;                     // Rzfs: SSL of the batch variants, 0 "TA", 1 "OA", 2 "NONE"
};

// The four variants; each returns the UTF-8 bytes of the message (their count is its size) and
// throws std::runtime_error when the XML document cannot be built.

// Real-time message: certificate password from the launcher's password, else CertificatePassword.
std::string WriteTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                             const std::string& serviceId, const std::string& serviceURI,
                             const std::string& nsrsbh, const std::string& senderName);

// Real-time message of the transport-invoice requests: always CertificatePassword.
std::string WriteFreightTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                                    const std::string& serviceId, const std::string& serviceURI,
                                    const std::string& nsrsbh, const std::string& senderName);

// Batch message of the VAT file transfer, with the framework version, file mode ("get" or "put")
// and the name of the file moved.
std::string WriteBatchTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                                  const std::string& serviceId, const std::string& serviceURI,
                                  const std::string& nsrsbh, const std::string& senderName,
                                  const std::string& currentVersion, const std::string& fileMode,
                                  const std::string& fileName);

// Batch message of the transport-invoice batch transfer (no attachment).
std::string WriteFreightBatchTechMessage(const TechMessageSettings& settings, const std::string& applicationId,
                                         const std::string& serviceId, const std::string& serviceURI,
                                         const std::string& nsrsbh, const std::string& senderName);

// Writes the content envelope (GBK XML, root `root` id "hyfpwsrz") around the encoded content text
// to `path`, replacing any file there. Throws on XML or file errors.
void WriteFreightBatchContent(const std::string& context, const std::string& path);

// Overwrites the bytes of a text that held a secret before it is released.
void WipeText(std::string& text);

}  // namespace velto
