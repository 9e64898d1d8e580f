// The transport invoice query window.
#include "velto/transport/yscx/TYSCXForm.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

#include "platform/db/DataSet.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/DailyLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/service/AcceptTransport.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/query/YsExcel.h"
#include "velto/transport/query/YsExports.h"
#include "velto/transport/query/YsReconcile.h"
#include "velto/transport/yscx/YsRemoteCall.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace velto::transport {

// The window that ShowYscxForm reuses; null when there is none. The constructor sets it, and
// DocumentLeaving or the destructor clears it.
TYSCXForm* YSCXForm = nullptr;
// The mode last accepted by ApplyMode, 0 before the first one.
int YsQueryMode = 0;

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
YsDate DateOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

// Grid positions, counted from 0, of the two sums in the footer; the tax position also selects the
// wording when an edit is refused.
constexpr int kAmountColumn = 6;
constexpr int kTaxColumn = 12;

// What one mode shows and permits. `local` and `remote` decide which query button is visible,
// `numberPage` whether the invoice number tab is. `passedEnabled` governs both result boxes: when
// false they are locked with passed on and failed off.
struct ModeRow {
    const char* caption;
    bool motorVehicle, local, remote, numberPage, passedEnabled, correction;
};
// Modes 1 to 6.
const ModeRow kModes[6] = {
    {"运输发票本地查询", false, true, false, true, true, false},
    {"运输发票远程查询", false, false, true, false, false, false},
    {"机动车统一发票本地查询", true, true, false, true, true, false},
    {"机动车统一发票远程查询", true, false, true, false, false, false},
    {"运输通过发票金额税额修正", false, true, false, true, false, true},
    {"机动车通过发票金额税额修正", true, true, false, true, false, true},
};

}  // namespace

// The order of the build steps matters: ApplyYsColumnTitles works on the grid model that BuildGrid
// creates. The -1 stands for no mode yet, so titles are set without the correction layout.
// `acceptance_` is the function handed to both server requests later on.
TYSCXForm::TYSCXForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& sys)
    : QueryWindowCore(host, QStringLiteral("查询(机)"), module.YSTab, YsServices()),
      module_(module),
      sys_(sys),
      acceptance_(ysfpPostDataToShouLi) {
    setWindowTitle(QStringLiteral("运输发票查询"));
    setMinimumWidth(130);
    const Bar bar = BuildBar(QStringLiteral("ActionBar"),
                             {[this] { btnQueryClick(); }, [this] { dxBarButton3Click(); }, [this] { delButtonClick(); },
                              [this] { txtBtnClick(); }, [this] { xmlBtnClick(); }, [this] { ExcelBtnClick(); }, {},
                              [this] { dxBarButton6Click(); }});
    dxBarButton3 = bar.remote;
    delButton = bar.remove;
    txtBtn = bar.text;
    xmlBtn = bar.xml;
    dxBarButton2 = bar.hide;

    BuildCriteria();
    BuildGrid();
    // FormCreate: both dates today, the month panel on this month, the freight layout.
    StartWithToday();
    ApplyYsColumnTitles(-1);
    YSCXForm = this;
}

TYSCXForm::~TYSCXForm() {
    // The comparison protects a successor: after DocumentLeaving has cleared the pointer,
    // ShowYscxForm may already have created another window, and destroying this one must not clear
    // that pointer.
    if (YSCXForm == this) YSCXForm = nullptr;
    YsAmountCorrectionMode = 0;
}

// Gives up the shared pointer as soon as the document leaves, so the next ShowYscxForm builds a
// new window instead of reusing one that is on its way out.
void TYSCXForm::DocumentLeaving() {
    if (YSCXForm == this) YSCXForm = nullptr;
    YsAmountCorrectionMode = 0;
}

void TYSCXForm::BuildCriteria() {
    auto* page1 = new QHBoxLayout(dxTabSheet1);
    ckbRzxf->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0)"));
    ckbRzbf->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0)"));
    // Dates, year and month are chosen with the calendar, the spin buttons and the list only.
    for (QWidget* w : std::initializer_list<QWidget*>{dtfrom, dtto2, edtYear, cbxMonth}) w->installEventFilter(this);
    // The keyboard focus can lie in the line edit inside a date or spin box, so the filter has to
    // watch that child as well as the box itself.
    for (QDateEdit* date : {dtfrom, dtto2}) date->findChild<QLineEdit*>()->installEventFilter(this);
    edtYear->findChild<QLineEdit*>()->installEventFilter(this);

    page1->addWidget(new QLabel(QStringLiteral("认证结果  类型：")));
    page1->addWidget(ckbRzxf);
    page1->addWidget(ckbRzbf);
    for (const char* unused : {"无法解密", "代码号码不符", "其它不符"}) {
        auto* box = new QCheckBox(QString::fromUtf8(unused));
        box->setEnabled(false);
        page1->addWidget(box);
    }
    page1->addWidget(new QLabel(QStringLiteral("认证时间/月份：")));
    for (QWidget* w : std::initializer_list<QWidget*>{rbtRzsj, rbtRzyf, dtfromTick, dtfrom, dtto2Tick, dtto2, pnlYf})
        page1->addWidget(w);
    page1->addStretch();
    // `clicked` is raised by the user's action and not by setChecked, so these handlers do not run
    // when code changes the buttons.
    connect(rbtRzsj, &QRadioButton::clicked, this, [this] { rbtRzsjClick(); });
    connect(rbtRzyf, &QRadioButton::clicked, this, [this] { rbtRzyfClick(); });

    auto* page2 = new QHBoxLayout(dxTabSheet2);
    page2->addWidget(new QLabel(QStringLiteral("发票号码：")));
    page2->addWidget(edtFphm);
    page2->addStretch();
    connect(edtFphm, &QLineEdit::textChanged, this, [this] {
        const QString trimmed = edtFphm->text().trimmed();
        // setText raises textChanged again; the comparison ends that second round, because the
        // trimmed text then equals its own trimming. Pasting " 123 " leaves "123".
        if (trimmed != edtFphm->text()) edtFphm->setText(trimmed);
    });

    pgcCondis->addTab(dxTabSheet1, QStringLiteral("认证结果/时间"));
    pgcCondis->addTab(dxTabSheet2, QStringLiteral("发票号码"));
}

// Returning true swallows the key. Arrow keys carry no text and pass on to the base class, as do
// Tab and Backtab, while digits, letters and Enter stop here. Mouse and wheel events are not key
// presses, so the calendar and the spin buttons keep working.
bool TYSCXForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        // Navigation keys still move between the controls; typed characters are discarded.
        const auto* key = static_cast<QKeyEvent*>(e);
        if (!key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return true;
        // Tested by key code so that they are stopped even where their events carry no text;
        // otherwise a date or year could be partly erased.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    }
    return DocumentWindow::eventFilter(watched, e);
}

// The model works directly on the module's dataset, the same one that OpenStatement fills and that
// the footer, the exports and the deletion read. The guard has to be set on the model because it
// decides about each amount edit.
void TYSCXForm::BuildGrid() {
    gridModel = new YsGridModel(module_.YSTab, this);
    gridModel->setAmountGuard(
        [this](int column, const QString& before, const QString& after) { return AmountEditAllowed(column, before, after); });
    AttachGrid(*gridModel, [this](int c) { DBGrid1TitleBtnClick(c); }, [this] { UpdateFooter(); });
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->setColumnWidth(16, 320);
}

// Adds up all rows of the dataset afresh, so it can be called after any change. A field that is
// absent has a negative index and adds nothing; with a closed dataset only the caption remains and
// the figures are blank. Rows of 100.10 and 200.20 give "2" and "300.30".
void TYSCXForm::UpdateFooter() {
    platform::db::DataSet& rows = module_.YSTab;
    double amount = 0, tax = 0;
    const bool active = rows.Active();
    if (active) {
        const int a = rows.FieldIndex("yfxj"), t = rows.FieldIndex("kjse");
        for (int r = 0; r < rows.RecordCount(); ++r) {
            if (a >= 0) amount += platform::db::DbValueNumber(rows.ValueAt(r, a));
            if (t >= 0) tax += platform::db::DbValueNumber(rows.ValueAt(r, t));
        }
    }
    for (int c = 0; c < footer->columnCount(); ++c) {
        QString text;
        if (c == 3) text = QStringLiteral("合计：");
        if (active && c == 4) text = QString::number(rows.RecordCount());
        if (active && c == kAmountColumn) text = QString::asprintf("%.2f", amount);
        if (active && c == kTaxColumn) text = QString::asprintf("%.2f", tax);
        grid_->SetFooterCell(c, text, Qt::AlignCenter);
    }
}

bool TYSCXForm::event(QEvent* e) {
    // Losing activation switches the amount correction off; ApplyMode switches it on again for
    // modes 5 and 6. The event still goes to the base class afterwards.
    if (e->type() == QEvent::WindowDeactivate) FormDeactivate();
    return DocumentWindow::event(e);
}

void TYSCXForm::FormDeactivate() { YsAmountCorrectionMode = 0; }

// Titles and hidden columns follow `motorVehicle_`, not `mode`, so a caller must set that field
// first. `mode` only decides whether the correction layout is turned on.
void TYSCXForm::ApplyYsColumnTitles(int mode) {
    gridModel->setTitles(YsColumnTitles(motorVehicle_));
    for (int c = 0; c < 17; ++c) {
        grid_->SetColumnHidden(c, YsColumnHidden(motorVehicle_, c));
    }
    // The correction layout stays once a correction mode has been used.
    if (mode == 5 || mode == 6) gridModel->setCorrectionLayout(true);
}

// Switches the window to one of the modes 1 to 6; mode 3 uses kModes[2]. Any other number returns
// false before anything has been touched. `motorVehicle_` is set ahead of the titles and the
// query, since both depend on it.
bool TYSCXForm::ApplyMode(int mode) {
    if (mode < 1 || mode > 6) return false;
    const ModeRow& row = kModes[mode - 1];
    mode_ = mode;
    YsQueryMode = mode;
    CloseRows();
    pgcCondis->setCurrentIndex(0);
    dxBarButton2->setVisible(false);
    setWindowTitle(QString::fromUtf8(row.caption));
    motorVehicle_ = row.motorVehicle;
    btnQuery->setVisible(row.local);
    dxBarButton3->setVisible(row.remote);
    // Being in a remote mode is not enough: the button also stays disabled while the system
    // setting YsIntime is 0.
    dxBarButton3->setEnabled(row.remote && sys_.YsIntime != 0);
    pgcCondis->setTabVisible(1, row.numberPage);
    if (!row.passedEnabled) {
        ckbRzxf->setEnabled(false), ckbRzxf->setChecked(true);
        ckbRzbf->setEnabled(false), ckbRzbf->setChecked(false);
    } else {
        ckbRzxf->setEnabled(true);
        // Keeps the rule of rbtRzyfClick when the mode changes: failed invoices can be asked for
        // by time but not by month.
        ckbRzbf->setEnabled(!rbtRzyf->isChecked());
    }
    // The server is asked for the range of both dates, so in the remote modes both bounds always
    // apply locally too: the two sides then count the same invoices.
    dtfromTick->setEnabled(!row.remote);
    dtto2Tick->setEnabled(!row.remote);
    if (row.remote) dtfromTick->setChecked(true), dtto2Tick->setChecked(true);
    if (row.correction) {
        // The flag is raised before the layout and the query, so both run with correction already
        // on. These modes query at once, without waiting for the button.
        YsAmountCorrectionMode = 1;
        ApplyYsColumnTitles(mode);
        btnQueryClick();
    } else {
        ApplyYsColumnTitles(mode);
    }
    return true;
}

// Takes a fresh copy of the controls on each call. The values of both pages are filled in, and
// `numberPage` tells which page is meant. The list index starts at 0, so August at index 7 becomes
// month 8.
YsCriteria TYSCXForm::Criteria() const {
    YsCriteria c;
    c.motorVehicle = motorVehicle_;
    c.numberPage = pgcCondis->currentIndex() == 1;
    c.number = S(edtFphm->text());
    c.passed = ckbRzxf->isChecked();
    c.failed = ckbRzbf->isChecked();
    c.byMonth = rbtRzyf->isChecked();
    c.year = edtYear->value();
    c.month = cbxMonth->currentIndex() + 1;
    c.fromTicked = dtfromTick->isChecked();
    c.toTicked = dtto2Tick->isChecked();
    c.from = DateOf(dtfrom->date());
    c.to = DateOf(dtto2->date());
    return c;
}

int TYSCXForm::OpenStatement(const YsQuery& statement) { return QueryWindowCore::OpenStatement(statement.sql, statement.params, false); }

// Runs the local query and renews the state the other actions build on: `querySql_` for sorting
// and for the rows a refresh replaces, `remoteRequest_` for the server requests, `localCount_` for
// the comparison with the server. Everything is reset first, so nothing from an earlier query
// survives an empty result.
void TYSCXForm::btnQueryClick() {
    querySql_ = {};
    remoteRequest_.clear();
    localCount_ = 0;
    amountTotal_ = 0;
    const YsCriteria criteria = Criteria();
    querySql_ = BuildYsQuery(criteria);
    // A search by invoice number has no period to ask the server about, so the request text stays
    // empty then.
    if (!criteria.numberPage) remoteRequest_ = YsQueryRequestText(criteria, sys_.NSRSBH.str());
    // No column is marked as sorted after a new query, so the first click on any title starts
    // ascending.
    sortColumn_ = -1;
    DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
    // A negative result of OpenStatement is counted as 0 rows.
    localCount_ = std::max(0, OpenStatement(querySql_));
    platform::db::DataSet& rows = module_.YSTab;
    const bool any = rows.Active() && !rows.IsEmpty();
    delButton->setEnabled(any);
    dxBarSubItem1->setEnabled(any);
    if (!any) {
        YsServices().setStatusText("没有查询到符合查询条件的发票数据。");
        return;
    }
    const int amount = rows.FieldIndex("yfxj");
    for (int r = 0; r < rows.RecordCount(); ++r) amountTotal_ += platform::db::DbValueNumber(rows.ValueAt(r, amount));
    YsServices().setStatusText(YsQueryStatusText(localCount_, amountTotal_));
}

// Sorts by running the statement again with another order. Before the first query there is nothing
// to sort and the click is ignored.
void TYSCXForm::DBGrid1TitleBtnClick(int column) {
    if (querySql_.empty()) return;
    const YsQuery sorted = SortedYsQuery(querySql_, kYsFields[std::clamp(column, 0, 16)], true);
    // An empty statement means this column offers no sorting; leaving here keeps the current order
    // and its arrow.
    if (sorted.empty()) return;
    // Each click on the same title turns the order round; another title starts ascending.
    sortAscending_ = sortColumn_ == column ? !sortAscending_ : true;
    sortColumn_ = column;
    // The sorted text is built from `querySql_`, which itself stays unchanged, so repeated clicks
    // do not pile up order clauses and a later refresh still works with the plain selection.
    OpenStatement(SortedYsQuery(querySql_, kYsFields[column], sortAscending_));
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DBGrid1->horizontalHeader()->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TYSCXForm::delButtonClick() {
    // The dataset must stand on the grid's current row first: the question reads its code and
    // number from there, and Delete removes the row the cursor is on.
    if (!SyncCurrentRow()) return;
    platform::db::DataSet& rows = module_.YSTab;
    const QString question = QStringLiteral("请确认您真要删除 (机打代码：%1, 机打号码：%2) 的认证数据记录?\n如果确认，请按“是”。")
                                 .arg(Q(rows.AsString("FPDM")), Q(rows.AsString("FPHM")));
    if (MessageBox(this, question, QStringLiteral("删除确认"), Buttons::YesNo, Icon::Warning) != platform::ui::IdYes) return;
    try {
        rows.Delete();
    } catch (const platform::db::DbError& error) {
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Warning);
    } catch (const std::exception& error) {
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
    }
    // Runs after a failed deletion too and then shows the sums of the rows as they are.
    // `localCount_` keeps the value of the last query until btnQueryClick runs again.
    UpdateFooter();
}

// Called by the grid model for an amount edit: true lets the new value in, false refuses it after
// a message. The column only chooses between the amount and tax wording of the refusal.
bool TYSCXForm::AmountEditAllowed(int column, const QString& before, const QString& after) {
    switch (CheckDecimalCorrection(S(before), S(after))) {
    case CorrectionCheck::Accept:
        return true;
    case CorrectionCheck::IntegerChanged:
        MessageBox(this, Q(CorrectionRefusal(column == kTaxColumn)));
        return false;
    case CorrectionCheck::NotANumber:
        RefuseNumber(after);
        return false;
    }
    // Reached only by a value outside the three cases; the edit is then refused.
    return false;
}

void TYSCXForm::rbtRzyfClick() {
    pnlYf->setVisible(true);
    ckbRzbf->setEnabled(false);
    // Disabling alone would not be enough, because Criteria reads the tick whether or not the box
    // is enabled.
    ckbRzbf->setChecked(false);
}

void TYSCXForm::rbtRzsjClick() {
    pnlYf->setVisible(false);
    // Both local query modes may ask for failed invoices again; the other modes keep their boxes.
    if (mode_ == 1 || mode_ == 3) ckbRzbf->setEnabled(true);
}

void TYSCXForm::dxBarButton6Click() { PostAndClose(); }

// ExportToFile receives a function that produces the file's content and reports the number of
// invoices through `count`. The rows come from the dataset as it is now, including its current
// sort order. The header with the taxpayer and today's date goes into the XML form only.
void TYSCXForm::WriteExport(bool xml) {
    ExportToFile(
        xml,
        [&](int& count) {
            const std::vector<YsExportRow> rows = YsExportRows(module_.YSTab);
            count = static_cast<int>(rows.size());
            services_.setProgressPos(count);
            const QDate today = QDate::currentDate();
            const YsExportHeader header{sys_.NSRSBH.str(), sys_.NSRMC.str(), today.year(), today.month(), today.day()};
            return xml ? YsXmlExport(header, rows) : YsTextExport(rows);
        },
        YsExportDoneMessage);
}

void TYSCXForm::txtBtnClick() { WriteExport(false); }
void TYSCXForm::xmlBtnClick() { WriteExport(true); }

void TYSCXForm::ExcelBtnClick() {
    ExportToSheet(YsExcelSheet(module_.YSTab, motorVehicle_), true, YsExportDoneMessage);
}

// Compares the local count with the server's and fetches the details only when they differ. The
// local query has to run first, because it supplies both `localCount_` and `remoteRequest_`; the
// first page must be in front before that, or the request text would stay empty.
void TYSCXForm::dxBarButton3Click() {
    // The remote modes compare the passed invoices of a month or of a range whose bounds both apply.
    if (pgcCondis->currentIndex() != 0) pgcCondis->setCurrentIndex(0);
    const TransportSettings settings = TransportSettingsNow(sys_);
    btnQueryClick();
    const YsCriteria criteria = Criteria();
    YsWindowServices& services = YsServices();

    // The request text ends in "cmd=", so the suffix completes it: "cmd=hz" asks for the count
    // here, "cmd=mx" for the details in RefreshFromServer.
    const std::string summaryText = remoteRequest_ + "hz";
    WriteDailyLog("机动车查询请求报文：{\"requestId\":\"getCarCount\",\"encode\":\"" + summaryText + "\"}", "dxBarButton3Click",
                  "JXLog");
    const std::optional<std::string> reply = CallYsServer(
        this, settings, "getCarCount", summaryText, acceptance_,
        {QStringLiteral("正在从服务器下载汇总数据，请稍等......"), QStringLiteral("下载发票汇总文件时出错")});
    // Without a reply the action ends here and the local rows stay as the query showed them.
    if (!reply) return;
    const YsSummary summary = ReadYsSummary(*reply);
    switch (summary.status) {
    case YsReplyStatus::Unreadable:
        if (!summary.document) {
            // A reply that is no reply document may be plain text, so its decoded content is shown
            // before the general error.
            MessageBox(this, Q(platform::text::DecodeReplyText(*reply)));
            MessageBox(this, QStringLiteral("发票汇总文件有误"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        } else {
            MessageBox(this, QStringLiteral("解析汇总文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        }
        return;
    case YsReplyStatus::CodeError:
    case YsReplyStatus::ResultError:
        MessageBox(this, Q(summary.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return;
    case YsReplyStatus::Ok:
        break;
    }
    // Only the numbers are compared, not the invoices: with 12 on both sides no details are
    // requested.
    if (summary.count == localCount_) {
        services.setStatusText("本地与局端发票数据相同，均为 " + std::to_string(localCount_) + " 条发票数据。");
    } else {
        const bool refreshed = RefreshFromServer(summary.count, criteria);
        const std::string status = refreshedStatus_;
        btnQueryClick();
        // The query just run wrote its own status text, so the result of the refresh is set after
        // it. When the refresh failed, the query's text stays.
        if (refreshed) services.setStatusText(status);
        return;
    }
    btnQueryClick();
    // Set after the query for the same reason, as btnQueryClick would otherwise overwrite it.
    services.setStatusText("本地与局端发票数据相同，均为 " + std::to_string(summary.count) + " 条发票数据。");
}

// Replaces the local rows of the period with the server's records and returns true only once they
// are stored. It relies on `remoteRequest_` and `querySql_` of the last btnQueryClick, so that
// call must come first with the same criteria.
bool TYSCXForm::RefreshFromServer(long long serverCount, const YsCriteria& criteria) {
    refreshedStatus_.clear();
    // Checked before the download: 5000 records are still fetched, 5001 are refused.
    if (serverCount > kYsServerLimit) {
        MessageBox(this, Q(YsLimitText(criteria.byMonth)), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return false;
    }
    const TransportSettings settings = TransportSettingsNow(sys_);
    const std::string detailText = remoteRequest_ + "mx";
    WriteDailyLog("拼机动车明细查询请求报文：{\"requestId\":\"getCarDetails\",\"encode\":\"" + detailText + "\"}", "DownloadYsfp",
                  "JXLog");
    const std::optional<std::string> reply = CallYsServer(
        this, settings, "getCarDetails", detailText, acceptance_,
        {QStringLiteral("正在从服务器下载明晰数据，请稍等......"), QStringLiteral("下载发票明晰文件时出错")});
    if (!reply) return false;
    // The whole reply is read and checked before any local row is touched.
    const YsDetails details = ReadYsDetails(*reply, sys_.NSRSBH.str(), YsRateForm::Percent);
    switch (details.status) {
    case YsReplyStatus::CodeError:
    case YsReplyStatus::ResultError:
        MessageBox(this, Q(details.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return false;
    case YsReplyStatus::Unreadable:
        // The log receives the exact reason with the invoice concerned, while the user sees a
        // general message.
        WriteDailyLog(details.error, "DownloadYsfp", "JXLog");
        MessageBox(this, QStringLiteral("解析发票明晰文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return false;
    case YsReplyStatus::Ok:
        break;
    }
    // The statement that counted the local rows also selects the ones to delete, so exactly the
    // compared period is replaced. `false` adds no further restriction to kind "04".
    const YsReplaceResult result = StoreYsRows(this, module_.YSTab, *module_.DAODatabase1(), querySql_, false, details.rows);
    if (!result.ok) {
        // Nothing was changed: the deletion and every stored invoice were rolled back together.
        WriteDailyLog("SqlStr：" + querySql_.sql, "DeleteLocalData", "JXLog");
        WriteDailyLog("SqlStr：" + result.error, "DeleteLocalData", "JXLog");
        // No invoice named means the deletion itself failed; otherwise the message can show which
        // invoice could not be written.
        if (result.failedCode.empty() && result.failedNumber.empty()) {
            MessageBox(this, QStringLiteral("清除本地数据时出错"), {}, Buttons::Ok, Icon::Error);
        } else {
            ShowYsRowInTheWay(this, result);
        }
        return false;
    }
    // Counts the server rows written, which can differ from the number of local rows deleted.
    // dxBarButton3Click shows the text after its new query.
    refreshedStatus_ = "更新完毕，共更新 " + std::to_string(result.stored) + " 条发票数据。";
    return true;
}

void ShowYscxForm(QWidget* owner, int mode) {
    (void)owner;
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    // The mode is checked before a window is created, so a wrong number does not leave an empty
    // window open.
    if (host == nullptr || dbm == nullptr || mode < 1 || mode > 6) return;
    // The result of `new` is not kept because the constructor stores the window in `YSCXForm`. A
    // window that already exists is reused and only switched to the new mode.
    if (YSCXForm == nullptr) new TYSCXForm(*host, *dbm, Sys());
    YSCXForm->ShowDocument(true);
    YSCXForm->ApplyMode(mode);
}

}  // namespace velto::transport
