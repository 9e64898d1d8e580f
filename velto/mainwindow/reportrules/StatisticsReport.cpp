// The statistics reply and its table.
#include "velto/mainwindow/reportrules/StatisticsReport.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace velto {

namespace {

constexpr int kLeadingTokens = 5;

bool EndsToken(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Copies the next token of `text` from `at` into `token` and leaves `at` on the character that ended
// it (not past it), so a tab or line break stops every later token at the same place.
void NextToken(std::string_view text, std::size_t& at, std::string& token) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t begin = at;
    while (at < text.size() && !EndsToken(text[at])) ++at;
    token.assign(text.substr(begin, at - begin));
}

// A count token as a number, held to the range of a count: a reply's "4294967297" is no 1.
int CountOf(const std::string& token) {
    const long long value = std::strtoll(token.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// printf into a text as long as the output needs (amounts of any size never cut the table).
template <class... Args>
std::string Printed(const char* format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

int ReportMonthCode(int year, int monthIndex) { return year * 16 + monthIndex - 30399; }

StatisticsReply ParseStatisticsReply(std::string_view reply) {
    // A NUL ends the reply as it ends a C text.
    reply = reply.substr(0, reply.find('\0'));
    StatisticsReply groups{};
    std::size_t at = 0;
    std::string token;
    for (int i = 0; i < kLeadingTokens; ++i) NextToken(reply, at, token);
    for (StatisticsGroup& group : groups) {
        NextToken(reply, at, token);
        group.count = CountOf(token);
        NextToken(reply, at, token);
        group.amount = std::strtod(token.c_str(), nullptr);
        NextToken(reply, at, token);
        group.tax = std::strtod(token.c_str(), nullptr);
    }
    return groups;
}

std::string FormatStatisticsReport(int year, int month, const StatisticsReply& g) {
    return Printed("\n\t\t\t\t网上认证结果统计表\n\n\t认证月份: %d年%02d月\n\n"
                  "\t  认证相符发票:     份数: %5d\t相符金额: %11.02f\t相符税额: %10.02f\n\n"
                  "\t提交未通过发票:     份数: %5d\t提交金额: %11.02f\t提交税额: %10.02f\n"
                  "\t其中, 提交未通过发票包括 --\n"
                  "\t  密文无法解密发票: 份数: %5d\t提交金额: %11.02f\t提交税额: %10.02f\n"
                  "\t  比对不符发票:     份数: %5d\t提交金额: %11.02f\t提交税额: %10.02f\n"
                  "\t--------------------------------------------------------------------------------\n"
                  "\t  提交认证发票: 合计份数: %5d\t合计金额: %11.02f\t合计税额: %10.02f\n\n",
                  year, month, g[1].count, g[1].amount, g[1].tax, g[4].count, g[4].amount, g[4].tax, g[2].count,
                  g[2].amount, g[2].tax, g[3].count, g[3].amount, g[3].tax, g[0].count, g[0].amount, g[0].tax);
}

std::string ResultListPath(const std::string& appFolder, int year, int month) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d%02d.pdf", year, month);
    return appFolder + "REPT/" + name;
}

}  // namespace velto
