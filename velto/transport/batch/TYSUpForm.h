// The transport batch window "机动车发票批量上传" / "机动车发票批量接收": the operator lists the
// transport and motor-vehicle invoices to send (mode 1) or whose results to collect (mode 2), may
// delete single records locally, and runs the batch with the commit button. Its rules live beside it
// (YsUpSelection, YsBatchDocuments, YsBatchReplies, YsBatchRun); this class shows them.
#pragma once

#include <QDate>
#include <functional>
#include <memory>

#include "platform/ui/DocumentWindow.h"
#include "velto/transport/batch/YsBatchRun.h"
#include "velto/transport/batch/YsUpSelection.h"

class QAbstractItemDelegate;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;

namespace platform::db {
class DataSetModel;
}
namespace platform::ui {
class DataGrid;
}

namespace velto {
class Tdbm;
struct SysParams;
}  // namespace velto

namespace velto::transport {

class TYSUpForm : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    TYSUpForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params);
    ~TYSUpForm() override;

    // Sets the window up for YsUpMode (1 upload, 2 receipt): captions, class buttons, disabled
    // commit and delete buttons, an empty grid.
    void ApplyMode(int mode);
    int Mode() const { return mode_; }

    void dxBarButton1Click();  // " 开始查询"
    void btnCommitClick();
    void btnDeleteClick();
    void btnRetrnClick();
    // Lists the statement's invoices and sets the buttons and the status line from their count.
    void RunSelection(const YsSelection& statement);
    const YsSelection& SelectionSql() const { return selection_; }
    YsUpCriteria Criteria() const;

    // The platform's batch calls and the clock of undated replies (tests replace them).
    void SetTransports(YsBatchTransports transports) { transports_ = std::move(transports); }
    void SetToday(std::function<QDate()> today) { today_ = std::move(today); }

    QToolButton* dxBarButton1;
    QToolButton* btnCommit;
    QToolButton* btnDelete;
    QToolButton* btnRetrn;
    QLabel* Label1;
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
    platform::ui::DataGrid* DBGrid1;
    QStatusBar* StatusBar1;

protected:
    void DocumentLeaving() override;

private:
    void ShowNotices(const std::vector<Notice>& notices);
    void OpenGrid(const YsSelection& statement);
    void TitleClicked(int column);
    // The result and kind columns draw their texts (their positions follow each statement's fields).
    void PlaceDelegates();

    Tdbm& module_;
    SysParams& params_;
    int mode_ = kYsUpUpload;
    YsSelection selection_;
    YsSelection shown_;
    bool sortAscending_ = true;
    YsBatchTransports transports_;
    std::function<QDate()> today_;
    std::unique_ptr<platform::db::DataSetModel> model_;
    QAbstractItemDelegate* resultDelegate_ = nullptr;
    QAbstractItemDelegate* kindDelegate_ = nullptr;
};

// Creates the window when none is open, shows it and sets it up for the mode.
void ShowYsUpForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode);
// The main window's command: the program's frame, data module and settings.
void ShowYsUpForm(QWidget* owner, int mode);
// The open window, or null.
TYSUpForm* YSUpForm();

}  // namespace velto::transport
