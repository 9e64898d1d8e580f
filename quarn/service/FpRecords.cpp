/*
 * Turns the service's query reply into rows of dzdz_fpxxb. WriteFPDB walks the reply with one
 * running offset: SplitFpRecord cuts out a record and derives its local codes, a look-up by FPDM
 * and FPHM tells whether the invoice is held, and an insert or an update follows. The readers of
 * dates, times and amounts give nothing for a text they cannot read, and WriteFPDB then ends the
 * writing. The buyer number, the selection month and the database path come from the shared
 * F_Nsrsbh, F_Skssq and ShDbPath, so these must be set before the write.
 */
#include "quarn/service/FpRecords.h"

#include <cmath>
#include <cstdlib>

#include "platform/db/Database.h"
#include "platform/db/DbDateTime.h"
#include "platform/db/Transaction.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/ServiceHooks.h"

namespace quarn {

namespace {

using platform::db::DbValue;

// Without leading and trailing blanks and control characters.
std::string Trim(const std::string& text) {
    // The casts below matter: where char is signed, the bytes of Chinese UTF-8 text are negative
    // and would be trimmed away as control characters.
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    return text.substr(begin, end - begin);
}

// False also when the text is too short, so after a true result the caller may index the tested
// places without a further length check.
bool Digits(const std::string& text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A day the calendar has (the parser checks only the ranges of the parts).
bool RealDay(const platform::db::DbDateTime& d) {
    // February gets its extra day by the Gregorian rule: 2024 and 2000 are leap years, 1900 is
    // not.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.month < 1 || d.month > 12 || d.day < 1) return false;
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    return d.day <= kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}

// The twenty values in WriteFPDB must keep the order of these columns. RZSJ comes before QRSJ
// here, though the record brings the confirmation time (field 11) before the certification time
// (field 13).
const char kInsertSql[] =
    "INSERT INTO dzdz_fpxxb (FPDM, FPHM, XFSBH, XF_MC, GFSBH, KPRQ, JE, SE, FPLX, SPBZ, FPZT, DKGXBZ, QuarnBZ,"
    " GXSJ, SCBZ, PTGXSJ, RZSJ, QRSJ, RZZT, SKSSQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Renews only the state of a held invoice. Its seller, date, amounts and SPBZ stay as they were
// first inserted.
const char kUpdateSql[] =
    "UPDATE dzdz_fpxxb SET FPZT = ?, DKGXBZ = ?, QuarnBZ = ?, GXSJ = ?, SCBZ = ?, PTGXSJ = ?, RZSJ = ?, QRSJ = ?,"
    " RZZT = ?, SKSSQ = ? WHERE FPDM = ? AND FPHM = ?";
// The same update without SKSSQ, so that an invoice already confirmed locally keeps the month
// stored with it.
const char kUpdateKeepMonthSql[] =
    "UPDATE dzdz_fpxxb SET FPZT = ?, DKGXBZ = ?, QuarnBZ = ?, GXSJ = ?, SCBZ = ?, PTGXSJ = ?, RZSJ = ?, QRSJ = ?,"
    " RZZT = ? WHERE FPDM = ? AND FPHM = ?";

// A value of the record that cannot be stored: the write of that record fails.
struct BadValue {
    std::string message;
};

// An empty time is stored as NULL, while an unreadable one throws and so ends the writing. `what`
// names the field in the notice.
DbValue TimeOrNull(const std::string& text, const char* what) {
    std::string trimmed = Trim(text);
    if (trimmed.empty()) return std::monostate{};
    auto value = DateTimeValue(trimmed);
    if (!value) throw BadValue{std::string(what) + "“" + trimmed + "”不是有效的时间"};
    return *value;
}

}  // namespace

// The digits do not follow the order of the local codes: "1" gives "02" and "2" gives "01", and 3
// and 4 are crossed in the same way. An unlisted digit such as "9" comes back as "9".
std::string MapInvoiceStatus(const std::string& digit) {
    static const char* const kMap[][2] = {{"0", "00"}, {"1", "02"}, {"2", "01"}, {"3", "04"},
                                          {"4", "03"}, {"5", "08"}, {"6", "07"}};
    for (const auto& entry : kMap)
        if (digit == entry[0]) return entry[1];
    return digit;
}

int CountInString(const std::string& text, char separator, int& count) {
    if (text.empty()) return 0;
    int found = 0;
    for (char c : text)
        if (c == separator) ++found;
    // A last record without a closing separator is added here, so "a;b" and "a;b;" both count 2.
    // Empty records count as well: ";;" gives 2.
    if (text.back() != separator) ++found;
    count = found;
    return 1;
}

// Cuts one record at its first thirteen "=" signs and then derives the local codes. The later
// assignments override the earlier ones, so their order is part of the result.
FpRecord SplitFpRecord(std::string_view text, std::size_t& offset, int mode, char separator) {
    FpRecord record;
    // The reply is walked, never shortened: each record costs its own length, whatever follows it.
    if (offset > text.size()) offset = text.size();
    std::string_view rest;
    std::size_t end = text.find(separator, offset);
    if (end == std::string_view::npos) {
        rest = text.substr(offset);
        offset = text.size();
    } else {
        rest = text.substr(offset, end - offset);
        // Stepping past the separator makes the next call start at the next record. WriteFPDB
        // depends on this to stay in step even when it skips a record.
        offset = end + 1;
    }
    for (std::size_t i = 0; i < 13; ++i) {
        std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) break;  // this and every later field up to 13 stay empty
        record.field[i] = std::string(rest.substr(0, equals));
        rest.remove_prefix(equals + 1);
    }
    record.rest = std::string(rest);
    // The seller number ends at a further "=" if there is one; without it, the whole remainder is
    // taken and trimmed.
    std::size_t equals = rest.find('=');
    record.field[13] = equals == std::string_view::npos ? Trim(record.rest) : std::string(rest.substr(0, equals));

    record.fpzt = MapInvoiceStatus(record.field[6]);
    record.rzzt = mode == 1 ? "01" : "00";
    // "2" counts as selected like "1". A receipt flag of "1" or a confirmed download also forces
    // "1", whatever field 8 says.
    record.selection = record.field[7] == "2" ? "1" : record.field[7];
    if (record.field[11] == "1") record.selection = "1";
    if (record.rzzt == "01") record.selection = "1";
    record.gfsbh = F_Nsrsbh;
    record.spbz = "0";
    record.scbz = "1";
    // Must follow the status mapping, because it replaces its result: status digit "2" gives "01",
    // but with the receipt flag "1" the record ends with "00".
    if (record.field[11] == "1") {
        record.fpzt = "00";
        record.spbz = "1";
    }
    return record;
}

// Rebuilds the date from its parts and drops a time behind it: "20240305 10:00:00" and
// "2024/03/05" both give "2024-03-05". Month and day need two digits, so "2024/3/5" gives nothing.
std::optional<std::string> InvoiceDateValue(const std::string& text) {
    std::string t = Trim(text);
    std::string date;
    if (Digits(t, 0, 8) && (t.size() == 8 || t[8] == ' ')) {
        date = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);
    } else if (t.size() >= 10 && (t[4] == '-' || t[4] == '/') && t[7] == t[4] && (t.size() == 10 || t[10] == ' ')) {
        date = t.substr(0, 4) + "-" + t.substr(5, 2) + "-" + t.substr(8, 2);
    } else {
        return std::nullopt;
    }
    // The second form above tested only the separators, so the parts are checked here; RealDay
    // then refuses days such as "2023-02-30".
    auto parsed = platform::db::DbDateTime::Parse(date);
    if (!parsed || !RealDay(*parsed)) return std::nullopt;
    return date;
}

// Rewrites each accepted form step by step into the dashed one and leaves the checking to the
// parser at the end. "20240305101530" becomes "2024-03-05 10:15:30".
std::optional<std::string> DateTimeValue(const std::string& text) {
    std::string t = Trim(text);
    if (Digits(t, 0, 14) && t.size() == 14)
        t = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + " " + t.substr(8, 2) + ":" +
            t.substr(10, 2) + ":" + t.substr(12, 2);
    if (Digits(t, 0, 8) && (t.size() == 8))
        t = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);
    if (t.size() >= 10 && t[4] == '/' && t[7] == '/') {
        t[4] = '-';
        t[7] = '-';
    }
    // One or two blanks between date and time.
    if (t.size() > 11 && t[10] == ' ' && t[11] == ' ') t.erase(10, 1);
    auto parsed = platform::db::DbDateTime::Parse(t);
    if (!parsed || !RealDay(*parsed)) return std::nullopt;
    return parsed->ToText();
}

// Commas are dropped wherever they stand, so "1,234.50" reads as 1234.5. A text with no digit,
// such as "-" or ".", gives nothing.
std::optional<double> AmountValue(const std::string& text) {
    std::string t;
    for (char c : Trim(text))
        if (c != ',') t.push_back(c);
    if (t.empty() || t.size() > 40) return std::nullopt;
    std::size_t i = 0;
    if (t[i] == '-' || t[i] == '+') ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digits = true;
        else if (t[i] == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!digits) return std::nullopt;
    // Only a sign, digits and one point have come this far, so strtod never meets an exponent, a
    // hexadecimal number or "nan", which it would accept.
    double value = std::strtod(t.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    // Rounds to cents, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35.
    return std::round(value * 100.0) / 100.0;
}

WriteOutcome WriteFPDB(const std::string& text, int count, int mode, const std::string& syncTime) {
    WriteOutcome outcome;
    if (DbKprqq.empty()) GetNsrxxInfo(F_Nsrsbh);
    std::shared_ptr<platform::db::Database> db;
    try {
        db = platform::db::Database::Open(ShDbPath, DatabasePassword());
    } catch (const std::exception& e) {
        Notice(e.what());
        outcome.complete = false;
        return outcome;
    }
    // One transaction for the reply, committed also when a write ends it: the records before a
    // failing one stay written, and thousands of records cost one commit instead of one each.
    std::optional<platform::db::Transaction> transaction;
    try {
        transaction.emplace(*db);
    } catch (const std::exception& e) {
        Notice(e.what());
        outcome.complete = false;
        return outcome;
    }
    std::size_t offset = 0;
    for (int i = 1; i <= count; ++i) {
        // Each download fills half of the bar. Record 100 of 200 shows 25 in mode 0 and 75 in mode
        // 1; multiplying before the integer division keeps the steps from falling to 0.
        ProgressPos(mode == 0 ? i * 50 / count : 50 + i * 50 / count);
        FpRecord record = SplitFpRecord(text, offset, mode);
        const std::string& fpdm = record.field[0];
        const std::string& fphm = record.field[1];

        bool known = false;
        bool confirmedLocally = false;
        try {
            platform::db::Statement lookup =
                db->Prepare("SELECT RZZT FROM dzdz_fpxxb WHERE FPDM = ? AND FPHM = ?");
            lookup.BindAll({fpdm, fphm});
            // Reads every matching row: should the invoice be held more than once, a single "01"
            // is enough to count it as confirmed.
            while (lookup.Step()) {
                known = true;
                if (platform::db::DbValueText(lookup.Column(0)) == "01") confirmedLocally = true;
            }
        } catch (const std::exception& e) {
            // Without knowing whether the invoice is held, writing it could add a second copy.
            Notice("解析出错: 第" + std::to_string(i) + "张，" + record.rest + ", " + e.what());
            outcome.complete = false;
            continue;
        }

        std::string xfsbh = record.field[13] == "-" ? std::string() : record.field[13];
        // The table holds the selection as -1 or 0, so the derived "1" becomes -1 and any other
        // text 0.
        const DbValue selected = record.selection == "1" ? std::int64_t{-1} : std::int64_t{0};
        const DbValue notDeducted = std::int64_t{0};
        // Mode 0 carries an empty month, so its update also clears the SKSSQ of an invoice stored
        // earlier with one.
        const std::string skssq = mode == 1 ? F_Skssq : std::string();
        // Serves only the error notices; the branches below choose the statement that runs. Both
        // choices must be changed together, or a notice would name the wrong statement.
        std::string statement = known ? (confirmedLocally && mode == 1 ? kUpdateKeepMonthSql : kUpdateSql) : kInsertSql;
        try {
            // The times are read before any statement runs, so a bad one leaves the row untouched.
            // The invoice date and the amounts are checked for new invoices only, as an update
            // does not store them.
            DbValue ptgxsj = TimeOrNull(record.field[8], "勾选时间");
            DbValue qrsj = TimeOrNull(record.field[10], "确认时间");
            DbValue rzsj = TimeOrNull(record.field[12], "认证时间");
            if (!known) {
                auto kprq = InvoiceDateValue(record.field[2]);
                if (!kprq) throw BadValue{"开票日期“" + record.field[2] + "”不是有效的日期"};
                auto je = AmountValue(record.field[4]);
                if (!je) throw BadValue{"金额“" + record.field[4] + "”不是有效的数值"};
                auto se = AmountValue(record.field[5]);
                if (!se) throw BadValue{"税额“" + record.field[5] + "”不是有效的数值"};
                db->Execute(kInsertSql, {fpdm, fphm, xfsbh, record.field[3], record.gfsbh, *kprq, *je, *se,
                                         std::string("01"), record.spbz, record.fpzt, notDeducted, selected, syncTime,
                                         record.scbz, ptgxsj, rzsj, qrsj, record.rzzt, skssq});
            } else if (confirmedLocally && mode == 1) {
                db->Execute(kUpdateKeepMonthSql, {record.fpzt, notDeducted, selected, syncTime, record.scbz, ptgxsj,
                                                  rzsj, qrsj, record.rzzt, fpdm, fphm});
            } else {
                db->Execute(kUpdateSql, {record.fpzt, notDeducted, selected, syncTime, record.scbz, ptgxsj, rzsj,
                                         qrsj, record.rzzt, skssq, fpdm, fphm});
            }
            ++outcome.written;
        } catch (const BadValue& bad) {
            Notice("写入数据出错(第" + std::to_string(i) + "行)：" + statement + " , " + bad.message);
            outcome.complete = false;
            break;
        } catch (const std::exception& e) {
            Notice("写入数据出错(第" + std::to_string(i) + "行)：" + statement + " , " + e.what());
            outcome.complete = false;
            break;
        }
    }
    try {
        // Reached after a break as well, which is how the records before a failed one are kept.
        transaction->Commit();
    } catch (const std::exception& e) {
        Notice(e.what());
        outcome.complete = false;
        // Without the commit none of the counted writes took hold, so the count goes back to 0.
        outcome.written = 0;
    }
    return outcome;
}

}  // namespace quarn
