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
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateForm.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/rules/PilaxRules.h"

namespace velto {
namespace {

using platform::db::DataSetModel;
using platform::ui::GridColumn;

// The grid's columns in their order: field, title, width (0: the grid's own), centred, footer.
struct ExportColumn {
    const char* field;
    const char* title;
    int width;
    bool centred;
    DataSetModel::FooterKind footer;
};
// Order matters here: GridColumns() reaches into the finished list by position for RZJG (0), FPHM
// (2) and RZYF (12). A column inserted or moved before one of these shifts the positions, and the
// indexes there have to change with it.
constexpr ExportColumn kColumns[] = {
    {"RZJG", "认证结果", 68, true, DataSetModel::FooterKind::Text}, {"FPDM", "发票代码", 0, false, DataSetModel::FooterKind::None},
    {"FPHM", "发票号码", 0, false, DataSetModel::FooterKind::Count}, {"FPRQ", "开票日期", 68, false, DataSetModel::FooterKind::None},
    {"FPXF", "销货方税务登记号", 112, false, DataSetModel::FooterKind::None},
    {"FPJE", "金额合计", 93, false, DataSetModel::FooterKind::Sum}, {"FPSE", "税额合计", 88, false, DataSetModel::FooterKind::Sum},
    {"RZSJ", "认证时间", 121, false, DataSetModel::FooterKind::None}, {"LRSJ", "录入时间", 121, false, DataSetModel::FooterKind::None},
    {"TJCS", "提交次数", 52, true, DataSetModel::FooterKind::None},
    {"FPGF", "购货方税务登记号", 112, false, DataSetModel::FooterKind::None}, {"FPMW", "密文", 300, false, DataSetModel::FooterKind::None},
    {"RZYF", "认证月份", 68, true, DataSetModel::FooterKind::None}, {"YHID", "操作员", 58, true, DataSetModel::FooterKind::None},
};

// Turns the table into grid columns in two passes: the loop copies what the table can express and
// leaves GridColumn's own defaults where the width is 0 or the column isn't centred, then single
// columns get what the table has no field for.
std::vector<GridColumn> GridColumns() {
    std::vector<GridColumn> columns;
    for (const ExportColumn& c : kColumns) {
        GridColumn column;
        column.field = QString::fromUtf8(c.field);
        column.title = QString::fromUtf8(c.title);
        if (c.width > 0) column.width = c.width;
        if (c.centred) column.cellAlignment = Qt::AlignCenter;
        column.footer = c.footer;
        columns.push_back(column);
    }
    // RZJG is the column with the Text footer, so this caption stands in the same footer row as
    // the count under FPHM and the sums under FPJE and FPSE.
    columns[0].footerText = QStringLiteral("合计：");
    columns[2].alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The cell holds a number and the operator sees its wording. Null is tested first, so a row
    // without a result shows an empty cell and the integer conversion never meets a null.
    columns[0].display = [](const platform::db::DbValue& value) {
        return platform::db::DbIsNull(value) ? QString()
                                             : QString::fromStdString(results::PilaxResultCell(platform::db::DbValueInteger(value)).text);
    };
    // Position 12 is RZYF, stored as an integer month code; null gives an empty cell as above.
    columns[12].display = [](const platform::db::DbValue& value) {
        return platform::db::DbIsNull(value) ? QString()
                                             : QString::fromStdString(results::MonthCodeText(platform::db::DbValueInteger(value)));
    };
    return columns;
}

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

// Both module and sys are kept as references, so they must outlive the dialog. The clock is a
// replaceable function, which lets SetClock fix the time that an export is given.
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
    // Export stays off until btnQueryClick() has found at least one row.
    btnExport->setEnabled(false);
    layout->addWidget(bar);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("传出到目录："), this), 0, 0);
    cboFile = new QLineEdit(this);
    const std::string folder = sys.AppFolder.str() + "DATA";
    // With an error code passed in, create_directories reports a failure there and doesn't throw.
    // The dialog therefore still opens when the folder can't be made, and the operator can type
    // another one.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    cboFile->setText(Q(folder));
    grid->addWidget(cboFile, 0, 1, 1, 4);
    // The two radio buttons share this dialog as parent, which is what makes Qt treat them as one
    // exclusive pair; under different parents both could be checked at once.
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
    // Each tick switches one end of the date range on; btnQueryClick() leaves the bound unset for
    // an unticked end.
    for (QCheckBox* tick : {dtfromTicked, dtto2Ticked}) tick->setChecked(true);
    grid->addWidget(dtfromTicked, 2, 0);
    grid->addWidget(dtfrom, 2, 1);
    grid->addWidget(dtto2Ticked, 2, 2);
    grid->addWidget(dtto2, 2, 3);
    edtYear = new QSpinBox(this);
    edtYear->setRange(1990, 2099);
    edtYear->setValue(QDate::currentDate().year());
    cbxMonth = new QComboBox(this);
    // Items run from "01" to "12" in order, so a month is always the item index plus one. The line
    // below and btnQueryClick() both count on this.
    for (int m = 1; m <= 12; ++m) cbxMonth->addItem(QString::asprintf("%02d", m));
    cbxMonth->setCurrentIndex(QDate::currentDate().month() - 1);
    grid->addWidget(new QLabel(QStringLiteral("认证月份："), this), 3, 0);
    grid->addWidget(edtYear, 3, 1);
    grid->addWidget(cbxMonth, 3, 2);
    layout->addLayout(grid);

    // The model works directly on the module's shared fpQuery, so the rows in the grid are the
    // rows of that dataset and not a copy held by the dialog.
    model_ = std::make_unique<platform::db::DataSetModel>(module_.fpQuery);
    model_->setReadOnly(true);
    grid_ = new platform::ui::DataGrid(*model_, GridColumns(), this);
    DBGrid1 = grid_->View();
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);
    StatusBar1 = new QStatusBar(this);
    layout->addWidget(StatusBar1);

    connect(btnQuery, &QToolButton::clicked, this, [this] { btnQueryClick(); });
    connect(btnExport, &QToolButton::clicked, this, [this] { btnExportClick(); });
    connect(btnRetrn, &QToolButton::clicked, this, [this] { reject(); });
}

// The grid goes before the model it shows.
TfrmSbexpo::~TfrmSbexpo() { delete grid_; }

// Shows a message with an OK button over this dialog. Query errors come through here, and so do
// the messages of ExportDeclaration, which gets it as a callback.
void TfrmSbexpo::Message(const std::string& text, const std::string& caption, MessageIcon icon) {
    platform::ui::MessageBox(this, Q(text), Q(caption), platform::ui::Buttons::Ok, icon);
}

// Runs the chosen criteria on the shared fpQuery and returns the number of rows found. The dataset
// is left open, because the grid shows it and btnExportClick() hands it on.
int TfrmSbexpo::btnQueryClick() {
    results::DeclarationCriteria criteria;
    criteria.byMonth = rbtRzyf->isChecked();
    // Only year, month and day are passed on; the time of day stays at whatever DbDateTime starts
    // with.
    auto date = [](const QDate& d) { return platform::db::DbDateTime{d.year(), d.month(), d.day()}; };
    if (dtfromTicked->isChecked()) criteria.from = date(dtfrom->date());
    if (dtto2Ticked->isChecked()) criteria.to = date(dtto2->date());
    criteria.year = edtYear->value();
    // Index 2, shown as "03", gives month 3.
    criteria.month = cbxMonth->currentIndex() + 1;
    const results::SqlQuery query = results::BuildDeclarationQuery(criteria);
    int count = 0;
    try {
        module_.fpQuery.SetSql(query.sql);
        module_.fpQuery.SetParams(query.params);
        module_.fpQuery.Open();
        count = module_.fpQuery.RecordCount();
    } catch (const platform::db::DbError& error) {
        Message(error.what(), "", MessageIcon::Error);
        // A failed query counts as an empty one: export is switched off, the status line shows
        // zero and the caller gets 0.
        count = 0;
    }
    btnExport->setEnabled(count > 0);
    StatusBar1->showMessage(Q(results::DeclarationCountText(count)));
    return count;
}

std::string TfrmSbexpo::btnExportClick() {
    // The export receives the dataset of the last query and not the criteria fields, so changing a
    // date or month without querying again isn't passed on. The folder, in contrast, is read from
    // the edit box at this moment.
    const std::string path = results::ExportDeclaration(
        cboFile->text().toStdString(), module_.fpQuery, module_, sys_,
        [this](const std::string& t, const std::string& c, MessageIcon i) { Message(t, c, i); }, clock_());
    // An empty path means nothing was written; the dialog then stays open so that the operator can
    // choose another folder or query and try again.
    if (!path.empty()) accept();
    return path;
}

void ShowSbexpoForm(QWidget* owner) {
    if (!dbm) return;
    try {
        // fpQuery is shared, so an earlier user's result may still be open. It is closed before
        // the dialog builds its model on it, and a database error while closing doesn't keep the
        // dialog from opening.
        if (dbm->fpQuery.Active()) dbm->fpQuery.Close();
    } catch (const platform::db::DbError&) {
    }
    TfrmSbexpo window(owner, *dbm, Sys());
    window.exec();
}

}  // namespace velto
