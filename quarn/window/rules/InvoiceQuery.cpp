// The grid SELECT built from the filters, with bound values.
#include "quarn/window/rules/InvoiceQuery.h"

#include "platform/db/Database.h"

namespace quarn {

// Builds the SQL of the invoice grid as text with "?" placeholders, next to a list of the values
// to bind. BuildInvoiceQuery appends one condition per filter in use and ends with the default
// order; SortedQuery wraps that result for a title sort. EscapeLike prepares typed text for the
// LIKE conditions, so that "5%" matches a literal percent sign.
std::string EscapeLike(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

BoundQuery BuildInvoiceQuery(const InvoiceFilter& f) {
    BoundQuery q;
    q.sql =
        "select *, CASE WHEN RZZT = '00' THEN"
        " (CASE WHEN CAST(RZQX AS INTEGER) >= 0 THEN ' ' || CAST(RZQX AS INTEGER) || '天' ELSE '超期' END)"
        " ELSE (CASE WHEN CAST(RZQX AS INTEGER) >= 0 THEN NULL ELSE '超期认证' END) END as RZQX1"
        " from dzdz_fpxxb where (kprq >= ? and kprq <= ?) and fpzt = '00'";
    // Placeholders are positional: each condition added below must push its value in the same
    // step, or later values bind to the wrong "?".
    q.params = {f.kprqq, f.kprqz};
    // The column name goes into the SQL as text, so pass only literals. A fullLength of 0 means
    // there is no exact form. With 8, "12345678" uses "=", while "5678" becomes the pattern
    // "%5678".
    auto addRightMatch = [&q](const char* column, const std::string& text, std::size_t fullLength) {
        if (text.empty()) return;
        if (fullLength != 0 && text.size() == fullLength) {
            q.sql += std::string(" and ") + column + " = ?";
            q.params.emplace_back(text);
        } else {
            q.sql += std::string(" and ") + column + " like ? escape '\\'";
            q.params.emplace_back("%" + EscapeLike(text));
        }
    };
    addRightMatch("fpdm", f.fpdm, 12);
    addRightMatch("fphm", f.fphm, 8);
    addRightMatch("XFSBH", f.xfsh, 0);
    if (!f.xfmc.empty()) {
        q.sql += " and XF_MC like ? escape '\\'";
        q.params.emplace_back("%" + EscapeLike(f.xfmc) + "%");
    }
    if (f.cert == CertFilter::Confirmed) {
        // Confirmed invoices of the current selection month only, whatever the selection triple says.
        q.sql += " and rzzt = '01' and quarnbz = -1 and skssq = ?";
        q.params.emplace_back(f.skssq);
    } else {
        q.sql += " and rzzt = '00'";
        if (f.select == SelectFilter::Unselected) q.sql += " and quarnbz = 0";
        if (f.select == SelectFilter::Selected) q.sql += " and quarnbz = -1";
    }
    // Compared as text: a bare date sorts before the same date with a time, so the lower bound
    // needs no time part.
    if (f.sprqq) {
        q.sql += " and spsj >= ?";
        q.params.emplace_back(*f.sprqq);
    }
    if (f.sprqz) {
        // The whole last day counts.
        q.sql += " and spsj <= ?";
        q.params.emplace_back(*f.sprqz + " 23:59:59");
    }
    if (f.receipt == ReceiptFilter::Received) q.sql += " and spbz = '1'";
    if (f.receipt == ReceiptFilter::NotReceived) q.sql += " and spbz = '0'";
    q.sql += " and dkgxbz = 0 order by kprq desc, dzdz_fpxxb.spbz desc, fpdm asc, fphm asc";
    return q;
}

// Sorting from outside lets the computed RZQX1 be a sort field too. The wrapper adds no
// placeholder, so the parameters carry over unchanged.
BoundQuery SortedQuery(const BoundQuery& query, const std::string& field, bool descending) {
    BoundQuery sorted{"select * from (" + query.sql + ") order by " + platform::db::Database::QuoteIdentifier(field) +
                          (descending ? " DESC" : " ASC"),
                      query.params};
    return sorted;
}

}  // namespace quarn
