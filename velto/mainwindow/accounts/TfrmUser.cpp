// The accounts window over the operator table of the program database.
#include "velto/mainwindow/accounts/TfrmUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/model/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/accounts/OperatorTable.h"
#include "velto/mainwindow/accounts/TfrmYhadd.h"

namespace velto {

using platform::db::Database;
using platform::db::DataSet;
using platform::db::DataSetModel;
using platform::db::DbError;
using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

// Keeps a single accounts window that shows the operator table and edits it. The grid and the
// check boxes both follow the cursor of module_.yhTab: a click moves the cursor, CurrentRow reads
// it, and the handlers act on the row it names. Changes go through the program database and not
// through the grid, so Reload follows them to bring the table, cursor and boxes back in step. This
// pointer is set by the constructor and cleared when the window leaves or is destroyed.
QPointer<TfrmUser> frmUser;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QToolButton* MakeButton(QToolBar* bar, const QString& name, const QString& text) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

}  // namespace

TfrmUser::TfrmUser(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, AccountPlaces places)
    : DocumentWindow(host, QStringLiteral("用户权限管理")), module_(module), params_(params), places_(std::move(places)) {
    setObjectName("frmUser");
    setWindowTitle(QStringLiteral("用户权限管理"));
    // ShowUserForm discards the result of new and goes on through frmUser, so the constructor has
    // to register the window.
    frmUser = this;

    auto* bar = new QToolBar(QStringLiteral("用户管理"), this);
    btnAddnew = MakeButton(bar, "btnAddnew", "新建企业");
    btnplAdd = MakeButton(bar, "btnplAdd", "批量导入企业");
    auto* changePassword = MakeButton(bar, "dxBarButton2", "修改密码");
    changePassword->setEnabled(false);
    btnDelone = MakeButton(bar, "btnDelone", "删除企业");
    btnRights = MakeButton(bar, "btnRights", "设置权限");
    btnRights->setToolTip("设置用户的操作权限");
    dxBarButton4 = MakeButton(bar, "dxBarButton4", " 返回 ");

    DataSet& table = module_.yhTab;
    table.SetTableName("RZ_CZY_XX");
    // A failed open is reported and the window is still built; CurrentRow then returns false
    // because the table is not active. DbError is caught before std::exception so that it gets its
    // own icon.
    try {
        table.Open();
        if (!module_.dtUnit.Active()) module_.dtUnit.Open();
    } catch (const DbError& e) {
        ShowDatabaseError(e, true);
    } catch (const std::exception& e) {
        ShowDatabaseError(e, false);
    }
    model_ = new DataSetModel(table, this);
    model_->setReadOnly(true);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setModel(model_);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    // Hides every column first, so that fields outside the list below, such as the rights text and
    // the password digest, stay out of the grid.
    for (int c = 0; c < model_->columnCount(); ++c) DBGridEh1->setColumnHidden(c, true);
    struct Column {
        const char* field;
        const char* caption;
        int width;
    };
    for (const Column& column : {Column{"YHDM", "企业税号", 155}, Column{"YHXM", "企业名称", 150},
                                 Column{"BMDM", "联系电话", 91}, Column{"BMMC", "企业地址", 233}}) {
        model_->setCaption(column.field, QString::fromUtf8(column.caption));
        int index = model_->column(column.field);
        // A field the model doesn't have is skipped, which also covers a table that failed to
        // open.
        if (index < 0) continue;
        DBGridEh1->setColumnHidden(index, false);
        DBGridEh1->setColumnWidth(index, column.width);
    }

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel2");
    ckbMana = new QCheckBox("系统管理维护权限", panel);
    ckbAlla = new QCheckBox("访问本企业全部认证数据", panel);
    ckbScan = new QCheckBox("数据扫描录入", panel);
    ckbUpld = new QCheckBox("发票提交认证", panel);
    ckbOutp = new QCheckBox("认证数据输出", panel);
    pb1 = new QProgressBar(panel);
    pb1->hide();
    Label2 = new QLabel("正在导入企业...", panel);
    Label2->hide();
    auto* panelLayout = new QHBoxLayout(panel);
    // The element type is spelled out because the list mixes check boxes, a progress bar and a
    // label, from which no common type is deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{ckbMana, ckbAlla, ckbScan, ckbUpld, ckbOutp, pb1, Label2})
        panelLayout->addWidget(w);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(DBGridEh1);
    layout->addWidget(panel);

    const bool mayManage = MayManageAccounts(params_);
    // Disabling is a hint to the user; the handlers test the right again. The batch import button
    // is not in this list and relies on the test in its handler.
    for (QWidget* w : std::initializer_list<QWidget*>{btnAddnew, btnDelone, panel, btnRights}) w->setEnabled(mayManage);

    ChooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, {}, {}, "MDB   files (*.MDB);;All   Files(*.*)");
    };
    RunAddDialog = [this] { ShowYhaddDialog(*this); };
    // Selecting a grid row doesn't move the data set by itself. Without MoveTo the check boxes,
    // the rights change and the deletion would act on the row that was current before the click.
    connect(DBGridEh1, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && module_.yhTab.Active() && !module_.yhTab.IsEmpty()) module_.yhTab.MoveTo(index.row());
        DBGridEh1CellClick();
    });
    connect(btnAddnew, &QToolButton::clicked, this, &TfrmUser::btnAddnewClick);
    connect(btnplAdd, &QToolButton::clicked, this, &TfrmUser::btnplAddClick);
    connect(btnDelone, &QToolButton::clicked, this, &TfrmUser::btnDeloneClick);
    connect(btnRights, &QToolButton::clicked, this, &TfrmUser::btnRightsClick);
    connect(dxBarButton4, &QToolButton::clicked, this, &TfrmUser::CloseDocument);
    // Shows the rights of the row that is current after opening, before the user has clicked
    // anything.
    DBGridEh1CellClick();
}

TfrmUser::~TfrmUser() {
    if (frmUser == this) frmUser = nullptr;
}

void TfrmUser::DocumentLeaving() {
    // Forgets the window as soon as it starts to leave, so that a following ShowUserForm builds a
    // new one. The comparison keeps a late call from an old window from clearing the pointer to
    // its successor.
    if (frmUser == this) frmUser = nullptr;
}

void TfrmUser::ShowDatabaseError(const std::exception& error, bool fromDatabase) {
    platform::ui::MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok,
                             fromDatabase ? Icon::Warning : Icon::Error);
}

// Returns false and leaves both texts untouched when the table is closed, empty or has no current
// record.
bool TfrmUser::CurrentRow(std::string& code, std::string& name) {
    DataSet& table = module_.yhTab;
    if (!table.Active() || table.IsEmpty() || table.RecNo() < 0) return false;
    code = table.AsString("YHDM");
    name = table.AsString("YHXM");
    return true;
}

void TfrmUser::DBGridEh1CellClick() {
    std::string code, name;
    if (!CurrentRow(code, name)) return;
    const std::string rights = module_.yhTab.AsString("CZQX");
    // The position in this array is the index passed to RightAt, and btnRightsClick builds its
    // ticks in the same order. Reordering one without the other would store rights under the wrong
    // index.
    QCheckBox* boxes[] = {ckbMana, ckbAlla, ckbScan, ckbUpld, ckbOutp};
    for (int i = 0; i < 5; ++i) boxes[i]->setChecked(RightAt(rights, i));
}

// Opening the table again loses the cursor, so the code of the current row is remembered first and
// searched for afterwards.
void TfrmUser::Reload() {
    std::string code, name;
    bool had = CurrentRow(code, name);
    try {
        module_.yhTab.SetTableName("RZ_CZY_XX");
        module_.yhTab.Open();
        if (had) {
            // If the remembered row is gone, the loop ends on the last record: with A, B, C and B
            // deleted, the rows are A, C and C becomes current.
            for (int row = 0; row < module_.yhTab.RecordCount(); ++row) {
                module_.yhTab.MoveTo(row);
                if (module_.yhTab.AsString("YHDM") == code) break;
            }
        }
    } catch (const DbError& e) {
        ShowDatabaseError(e, true);
    }
    DBGridEh1CellClick();
}

void TfrmUser::btnRightsClick() {
    if (!MayManageAccounts(params_)) return;
    std::string code, name;
    if (!CurrentRow(code, name) || IsAdministratorCode(code)) return;
    // The ticks are copied before the write because Reload sets the boxes from the stored text.
    const bool ticked[5] = {ckbMana->isChecked(), ckbAlla->isChecked(), ckbScan->isChecked(), ckbUpld->isChecked(),
                            ckbOutp->isChecked()};
    try {
        if (Database* db = module_.DAODatabase1()) SetOperatorRights(*db, code, BuildRightsText(ticked));
    } catch (const DbError& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, Buttons::Ok, Icon::Error);
    }
    // Runs after a failed write as well, so the boxes return to the rights that are really stored.
    Reload();
}

void TfrmUser::btnDeloneClick() {
    if (!MayManageAccounts(params_)) return;
    std::string code, name;
    if (!CurrentRow(code, name) || IsAdministratorCode(code)) return;
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the code is not
    // replaced by the name.
    QString question = QStringLiteral("请确认您真要删除操作员（代码：'%1'，姓名：'%2'）?\n如果确认，请按“是”。").arg(Q(code), Q(name));
    if (platform::ui::MessageBox(this, question, QStringLiteral("删除确认"), Buttons::YesNo, Icon::Warning) !=
        platform::ui::IdYes)
        return;
    try {
        if (Database* db = module_.DAODatabase1()) {
            // The log entry depends on DeleteOperator returning true. It uses the code and name
            // read before the question, since the row itself no longer exists by then.
            if (DeleteOperator(*db, code)) WriteOperationLog(module_, params_, "删除企业(" + code + "/" + name + ")");
        }
    } catch (const DbError& e) {
        ShowDatabaseError(e, true);
    } catch (const std::exception& e) {
        ShowDatabaseError(e, false);
    }
    Reload();
}

void TfrmUser::btnAddnewClick() {
    if (!MayManageAccounts(params_)) return;
    // Calling an empty std::function would throw, hence the test.
    if (RunAddDialog) RunAddDialog();
}

void TfrmUser::btnplAddClick() {
    if (!MayManageAccounts(params_)) return;
    QString path = ChooseImportFile ? ChooseImportFile() : QString();
    if (path.isEmpty()) return;
    ImportFrom(path);
}

// Checks the right itself as well, because it is public and can be called without btnplAddClick.
// The import runs on the calling thread and returns when it has finished or failed.
void TfrmUser::ImportFrom(const QString& path) {
    if (!MayManageAccounts(params_)) return;
    Database* db = module_.DAODatabase1();
    if (db == nullptr) return;
    ImportOutcome outcome;
    try {
        outcome = ImportEnterprises(*db, path.toStdString(), places_, [this](int k, int n) {
            // The maximum is set before the value because a progress bar ignores a value beyond
            // its range: 150 of 250 would be lost against the default maximum of 100.
            pb1->setMaximum(n);
            pb1->setValue(k);
            pb1->show();
            Label2->show();
            Label2->setText(QStringLiteral("正在导入第%1户企业...").arg(k));
            // Lets the bar and label repaint during the import while holding back clicks and keys,
            // which could otherwise start a second import or a deletion in the middle of this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        pb1->hide();
        Label2->hide();
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, Buttons::Ok, Icon::Error);
        // Brings the grid in line with whatever the import had stored before it failed.
        Reload();
        return;
    }
    pb1->hide();
    Label2->hide();
    if (outcome.sourceRows <= 1) return;
    // The entry carries the number of imported enterprises and is left out when that number is 0.
    if (outcome.imported > 0) WriteOperationLog(module_, params_, "批量导入企业(" + std::to_string(outcome.imported) + ")");
    Reload();
    platform::ui::MessageBox(this, QStringLiteral("批量导入企业成功！"), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
}

TfrmUser* UserForm() { return frmUser; }

void CloseUserForm() {
    if (frmUser) frmUser->CloseDocument();
}

// Does nothing without a main document host or a data module. The folders and the database
// password are taken when the window is created, so a window that is already open keeps the ones
// it started with.
void ShowUserForm(QWidget* owner) {
    auto* host = platform::ui::DocumentHost::Main();
    if (host == nullptr || dbm == nullptr) return;
    if (!frmUser) {
        const std::string programFolder = platform::win::ProgramFolder();
        SysParams& params = Sys();
        // AppFolder is the folder of the current enterprise after an enterprise login; when it is
        // empty the program folder takes its place.
        std::string dataFolder = params.AppFolder.empty() ? programFolder : params.AppFolder.str();
        new TfrmUser(*host, *dbm, params, AccountPlaces{dataFolder, programFolder, dbm->DatabasePassword()});
    }
    frmUser->ShowDocument(true);
    if (owner) owner->window()->show();
}

}  // namespace velto
