// The batch submission window "批量认证数据提交": the operator selects pending or failed invoices over
// entry or certification dates, looks at them, may delete unsubmitted ones, and sends them in one
// batch file over the network or to a folder or removable disk. Its rules live in
// velto/results/rules; this class shows them.
#pragma once

#include <QDialog>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

#include "velto/results/rules/BatchSubmission.h"
#include "velto/results/rules/ErrorFileQuery.h"
#include "velto/results/rules/PilaxRules.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class QToolButton;
class QWidget;

namespace platform::db {
class DataSetModel;
}

namespace platform::ui {
class DataGrid;
}

namespace velto {

class Tdbm;
struct SysParams;

class TfrmPilax : public QDialog {
    Q_OBJECT
public:
    TfrmPilax(QWidget* owner, Tdbm& module, const SysParams& sys, BatchTransferClient& client);
    ~TfrmPilax() override;

    // Sets the window up for mode 1 (network), 2 (disk), 3 (error files, sent again over the network)
    // or 4 (error query of the given files).
    void SetupForMode(int mode, const QStringList& files = {});
    int PilaxMode() const { return pilaxMode_; }

    QToolButton* dxBarButton1;  // " 开始查询"
    QToolButton* dxBarButton2;  // "错误查询"
    QToolButton* btnCommit;     // " 传出数据"
    QToolButton* btnDelete;     // " 删除记录"
    QToolButton* btnRetrn;      // " 返回 "
    QWidget* Panel1;
    QRadioButton* rbtNotCommit;
    QRadioButton* RadioButton2;
    QRadioButton* rbtAll;
    QLabel* lblFromTo;
    QCheckBox* dtpFromTicked;
    QDateEdit* dtpFrom;
    QCheckBox* dtpToTicked;
    QDateEdit* dtpTo;
    QLabel* Label2;
    QComboBox* cmbDir;
    QPushButton* BitBtn1;
    QCheckBox* CheckBox1;
    QTableView* DBGrid1;
    QStatusBar* StatusBar1;
    QLabel* Panel2;

    void btnQueryClick();
    void rbtNotCommitClick();
    void btnCommitClick();
    void btnDeleteClick();
    void BitBtn1Click();
    void btnRetrnClick();
    void dxBarButton2Click();

    // The error-file query: over the log's entries in the error-file window, over the given files in
    // the error query of mode 4 (which shows the window for each unprocessed batch).
    results::ErrorQueryOutcome QueryErrorFiles();

    // Runs a statement over the grid: enables the transfer and delete buttons when it found rows.
    void RunSelectQuery(const results::SqlQuery& query);
    // The transfer; what it did (the window closes with OK after a transfer that is done).
    results::BatchSubmitResult WriteBatchFile();

    // The clock of the transfer's time stamp (tests fix it).
    void SetClock(std::function<platform::db::DbDateTime()> clock) { clock_ = std::move(clock); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Message(const std::string& text, const std::string& caption, MessageIcon icon);
    void RememberSize();

    Tdbm& module_;
    const SysParams& sys_;
    BatchTransferClient& client_;
    std::unique_ptr<platform::db::DataSetModel> model_;
    platform::ui::DataGrid* grid_ = nullptr;
    std::function<platform::db::DbDateTime()> clock_;
    int pilaxMode_ = 1;
    bool listQueryMode_ = false;
    QStringList fileList_;
};

// Makes the window for the mode, shows it modally and frees it. Modes 1 and 2 are the network and
// disk transfers, 3 the error-file window, 4 the error query of the given sent files; 0 opens the
// network transfer too.
void ShowPilaxForm(QWidget* owner, int mode, const QStringList& files = {});

}  // namespace velto
