// The data module: connection, shared datasets, schema upgrade, settings rows and correction guards.
#include "velto/core/Tdbm.h"

#include <iostream>

#include "platform/db/Transaction.h"
#include "velto/core/EnterpriseSchema.h"

namespace velto {

using namespace platform::db;

// Indexed directly by the result code, so a caller must check for 0..9 first; a code such as 255
// has no entry. Codes 4 and 5 share one text, so a text cannot be turned back into its code.
const char* const RzResultTexts[10] = {
    "认证通过", "无法解密", "号码不符", "其它不符", "认证未通过",
    "认证未通过", "待认证", "当月已认证", "认定前发票", "过认证期限",
};

// The guards below act only on the exact value 1; with any other value, edits and posts pass
// through unchecked.
int FpAmountCorrectionMode = 0;
int YsAmountCorrectionMode = 0;

Tdbm* dbm = nullptr;

namespace {

const char kCorrectionRefused[] = "通过发票数据修正只能修正发票金额税额的角、分。";
// What fpTab holds until a store or a login step sets its own statement: the invoice table's columns and
// no row, so that opening the database costs the same for 5 invoices and for 300,000.
const char kNoInvoiceSql[] = "select * from RZ_FPDKL_MX where 0";

// Both callbacks are filled in, which lets SetReporter use this as its fallback. The icon is
// dropped, and a caption is put before the text only when there is one.
DbReporter DefaultReporter() {
    return {[](const std::string& text, const std::string& caption, MessageIcon) {
                std::cerr << (caption.empty() ? "" : caption + ": ") << text << '\n';
            },
            [](const std::string& text) { std::cerr << text << '\n'; }};
}

// Either slash counts as an existing separator. "data" gives "data/RuRid9a.mdb", "data/" gives the
// same, and an empty folder leaves the bare file name, relative to the working directory.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string AmountIntegerPart(const std::string& text) {
    auto dot = text.find('.');
    return dot == std::string::npos ? std::string() : text.substr(0, dot + 1);
}

// The datasets get only their statement or table name here; the connection reaches them later
// through ConnectDatabase.
Tdbm::Tdbm() : reporter_(DefaultReporter()) {
    fpTab.SetSql(kNoInvoiceSql);
    fpQuery.SetSql("select * from RZ_FPDKL_MX");
    fpmxQuery.SetSql("select * from RZ_FPDKL_MX_QD");
    qyTab.SetTableName("RZ_QYINFO");
    neTab.SetTableName("RZ_NET_PARA");
    wtTab.SetTableName("RZ_TJRZ_FP_DKL_MX");
    yhTab.SetTableName("RZ_CZY_XX");
    dtUlist.SetTableName("RZ_CZY_XX");
    dtXfnsr.SetSql("select * from RZ_QY_XFNSR;");
    dtUnit.SetTableName("RZ_UNIT");
    dtCzrz.SetSql("select * from RZ_CZRZ;");
    YSTab.SetSql("select * from RZ_FPDKL_MX");
    YSTable.SetTableName("RZ_YSFP_MX");

    // The handlers capture this, so the module must stay at one address for as long as its
    // datasets can raise events.
    fpTab.OnPostError = [this](DataSet& d, const DbError& e) { fpTabPostError(d, e); };
    YSTab.OnPostError = [this](DataSet& d, const DbError& e) { fpTabPostError(d, e); };
    fpQuery.BeforeEdit = [this](DataSet& d) { fpQueryBeforeEdit(d); };
    fpQuery.BeforePost = [this](DataSet& d) { fpQueryBeforePost(d); };
    YSTab.BeforeEdit = [this](DataSet& d) { YSTabBeforeEdit(d); };
    YSTab.BeforePost = [this](DataSet& d) { YSTabBeforePost(d); };
}

Tdbm::~Tdbm() { CloseDatabase(); }

// An empty callback is replaced by its default, because ShowMessage and SetStatusText call theirs
// unchecked and calling an empty std::function throws.
void Tdbm::SetReporter(DbReporter reporter) {
    DbReporter defaults = DefaultReporter();
    reporter_.messageBox = reporter.messageBox ? std::move(reporter.messageBox) : defaults.messageBox;
    reporter_.statusText = reporter.statusText ? std::move(reporter.statusText) : defaults.statusText;
}

void Tdbm::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) const {
    reporter_.messageBox(text, caption, icon);
}

void Tdbm::SetStatusText(const std::string& text) const { reporter_.statusText(text); }

// A new dataset member must be added here as well, otherwise ConnectDatabase never gives it the
// connection and CloseDatabase never takes it away.
std::vector<DataSet*> Tdbm::AllDataSets() {
    return {&fpTab, &fpQuery, &fpmxQuery, &qyTab, &neTab, &wtTab, &yhTab, &dtUlist, &dtXfnsr, &dtUnit, &dtCzrz, &YSTab,
            &YSTable};
}

void Tdbm::ConnectDatabase(const std::string& path) {
    // When the open throws, db_ and the datasets still hold what they had before, as nothing is
    // assigned until it succeeds.
    db_ = Database::Open(path, password_);
    for (DataSet* d : AllDataSets()) d->SetDatabase(db_);
}

void Tdbm::CloseDatabase() {
    // The datasets let go of the connection before the module drops its own reference, so none is
    // left pointing at a closed database.
    for (DataSet* d : AllDataSets()) d->SetDatabase(nullptr);
    db_.reset();
}

bool Tdbm::OpenDatabaseFile(const std::string& folder) {
    std::string path = JoinPath(folder, kEnterpriseDatabaseName);
    try {
        // With a connection already in place the folder matters only for the error caption; to
        // switch to another enterprise, CloseDatabase has to be called first.
        if (!Connected()) {
            // The upgrade must come first, since the datasets expect the current tables and
            // columns.
            dbMWUpdate(path);
            ConnectDatabase(path);
        }
        if (!fpTab.Active()) {
            // Set again before each open because users of fpTab replace its statement, and a
            // leftover one could read many rows.
            fpTab.SetSql(kNoInvoiceSql);
            fpTab.Open();
        }
    } catch (const DbError& error) {
        ShowMessage(error.what(), path, MessageIcon::None);
        return false;
    }
    return Connected();
}

// The handle is a temporary that lives until the end of this statement, so the upgrade's own
// reference is gone before ConnectDatabase opens the file.
void Tdbm::dbMWUpdate(const std::string& path) { UpgradeFile(*Database::Open(path, password_)); }

void Tdbm::CreateDatabaseFile(const std::string& path) {
    UpgradeFile(*Database::Open(path, password_, Database::OpenMode::Create));
}

void Tdbm::UpgradeFile(Database& db) {
    enterprise_schema::Upgrade(db, [this](const std::string& message) { ShowMessage(message, "", MessageIcon::None); });
}

// The name must be one that FindTable knows, as its result is dereferenced at once. False means
// only that no database is connected; a database error leaves as an exception before the commit.
bool Tdbm::EnsureTable(const char* name) {
    if (!db_) return false;
    Transaction transaction(*db_);
    enterprise_schema::EnsureTable(*db_, *enterprise_schema::FindTable(name));
    transaction.Commit();
    return true;
}

bool Tdbm::CreateFreightInvoiceTable() {
    try {
        // Each call commits its own transaction, so the first table stays created even when the
        // second one fails.
        return EnsureTable("RZ_YSFP_MX") && EnsureTable("RZ_FPDKL_MX");
    } catch (const DbError&) {
        return false;
    }
}

bool Tdbm::CreateSubmittedInvoiceTable() {
    try {
        // Without a connection this gives false with no message, because the warning box belongs
        // to the exception path.
        return EnsureTable("RZ_TJRZ_FP_DKL_MX");
    } catch (const DbError& error) {
        ShowMessage(error.what(), "", MessageIcon::Warning);
        return false;
    }
}

// An empty table is not an error: its members of the settings keep their values and the result is
// still true.
bool Tdbm::LoadEnterpriseSettings(EnterpriseSettings& s, bool launcherGaveTaxpayer) {
    try {
        if (!qyTab.Active()) qyTab.Open();
        if (!qyTab.IsEmpty()) {
            // The dataset may have been open already and standing on another row, hence the move
            // to the first one.
            qyTab.First();
            s.NSRSBH = qyTab.AsString("NSRSBH");
            s.NSRMC = qyTab.AsString("NSRMC");
            s.ADDR = qyTab.AsString("ADDR");
            s.TELNO = qyTab.AsString("TELNO");
            s.BANK = qyTab.AsString("BANK");
            s.YHZH = qyTab.AsString("YHZH");
            s.SWJGDM = qyTab.AsString("SWJGDM");
            s.SWJGMC = qyTab.AsString("SWJGMC");
        }
        qyTab.Close();

        if (!neTab.Active()) neTab.Open();
        if (!neTab.IsEmpty()) {
            neTab.First();
            s.SERVER = neTab.AsString("SERVER");
            s.DIALUP = neTab.AsString("DIALUP");
            s.PORT = static_cast<int>(neTab.AsInteger("PORT"));
            // A launcher start keeps the proxy the launcher handed in.
            if (!launcherGaveTaxpayer) {
                s.PROXY = neTab.AsString("PROXY");
                s.XPORT = static_cast<int>(neTab.AsInteger("XPORT"));
            }
            s.ONLINE = static_cast<int>(neTab.AsInteger("ONLINE"));
            s.HANGUP = static_cast<int>(neTab.AsInteger("HANGUP"));
            s.IntimeMode = static_cast<int>(neTab.AsInteger("INTIME"));
            s.AutoCommit = static_cast<int>(neTab.AsInteger("RZAUTO"));
            s.AUTOF1 = static_cast<int>(neTab.AsInteger("AUTOF1"));
            s.SJHOME = neTab.AsString("SJHOME");
            s.SJGGDZ = neTab.AsString("SJGGDZ");
        }
        neTab.Close();
        return true;
    } catch (const DbError& error) {
        qyTab.Close();
        neTab.Close();
        ShowMessage(error.what(), "", MessageIcon::Error);
        return false;
    }
}

bool Tdbm::SaveEnterpriseSettings(const EnterpriseSettings& s) {
    if (!db_) return false;
    // Leaves the table in append or edit state on its single settings row, ready for SetValue, so
    // that repeated saves do not add rows.
    auto editFirst = [](DataSet& table) {
        if (!table.Active()) table.Open();
        if (table.IsEmpty()) {
            table.Append();
        } else {
            table.First();
            table.Edit();
        }
    };
    // Any nonzero setting is stored as 1, so 5 is read back as 1. PORT, XPORT and ONLINE are
    // written unchanged instead.
    auto flag = [](int value) { return std::int64_t{value != 0 ? 1 : 0}; };
    // Names the dataset being edited, and is declared outside the try so that the handler can
    // cancel that one.
    DataSet* pending = nullptr;
    try {
        // Being local to the try block, the transaction is destroyed uncommitted before the
        // handler runs, so a failure in the second row also undoes the first.
        Transaction transaction(*db_);
        pending = &qyTab;
        editFirst(qyTab);
        qyTab.SetValue("NSRSBH", s.NSRSBH);
        qyTab.SetValue("NSRMC", s.NSRMC);
        // Written as a constant on every save; LoadEnterpriseSettings does not read it.
        qyTab.SetValue("FCHAO", std::string("0"));
        qyTab.SetValue("ADDR", s.ADDR);
        qyTab.SetValue("TELNO", s.TELNO);
        qyTab.SetValue("BANK", s.BANK);
        qyTab.SetValue("YHZH", s.YHZH);
        qyTab.SetValue("SWJGDM", s.SWJGDM);
        qyTab.SetValue("SWJGMC", s.SWJGMC);
        qyTab.Post();

        pending = &neTab;
        editFirst(neTab);
        neTab.SetValue("SERVER", s.SERVER);
        neTab.SetValue("PORT", std::int64_t{s.PORT});
        neTab.SetValue("PROXY", s.PROXY);
        neTab.SetValue("XPORT", std::int64_t{s.XPORT});
        neTab.SetValue("ONLINE", std::int64_t{s.ONLINE});
        neTab.SetValue("DIALUP", s.DIALUP);
        neTab.SetValue("HANGUP", flag(s.HANGUP));
        neTab.SetValue("INTIME", flag(s.IntimeMode));
        neTab.SetValue("RZAUTO", flag(s.AutoCommit));
        neTab.SetValue("AUTOF1", flag(s.AUTOF1));
        neTab.SetValue("SJHOME", s.SJHOME);
        neTab.SetValue("SJGGDZ", s.SJGGDZ);
        neTab.Post();
        transaction.Commit();
        pending = nullptr;
    } catch (const DbError& error) {
        // The rows on screen must not keep a half-made edit: it is cancelled, and the transaction has
        // put both rows back as they were.
        if (pending) pending->Cancel();
        qyTab.Close();
        neTab.Close();
        ShowMessage(error.what(), "", MessageIcon::Error);
        return false;
    }
    // Closing makes the next load open the tables again and read the rows just committed.
    qyTab.Close();
    neTab.Close();
    return true;
}

void Tdbm::ReportStoreError(DataSet* pending, const DbError& error, const std::string& caption, MessageIcon icon) {
    if (pending) pending->Cancel();
    SetStatusText(std::string("错误: ") + error.what());
    ShowMessage(error.what(), caption, icon);
}

// Serves both fpTab and YSTab; a failed post is shown in the status line only, without a box.
void Tdbm::fpTabPostError(DataSet&, const DbError& error) { SetStatusText(error.what()); }

// The guards read the amounts as the grid has put them into the row being edited: at BeforeEdit the
// stored values, at BeforePost the values the operator typed.
void Tdbm::SaveRowBeforeEdit(DataSet& dataset, const char* amountField, const char* taxField) {
    try {
        savedEditRow_.fpid = dataset.AsString("FPID");
        savedEditRow_.amount = dataset.AsString(amountField);
        savedEditRow_.tax = dataset.AsString(taxField);
        // The whole-number parts are kept for the comparison, the full texts for putting the
        // values back.
        savedAmountPart_ = AmountIntegerPart(savedEditRow_.amount);
        savedTaxPart_ = AmountIntegerPart(savedEditRow_.tax);
    } catch (const DbError&) {
        // A guard never blocks the edit.
    }
}

void Tdbm::RestoreAmountsBeforePost(DataSet& dataset, const char* amountField, const char* taxField) {
    // Both guard pairs share one saved record, so it may describe a different invoice; restoring
    // from it would then write another row's amounts into this one.
    if (dataset.AsString("FPID") != savedEditRow_.fpid) return;
    std::string amountPart = AmountIntegerPart(dataset.AsString(amountField));
    std::string taxPart = AmountIntegerPart(dataset.AsString(taxField));
    // With "1234.56" stored, "1234.99" passes because both parts are "1234.", while "1235.56" is
    // refused. So is a text without a point, such as "1234", whose part is empty.
    if (amountPart == savedAmountPart_ && taxPart == savedTaxPart_) return;
    // Only the jiao and fen may change: both values go back, also when only one was wrong.
    dataset.SetValue(amountField, savedEditRow_.amount);
    dataset.SetValue(taxField, savedEditRow_.tax);
    // The post is not stopped: the row is saved with its old amounts, and changes to its other
    // fields are kept.
    SetStatusText(kCorrectionRefused);
}

void Tdbm::fpQueryBeforeEdit(DataSet& dataset) {
    if (FpAmountCorrectionMode == 1) SaveRowBeforeEdit(dataset, "FPJE", "FPSE");
}

// BeforeEdit has to have run in the same mode, since it takes the values compared here.
void Tdbm::fpQueryBeforePost(DataSet& dataset) {
    if (FpAmountCorrectionMode != 1) return;
    try {
        RestoreAmountsBeforePost(dataset, "FPJE", "FPSE");
    } catch (const DbError&) {
        // A guard never blocks the post.
    }
}

// Same rule as for fpQuery, applied to the amount and tax columns that YSTab uses.
void Tdbm::YSTabBeforeEdit(DataSet& dataset) {
    if (YsAmountCorrectionMode == 1) SaveRowBeforeEdit(dataset, "yfxj", "kjse");
}

void Tdbm::YSTabBeforePost(DataSet& dataset) {
    if (YsAmountCorrectionMode != 1) return;
    try {
        RestoreAmountsBeforePost(dataset, "yfxj", "kjse");
    } catch (const DbError& error) {
        // The error is shown here, unlike in the fpQuery guard, but it is not passed on, so the
        // post still goes ahead.
        ShowMessage(std::string("DbError") + error.what(), "", MessageIcon::None);
    }
}

}  // namespace velto
