/*
 * Fetches certified invoices from the transport service and puts them in place of the local rows
 * of the same query. A request text is composed from the criteria and sent by SendYsRequest;
 * ReadYsSummary takes the row count from one kind of reply, ReadYsDetails the invoices from the
 * other. ReplaceYsRows then deletes the selected local rows and stores the received ones within
 * one transaction. Both readers pass the reply through CheckEnvelope first, and the result
 * structures carry failures as a status or error text.
 */
#include "velto/transport/query/YsReconcile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/db/Database.h"
#include "platform/db/DbDateTime.h"
#include "platform/db/Transaction.h"
#include "platform/net/PostData.h"
#include "platform/text/TextCodec.h"
#include "velto/service/PrivateFile.h"
#include "velto/service/ReplyEnvelope.h"
#include "velto/service/RequestJson.h"
#include "velto/transport/YsfpEntry.h"

namespace velto::transport {

using platform::db::DbValue;

namespace {

std::string DashDate(YsDate date) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", date.year, date.month % 100, date.day % 100);
    return text;
}

// The end sent is the day after the to-date, as in BuildYsQuery: a range to 2019-08-31 sends
// bto=2019-09-01. By month, August 2019 is sent as ssyf=201908.
std::string PeriodText(bool byMonth, int year, int month, YsDate from, YsDate to, const std::string& taxpayer) {
    if (byMonth) {
        char ssyf[16];
        std::snprintf(ssyf, sizeof ssyf, "%d%02d", year, month % 100);
        return "yccx=yf&nsrsbh=" + taxpayer + "&ssyf=" + ssyf + "&cmd=";
    }
    return "yccx=sj&nsrsbh=" + taxpayer + "&bfrom=" + DashDate(from) + "&bto=" + DashDate(NextDay(to)) + "&cmd=";
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t count) {
    // The length test comes first, so that callers may take substrings of the tested range once
    // this returns true.
    if (text.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// "yyyy-mm-dd" at the start of a text (a time after it is dropped): a real calendar date or none.
std::optional<platform::db::DbDateTime> DatePart(const std::string& text) {
    // The separators are not looked at, and the date is put together again with hyphens:
    // 2019/08/05 10:20 is parsed as 2019-08-05. Text shorter than ten characters gives none.
    if (!AllDigits(text, 0, 4) || !AllDigits(text, 5, 2) || !AllDigits(text, 8, 2)) return std::nullopt;
    return platform::db::DbDateTime::Parse(text.substr(0, 4) + "-" + text.substr(5, 2) + "-" + text.substr(8, 2));
}

std::optional<double> Number(const std::string& text) {
    std::size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    const std::string trimmed = text.substr(begin, end - begin + 1);
    char* stop = nullptr;
    const double value = std::strtod(trimmed.c_str(), &stop);
    // The whole trimmed text must be used up, so 12.5x is refused, as are infinities and NaN,
    // which strtod would accept.
    if (stop == trimmed.c_str() || *stop != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

}  // namespace

std::string YsQueryRequestText(const YsCriteria& c, const std::string& taxpayer) {
    std::string text = PeriodText(c.byMonth, c.year, c.month, c.from, c.to, taxpayer);
    // Of the criteria, the period and the motor-vehicle type are sent; a freight request carries
    // no type at all, and the result ticks and the number stay out of it.
    return c.motorVehicle ? "fplx=04&" + text : text;
}

std::string YsPrintRequestText(bool byMonth, int year, int month, YsDate first, YsDate last, const std::string& taxpayer) {
    return "&fplx=04&" + PeriodText(byMonth, year, month, first, last, taxpayer);
}

namespace {

// The envelope's verdict; true when the reply may be read further.
bool CheckEnvelope(const std::string& bytes, ReplyEnvelope& envelope, YsReplyStatus& status, std::string& message,
                   std::string& error) {
    // The checks go from the outside in: readable envelope, CODE, RZJGCODE, DATA. A code other
    // than the exact text 0 is the service's own refusal and brings its message, while a missing
    // part makes the reply unreadable and fills the error. On success the status is left for the
    // caller to set.
    if (!ParseReplyEnvelope(bytes, envelope, &error)) {
        status = YsReplyStatus::Unreadable;
        return false;
    }
    if (!envelope.code) {
        status = YsReplyStatus::Unreadable;
        error = "CODE missing";
        return false;
    }
    if (*envelope.code != "0") {
        status = YsReplyStatus::CodeError;
        message = envelope.message.value_or("");
        return false;
    }
    if (!envelope.rzjgCode) {
        status = YsReplyStatus::Unreadable;
        error = "RZJGCODE missing";
        return false;
    }
    if (*envelope.rzjgCode != "0") {
        status = YsReplyStatus::ResultError;
        message = envelope.rzjgMessage.value_or("");
        return false;
    }
    if (!envelope.dataXml) {
        status = YsReplyStatus::Unreadable;
        error = "DATA missing";
        return false;
    }
    return true;
}

}  // namespace

YsSummary ReadYsSummary(const std::string& bytes) {
    YsSummary out;
    ReplyEnvelope envelope;
    // This flag is kept apart from the status: it tells a reply that is no envelope from an
    // envelope that parsed but lacks something, both of which end as Unreadable.
    out.document = ParseReplyEnvelope(bytes, envelope);
    if (!CheckEnvelope(bytes, envelope, out.status, out.message, out.error)) return out;
    std::vector<DataRow> rows;
    std::vector<std::pair<std::string, std::string>> fields;
    // The status is pessimistic from here on, so the exits below need to set just the error; Ok is
    // set once HS has been read.
    out.status = YsReplyStatus::Unreadable;
    if (!ParseDataRows(*envelope.dataXml, rows, &fields)) {
        out.error = "DATA unreadable";
        return out;
    }
    for (const auto& [name, text] : fields) {
        if (name != "HS") continue;
        const std::string hs = Trim(text);
        // At most twelve digits fit a long long easily, and a sign or decimal point is refused.
        // The first HS field decides, even when it is bad.
        if (hs.empty() || hs.size() > 12 || !AllDigits(hs, 0, hs.size())) {
            out.error = "HS is not a whole number: " + text;
            return out;
        }
        out.count = std::atoll(hs.c_str());
        out.status = YsReplyStatus::Ok;
        return out;
    }
    out.error = "HS missing";
    return out;
}

// Reads all invoices or none: the first one with a bad value empties the list and makes the whole
// reply unreadable. ReplaceYsRows deletes the local selection before storing, so a partial list
// would lose invoices.
YsDetails ReadYsDetails(const std::string& bytes, const std::string& taxpayer, YsRateForm rate) {
    YsDetails out;
    ReplyEnvelope envelope;
    if (!CheckEnvelope(bytes, envelope, out.status, out.message, out.error)) return out;
    std::vector<DataRow> invoices;
    if (!ParseDataRows(*envelope.dataXml, invoices)) {
        out.status = YsReplyStatus::Unreadable;
        out.error = "DATA unreadable";
        return out;
    }
    out.rows.reserve(invoices.size());
    for (std::size_t i = 0; i < invoices.size(); ++i) {
        std::map<std::string, std::string> f;
        for (const auto& [name, text] : invoices[i].fields) f.emplace(name, text);  // the first of a name counts
        // A missing field reads as empty text. The amount, tax, date and month checks below refuse
        // that, while the other fields are stored empty.
        auto get = [&](const char* name) {
            auto it = f.find(name);
            return it == f.end() ? std::string() : it->second;
        };
        // The error names the invoice by its position counted from 1 and by its code and number,
        // taken from the fields as received.
        auto fail = [&](const std::string& what) {
            out.status = YsReplyStatus::Unreadable;
            out.rows.clear();
            out.error = "invoice " + std::to_string(i + 1) + " (" + get("FPDM") + "/" + get("FPHM") + "): " + what;
            return out;
        };
        const std::optional<double> amount = Number(get("HJJE"));
        if (!amount) return fail("HJJE is not a number");
        // The service's word no stands for zero tax here; a missing KJSE is still an error.
        const std::string taxText = get("KJSE") == "no" ? "0.00" : get("KJSE");
        const std::optional<double> tax = Number(taxText);
        if (!tax) return fail("KJSE is not a number");
        const auto issued = DatePart(get("KPRQ"));
        if (!issued) return fail("KPRQ is not a date");
        const auto certified = DatePart(get("RZSJ"));
        if (!certified) return fail("RZSJ is not a date");
        const std::string ssyf = get("SSYF");
        if (!AllDigits(ssyf, 0, 6)) return fail("SSYF is not a month");
        // 201908 is split into 2019 and 08 and gives 1912, the same code that BuildYsQuery
        // compares RZYF with.
        const int monthCode = YsMonthCode(std::atoi(ssyf.substr(0, 4).c_str()), std::atoi(ssyf.substr(4, 2).c_str()));
        const bool hasRate = f.count("SL") != 0;
        const std::string rateText = get("SL");
        DbValue zsl;
        bool writeRate = true;
        // The rate has separate cases: no SL field stores an empty text, while the word no leaves
        // the column out, so that an existing row keeps its rate when updated. Otherwise the text
        // is stored as sent or as a whole percentage, depending on the form asked for.
        if (!hasRate) {
            zsl = std::string();
        } else if (rateText == "no") {
            writeRate = false;
        } else if (rate == YsRateForm::AsSent) {
            zsl = rateText;
        } else {
            const std::optional<double> value = Number(rateText);
            if (!value) return fail("SL is not a number");
            // Rounded to single precision first, so 0.57 gives 57 as the service's clients compute it.
            zsl = std::to_string(static_cast<long long>(std::trunc(static_cast<float>(*value * 100))));
        }
        const std::string kind = get("LX");
        const std::string skm = get("SKM");
        const std::string buyer = get("GFNSRSBH");
        YsServerRow row;
        // ReplaceYsRows finds an existing row by this key, so a change in how it is made would
        // turn updates into inserts. It is built from the skm as received, while the column below
        // stores the trimmed text.
        row.fpid = MakeYsFpid(taxpayer, skm);
        row.fpdm = get("FPDM");
        row.fphm = get("FPHM");
        row.fplx = kind;
        auto& c = row.columns;
        c.emplace_back("yfxj", *amount);
        c.emplace_back("zgsw", get("SWJGDM"));
        c.emplace_back("cyr", get("XFNSRSBH"));
        c.emplace_back("kprq", issued->ToText());
        // The fixed number stands in for an absent field; a JQBH that was sent empty stays empty.
        c.emplace_back("jqbh", f.count("JQBH") ? get("JQBH") : std::string("111111111111"));
        c.emplace_back("fphm", row.fphm);
        c.emplace_back("fpdm", row.fpdm);
        c.emplace_back("fhr", buyer);
        c.emplace_back("shr", get("SHR"));
        c.emplace_back("sjspr", buyer);
        // This empty value must come before the motor-vehicle branch, which adds kpdw again with
        // DKDW; the later value wins in ReplaceYsRows. Other types keep it empty.
        c.emplace_back("kpdw", std::string());
        c.emplace_back("skm", Trim(skm));
        c.emplace_back("FPID", row.fpid);
        c.emplace_back("kjse", *tax);
        c.emplace_back("fplx", kind);
        if (kind == "04") {
            c.emplace_back("clsbh", get("DKDW"));
            c.emplace_back("kpdw", get("DKDW"));
        } else {
            c.emplace_back("dkdw", get("DKDW"));
        }
        if (writeRate) c.emplace_back("zsl", zsl);
        c.emplace_back("rzsj", certified->ToText());
        c.emplace_back("rzyf", std::int64_t{monthCode});
        // Received invoices are stored as passed: CertResultLook shows 0 as 认证通过.
        c.emplace_back("rzjg", std::int64_t{0});
        c.emplace_back("tjcs", std::int64_t{1});
        out.rows.push_back(std::move(row));
    }
    out.status = YsReplyStatus::Ok;
    return out;
}

YsSent SendYsRequest(const TransportSettings& settings, const std::string& requestId, const std::string& text,
                     const FreightTransport& acceptance) {
    YsSent sent;
    std::string body;
    // The composer takes GBK text and reports success as 1. When the request cannot be made or
    // sent, the reply field carries the reason instead of a service answer.
    if (ComposeRequestJson(platform::text::Utf8ToGbk(text), requestId, &body) != 1) {
        sent.reply = "请求报文无法组成";
        return sent;
    }
    if (settings.acceptFramework) {
        if (!acceptance) {
            sent.reply = "受理框架不可用";
            return sent;
        }
        // The reply file object is a local of this block, so it lives until the acceptance call
        // has returned. The two request kinds get different file names.
        PrivateFile replyFile(requestId == "getCarCount" ? "yshz" : "ysmx");
        // Success is 0 on this route, unlike the status compared with kPostOk below. The framework
        // also gets the bare service address, without the servlet path.
        sent.ok = acceptance(body, replyFile.Path(), sent.reply, settings.transportUrl) == 0;
        return sent;
    }
    platform::net::PostingSettings posting;
    posting.proxyUser = settings.proxyUser;
    posting.proxyPassword = settings.proxyPassword;
    posting.connectTimeoutMs = settings.connectTimeoutMs;
    posting.totalTimeoutMs = settings.totalTimeoutMs;
    // The converted number needs a named variable, because PostData receives a pointer into it.
    const std::string taxpayer = platform::text::Utf8ToGbk(settings.taxpayerNumber);
    // Both requests go to the transport service's own address.
    const std::string url = settings.transportUrl + "/WlrzYsfpControlServlet";
    const unsigned char status =
        platform::net::PostData(posting, taxpayer.c_str(), "", "", url.c_str(), settings.proxyHost.c_str(),
                                settings.proxyPort, body.c_str(), sent.reply, "", "");
    sent.ok = status == platform::net::kPostOk;
    return sent;
}

YsReplaceResult ReplaceYsRows(platform::db::Database& db, const YsQuery& selection, bool motorVehicleOnly,
                              const std::vector<YsServerRow>& rows,
                              const std::function<void(std::size_t, std::size_t)>& progress) {
    YsReplaceResult result;
    static const std::string kSelectAll = "SELECT * FROM RZ_YSFP_MX";
    // The statement is reused by cutting off its first 8 characters, SELECT *, and putting SELECT
    // rowid in front of the rest. The prefix test makes sure the cut falls there and that the
    // table is the one deleted from. The WHERE part and its parameters stay as they were, so the
    // bound values still fit.
    if (selection.sql.compare(0, kSelectAll.size(), kSelectAll) != 0) {
        result.error = "unexpected selection";
        return result;
    }
    try {
        platform::db::Transaction transaction(db);
        // The very rows the selection shows; nothing else is touched.
        std::string remove = "DELETE FROM RZ_YSFP_MX WHERE rowid IN (SELECT rowid" + selection.sql.substr(8) + ")";
        // The condition stands outside the subquery and narrows whatever the selection holds, so
        // freight rows stay even if it includes them.
        if (motorVehicleOnly) remove += " AND fplx = '04'";
        db.Execute(remove, selection.params);
        // The count must be read before the next statement changes it.
        result.deleted = db.Changes();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The index starts at 0 and is reported before the row is stored, so the last call is
            // one short of the total. A standard exception from the callback ends the replacement
            // like a database error.
            if (progress) progress(i, rows.size());
            const YsServerRow& row = rows[i];
            // Noted before the row's statements run, so that after an exception the result names
            // the invoice it stopped at. Both are cleared once the commit has succeeded.
            result.failedCode = row.fpdm;
            result.failedNumber = row.fphm;
            // Looked up after the deletion and for each row anew: the same FPID may remain outside
            // the selection, or come twice in the reply, and is then updated instead of inserted
            // again.
            const DbValue existing = db.QueryValue("SELECT rowid FROM RZ_YSFP_MX WHERE FPID = ?", {row.fpid});
            std::vector<DbValue> values;
            std::string sql;
            // A column written twice (kpdw of motor vehicles) keeps its last value.
            std::vector<std::pair<std::string, DbValue>> columns;
            for (const auto& [name, value] : row.columns) {
                bool replaced = false;
                for (auto& column : columns)
                    if (column.first == name) column.second = value, replaced = true;
                if (!replaced) columns.emplace_back(name, value);
            }
            if (platform::db::DbIsNull(existing)) {
                std::string names, marks;
                // Names, marks and values grow in the same loop, so the nth question mark belongs
                // to the nth column.
                for (const auto& [name, value] : columns) {
                    names += (names.empty() ? "" : ",") + name;
                    marks += marks.empty() ? "?" : ",?";
                    values.push_back(value);
                }
                sql = "INSERT INTO RZ_YSFP_MX (" + names + ") VALUES (" + marks + ")";
            } else {
                std::string sets;
                for (const auto& [name, value] : columns) {
                    sets += (sets.empty() ? "" : ",") + name + " = ?";
                    values.push_back(value);
                }
                // The rowid is bound last because its question mark follows those of the SET list.
                values.push_back(existing);
                sql = "UPDATE RZ_YSFP_MX SET " + sets + " WHERE rowid = ?";
            }
            db.Execute(sql, values);
            ++result.stored;
        }
        transaction.Commit();
        result.failedCode.clear();
        result.failedNumber.clear();
        result.ok = true;
    } catch (const std::exception& error) {
        // The commit was not reached or failed, so the counts return to 0 and do not report rows
        // that were never made permanent.
        result.error = error.what();
        result.stored = 0;
        result.deleted = 0;
    }
    return result;
}

std::string YsLimitText(bool byMonth) {
    // A month cannot be narrowed, so its text sends the user to the query by time, while the other
    // asks for a shorter range. The 5000 is written out in both texts, and a changed limit must be
    // changed in each.
    return byMonth ? "当前认证月份的认证记录大于5000条，请使用【按认证时间】方式，调整查询认证起、止时间范围后重试。"
                   : "当前认证区间内查询到的认证记录大于5000条，请缩短查询认证时间区间。";
}

}  // namespace velto::transport
