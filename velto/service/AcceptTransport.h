// The acceptance-framework transport: the operations the request builders and windows call to reach
// the certification service through the framework. Each composes a fresh technical message from the
// settings of the moment, calls the framework, logs the outcome and hands the reply to its caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "velto/service/TechMessage.h"

namespace velto {

// Settings the operations read at each call.
struct AcceptTransportSettings {
    TechMessageSettings message;
    std::string nsrsbh;                     // NSRSBH
    int acceptVersion = 0;                  // AcceptVersion: picks the service id
    std::string frameworkVersion = "4.3.87";  // FrameworkVersion
};

// What the operations need of the rest of the program, installed once at start-up.
struct AcceptTransportHooks {
    std::function<AcceptTransportSettings()> settings;
    // WriteFolderLog (message, folder, category) of the daily logs; called with `logFolder`.
    std::function<void(const std::string& message, const std::string& folder, const std::string& category)> folderLog;
    // The folder of the framework traces: the system's "c:\rz" as the path mapping gives it.
    std::string logFolder = "c:\\rz";
    // WriteDailyLog (message, title, category).
    std::function<void(const std::string& message, const std::string& title, const std::string& category)> dailyLog;
    // Message box with an error icon and an OK button, shown on the main thread.
    std::function<void(const std::string& text, const std::string& caption)> showError;
    // Plain message window, shown on the main thread.
    std::function<void(const std::string& text)> showMessage;
};

// Installs the hooks (thread-safe; a call in progress keeps the hooks it started with). Missing
// functions do nothing; missing settings give the defaults.
void SetAcceptTransportHooks(AcceptTransportHooks hooks);
AcceptTransportHooks CurrentAcceptTransportHooks();

// The framework's output or reply file is cut short or malformed (a reply with a NUL inside, an
// encoded text without its end, a batch reply without `context`).
inline constexpr std::int32_t kFrameworkBadOutput = -2;

// The message the real-time operations show for a framework code (caption "系统提示").
std::string FrameworkErrorMessage(std::int32_t code);

// The service id of the real-time VAT requests, the transport-invoice requests and the VAT batch
// transfer for an AcceptVersion (empty for an unknown version).
std::string RealTimeServiceId(int acceptVersion);
std::string FreightServiceId(int acceptVersion);
std::string BatchServiceId(int acceptVersion);

// Name of the file moved by a batch download: the target's file name up to and including its first
// ".", trimmed of outer blanks, followed by "dat".
std::string TransferFileName(const std::string& targetPath);

// Text of an error or answer buffer of the framework (up to its NUL, never past its end) as UTF-8.
std::string FrameworkBufferText(const char* buffer, std::size_t size);

// Real-time VAT request. 0: `reply` holds the whole reply file (raw bytes; empty when the framework
// wrote none). Else the framework's code (or kFrameworkBadOutput), the message box of the code has
// been shown, and `reply` holds the failure text (UTF-8). The old reply file is removed first.
// Composition and file errors pass to the caller as exceptions.
int PostDataToShouLi(const std::string& body, const std::string& replyPath, std::string& reply,
                     const std::string& address);

// The same for transport and motor-vehicle invoices; for a reply file named "ysmx.xml" the reply
// stays empty and the caller reads the file itself.
int ysfpPostDataToShouLi(const std::string& body, const std::string& replyPath, std::string& reply,
                         const std::string& address);

// Network check through the framework; on failure `codeText` receives the decimal code. An exception
// of the framework call or of the logging is reported ("网络检测返回异常。"), logged to the daily log
// and gives false; composition and file errors before the call pass to the caller.
bool CheckNet(const std::string& replyPath, const std::string& body, const std::string& address,
              std::string& codeText);

// Batch download of a VAT file into `targetPath`; on failure `errorText` receives the framework's
// error text. Returns 0 or the code.
int rzDownldDataFromShouLi(const std::string& targetPath, const std::string& data, const std::string& address,
                           std::string& errorText);

// Batch upload of a packed VAT file. Returns 0 or the code.
int rzUploadDataToShouLi(const std::string& dataPath, const std::string& address);

// Transport-invoice batch transfer: the content file is replaced by the envelope around its encoded
// content and sent; on success the reply file holds the decoded reply and `reply` is empty, on
// failure `reply` holds the failure text. Returns 0 or the code.
int FreightBatchUpload(const std::string& contentPath, const std::string& replyPath, std::string& reply,
                       const std::string& address, const std::string& serviceId);
int FreightBatchDownload(const std::string& contentPath, const std::string& replyPath, std::string& reply,
                         const std::string& address, const std::string& serviceId);

}  // namespace velto
