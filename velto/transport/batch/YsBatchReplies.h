// The four replies of a transport batch run and their import into RZ_YSFP_MX: each reply is read and
// checked whole (codes, dates, row positions) before any invoice changes, then every row's invoice is
// found by bound values and given its new result, submission count, certification date and month,
// all in one transaction. A reply row never creates an invoice.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Database.h"
#include "velto/transport/batch/YsBatchDocuments.h"
#include "velto/transport/batch/YsUpSelection.h"

namespace velto::transport {

enum class YsReplyLayout {
    PlatformUpload,  // children `fpmx` of the document element; invoices by position in the uploaded lists
    PostingUpload,   // every child of the `fpxx` children of the document element
    PlatformResult,  // children `fpmx` of the document element
    PostingResult,   // every child of the `cxxx` children of the document element
};

struct YsReplyRow {
    std::string fpdm, fphm, cyr, yfxj;  // for the platform upload: from the uploaded lists
    int code = 0;                       // rkjg or rzjgdm
    std::optional<std::chrono::year_month_day> rzsj;  // none: an empty date of a platform upload
};

// Reads a reply. Element names are compared exactly; the bytes are decoded as services send them
// (valid UTF-8 as UTF-8, else GB18030), whatever the declaration says. False, with the reason in
// *error, for a document that is not well-formed, a code that is not an integer, a date that cannot
// be read (an empty one only in the platform upload reply), or a platform upload row whose position
// lies beyond the uploaded invoices of its kind (`lists` and `kind` are read only for that layout).
bool ParseYsReply(std::string_view bytes, YsReplyLayout layout, std::vector<YsReplyRow>& rows, std::string* error,
                  const YsUploadedLists* lists = nullptr, YsKind kind = YsKind::Hy);

// The date of an `rzsj` text: characters 1-4 year, 6-7 month, 9-10 day (a time after it is not used).
std::optional<std::chrono::year_month_day> ReadReplyDate(std::string_view text);

// What a code does to the invoice: the new rzjg and tjcs, none where it leaves them.
struct YsCodeEffect {
    std::optional<int> rzjg;
    std::optional<int> tjcs;
    bool operator==(const YsCodeEffect&) const = default;
};
YsCodeEffect ApplyUploadCode(int rkjg);
YsCodeEffect ApplyResultCode(int rzjgdm);

// (year - 1900) * 16 + month.
int YsMonthCode(std::chrono::year_month_day date);

struct YsImportResult {
    int updated = 0;   // invoices changed
    int notFound = 0;  // rows whose invoice is not in the table (skipped)
    // The invoices the reply named, for the grid (both of two local invoices with the same code and
    // number are listed, only the first was changed).
    YsSelection listed;
};

// Applies the rows in one transaction (a database error rolls every row back and passes on as a
// DbError). `today` stands in for an empty platform-upload date. The two posting-library layouts
// find an invoice by code, number, carrier and total as well.
YsImportResult ImportYsReply(platform::db::Database& db, YsReplyLayout layout, const std::vector<YsReplyRow>& rows,
                             std::chrono::year_month_day today);

// The invoices whose code and number match any pair of the lists ("HY" pairs first), for the grid
// after a platform upload run.
YsSelection UploadedInvoicesSelection(platform::db::Database& db, const YsUploadedLists& lists);

// The importers' messages (caption "系统提示").
inline constexpr char kYsUploadReplyError[] = "解析运输发票批量上传的返回文件时出错";
inline constexpr char kYsResultReplyError[] = "解析运输发票批量接收的返回文件时出错";

}  // namespace velto::transport
