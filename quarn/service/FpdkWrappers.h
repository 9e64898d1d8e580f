// One function for each call of the deduction-service component that Quarn makes: they turn the
// component's codes into the program's results, show the notices that belong to one call and write
// the call's log lines (never a password). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "quarn/service/FPDKHelper.h"

namespace quarn {

// The object of the last login or proxy setup; every other wrapper calls through it.
inline std::unique_ptr<FPDKHelper> CurrentFpdkHelper;

// Results of FpdkLogin besides the component's own 1 and 3.
inline constexpr int kLoginNoDevice = 10;
inline constexpr int kLoginRetry = 11;
inline constexpr int kLoginCancel = 12;

// The text cut after `maxBytes` GBK bytes (never inside a character) and joined to the rest by
// `lineBreak`; a text of at most `maxBytes` bytes stays whole.
std::string WrapMessage(const std::string& message, std::size_t maxBytes, const std::string& lineBreak);

int FpdkLogin(const std::string& address, const std::string& nsrsbh, const std::string& zskl, const std::string& ptmm);
void FpdkLoginDL(const std::string& host, int port, const std::string& user, const std::string& password);
// 1 when the call's code is 1, else 0; `text` receives the message either way. Throw FpdkError when
// the service does not answer, or when no login made an object.
int FpdkHqssq(std::string& text);
int FpdkQrgycx(std::string& text);
int FpdkNsrcx(std::string& text);
int FpdkTsQrhz(std::string& text);
// Always 1; `text` receives item `item` of the last result.
int FpdkGetKey(int item, std::string& text);
// 1 when the code is 1, else the code itself.
int FpdkQuarncx(const std::string& fpdm, const std::string& fphm, const std::string& kprqq, const std::string& kprqz,
                const std::string& xfsbh, int qrzt, int fpzt, std::string& text);
// 1 when the service saved the lists (its code 0); otherwise the "保存失败" notice and 0.
int FpdkTsFpgx(const std::string& codes, const std::string& numbers, const std::string& dates,
               const std::string& states);
// 1 only for code 1 with the message exactly "Y".
int FpdkTsQrgx(std::string& text);
// 1 when the month's archive was written (code 0) to appPath + "Download/attachment.zip", else the
// code (a refusal with the code 1 gives 0, so that no refusal reads as success).
int FpdkDownloadTs(const std::string& month);

}  // namespace quarn
