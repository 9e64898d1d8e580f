// Saves of the transport entry windows into RZ_YSFP_MX.
#include "velto/transport/TransportStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/db/DbError.h"
#include "platform/db/DbValue.h"
#include "platform/db/Transaction.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/transport/TransportChecks.h"

namespace velto::transport {

using platform::db::Database;
using platform::db::DbDateTime;
using platform::db::DbError;
using platform::db::DbValue;

namespace {

const char kCollected[] = "本发票信息已采集，请不要再次扫描/录入.";

// Strips blanks only, not tabs or line ends; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The stored row of the same invoice, as the duplicate test finds it first.
struct StoredRow {
    std::int64_t rowid = 0;
    std::int64_t rzjg = 0;
    std::int64_t tjcs = 0;
};

// Rows of the same family of types: an invoice is looked for among the rows of its own kind.
std::string KindCondition(const std::string& fplx, std::vector<DbValue>& params) {
    // The two paired families use literals and add no parameter; any other kind adds one.
    // FindStored therefore calls this before pushing its own values, so that the parameters keep
    // the order of the "?" marks.
    if (fplx == "01" || fplx == "02") return "(fplx = '01' or fplx = '02')";
    if (fplx == "08" || fplx == "09") return "(fplx = '08' or fplx = '09')";
    params.emplace_back(fplx);
    return "fplx = ?";
}

// One match is enough: the same cipher text, the same FPID, or the same code and number together.
// When several rows match, the one with the lowest rowid is taken.
std::optional<StoredRow> FindStored(Database& db, const TransportSave& save) {
    std::vector<DbValue> params;
    std::string sql = "SELECT rowid, rzjg, tjcs FROM RZ_YSFP_MX WHERE " + KindCondition(save.fplx, params) +
                      " AND (skm = ?";
    params.emplace_back(save.skm);
    // An empty key is left out of the condition, so that it cannot match rows whose FPID is empty.
    if (!save.fpid.empty()) {
        sql += " OR FPID = ?";
        params.emplace_back(save.fpid);
    }
    sql += " OR (fpdm = ? AND fphm = ?)) ORDER BY rowid LIMIT 1";
    params.emplace_back(save.fpdm);
    params.emplace_back(save.fphm);
    platform::db::Statement statement = db.Prepare(sql);
    statement.BindAll(params);
    if (!statement.Step()) return std::nullopt;
    return StoredRow{platform::db::DbValueInteger(statement.Column(0)), platform::db::DbValueInteger(statement.Column(1)),
                     platform::db::DbValueInteger(statement.Column(2))};
}

DbDateTime IssueDate(const TransportSave& save) {
    // The parts 24, 03 and 05 become "240305" for the parser.
    std::string six = save.year + save.month + save.day;
    std::uint16_t y = 0, m = 0, d = 0;
    velto::ParseInvoiceDate(six.c_str(), &y, &m, &d);
    return DbDateTime{y, m, d, 0, 0, 0};
}

DbDateTime CertificationTime(const std::string& text) {
    std::uint16_t y, mo, d, h, mi, s;
    velto::ParseResultTime(text, &y, &mo, &d, &h, &mi, &s);
    return DbDateTime{y, mo, d, h, mi, s};
}

// strtod turns unreadable text into 0 without an error, so RefusedAmount has to run first or a
// mistyped amount would be stored as zero.
DbValue Amount(const std::string& text) { return platform::db::DbRoundAmount(std::strtod(text.c_str(), nullptr)); }

// The columns of the save in the order the windows write them.
std::vector<std::pair<std::string, DbValue>> Columns(const TransportSave& save, const std::string& key, bool writeKey,
                                                     const SaveResultCode& code, std::int64_t tjcs) {
    std::vector<std::pair<std::string, DbValue>> columns;
    auto put = [&](const char* name, DbValue value) { columns.emplace_back(name, std::move(value)); };
    // An empty amount leaves its column out of the statement: an update then keeps the stored
    // amount instead of clearing it. kjse below works the same way.
    if (!save.yfxj.empty()) put("yfxj", Amount(save.yfxj));
    put("zgsw", save.zgsw);
    put("cyr", save.cyr);
    put("kprq", IssueDate(save).ToText());
    put("jqbh", save.jqbh);
    put("fphm", save.fphm);
    put("fpdm", save.fpdm);
    put("fhr", save.fhr);
    switch (save.window) {
    case EntryWindow::Freight: put("shr", save.shr); put("kpdw", save.kpdw); break;
    case EntryWindow::FreightVat: put("shr", save.shr); put("sjspr", save.sjspr); break;
    case EntryWindow::MotorVehicle: break;
    }
    put("skm", Trimmed(save.skm));
    if (writeKey) put("FPID", key);
    if (save.window == EntryWindow::MotorVehicle) {
        put("clsbh", save.clsbh);
        // The vin goes into both columns, so kpdw holds an agent in freight rows but a vehicle
        // number in motor-vehicle rows.
        put("kpdw", save.clsbh);
        put("zsl", save.zsl);
    }
    if (!save.kjse.empty()) put("kjse", Amount(save.kjse));
    if (save.window == EntryWindow::Freight) put("dkdw", save.dkdw);
    put("fplx", save.fplx);
    // Only the time this request brought is stored: an earlier reply's time belongs to another invoice.
    if (save.certificationTime) {
        DbDateTime time = CertificationTime(*save.certificationTime);
        put("rzsj", time.ToText());
        // Derived from the same parsed time as rzsj, so the two columns agree. Without a time,
        // neither is written and an updated row keeps its old values.
        put("rzyf", std::int64_t{velto::MonthCode(time.year, time.month)});
    }
    put("rzjg", std::int64_t{code.rzjg});
    put("tjcs", tjcs);
    if (save.window == EntryWindow::MotorVehicle) {
        bool certified = code.rzjg > 0 && save.certificationTime;
        put("lrsj", (certified ? CertificationTime(*save.certificationTime) : save.saveStart).ToText());
    }
    return columns;
}

// Updates the found row or inserts a new one. An update touches only the listed columns. Values
// are bound in column order, so names, marks and parameters must be built in step.
void WriteRow(Database& db, const std::optional<StoredRow>& stored,
              const std::vector<std::pair<std::string, DbValue>>& columns) {
    std::vector<DbValue> params;
    std::string sql;
    if (stored) {
        sql = "UPDATE RZ_YSFP_MX SET ";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + Database::QuoteIdentifier(columns[i].first) + " = ?";
            params.push_back(columns[i].second);
        }
        sql += " WHERE rowid = ?";
        // Pushed last because its "?" stands after those of the SET list.
        params.emplace_back(stored->rowid);
    } else {
        std::string names, marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + Database::QuoteIdentifier(columns[i].first);
            marks += i ? ", ?" : "?";
            params.push_back(columns[i].second);
        }
        sql = "INSERT INTO RZ_YSFP_MX (" + names + ") VALUES (" + marks + ")";
    }
    db.Execute(sql, params);
}

// Returns the first amount that cannot be stored, or an empty text when both are fine. Empty
// amounts pass, since Columns leaves them out.
std::string RefusedAmount(const TransportSave& save) {
    if (!save.yfxj.empty() && !IsAmountText(save.yfxj)) return save.yfxj;
    if (!save.kjse.empty() && !IsAmountText(save.kjse)) return save.kjse;
    return {};
}

// The columns every entry window fills from the fields of the same name.
template <typename Fields>
TransportSave CommonSave(EntryWindow window, const Fields& f) {
    // Works for the three field records because they share these member names; renaming one there
    // breaks this template. The result of the request, the key and the load mode are not set here
    // and must be filled before saving.
    TransportSave s;
    s.window = window;
    s.skm = f.Cipher();
    s.fpdm = f.code;
    s.fphm = f.number;
    s.jqbh = f.machine;
    s.year = f.year;
    s.month = f.month;
    s.day = f.day;
    s.zgsw = f.taxOffice;
    s.kjse = f.tax;
    s.fplx = f.kind;
    return s;
}

}  // namespace

// Turns the last result into the shown text, the stored rzjg and the pending flag. A pass is 0 and
// an unread reply 255 for every window, but a refusal is 4 for motor vehicles and 1 for the
// others. The 0 matters later: the duplicate test and the image removal in SaveTransportInvoice
// both rely on it.
SaveResultCode TransportResultCode(EntryWindow window, int lastResult) {
    if (window == EntryWindow::MotorVehicle) {
        if (lastResult == 0) return {"通过", 0, false};
        if (lastResult == -1) return {"待认证", 255, true};
        return {"未通过", 4, false};
    }
    if (IsYsPassed(lastResult)) return {"通过", 0, false};
    if (lastResult == kYsReplyNotRead) return {"待认证", 255, true};
    return {"未通过", 1, false};
}

TransportSave FreightSave(const FreightFields& f) {
    TransportSave s = CommonSave(EntryWindow::Freight, f);
    s.cyr = f.carrier;
    s.fhr = f.shipper;
    s.shr = f.receiver;
    // The agent fills both kpdw and dkdw, as it does in the freight request.
    s.kpdw = f.agent;
    s.dkdw = f.agent;
    s.yfxj = f.freight;
    return s;
}

TransportSave FreightVatSave(const FreightVatFields& f) {
    TransportSave s = CommonSave(EntryWindow::FreightVat, f);
    s.cyr = f.carrier;
    s.fhr = f.shipper;
    s.shr = f.receiver;
    s.sjspr = f.actualBuyer;
    s.yfxj = f.total;
    return s;
}

// Seller and buyer go into cyr and fhr, matching the names used in the authCar request. There is
// no receiver, and Columns writes no shr for this window.
TransportSave MotorVehicleSave(const MotorVehicleFields& f) {
    TransportSave s = CommonSave(EntryWindow::MotorVehicle, f);
    s.cyr = f.seller;
    s.fhr = f.buyer;
    s.clsbh = f.vin;
    s.zsl = f.rate;
    s.yfxj = f.total;
    return s;
}

SaveOutcome SaveTransportInvoice(Database& db, const TransportSave& save) {
    SaveOutcome out;
    const bool motor = save.window == EntryWindow::MotorVehicle;
    // Amounts are checked before the database is touched, so a refusal leaves the stored row as it
    // was.
    if (std::string refused = RefusedAmount(save); !refused.empty()) {
        out.notices.push_back({"“" + refused + "”不是有效的金额，发票未保存。", motor ? "保存数据错误" : "",
                               MessageIcon::Warning});
        return out;
    }
    const SaveResultCode code = TransportResultCode(save.window, save.lastResult);
    try {
        platform::db::Transaction transaction(db);
        std::optional<StoredRow> stored = FindStored(db, save);
        // Only a row already stored as passed stops a typed invoice. A refused or pending one is
        // updated in place, and a load mode other than 0 may rewrite even a passed row.
        if (save.loadMode == 0 && stored && stored->rzjg == 0) {
            out.kind = SaveOutcome::Kind::AlreadyCollected;
            if (motor) {
                out.resultText = save.lastResult == 0 ? "通过" : "未通过";
            } else {
                out.resultText = "已采集";
                out.notices.push_back({kCollected, "提示", MessageIcon::Warning});
            }
            return out;
        }
        // A key brought along by the save is reused; otherwise one is made from the taxpayer
        // number and the cipher text.
        std::string key = save.fpid.empty() ? MakeYsFpid(save.taxpayerNumber, save.skm) : save.fpid;
        // A loaded row keeps its key; a typed invoice, and an invoice typed after a list that finds no
        // row, is stored under its own.
        bool writeKey = save.loadMode == 0 || !stored;
        // Counts answered requests: a stored 2 becomes 3 and a new row starts at 1. A pending
        // result writes 0, even over an earlier count.
        std::int64_t tjcs = code.pending ? 0 : (stored ? stored->tjcs : 0) + 1;
        WriteRow(db, stored, Columns(save, key, writeKey, code, tjcs));
        transaction.Commit();
        out.kind = SaveOutcome::Kind::Stored;
        out.resultText = code.text;
        out.fpid = key;
        out.clearRecord = true;
    } catch (const DbError& error) {
        // Drops whatever was already filled in, so a failed save cannot report Stored or a key.
        out = SaveOutcome{};
        out.notices.push_back({error.what(), motor ? "保存数据错误" : "", MessageIcon::Warning});
        out.clearRecord = true;
        return out;
    }
    // Reached only after the commit, so the image of an invoice whose save failed is kept, as is
    // that of a refused or pending one.
    if (code.rzjg == 0) {
        std::string file = YsImageFile(save.imageFolder, out.fpid);
        std::error_code ec;
        // The error_code overload reports a failed removal as false instead of throwing, so the
        // invoice still counts as stored.
        if (!file.empty()) out.imageDeleted = std::filesystem::remove(file, ec);
    }
    return out;
}

}  // namespace velto::transport
