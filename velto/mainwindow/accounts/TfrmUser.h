// The enterprise accounts window "用户权限管理": the enterprises of the program database in a grid,
// their rights as five check boxes, adding, deleting and importing enterprises. Every change needs
// right 0 of the logged-in operator, checked by each handler; the administrator's row never changes.
#pragma once

#include <functional>

#include "platform/ui/DocumentWindow.h"
#include "velto/mainwindow/accounts/AccountRules.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QTableView;
class QToolButton;
namespace platform::db {
class DataSetModel;
}

namespace velto {

class Tdbm;
struct SysParams;

class TfrmUser : public platform::ui::DocumentWindow {
    Q_OBJECT
public:
    TfrmUser(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, AccountPlaces places);
    ~TfrmUser() override;

    void DBGridEh1CellClick();
    void btnRightsClick();
    void btnDeloneClick();
    void btnAddnewClick();
    void btnplAddClick();
    // The import of one chosen file (what "批量导入企业" runs after the file dialog).
    void ImportFrom(const QString& path);

    // The file the import reads; an empty text when none was chosen. Tests replace it.
    std::function<QString()> ChooseImportFile;
    // The add dialog's run; tests replace it.
    std::function<void()> RunAddDialog;

    QTableView* DBGridEh1 = nullptr;
    QCheckBox* ckbMana = nullptr;
    QCheckBox* ckbAlla = nullptr;
    QCheckBox* ckbScan = nullptr;
    QCheckBox* ckbUpld = nullptr;
    QCheckBox* ckbOutp = nullptr;
    QProgressBar* pb1 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* btnAddnew = nullptr;
    QToolButton* btnplAdd = nullptr;
    QToolButton* btnDelone = nullptr;
    QToolButton* btnRights = nullptr;
    QToolButton* dxBarButton4 = nullptr;

    Tdbm& Module() const { return module_; }
    SysParams& Params() const { return params_; }
    const AccountPlaces& Places() const { return places_; }
    // Reads the table again and shows the current row's rights.
    void Reload();

protected:
    void DocumentLeaving() override;

private:
    bool CurrentRow(std::string& code, std::string& name);
    void ShowDatabaseError(const std::exception& error, bool fromDatabase);

    Tdbm& module_;
    SysParams& params_;
    AccountPlaces places_;
    platform::db::DataSetModel* model_ = nullptr;
};

// Opens the accounts window over the program's data module, or brings the open one forward.
void ShowUserForm(QWidget* owner);
// The open accounts window, or null; closing it is what an enterprise login does.
TfrmUser* UserForm();
void CloseUserForm();

}  // namespace velto
