// The invoice grid's filters and the SELECT they give: every value the operator typed or picked is a
// bound parameter (LIKE patterns with their wildcards escaped), the tax period included.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/DbValue.h"

namespace quarn {

enum class CertFilter { Unconfirmed, Confirmed };      // 未认证 / 已认证
enum class SelectFilter { All, Unselected, Selected };  // 全部 / 未勾选 / 已勾选
enum class ReceiptFilter { All, Received, NotReceived };  // 全部 / 已收票 / 未收票

struct InvoiceFilter {
    std::string kprqq;  // invoice-date range, "yyyy-mm-dd"
    std::string kprqz;
    std::string fpdm;   // right match below 12 characters, exact at 12
    std::string fphm;   // right match below 8 characters, exact at 8
    std::string xfsh;   // right match
    std::string xfmc;   // contains
    CertFilter cert = CertFilter::Unconfirmed;
    SelectFilter select = SelectFilter::Unselected;
    ReceiptFilter receipt = ReceiptFilter::All;
    std::optional<std::string> sprqq;  // receipt-date range, "yyyy-mm-dd", when ticked
    std::optional<std::string> sprqz;
    std::string skssq;  // the current selection month, for 已认证
};

struct BoundQuery {
    std::string sql;
    std::vector<platform::db::DbValue> params;
};

// The grid's columns: every column of dzdz_fpxxb and the computed deadline text RZQX1 (for an
// unconfirmed invoice the days left with "天", or "超期"; for a confirmed one empty, or "超期认证").
BoundQuery BuildInvoiceQuery(const InvoiceFilter& filter);

// `text` with the LIKE wildcards and the escape character escaped (escape character "\").
std::string EscapeLike(const std::string& text);

// The rows of `query` in the order of one field, descending or ascending (the grid's title sort).
// `field` must be a column name of the grid, checked by the caller against its own column table.
BoundQuery SortedQuery(const BoundQuery& query, const std::string& field, bool descending);

}  // namespace quarn
