// The network check: an empty request through the acceptance-framework transport; on success both
// service addresses become the framework's address and both acceptance switches go on, on failure the
// framework's code is told in the operator's terms (an absent tax-control device may be retried).
#pragma once

#include <functional>
#include <string>

#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"

namespace velto {

// The box that tells a failure code (the framework's 32-bit code as signed decimal text).
struct NetworkFailureBox {
    QString text;
    platform::ui::Buttons buttons = platform::ui::Buttons::Ok;
    platform::ui::Icon icon = platform::ui::Icon::Error;
    bool mayRetry = false;  // the insert-device question: Retry repeats the call
};
NetworkFailureBox NetworkFailureFor(const std::string& codeText);

// What the check calls; tests put fakes in.
struct NetworkCheckCalls {
    // The transport's check: true on success, else `codeText` holds the failure code.
    std::function<bool(const std::string& replyPath, const std::string& body, const std::string& address,
                       std::string& codeText)>
        transport;
    // Where no acceptance framework is configured: the certification service itself, over the
    // transport the requests use (body, address, out code text); true when it answers.
    std::function<bool(const std::string& body, const std::string& address, std::string& codeText)> direct;
    std::function<int(const QString& text, const QString& caption, platform::ui::Buttons, platform::ui::Icon)> box;
    std::function<void(const std::string& message, const std::string& title, const std::string& category)> dailyLog;
    std::function<void()> setOnline;   // the online menu state and the mode menus of a successful check
    std::function<void()> setOffline;  // the offline menu state
};

// Runs the check. A silent check shows nothing on success; a failure is told either way. Where the
// framework is not configured the service is reached directly: the check passes when it answers, and
// the requests keep their own transport (the acceptance switches and addresses stay). Without a direct
// call, a silent check on a machine without the framework fails quietly. The reply goes to
// AppFolder + "checknet".
bool CheckNet(SysParams& sys, bool silent, const NetworkCheckCalls& calls);

// The calls over the acceptance-framework transport, the direct check over the certification
// client, the message-box call and the daily log; the menu states are the caller's.
NetworkCheckCalls DefaultNetworkCheckCalls(QWidget* owner, std::function<void()> setOnline,
                                           std::function<void()> setOffline);

}  // namespace velto
