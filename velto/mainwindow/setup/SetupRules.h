// The rules of the settings dialog, the certification-server login, the enterprise password change
// and the certificate-password dialog, without widgets: the checks of what was typed (lengths taken
// after trimming, so blanks only are empty), the password rule of the service, the server address
// and proxy forms, the outcome codes of the password change, and writing what was confirmed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velto/core/EnterpriseSettings.h"
#include "velto/service/MessageIcon.h"

namespace velto {

struct SysParams;

struct SetupMessage {
    std::string text;
    std::string caption;  // empty: the application's title
    MessageIcon icon = MessageIcon::None;
};

// `text` without leading and trailing blanks (spaces, tabs, line ends).
std::string TrimBlanks(std::string_view text);

// What the settings dialog holds when "确定" is pressed (texts in UTF-8).
struct SetupForm {
    // Page "企业基本信息".
    std::string nsrsbh, nsrmc, addr, telno, bank, yhzh, swjgdm, swjgmc;
    // Page "网络参数设置".
    std::string carzServer;       // certification server address
    std::string certPassword;     // certificate password entry
    std::string rzServer;         // hidden: server, or server ":" port
    int online = 0;               // 0 LAN, 1 manual, 2 dial-up
    std::string dialup;
    bool hangup = false;
    bool proxy = false;
    std::string proxyHost, proxyPort;
    std::string ysOperatorCode;      // transport operator code; empty gives the default code
    std::string ysOperatorPassword;  // a new transport operator password; empty keeps the stored one
    // Page "认证参数设置".
    bool realTime = true;         // certification mode radio
    bool autosave = false;
    bool netSubmit = true;
    int rzIntimeover = 0;
    int disposal = 0;
    bool transportRealTime = true;
    std::string sjhome, sjggdz;
};

// The dialog's values from the record (the certificate password shown masked).
SetupForm SetupFormFrom(const SysParams& params);

// "确定" of the settings dialog: checks in the dialog's order and, when all pass, copies the values
// into the record, writes the certification server and certificate password (protected) into
// Tessimor.ini of the program folder, and the transport operator (the password protected) and,
// with the proxy ticked, the proxy into config.ini. A refusal
// writes nothing (the enterprise data already copied stays in the record). Saving the settings file
// and the enterprise rows is the caller's next step.
std::optional<SetupMessage> ConfirmSetup(const SetupForm& form, SysParams& params);

// "host" or "host:port": the host and the port (80 without a port); nullopt for a port that is not
// 1 to 65535.
struct ServerAddress {
    std::string host;
    int port = 80;
};
std::optional<ServerAddress> SplitServerPort(std::string_view text);
// "host", or "host:port" when the port is not 80.
std::string JoinServerPort(std::string_view host, int port);

// The enterprise and network rows' values of the record.
EnterpriseSettings EnterpriseSettingsOf(const SysParams& params);

// The certificate password entry of the settings dialog (at least 8 bytes after trimming) and of the
// certificate-password dialog (not empty, at least 6 bytes after trimming): the refusal, or nullopt.
std::optional<SetupMessage> SetupCertificatePasswordRefusal(std::string_view entry);
std::optional<SetupMessage> CertificateDialogRefusal(std::string_view entry);
// Stores the trimmed entry as the certificate password: the record and "PWD" of Tessimor.ini in the
// program folder, protected.
void StoreCertificatePassword(SysParams& params, std::string_view entry);
// The explanation of the certificate-password dialog for the number of failed certificate logins.
std::string CertificateDialogExplanation(int failures);

// The service's password rule: 6 to 16 letters and digits, at least one of each (letters counted
// without regard to case; other characters count for nothing).
bool PasswordRuleMet(std::string_view password);
// The keys the password fields take when typed: backspace, digits and ASCII letters.
bool PasswordKeyAccepted(char32_t key);

// What follows the certification-server login's reply code.
struct ServerLoginDecision {
    enum Kind { Refused, WeakPassword, LoggedIn } kind = Refused;
};
ServerLoginDecision DecideServerLogin(int code, std::string_view operatorCode, std::string_view password);

// The checks of the enterprise password change, in the dialog's order.
std::optional<SetupMessage> PasswordChangeRefusal(std::string_view oldPassword, std::string_view newPassword,
                                                  std::string_view repeated);

// What the batch-transfer library's password change answered: success only for 0 and 1; every other
// code keeps the old password and says so.
struct PasswordChangeResult {
    bool success = false;
    SetupMessage message;
};
PasswordChangeResult InterpretPasswordChange(int code);

// The batch-transfer library's password change: posts the old and new enterprise password of the
// taxpayer to the certification server (through the proxy when one is given) and answers the
// library's code: -1 no connection or no readable answer, 2 to 7 the server's refusals, 0 or 1 success.
int rzChangePwd(const std::string& serverUrl, const std::string& oldPassword, const std::string& newPassword,
                const std::string& taxpayer, const std::string& proxyHost, int proxyPort);

// The code on the first line of the service's answer to the password change; -1 when it is not a number.
int ParseChangePasswordReply(std::string_view body);

}  // namespace velto
