// The declaration export dialog "申报用认证数据传出": the certified invoices of a certification-time
// range or month, listed with totals and written into an RZ00102 file in the chosen folder.
#pragma once

#include <QDialog>
#include <memory>

#include "velto/results/rules/DeclarationBackup.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTableView;
class QToolButton;

namespace platform::db {
class DataSetModel;
}

namespace platform::ui {
class DataGrid;
}

namespace velto {

class TfrmSbexpo : public QDialog {
    Q_OBJECT
public:
    TfrmSbexpo(QWidget* owner, Tdbm& module, const SysParams& sys);
    ~TfrmSbexpo() override;

    QToolButton* btnQuery;
    QToolButton* btnExport;
    QToolButton* btnRetrn;
    QLineEdit* cboFile;
    QRadioButton* rbtRzsj;
    QRadioButton* rbtRzyf;
    QCheckBox* dtfromTicked;
    QDateEdit* dtfrom;
    QCheckBox* dtto2Ticked;
    QDateEdit* dtto2;
    QSpinBox* edtYear;
    QComboBox* cbxMonth;
    QTableView* DBGrid1;
    QStatusBar* StatusBar1;

    int btnQueryClick();
    // The written file's path, empty when nothing was written.
    std::string btnExportClick();
    void SetClock(std::function<platform::db::DbDateTime()> clock) { clock_ = std::move(clock); }

private:
    void Message(const std::string& text, const std::string& caption, MessageIcon icon);

    Tdbm& module_;
    const SysParams& sys_;
    std::unique_ptr<platform::db::DataSetModel> model_;
    platform::ui::DataGrid* grid_ = nullptr;
    std::function<platform::db::DbDateTime()> clock_;
};

void ShowSbexpoForm(QWidget* owner);

}  // namespace velto
