// The data module of Velto: the connection to the open enterprise database, the shared datasets every
// window reads and writes it through, the schema upgrade run before a file is used, the enterprise and
// network rows, and the amount-correction guards that let a corrected invoice change only the jiao and
// fen of its amount and tax. Datasets are used on the main thread only; the scan worker reaches them
// through synchronised calls.
#pragma once

#include "velto/service/MessageIcon.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "velto/core/EnterpriseSettings.h"

namespace velto {

using platform::db::Database;
using platform::db::DataSet;
using platform::db::DbValue;
using platform::db::DbError;

namespace scan {
struct ScanInvoiceRecord;
class InvoiceDetailRecord;
class OCRImage;
}  // namespace scan

// Display text of each result code RZJG 0..9. Codes 1 to 5 may be submitted again; 6 and 255 mark
// invoices waiting for a result (255: stored before any reply).
extern const char* const RzResultTexts[10];

// 1 while the query windows are in their amount and tax correction mode (set by those windows).
extern int FpAmountCorrectionMode;
extern int YsAmountCorrectionMode;

// The file name of every enterprise database (and of the program database).
inline constexpr char kEnterpriseDatabaseName[] = "RuRid9a.mdb";

// Where the data module's messages go: message boxes and the main window's status line. The defaults
// write to standard error; the program points them at its windows, tests capture them.
struct DbReporter {
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)> messageBox;
    std::function<void(const std::string& text)> statusText;
};

// The row under correction as the BeforeEdit guards saw it. One record serves both guard pairs.
struct SavedEditRow {
    std::string fpid;
    std::string amount;
    std::string tax;
};

class Tdbm {
public:
    Tdbm();
    ~Tdbm();
    Tdbm(const Tdbm&) = delete;
    Tdbm& operator=(const Tdbm&) = delete;

    // The database password, a setting of the installation (the password the template database was
    // made with). Needed before any database is opened.
    void SetDatabasePassword(std::string password) { password_ = std::move(password); }
    // The password copies of the database are kept under (the exit backup).
    const std::string& DatabasePassword() const { return password_; }
    void SetReporter(DbReporter reporter);

    // Upgrades and opens folder + "RuRid9a.mdb" unless a database is connected already, and opens fpTab
    // on the invoice table's columns without reading a row (its users set their own statement).
    // A database error shows its text in a message box captioned with the file path and gives false.
    bool OpenDatabaseFile(const std::string& folder);
    // Closes every dataset and lets the connection go (the login does this when the enterprise changes).
    void CloseDatabase();
    bool Connected() const { return db_ != nullptr; }
    // The open enterprise database; null while none is connected.
    Database* DAODatabase1() const { return db_.get(); }
    // Connects every dataset to a file already upgraded. The login's second handle on a file is this
    // same connection: there is one per file.
    void ConnectDatabase(const std::string& path);

    // Creates a new, empty enterprise database file at `path` with every table (or brings an existing
    // one up to date). Throws DbError.
    void CreateDatabaseFile(const std::string& path);

    // Brings the database file at `path` up to the current schema. A table that cannot be brought up to
    // date is reported in a plain message box and the others still are; a file that cannot be opened
    // throws DbError. Old editions deleted every invoice here on some installations; nothing is deleted.
    void dbMWUpdate(const std::string& path);
    // True when RZ_YSFP_MX exists or was created (with GDZC and FPLX of RZ_FPDKL_MX); false, without a
    // message, on a database error.
    bool CreateFreightInvoiceTable();
    // True when RZ_TJRZ_FP_DKL_MX exists or was created; false after a warning box.
    bool CreateSubmittedInvoiceTable();

    // First rows of RZ_QYINFO and RZ_NET_PARA into `settings`. PROXY and XPORT are left as they are
    // when the launcher handed in a taxpayer number (it handed in its proxy too). False after a
    // database error (shown in an error box; members already copied keep their new values).
    bool LoadEnterpriseSettings(EnterpriseSettings& settings, bool launcherGaveTaxpayer);
    // The settings into the first rows (appended when a table is empty), both rows in one transaction.
    // False after a database error (shown in an error box; the pending edit is cancelled).
    bool SaveEnterpriseSettings(const EnterpriseSettings& settings);

    // Reports a database error of a store: cancels the pending edit of `pending` (when given), puts
    // "错误: " and the message in the status line and the message in a box.
    void ReportStoreError(DataSet* pending, const DbError& error, const std::string& caption, MessageIcon icon);

    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) const;
    void SetStatusText(const std::string& text) const;

    // Shared datasets; users replace the SQL of fpQuery, fpTab and YSTab before opening them, so none
    // may rely on a dataset still holding the SQL it set earlier. Grids show them through DataSetModel.
    DataSet fpTab;      // inserts and updates of invoices; ad-hoc SQL of the login and accounts (opens empty)
    DataSet fpQuery;    // invoice lists of the submission, result, batch, export and query windows
    DataSet fpmxQuery;  // goods lines of one invoice
    DataSet qyTab;      // RZ_QYINFO
    DataSet neTab;      // RZ_NET_PARA
    DataSet wtTab;      // RZ_TJRZ_FP_DKL_MX
    DataSet yhTab;      // RZ_CZY_XX: operators
    DataSet dtUlist;    // RZ_CZY_XX: operator list of the login dialog
    DataSet dtXfnsr;    // RZ_QY_XFNSR: seller companies
    DataSet dtUnit;     // RZ_UNIT: departments
    DataSet dtCzrz;     // RZ_CZRZ: operation log
    DataSet YSTab;      // transport and motor-vehicle invoices (windows set their own SQL)
    DataSet YSTable;    // RZ_YSFP_MX

    // The guards and the post-error handler, attached to the datasets above.
    void fpQueryBeforeEdit(DataSet& dataset);
    void fpQueryBeforePost(DataSet& dataset);
    void fpTabPostError(DataSet& dataset, const DbError& error);
    void YSTabBeforeEdit(DataSet& dataset);
    void YSTabBeforePost(DataSet& dataset);

    const SavedEditRow& SavedRow() const { return savedEditRow_; }

    // ---- Scanned-invoice store and certification-result store (InvoiceStore.cpp, ResultStore.cpp) ----
    // Each save is one transaction: it either writes the invoice row and its goods lines whole, or
    // nothing; the invoice image is changed only after the rows are committed.

    // Stores the scanned invoice R (with its recognition record and detail buffer) into RZ_FPDKL_MX:
    // 0 stored (inserted or updated); 2 not stored, already certified (passed, or a "当月已认证" or
    // "认定前发票" result, which a rescan never overwrites); 3 result code outside 0..255; 4 an error
    // (reported).
    // May set R's FPID, RZJG, TJCS and RGJZ, and sets DuplicateState. `replyTimeText` is the
    // certification time of the reply for this invoice (empty when there is none).
    int SaveScannedInvoice(velto::scan::ScanInvoiceRecord* R, std::string_view replyTimeText);
    // Opens fpQuery on the invoices of a submission run (3 pending or never submitted, 4 failed with
    // fewer than 10 submissions) and returns how many there are (0 after a warning when none).
    int SelectInvoicesToSubmit(int mode);

    // Writes an imported certification result into RZ_FPDKL_MX, inserting the invoice when it is not
    // stored yet (found by key or cipher text, else by code and number, whose row then keeps its cipher
    // text): 1 stored, 0 after a reported error. May set R's TJCS and FPID. `replyTimeText` is
    // the result's certification time, `replyRzyfText` its certification month code as read (stored
    // as it is in real-time mode).
    int SaveCertificationResult(velto::scan::ScanInvoiceRecord* R, std::string_view replyTimeText,
                                std::string_view replyRzyfText);
    // Replaces the goods lines of `key` by every line D counts (up to 20, empty ones too): 1 stored,
    // 0 after a reported error (nothing changed then).
    int SaveGoodsLines(const velto::scan::InvoiceDetailRecord* D, const std::string& invoiceCode, const std::string& key,
                       const std::string& invoiceNumber);
    // Called around a batch of result saves; nothing to do.
    void BeginResultSave() {}
    void EndResultSave() {}

    // The converter invoice pages are kept with (the program's by default).
    void SetImageConverter(velto::scan::OCRImage* converter);

private:
    // One goods line to store under its line number (texts in UTF-8, the quantity as written).
    struct GoodsLine {
        int id = 0;
        std::string name, unit, quantity;
    };
    void OpenInvoices(const std::string& condition, std::vector<DbValue> params);
    bool FindStoredDuplicate(const std::string& cipher, const std::string& code, const std::string& number);
    void WriteScannedRow(velto::scan::ScanInvoiceRecord& R, bool update, std::string_view replyTimeText);
    // Lines 1 to 7 of D that are not entirely empty, each under its own number.
    static std::vector<GoodsLine> FirstSevenLines(const velto::scan::InvoiceDetailRecord& D);
    // Deletes every line of the key and stores `lines`. With `lineErrorsShown` a database error on one
    // line is shown and the next line follows; otherwise it ends the replacement.
    void ReplaceGoodsLines(const std::string& key, const std::string& code, const std::string& number,
                           const std::vector<GoodsLine>& lines, bool lineErrorsShown);
    void WriteKindMarks();
    // Runs one save on the open database. A failure is reported (a database error cancels the pending
    // edit and is shown under the first caption, any other error under the second), the datasets the
    // save used are reset, and the result is `failed`.
    int RunStoreSave(const std::function<int()>& save, const std::string& databaseErrorCaption,
                     const std::string& otherErrorCaption, int failed);
    void ResetStoreDataSets();

    velto::scan::OCRImage* imageConverter_ = nullptr;

private:
    std::vector<DataSet*> AllDataSets();
    void UpgradeFile(Database& db);
    bool EnsureTable(const char* name);
    void SaveRowBeforeEdit(DataSet& dataset, const char* amountField, const char* taxField);
    void RestoreAmountsBeforePost(DataSet& dataset, const char* amountField, const char* taxField);

    std::shared_ptr<Database> db_;
    std::string password_;
    DbReporter reporter_;
    SavedEditRow savedEditRow_;
    std::string savedAmountPart_;
    std::string savedTaxPart_;
};

// The data module of the running program, created first at program entry.
extern Tdbm* dbm;

// The beginning of an amount text up to and including its first "."; empty without a ".".
std::string AmountIntegerPart(const std::string& text);

}  // namespace velto
