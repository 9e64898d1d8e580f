// The certification query window: local query and statistics of the VAT invoices (mode 0), amount and
// tax correction of passed invoices (mode 2), deletion of a passed invoice at the server (mode 3) and
// the remote query that reconciles the local table with the server (mode 8); exports to text, XML and
// Excel, the goods list of an invoice and the correction of a failed invoice in the scan window.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/BackgroundQuery.h"

#include "platform/ui/QueryWindowCore.h"
#include "velto/query/QueryGridModel.h"
#include "velto/query/rules/LocalQuery.h"

namespace velto {

class Tdbm;
struct SysParams;

class TfrmQuery : public platform::ui::QueryWindowCore {
    Q_OBJECT
public:
    TfrmQuery(platform::ui::DocumentHost& host, Tdbm& module, SysParams& sys);
    ~TfrmQuery() override;

    // Applies a mode (0, 2, 3, 8) to the window; false for a mode it does not have.
    bool ApplyMode(int mode);
    int Mode() const { return mode_; }

    void RunLocalQuery();
    void btnQueryClick() { RunLocalQuery(); }
    void btnRmoQueryClick();
    void dxBarButton1Click();
    void DelBtnClick();
    void ExcelBtnClick();
    void XmlBtnClick();
    void TxtBtnClick();
    void btnShiftClick();
    void btnCloseClick();
    void rbtRzsjClick();
    void rbtRzyfClick();
    void DBGrid1CellClick(int column);
    void DBGrid1DblClick();
    void DBGrid1TitleBtnClick(int column);
    void FormActivate();
    void FormDeactivate();
    int ImportRemoteDetails(const std::string& replyPath);
    void ExportToExcel();

    // The criteria as the boxes hold them.
    query::QueryCriteria Criteria() const;

    // Unit state the other commands read.
    bool DeletionMode() const { return deletionMode_; }
    int LocalQueryCount() const { return localQueryCount_; }
    const query::LocalQuery& QueryStatement() const { return queryStatement_; }
    const query::DeletionKey& Deletion() const { return deletion_; }

    // Components (named as the window's design names them) beside those of the core.
    QAction* btnRmoQuery;
    QAction* dxBarButton1;
    QAction* TxtBtn;
    QAction* XmlBtn;
    QAction* btnShift;
    QWidget* dxTabSheet3;
    QCheckBox* ckbNotj;
    QComboBox* cbb1;
    QLineEdit* cboFpdm;
    QLineEdit* edtHmto;
    QPushButton* DelBtn;
    QLineEdit* edtXfNsrsbh;
    QueryGridModel* gridModel;

signals:
    // The footer shows the sums of the rows the grid holds now.
    void footerSumsShown();

protected:
    void DocumentLeaving() override;
    bool event(QEvent* e) override;

private:
    void BuildCriteria();
    void BuildGrid();
    void UpdateFooter();
    // Shows the footer: the count at once, the sums as last computed.
    void ShowFooter();
    // Starts the sums of the current statement off the window's thread.
    void RequestSums();
    void SumsArrived(std::uint64_t ticket, const std::optional<std::vector<platform::db::DbValue>>& row);
    // Hands the count read with the sums to the dataset when it lists the rows they were read for and
    // does not know its count yet (a large result opens without counting).
    void TakeCount();
    // The record count, once known, as the status line and the commands have it.
    void ShowCount();
    void cboFpdmChange(QLineEdit* edit);
    bool AmountEditAllowed(const std::string& field, const QString& before, const QString& after);
    // Opens the query dataset on a statement with the grid detached; the record count, -1 after an
    // error (shown).
    int OpenStatement(const query::LocalQuery& statement);
    // The rows of the query dataset as the exports write them.
    void WriteExport(bool xml);
    std::string EnterpriseFile(const char* name) const;

    Tdbm& module_;
    SysParams& sys_;
    int mode_ = -1;
    bool deletionMode_ = false;
    bool amountCorrection_ = false;
    bool byMonthImport_ = false;  // the detail reply being imported was asked by month
    int localQueryCount_ = 0;  // the rows known at once until the query's count is known
    bool countPending_ = false;  // the status line waits for the query's count
    query::LocalQuery queryStatement_;
    query::DeletionKey deletion_;
    int sortColumn_ = -1;
    bool sortAscending_ = false;
    // The footer's sums: computed on a worker for the statement they belong to (a title sort reuses
    // them), again after a query or when a row is changed or removed.
    std::unique_ptr<platform::db::BackgroundQuery> sumsWorker_;
    std::string sumsWorkerFile_;
    std::string sumsFor_;  // the statement the shown sums (or the running request) belong to
    bool sumsStale_ = true;
    std::uint64_t sumsTicket_ = 0;
    std::optional<std::int64_t> sumsCount_;  // the number of rows the shown sums were read over
    bool sumsAwaited_ = false;               // a request for the sums (and the count) is on its way
    int rowsListener_ = 0;
};

// The one query window while it is open.
extern TfrmQuery* frmQuery;

// Opens the query window in a mode (creating it when none is open) in the program's main frame.
void ShowQueryForm(QWidget* owner, int mode);
// Repeats the open window's local query; nothing when the window is closed.
void RefreshQueryForm();

}  // namespace velto
