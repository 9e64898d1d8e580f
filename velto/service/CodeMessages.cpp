// The status-code message tables of the certification service.
#include "velto/service/CodeMessages.h"

#include "platform/text/TextCodec.h"
#include "velto/service/ServiceHooks.h"

namespace velto {

namespace {

// Turns a numeric status code into the text shown to the user, by searching a caller-chosen table
// from front to back. Both tables close with a -1 entry whose format takes the code, which ends
// the search for a code that is not listed. An entry with a null text hands over to the message
// that came with the reply. Showing the box is a separate step on top of the lookup.
constexpr const char* kDefaultFormat = "网络连接出现错误（错误号：%d），请稍后再试。";

// The shown text of an unlisted code holds at most 255 bytes in the system's code page.
constexpr std::size_t kMaxMessageBytes = 255;

}  // namespace

const CodeMessage kStatisticsMessages[] = {
    {201, "从网上认证服务器上没有查询到符合条件的记录。"},
    {202, nullptr},
    {203, nullptr},
    {204, nullptr},
    {501, "未开户货用户名密码错！"},
    {-1, kDefaultFormat},
};

const CodeMessage kLoginMessages[] = {
    {100, "网络认证服务器登录成功！"},
    {510, "登录已被认证服务器拒绝, 可能原因如下:\n\n  1. 本企业未在主管税务机关开通网络认证服务;\n  "
          "2. 企业网络认证操作员代码与密码与账号不符。\n\n请对照检查有关错误情况并解决问题后再试。"},
    {520, "本企业网络认证服务已被禁止,\n请与主管税务机关网络认证管理人员联系。"},
    {525, "用户网络认证账号已超出有效期限，\n请与主管税务机关网络认证管理人员联系。"},
    {-1, kDefaultFormat},
};

std::span<const CodeMessage> StatisticsMessages() { return kStatisticsMessages; }
std::span<const CodeMessage> LoginMessages() { return kLoginMessages; }

std::string CodeMessageText(int code, std::span<const CodeMessage> table, const std::string& replyMessage) {
    for (const CodeMessage& entry : table) {
        if (entry.code == -1) {
            std::string format = entry.text != nullptr ? entry.text : "%d";
            std::string filled;
            // Only the first %d is replaced, by cutting the string, so no other percent sign in a
            // format is interpreted. Code 404 puts 404 in place of the %d.
            std::size_t at = format.find("%d");
            filled = at == std::string::npos ? format
                                             : format.substr(0, at) + std::to_string(code) + format.substr(at + 2);
            return platform::text::CutUtf8ForGbk(filled, kMaxMessageBytes);
        }
        // A listed text is returned uncut; the byte limit applies to the filled format alone.
        if (entry.code == code) return entry.text != nullptr ? entry.text : replyMessage;
    }
    // Reached when a table has no -1 entry.
    return {};
}

void ShowCodeMessage(int code, std::span<const CodeMessage> table, const std::string& replyMessage) {
    if (code < 0) return;
    ShowServiceMessage(CodeMessageText(code, table, replyMessage), "", MessageIcon::Error);
}

}  // namespace velto
