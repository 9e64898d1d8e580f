// The operation log viewer and its show function.
#include "velto/mainwindow/TfrmCzrz.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/model/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/OperationLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto {

using namespace platform::db;

using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

// Shows two read-only grids over the data module's operator and log datasets and deletes log rows
// for operators who hold the right. ShowOperationLogForm creates the viewer when none is open and
// then brings it forward; the guarded pointer below is set by the constructor and cleared when the
// document leaves, so a later call builds a new viewer. Both delete commands act on the dataset or
// the database, not through the grids, and test the right again behind the disabled buttons. Their
// failures end in a message box.
QPointer<TfrmCzrz> frmCzrz;

constexpr int kRightAdministration = 0;

struct Column {
    const char* field;
    const char* caption;
};

QTableView* MakeGrid(QWidget* parent, DataSetModel* model, std::initializer_list<Column> columns) {
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // All columns are hidden first and the listed ones shown again, so a field added to the
    // dataset stays out of sight until it is listed. The list chooses which columns appear, not
    // their order, which remains that of the model. A field with a negative index is passed over.
    for (int c = 0; c < model->columnCount(); ++c) grid->setColumnHidden(c, true);
    for (const Column& column : columns) {
        model->setCaption(column.field, QString::fromUtf8(column.caption));
        int index = model->column(column.field);
        if (index >= 0) grid->setColumnHidden(index, false);
    }
    return grid;
}

QToolButton* MakeButton(QToolBar* bar, const QString& text) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

}  // namespace

TfrmCzrz::TfrmCzrz(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params)
    : DocumentWindow(host, QStringLiteral("日志查询")), module_(module), params_(params) {
    setObjectName("frmCzrz");
    setWindowTitle(QStringLiteral("操作日志查询"));
    // Set here because ShowOperationLogForm drops the result of `new` and reaches the viewer
    // through this pointer.
    frmCzrz = this;

    // The grids may open on an empty dataset: a failure to read is shown and the viewer opens anyway.
    for (DataSet* dataset : {&module_.yhTab, &module_.dtCzrz}) {
        // The try stands inside the loop so that a failure on the operators still lets the log be
        // opened.
        try {
            dataset->Open();
        } catch (const DbError& e) {
            ShowFailure(e, true);
        } catch (const std::exception& e) {
            platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, Buttons::Ok, Icon::None);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    btnDelete = MakeButton(bar, QStringLiteral("删除记录"));
    btnDeleteAll = MakeButton(bar, QStringLiteral("全部删除"));
    btnReturn = MakeButton(bar, QStringLiteral(" 返回 "));
    layout->addWidget(bar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    operatorModel_ = new DataSetModel(module_.yhTab, this);
    operatorModel_->setReadOnly(true);
    gridOperators = MakeGrid(splitter, operatorModel_,
                             {{"YHDM", "用户代码"}, {"YHXM", "用户名称"}, {"BMDM", "部门代码"}, {"BMMC", "部门"}});
    logModel_ = new DataSetModel(module_.dtCzrz, this);
    logModel_->setReadOnly(true);
    gridLog = MakeGrid(splitter, logModel_, {{"SJ", "时间"}, {"YH", "用户代码"}, {"XM", "用户名称"}, {"CZ", "操作记录"}});
    gridLog->horizontalHeader()->setStretchLastSection(true);
    splitter->addWidget(gridOperators);
    splitter->addWidget(gridLog);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter);

    btnDelete->setEnabled(MayDelete());
    btnDeleteAll->setEnabled(MayDelete());
    connect(btnDelete, &QToolButton::clicked, this, &TfrmCzrz::DeleteRecordClick);
    connect(btnDeleteAll, &QToolButton::clicked, this, &TfrmCzrz::DeleteAllClick);
    connect(btnReturn, &QToolButton::clicked, this, &TfrmCzrz::CloseDocument);
}

TfrmCzrz::~TfrmCzrz() {
    // DocumentLeaving may have cleared the pointer already and a newer viewer may have taken it;
    // the comparison keeps this destructor from clearing the newer one.
    if (frmCzrz == this) frmCzrz = nullptr;
}

void TfrmCzrz::DocumentLeaving() {
    if (frmCzrz == this) frmCzrz = nullptr;
}

bool TfrmCzrz::MayDelete() const {
    // The right is one character at a fixed position: "YN" allows deleting, "NY" does not. The
    // size is tested first, so an empty rights string refuses instead of being indexed.
    const std::string& rights = params_.OperatorRights.str();
    return rights.size() > kRightAdministration && rights[kRightAdministration] == 'Y';
}

void TfrmCzrz::ShowFailure(const std::exception& error, bool fromDatabase) {
    platform::ui::MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok,
                             fromDatabase ? Icon::Warning : Icon::Error);
}

void TfrmCzrz::DeleteRecordClick() {
    // Deleting is system administration, whichever way the command is reached.
    if (!MayDelete()) return;
    DataSet& log = module_.dtCzrz;
    if (!log.Active() || log.IsEmpty()) return;
    try {
        QModelIndex current = gridLog->currentIndex();
        // The selection in the grid does not move the dataset, so the dataset is placed on the
        // selected row before Delete. With no current cell it deletes at the dataset's own
        // position.
        if (current.isValid()) log.MoveTo(current.row());
        log.Delete();
    } catch (const DbError& e) {
        ShowFailure(e, true);
    } catch (const std::exception& e) {
        ShowFailure(e, false);
    }
}

void TfrmCzrz::DeleteAllClick() {
    if (!MayDelete()) return;
    DataSet& log = module_.dtCzrz;
    if (!log.Active() || log.IsEmpty()) return;
    if (platform::ui::MessageBox(this, QStringLiteral("是否清除所有操作日志记录？"), QStringLiteral("清除日志"),
                                 Buttons::OkCancel, Icon::Question) != platform::ui::IdOk)
        return;
    try {
        Database* db = module_.DAODatabase1();
        // Thrown inside the try so that a missing database is reported by the same handler as a
        // failed statement.
        if (db == nullptr) throw DbError(DbError::Kind::State, "no database is open");
        db->Execute("DELETE FROM RZ_CZRZ;");
        // The log is read again so that the one row written next is all it holds.
        log.Close();
        WriteOperationLog(module_, params_, "删除成功");
    } catch (const DbError& e) {
        ShowFailure(e, true);
    } catch (const std::exception& e) {
        ShowFailure(e, false);
    }
    // Reached after a failure as well as after success; the early returns above, such as a
    // cancelled question, leave the viewer open.
    CloseDocument();
}

TfrmCzrz* OperationLogForm() { return frmCzrz; }

void ShowOperationLogForm(QWidget* owner) {
    auto* host = platform::ui::DocumentHost::Main();
    if (host == nullptr || dbm == nullptr) return;
    if (!frmCzrz) new TfrmCzrz(*host, *dbm, Sys());
    if (owner) owner->window()->setWindowTitle(QApplication::applicationDisplayName());
    frmCzrz->ShowDocument(true);
}

}  // namespace velto
