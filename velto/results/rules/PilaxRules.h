// Rules of the batch submission window: the statement that selects the invoices to submit (pending,
// failed, or both, over an optional date range, restricted to the operator's department unless the
// operator may see all data), which rows may be deleted, and the texts and colours of its grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbDateTime.h"
#include "platform/db/DbValue.h"

namespace velto::results {

enum class PilaxChoice { Pending, Failed, PendingAndFailed };

struct PilaxCriteria {
    PilaxChoice choice = PilaxChoice::Pending;
    std::optional<platform::db::DbDateTime> from;  // ticked lower date (its day counts from 00:00)
    std::optional<platform::db::DbDateTime> to;    // ticked upper date (its whole day counts)
    bool allData = false;                          // rights position 1: every department's rows
    std::string department;                        // the operator's department code (BMDM)
};

// An SQL text with its bound values.
struct SqlQuery {
    std::string sql;
    std::vector<platform::db::DbValue> params;
};

SqlQuery BuildPilaxQuery(const PilaxCriteria& criteria);

// The label naming the date range: "发票录入时间：" for pending invoices, else "上次认证时间：".
std::string PilaxDateLabel(PilaxChoice choice);

// Only rows never submitted (255) or unrelated (9) may be deleted.
bool CanDeletePilaxRow(std::int64_t rzjg);
inline constexpr char kPilaxDeleteRefusedText[] = "只有未提交或无关发票的数据才可以删除。";
// The question before a deletion, with the invoice's code and number.
std::string PilaxDeleteQuestion(const std::string& fpdm, const std::string& fphm);

enum class ResultColour { Green, Olive, Red, Grey };
// The result cell: 255 -> "待认证", above 8 -> "无法解密", others their own text (0..8).
struct ResultCell {
    std::string text;
    ResultColour colour;
};
ResultCell PilaxResultCell(std::int64_t rzjg);
// "%d年%02d月" of a month code of at least 1600; empty below.
std::string MonthCodeText(std::int64_t code);

// The status texts after a query.
std::string PilaxCountText(int rows);

// An invoice left out of a file handed to the tax service because a date the file needs is not
// stored (a date that does not exist is never written in its place).
struct LeftOutInvoice {
    std::string fpdm, fphm;
};
// The message naming the invoices left out for want of `missing` (e.g. "开票日期"); empty when none.
std::string LeftOutInvoicesText(const std::vector<LeftOutInvoice>& invoices, const std::string& missing);

}  // namespace velto::results
