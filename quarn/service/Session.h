// The service session: the start of the session when the main window is first shown (`init`), the
// login before every service action (`LoginWithProxy`, `MyLogin`) and the tax-period query (`GetSsq`).
#pragma once

#include <string>

namespace quarn {

// Results of init besides 0 (not started: the caller closes the main window).
inline constexpr int kInitStarted = 1;
inline constexpr int kInitFirstDownloadFailed = 2;  // session started; the main window stays open
inline constexpr int kInitNotForeignTrade = 999;

// Notice of a session start without a certificate password.
inline constexpr char kNoCertificatePasswordText[] = "未获取到证书密码，无法登录发票抵扣服务。\n请从桌面图标重新进入。";

int init();
int LoginWithProxy();
int MyLogin(const std::string& address, const std::string& nsrsbh, const std::string& zskl, const std::string& ptmm);

// The enterprise type in the enterprise message: the text after the taxpayer number and one more
// character, up to the next "=" (empty without one).
std::string EnterpriseType(const std::string& message, const std::string& nsrsbh);

// True for "yyyymm" with six digits and a month 01-12.
bool IsRefundMonth(const std::string& text);
// True for "yyyymmdd" with eight digits (a plausible calendar date).
bool IsCompactDate(const std::string& text);
// "yyyymmdd" as "yyyy-mm-dd" (characters beyond the text stay empty).
std::string DashedDate(const std::string& compact);
// Today as "yyyy-mm-dd" (local time; tests can fix it with SetServiceToday).
std::string ServiceToday();
void SetServiceToday(const std::string& today);

// The period reply "period;deadline;refund month" split; the notice text of the first check that
// fails, or empty when all three parts were found and the refund month is a real month.
std::string SplitPeriodReply(const std::string& message, std::string& period, std::string& deadline,
                             std::string& month);

// 10 when all five values were obtained, 0 otherwise (after its notice and log lines).
int GetSsq(std::string& skssq, std::string& qrjzr, std::string& kprqq, std::string& kprqz, std::string& tsskssq);

// Stores the periods GetSsq obtained, reads them back and shows them: the tax-period step of init.
void ApplyTaxPeriod(const std::string& skssq, const std::string& qrjzr, const std::string& kprqq,
                    const std::string& tsskssq);

// The selection-month label "勾选月份：yyyy年mm月".
std::string SelectionMonthLabel(const std::string& skssq);

}  // namespace quarn
