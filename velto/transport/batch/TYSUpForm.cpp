// The transport batch window.
#include "velto/transport/batch/TYSUpForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/DbError.h"
#include "platform/db/model/DataSetModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/transport/TransportSetup.h"

namespace velto::transport {
namespace {

// Lists stored invoices in a grid by class and date, then runs the batch over them. A query builds
// selection_ and RunSelection opens it; the commit reopens that same statement, reads the invoices
// from it, hands them to RunYsBatch and shows the notices and grid that come back. The grid works
// on the data module's YSTab, so queries, sorting, deletion and the batch all move one shared data
// set. This pointer holds the single open window: the constructor sets it, DocumentLeaving clears
// it, and ShowYsUpForm creates a window only while it is null.
QPointer<TYSUpForm> instance;

QString Q(const std::string& text) { return QString::fromStdString(text); }

const QString kTab = QStringLiteral("机动车发票上传");

// The casts are needed because chrono's month and day are built from unsigned values, while QDate
// returns int.
std::chrono::year_month_day Ymd(const QDate& date) {
    return {std::chrono::year{date.year()}, std::chrono::month{static_cast<unsigned>(date.month())},
            std::chrono::day{static_cast<unsigned>(date.day())}};
}

QToolButton* MakeButton(QToolBar* bar, const QString& text, const char* name) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

// The result and kind columns: the cell filled, the value's text drawn centred one line high in the
// cell moved down by 2 pixels, in the result's colour or the column's green.
class BatchCellDelegate : public QStyledItemDelegate {
public:
    BatchCellDelegate(bool resultColumn, QObject* parent) : QStyledItemDelegate(parent), resultColumn_(resultColumn) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QString value = index.data(Qt::DisplayRole).toString();
        // A row without a result is left to the standard drawing, so no result text is looked up
        // for it. The kind column has no such exception.
        if (resultColumn_ && value.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QString text;
        QColor colour(0, 128, 0);
        if (resultColumn_) {
            YsResultLook look = BatchResultLook(value.toStdString());
            text = Q(look.text);
            colour = QColor(look.colour.red, look.colour.green, look.colour.blue);
        } else {
            text = Q(FplxText(value.toStdString()));
        }
        // The painter is shared with the other cells of the view, so the changed pen must be
        // undone by the restore below.
        painter->save();
        bool selected = option.state & QStyle::State_Selected;
        // The base class does not paint here, so the background, including the highlight of a
        // selected row, has to be filled by hand.
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(colour);
        QRect rect = option.rect;
        // Moves only the top edge, leaving the bottom where it was; with top alignment the text
        // therefore starts 2 pixels lower.
        rect.setTop(rect.top() + 2);
        painter->drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    bool resultColumn_;
};

std::vector<platform::ui::GridColumn> Columns() {
    using Footer = platform::db::DataSetModel::FooterKind;
    const Qt::Alignment centre = Qt::AlignCenter;
    struct Def {
        const char* field;
        const char* title;
        Footer footer = Footer::None;
        const char* footerText = "";
    };
    // The footer of fpdm counts the rows and the one of fphm holds a fixed caption. The field
    // names are the link to the data set, and PlaceDelegates looks up "rzjg" and "fplx" by them.
    const Def defs[] = {
        {"rzjg", "认证结果"}, {"fplx", "发票类型"}, {"fpdm", "机打代码", Footer::Count}, {"fphm", "机打号码", Footer::Text, "合计："},
        {"fhr", "购方"},      {"yfxj", "价税合计"}, {"cyr", "销方"},                   {"kprq", "开票日期"},
        {"rzsj", "认证时间"}, {"tjcs", "提交次数"}, {"kpdw", "车辆识别代号"},          {"kjse", "税额"},
        {"zgsw", "税务机关"}, {"jqbh", "机器编号"}, {"skm", "税控码"},
    };
    std::vector<platform::ui::GridColumn> columns;
    for (const Def& d : defs)
        columns.push_back({QString::fromUtf8(d.field), QString::fromUtf8(d.title), 110, centre, d.footer,
                           QString::fromUtf8(d.footerText)});
    return columns;
}

}  // namespace

TYSUpForm::TYSUpForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params)
    : DocumentWindow(host, kTab),
      module_(module),
      params_(params),
      transports_(YsBatchTransports::Default()),
      today_([] { return QDate::currentDate(); }) {
    setObjectName("YSUpForm");
    setWindowTitle(QStringLiteral("运输发票上传"));
    instance = this;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QToolBar(this);
    dxBarButton1 = MakeButton(bar, QStringLiteral(" 开始查询"), "dxBarButton1");
    bar->addSeparator();
    btnCommit = MakeButton(bar, QStringLiteral(" 传出数据"), "btnCommit");
    btnDelete = MakeButton(bar, QStringLiteral(" 删除记录"), "btnDelete");
    bar->addSeparator();
    btnRetrn = MakeButton(bar, QStringLiteral(" 返回 "), "btnRetrn");
    // Both stay off until RunSelection finds at least one row.
    btnCommit->setEnabled(false);
    btnDelete->setEnabled(false);
    outer->addWidget(bar);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    auto* rows = new QVBoxLayout(panel);
    auto* classes = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("提交数据类别："), panel);
    rbtNotCommit = new QRadioButton(QStringLiteral("待认证发票"), panel);
    RadioButton2 = new QRadioButton(QStringLiteral("认证未通过发票"), panel);
    rbtAll = new QRadioButton(QStringLiteral("全部待认证及认证未通过发票"), panel);
    // The three radio buttons have the same parent, so Qt keeps them exclusive and one of them is
    // checked from the start.
    rbtAll->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, rbtNotCommit, RadioButton2, rbtAll}) classes->addWidget(w);
    classes->addStretch();
    rows->addLayout(classes);

    auto* dates = new QHBoxLayout;
    lblFromTo = new QLabel(QStringLiteral("发票录入时间："), panel);
    dtpFromTicked = new QCheckBox(panel);
    dtpFrom = new QDateEdit(QDate::currentDate(), panel);
    dtpToTicked = new QCheckBox(panel);
    dtpTo = new QDateEdit(QDate::currentDate(), panel);
    // With both ticks set and both dates at today, the first query is given today as its start and
    // its end.
    for (QCheckBox* tick : {dtpFromTicked, dtpToTicked}) tick->setChecked(true);
    for (QDateEdit* date : {dtpFrom, dtpTo}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    dates->addWidget(lblFromTo);
    dates->addWidget(dtpFromTicked);
    dates->addWidget(dtpFrom);
    dates->addWidget(new QLabel(QStringLiteral("至"), panel));
    dates->addWidget(dtpToTicked);
    dates->addWidget(dtpTo);
    // The write folder of the file transfer has no function in this window; it stays disabled.
    Label2 = new QLabel(QStringLiteral("文件写入目录："), panel);
    cmbDir = new QComboBox(panel);
    BitBtn1 = new QPushButton(QStringLiteral("浏览..."), panel);
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, cmbDir, BitBtn1}) {
        w->setEnabled(false);
        dates->addWidget(w);
    }
    dates->addStretch();
    rows->addLayout(dates);
    outer->addWidget(panel);

    // The model reads the data module's table directly, so whatever opens or closes YSTab changes
    // what this grid shows. Read-only keeps edits in the cells from reaching the table.
    model_ = std::make_unique<platform::db::DataSetModel>(module_.YSTab);
    model_->setReadOnly(true);
    DBGrid1 = new platform::ui::DataGrid(*model_, Columns(), this);
    DBGrid1->setObjectName("DBGrid1");
    // A view does not take ownership of its column delegates, so the grid is made their parent.
    // They are attached later, by PlaceDelegates, when a statement is open and its columns are
    // known.
    resultDelegate_ = new BatchCellDelegate(true, DBGrid1);
    kindDelegate_ = new BatchCellDelegate(false, DBGrid1);
    // The header reports section clicks only while its sections are clickable, and sorting depends
    // on that signal.
    DBGrid1->View()->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->View()->horizontalHeader(), &QHeaderView::sectionClicked, this, &TYSUpForm::TitleClicked);
    outer->addWidget(DBGrid1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->showMessage(QStringLiteral("请先设置提交条件查询需要提交认证的发票。"));
    outer->addWidget(StatusBar1);

    connect(dxBarButton1, &QToolButton::clicked, this, &TYSUpForm::dxBarButton1Click);
    connect(btnCommit, &QToolButton::clicked, this, &TYSUpForm::btnCommitClick);
    connect(btnDelete, &QToolButton::clicked, this, &TYSUpForm::btnDeleteClick);
    connect(btnRetrn, &QToolButton::clicked, this, &TYSUpForm::btnRetrnClick);
}

// Defined here, where DataSetModel is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TYSUpForm::~TYSUpForm() = default;

void TYSUpForm::DocumentLeaving() {
    // The comparison keeps a leaving window from clearing the pointer to another one. Once it is
    // null, the next ShowYsUpForm builds a new window.
    if (instance == this) instance = nullptr;
}

void TYSUpForm::ApplyMode(int mode) {
    // Any value other than kYsUpReceipt is treated as upload.
    mode_ = mode == kYsUpReceipt ? kYsUpReceipt : kYsUpUpload;
    bool upload = mode_ == kYsUpUpload;
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, rbtNotCommit, RadioButton2, rbtAll}) w->setEnabled(upload);
    setWindowTitle(upload ? QStringLiteral("机动车发票批量上传") : QStringLiteral("机动车发票批量接收"));
    btnCommit->setText(upload ? QStringLiteral("批量上传") : QStringLiteral("批量接收"));
    // selection_ keeps the statement of the last query, perhaps built for the other mode, so the
    // commit button stays off until a new query has run.
    btnCommit->setEnabled(false);
    btnDelete->setEnabled(false);
    try {
        if (module_.YSTab.Active()) module_.YSTab.Close();
    } catch (const platform::db::DbError&) {
        // Closing an emptied grid cannot lose anything.
    }
}

YsUpCriteria TYSUpForm::Criteria() const {
    YsUpCriteria c;
    // Falls back to All when neither of the other two buttons is checked.
    c.invoiceClass = rbtNotCommit->isChecked() ? YsUpClass::NotCommitted
                     : RadioButton2->isChecked() ? YsUpClass::Failed
                                                 : YsUpClass::All;
    c.fromTicked = dtpFromTicked->isChecked();
    c.toTicked = dtpToTicked->isChecked();
    c.from = Ymd(dtpFrom->date());
    c.to = Ymd(dtpTo->date());
    return c;
}

void TYSUpForm::dxBarButton1Click() {
    // Kept in the member because btnCommitClick runs this statement again. The mode is fixed into
    // it at the time of the query.
    selection_ = BuildYsUpSelection(mode_, Criteria());
    RunSelection(selection_);
}

// The SQL goes in before its parameters, and both before the open. shown_ changes only after the
// open has succeeded, so when it throws, sorting still starts from the last statement that worked.
// Database errors go to the caller.
void TYSUpForm::OpenGrid(const YsSelection& statement) {
    module_.YSTab.SetSql(statement.sql);
    module_.YSTab.SetParams(statement.params);
    module_.YSTab.Open();
    shown_ = statement;
    PlaceDelegates();
}

void TYSUpForm::PlaceDelegates() {
    QTableView* view = DBGrid1->View();
    // Cleared on every column first, because another statement may put its fields in other
    // positions and an old delegate would then draw the wrong column.
    for (int c = 0; c < model_->columnCount(); ++c) view->setItemDelegateForColumn(c, nullptr);
    int result = model_->column(QStringLiteral("rzjg"));
    int kind = model_->column(QStringLiteral("fplx"));
    // The lookup can give a negative position, in which case no delegate is set.
    if (result >= 0) view->setItemDelegateForColumn(result, resultDelegate_);
    if (kind >= 0) view->setItemDelegateForColumn(kind, kindDelegate_);
}

void TYSUpForm::RunSelection(const YsSelection& statement) {
    // Remains 0 when the open fails, so the buttons go off and the status line reports no rows.
    int count = 0;
    try {
        OpenGrid(statement);
        count = module_.YSTab.RecordCount();
    } catch (const platform::db::DbError& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error);
        count = 0;
    }
    btnCommit->setEnabled(count >= 1);
    btnDelete->setEnabled(count >= 1);
    StatusBar1->showMessage(Q(YsUpStatusText(count)));
}

void TYSUpForm::btnDeleteClick() {
    platform::db::DataSet& d = module_.YSTab;
    // The button can still be enabled after the last row was deleted, since a deletion does not
    // recount the rows; this check catches that click.
    if (!d.Active() || d.IsEmpty()) return;
    QModelIndex current = DBGrid1->View()->currentIndex();
    // Moves the data set to the row marked in the grid before the question is built, so that the
    // code and number shown belong to the record Delete removes. Without a marked row the data
    // set's own current record is used.
    if (current.isValid()) d.MoveTo(current.row());
    // Passing both values in one arg call fills the two places together, so a "%2" inside the
    // first value is not replaced.
    QString question = QStringLiteral("请确认您真要删除 (机打代码：%1, 机打号码：%2) 的认证数据记录?\n如果确认，请按“是”。")
                           .arg(Q(d.AsString("fpdm")), Q(d.AsString("fphm")));
    if (platform::ui::MessageBox(this, question, QStringLiteral("删除确认"), platform::ui::Buttons::YesNo,
                                 platform::ui::Icon::Warning) != platform::ui::IdYes)
        return;
    try {
        d.Delete();
    } catch (const platform::db::DbError& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Warning);
    } catch (const std::exception& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error);
    }
}

void TYSUpForm::btnRetrnClick() { CloseDocument(); }

void TYSUpForm::ShowNotices(const std::vector<Notice>& notices) {
    // One box after another, in the order given; each must be closed before the next appears.
    for (const Notice& n : notices)
        platform::ui::MessageBox(this, Q(n.text), Q(n.caption), platform::ui::Buttons::Ok, n.icon);
}

void TYSUpForm::btnCommitClick() {
    // Nothing has been queried yet, so there is no statement to run.
    if (selection_.empty()) return;
    std::vector<YsBatchInvoice> invoices;
    try {
        // The invoices of the last query, as they stand in the table now.
        OpenGrid(selection_);
        // Copies the rows into a list before the batch starts, so the run does not depend on where
        // YSTab stands later. If reading fails, the batch is not started.
        invoices = ReadBatchInvoices(module_.YSTab);
    } catch (const platform::db::DbError& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error);
        return;
    }
    platform::db::Database* db = module_.YSTab.GetDatabase();
    if (db == nullptr) return;
    TransportSettings settings = TransportSettingsNow(params_);
    // The mode, the transports and the day are all passed in, which lets a test replace the calls
    // and the clock.
    YsBatchRunOutcome outcome = RunYsBatch(*db, mode_, invoices, settings, transports_, Ymd(today_()));
    ShowNotices(outcome.notices);
    // The result statement goes to the grid and shown_ only. selection_ is unchanged, so another
    // commit again takes the invoices of the last query.
    if (outcome.grid) {
        try {
            OpenGrid(*outcome.grid);
        } catch (const platform::db::DbError& e) {
            platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok,
                                     platform::ui::Icon::Error);
        }
    }
    // Only ever switches the button off here; RunSelection is what can enable it again.
    if (outcome.disableCommit) btnCommit->setEnabled(false);
}

void TYSUpForm::TitleClicked(int column) {
    if (shown_.empty() || !module_.YSTab.Active()) return;
    // The header position is used as a field index, so it must lie within the open table's fields.
    if (column < 0 || column >= module_.YSTab.FieldCount()) return;
    std::string field = QString::fromStdString(module_.YSTab.FieldName(column)).toLower().toStdString();
    // Built from shown_ and not from the previous sorted statement, so repeated clicks do not pile
    // up orderings. An empty result means this column is not sorted, and the direction stays as it
    // was.
    YsSelection sorted = SortedYsUpSelection(shown_, field, sortAscending_);
    if (sorted.empty()) return;
    // One direction serves all columns: it starts as true and flips with each sort, even when the
    // next click is on a different column. It flips before the open, so a failed one counts too.
    sortAscending_ = !sortAscending_;
    try {
        // OpenGrid is not used, because it would store the sorted statement in shown_.
        module_.YSTab.SetSql(sorted.sql);
        module_.YSTab.SetParams(sorted.params);
        module_.YSTab.Open();
        PlaceDelegates();
    } catch (const platform::db::DbError& e) {
        platform::ui::MessageBox(this, QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error);
    }
}

void ShowYsUpForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& params, int mode) {
    // The constructor stores the new window in instance, so the result of new is not needed. An
    // open window is reused, and ApplyMode then closes its list.
    if (instance.isNull()) new TYSUpForm(host, module, params);
    instance->ShowDocument(true);
    instance->ApplyMode(mode);
}

void ShowYsUpForm(QWidget*, int mode) {
    // Does nothing while the main frame or the data module does not exist yet.
    if (platform::ui::DocumentHost::Main() == nullptr || dbm == nullptr) return;
    ShowYsUpForm(*platform::ui::DocumentHost::Main(), *dbm, Sys(), mode);
}

TYSUpForm* YSUpForm() { return instance.data(); }

}  // namespace velto::transport
