// The declaration export dialog.
#include "velto/results/TfrmSbexpo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/db/model/DataSetModel.h"
#include "platform/ui/DateForm.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"

namespace velto {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QToolButton* ToolButton(QToolBar* bar, const QString& text) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setToolTip(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

}  // namespace

TfrmSbexpo::TfrmSbexpo(QWidget* owner, Tdbm& module, const SysParams& sys)
    : QDialog(owner), module_(module), sys_(sys), clock_([] { return platform::db::DbDateTime::Now(); }) {
    setWindowTitle(QStringLiteral("申报用认证数据传出"));
    resize(625, 450);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    btnQuery = ToolButton(bar, QStringLiteral("数据查询"));
    bar->addSeparator();
    btnExport = ToolButton(bar, QStringLiteral("申报传出"));
    bar->addSeparator();
    btnRetrn = ToolButton(bar, QStringLiteral(" 返回 "));
    btnExport->setEnabled(false);
    layout->addWidget(bar);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("传出到目录："), this), 0, 0);
    cboFile = new QLineEdit(this);
    const std::string folder = sys.AppFolder.str() + "DATA";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    cboFile->setText(Q(folder));
    grid->addWidget(cboFile, 0, 1, 1, 4);
    rbtRzsj = new QRadioButton(QStringLiteral("认证时间"), this);
    rbtRzyf = new QRadioButton(QStringLiteral("认证月份"), this);
    rbtRzsj->setChecked(true);
    grid->addWidget(rbtRzsj, 1, 0);
    grid->addWidget(rbtRzyf, 1, 1);
    dtfromTicked = new QCheckBox(QStringLiteral("认证时间：从"), this);
    dtto2Ticked = new QCheckBox(QStringLiteral("至"), this);
    dtfrom = new QDateEdit(QDate::currentDate(), this);
    dtto2 = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* date : {dtfrom, dtto2}) platform::ui::UseDateForm(date);
    for (QCheckBox* tick : {dtfromTicked, dtto2Ticked}) tick->setChecked(true);
    grid->addWidget(dtfromTicked, 2, 0);
    grid->addWidget(dtfrom, 2, 1);
    grid->addWidget(dtto2Ticked, 2, 2);
    grid->addWidget(dtto2, 2, 3);
    edtYear = new QSpinBox(this);
    edtYear->setRange(1990, 2099);
    edtYear->setValue(QDate::currentDate().year());
    cbxMonth = new QComboBox(this);
    for (int m = 1; m <= 12; ++m) cbxMonth->addItem(QString::asprintf("%02d", m));
    cbxMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    grid->addWidget(new QLabel(QStringLiteral("认证月份："), this), 3, 0);
    grid->addWidget(edtYear, 3, 1);
    grid->addWidget(cbxMonth, 3, 2);
    layout->addLayout(grid);

    DBGrid1 = new QTableView(this);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1, 1);
    StatusBar1 = new QStatusBar(this);
    layout->addWidget(StatusBar1);

    connect(btnQuery, &QToolButton::clicked, this, [this] { btnQueryClick(); });
    connect(btnExport, &QToolButton::clicked, this, [this] { btnExportClick(); });
    connect(btnRetrn, &QToolButton::clicked, this, [this] { reject(); });
}

TfrmSbexpo::~TfrmSbexpo() { DBGrid1->setModel(nullptr); }

void TfrmSbexpo::Message(const std::string& text, const std::string& caption, MessageIcon icon) {
    platform::ui::MessageBox(this, Q(text), Q(caption), platform::ui::Buttons::Ok, icon);
}

int TfrmSbexpo::btnQueryClick() {
    results::DeclarationCriteria criteria;
    criteria.byMonth = rbtRzyf->isChecked();
    auto date = [](const QDate& d) { return platform::db::DbDateTime{d.year(), d.month(), d.day()}; };
    if (dtfromTicked->isChecked()) criteria.from = date(dtfrom->date());
    if (dtto2Ticked->isChecked()) criteria.to = date(dtto2->date());
    criteria.year = edtYear->value();
    criteria.month = cbxMonth->currentIndex() + 1;
    const results::SqlQuery query = results::BuildDeclarationQuery(criteria);
    DBGrid1->setModel(nullptr);
    model_.reset();
    int count = 0;
    try {
        module_.fpQuery.SetSql(query.sql);
        module_.fpQuery.SetParams(query.params);
        module_.fpQuery.Open();
        count = module_.fpQuery.RecordCount();
        model_ = std::make_unique<platform::db::DataSetModel>(module_.fpQuery);
        model_->setReadOnly(true);
        DBGrid1->setModel(model_.get());
    } catch (const platform::db::DbError& error) {
        Message(error.what(), "", MessageIcon::Error);
        count = 0;
    }
    btnExport->setEnabled(count > 0);
    StatusBar1->showMessage(Q(results::DeclarationCountText(count)));
    return count;
}

std::string TfrmSbexpo::btnExportClick() {
    const std::string path = results::ExportDeclaration(
        cboFile->text().toStdString(), module_.fpQuery, module_, sys_,
        [this](const std::string& t, const std::string& c, MessageIcon i) { Message(t, c, i); }, clock_());
    if (!path.empty()) accept();
    return path;
}

void ShowSbexpoForm(QWidget* owner) {
    if (!dbm) return;
    try {
        if (dbm->fpQuery.Active()) dbm->fpQuery.Close();
    } catch (const platform::db::DbError&) {
    }
    TfrmSbexpo window(owner, *dbm, Sys());
    window.exec();
}

}  // namespace velto
