// The transport invoice query window.
#include "velto/transport/yscx/TYSCXForm.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "platform/db/DataSet.h"
#include "platform/sheet/ExcelExport.h"
#include "platform/text/TextCodec.h"
#include "platform/text/XmlText.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/DailyLog.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/service/AcceptTransport.h"
#include "velto/transport/TransportSetup.h"
#include "velto/transport/query/YsExcel.h"
#include "velto/transport/query/YsExports.h"
#include "velto/transport/query/YsReconcile.h"
#include "velto/transport/yscx/YsWindowServices.h"

namespace velto::transport {

TYSCXForm* YSCXForm = nullptr;
int YsQueryMode = 0;

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
YsDate DateOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

constexpr int kAmountColumn = 6;
constexpr int kTaxColumn = 12;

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

TYSCXForm::TYSCXForm(platform::ui::DocumentHost& host, Tdbm& module, SysParams& sys)
    : DocumentWindow(host, QStringLiteral("查询(机)")), module_(module), sys_(sys), acceptance_(ysfpPostDataToShouLi) {
    setWindowTitle(QStringLiteral("运输发票查询"));
    setMinimumWidth(130);
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(QStringLiteral("ActionBar"), this);
    btnQuery = toolbar->addAction(QStringLiteral("本地查询"), this, [this] { btnQueryClick(); });
    dxBarButton3 = toolbar->addAction(QStringLiteral("远程查询"), this, [this] { dxBarButton3Click(); });
    delButton = toolbar->addAction(QStringLiteral("删除"), this, [this] { delButtonClick(); });
    dxBarSubItem1 = new QToolButton(toolbar);
    dxBarSubItem1->setText(QStringLiteral("结果导出"));
    dxBarSubItem1->setPopupMode(QToolButton::InstantPopup);
    auto* exports = new QMenu(dxBarSubItem1);
    txtBtn = exports->addAction(QStringLiteral("导出文本"), this, [this] { txtBtnClick(); });
    xmlBtn = exports->addAction(QStringLiteral("导出XML"), this, [this] { xmlBtnClick(); });
    ExcelBtn = exports->addAction(QStringLiteral("导出Excel"), this, [this] { ExcelBtnClick(); });
    dxBarSubItem1->setMenu(exports);
    toolbar->addWidget(dxBarSubItem1);
    dxBarButton2 = toolbar->addAction(QStringLiteral(" 隐藏"));
    dxBarButton6 = toolbar->addAction(QStringLiteral("返回"), this, [this] { dxBarButton6Click(); });
    delButton->setEnabled(false);
    dxBarSubItem1->setEnabled(false);
    layout->addWidget(toolbar);

    BuildCriteria();
    layout->addWidget(pgcCondis);
    BuildGrid();
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(footer);

    // FormCreate: both dates today, the month panel on this month, the freight layout.
    const QDate today = QDate::currentDate();
    dtfrom->setDate(today);
    dtto2->setDate(today);
    edtYear->setValue(today.year());
    cbxMonth->setCurrentIndex(today.month() - 1);
    ApplyYsColumnTitles(-1);
    YSCXForm = this;
}

TYSCXForm::~TYSCXForm() {
    if (YSCXForm == this) YSCXForm = nullptr;
    YsAmountCorrectionMode = 0;
}

void TYSCXForm::DocumentLeaving() {
    if (YSCXForm == this) YSCXForm = nullptr;
    YsAmountCorrectionMode = 0;
}

void TYSCXForm::BuildCriteria() {
    pgcCondis = new QTabWidget(this);
    pgcCondis->setFixedHeight(110);

    dxTabSheet1 = new QWidget;
    auto* page1 = new QHBoxLayout(dxTabSheet1);
    ckbRzxf = new QCheckBox(QStringLiteral("认证通过"));
    ckbRzxf->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0)"));
    ckbRzbf = new QCheckBox(QStringLiteral("认证未通过"));
    ckbRzbf->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0)"));
    rbtRzsj = new QRadioButton(QStringLiteral("按认证时间"));
    rbtRzyf = new QRadioButton(QStringLiteral("按认证月份"));
    rbtRzsj->setChecked(true);
    dtfromTick = new QCheckBox(QStringLiteral("认证时间："));
    dtfromTick->setChecked(true);
    dtfrom = new QDateEdit;
    dtto2Tick = new QCheckBox(QStringLiteral("至"));
    dtto2Tick->setChecked(true);
    dtto2 = new QDateEdit;
    for (QDateEdit* date : {dtfrom, dtto2}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    pnlYf = new QWidget;
    auto* month = new QHBoxLayout(pnlYf);
    edtYear = new QSpinBox;
    edtYear->setRange(1990, 2099);
    cbxMonth = new QComboBox;
    for (int m = 1; m <= 12; ++m) cbxMonth->addItem(QString::number(m));
    month->addWidget(new QLabel(QStringLiteral("认证月份：")));
    month->addWidget(edtYear);
    month->addWidget(new QLabel(QStringLiteral("年")));
    month->addWidget(cbxMonth);
    month->addWidget(new QLabel(QStringLiteral("月")));
    pnlYf->setVisible(false);
    // Dates, year and month are chosen with the calendar, the spin buttons and the list only.
    for (QWidget* w : std::initializer_list<QWidget*>{dtfrom, dtto2, edtYear, cbxMonth}) w->installEventFilter(this);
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
    connect(rbtRzsj, &QRadioButton::clicked, this, [this] { rbtRzsjClick(); });
    connect(rbtRzyf, &QRadioButton::clicked, this, [this] { rbtRzyfClick(); });

    dxTabSheet2 = new QWidget;
    auto* page2 = new QHBoxLayout(dxTabSheet2);
    edtFphm = new QLineEdit;
    page2->addWidget(new QLabel(QStringLiteral("发票号码：")));
    page2->addWidget(edtFphm);
    page2->addStretch();
    connect(edtFphm, &QLineEdit::textChanged, this, [this] {
        const QString trimmed = edtFphm->text().trimmed();
        if (trimmed != edtFphm->text()) edtFphm->setText(trimmed);
    });

    pgcCondis->addTab(dxTabSheet1, QStringLiteral("认证结果/时间"));
    pgcCondis->addTab(dxTabSheet2, QStringLiteral("发票号码"));
}

bool TYSCXForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        // Navigation keys still move between the controls; typed characters are discarded.
        const auto* key = static_cast<QKeyEvent*>(e);
        if (!key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return true;
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    }
    return DocumentWindow::eventFilter(watched, e);
}

void TYSCXForm::BuildGrid() {
    DBGrid1 = new QTableView(this);
    gridModel = new YsGridModel(module_.YSTab, this);
    gridModel->setAmountGuard(
        [this](int column, const QString& before, const QString& after) { return AmountEditAllowed(column, before, after); });
    DBGrid1->setModel(gridModel);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->setColumnWidth(16, 320);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { DBGrid1TitleBtnClick(c); });
    connect(gridModel, &YsGridModel::postFailed, this,
            [this](const QString& message) { MessageBox(this, message, {}, Buttons::Ok, Icon::Error); });

    footer = new QTableWidget(1, gridModel->columnCount(), this);
    footer->horizontalHeader()->setVisible(false);
    footer->verticalHeader()->setVisible(false);
    footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer->setFixedHeight(24);
    footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer->setColumnWidth(16, 320);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int c, int, int size) { footer->setColumnWidth(c, size); });
    connect(DBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, footer->horizontalScrollBar(), &QScrollBar::setValue);
    connect(gridModel, &YsGridModel::rowsChanged, this, [this] { UpdateFooter(); });
    UpdateFooter();
}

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
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        footer->setItem(0, c, item);
    }
}

bool TYSCXForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) FormDeactivate();
    return DocumentWindow::event(e);
}

void TYSCXForm::FormDeactivate() { YsAmountCorrectionMode = 0; }

void TYSCXForm::ApplyYsColumnTitles(int mode) {
    gridModel->setTitles(YsColumnTitles(motorVehicle_));
    for (int c = 0; c < 17; ++c) {
        DBGrid1->setColumnHidden(c, YsColumnHidden(motorVehicle_, c));
        footer->setColumnHidden(c, YsColumnHidden(motorVehicle_, c));
    }
    // The correction layout stays once a correction mode has been used.
    if (mode == 5 || mode == 6) gridModel->setCorrectionLayout(true);
}

bool TYSCXForm::ApplyMode(int mode) {
    if (mode < 1 || mode > 6) return false;
    const ModeRow& row = kModes[mode - 1];
    mode_ = mode;
    YsQueryMode = mode;
    if (module_.YSTab.Active()) {
        try {
            module_.YSTab.Close();
        } catch (const std::exception&) {
            // Closing the shared dataset may fail on a pending edit; the window goes on.
        }
    }
    pgcCondis->setCurrentIndex(0);
    dxBarButton2->setVisible(false);
    setWindowTitle(QString::fromUtf8(row.caption));
    motorVehicle_ = row.motorVehicle;
    btnQuery->setVisible(row.local);
    dxBarButton3->setVisible(row.remote);
    dxBarButton3->setEnabled(row.remote && sys_.YsIntime != 0);
    pgcCondis->setTabVisible(1, row.numberPage);
    if (!row.passedEnabled) {
        ckbRzxf->setEnabled(false), ckbRzxf->setChecked(true);
        ckbRzbf->setEnabled(false), ckbRzbf->setChecked(false);
    } else {
        ckbRzxf->setEnabled(true);
        ckbRzbf->setEnabled(!rbtRzyf->isChecked());
    }
    // The server is asked for the range of both dates, so in the remote modes both bounds always
    // apply locally too: the two sides then count the same invoices.
    dtfromTick->setEnabled(!row.remote);
    dtto2Tick->setEnabled(!row.remote);
    if (row.remote) dtfromTick->setChecked(true), dtto2Tick->setChecked(true);
    if (row.correction) {
        YsAmountCorrectionMode = 1;
        ApplyYsColumnTitles(mode);
        btnQueryClick();
    } else {
        ApplyYsColumnTitles(mode);
    }
    return true;
}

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

int TYSCXForm::OpenStatement(const YsQuery& statement) {
    try {
        module_.YSTab.SetSql(statement.sql);
        module_.YSTab.SetParams(statement.params);
        module_.YSTab.Open();
        return module_.YSTab.RecordCount();
    } catch (const std::exception& error) {
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
        return -1;
    }
}

void TYSCXForm::btnQueryClick() {
    querySql_ = {};
    remoteRequest_.clear();
    localCount_ = 0;
    amountTotal_ = 0;
    const YsCriteria criteria = Criteria();
    querySql_ = BuildYsQuery(criteria);
    if (!criteria.numberPage) remoteRequest_ = YsQueryRequestText(criteria, sys_.NSRSBH.str());
    sortColumn_ = -1;
    DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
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

void TYSCXForm::DBGrid1TitleBtnClick(int column) {
    if (querySql_.empty()) return;
    const YsQuery sorted = SortedYsQuery(querySql_, kYsFields[std::clamp(column, 0, 16)], true);
    if (sorted.empty()) return;
    // Each click on the same title turns the order round; another title starts ascending.
    sortAscending_ = sortColumn_ == column ? !sortAscending_ : true;
    sortColumn_ = column;
    OpenStatement(SortedYsQuery(querySql_, kYsFields[column], sortAscending_));
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DBGrid1->horizontalHeader()->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool TYSCXForm::SyncCurrentRow() {
    platform::db::DataSet& rows = module_.YSTab;
    if (!rows.Active() || rows.IsEmpty()) return false;
    const QModelIndex current = DBGrid1->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (row != rows.RecNo() && row < rows.RecordCount()) rows.MoveTo(row);
    return true;
}

void TYSCXForm::delButtonClick() {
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
    UpdateFooter();
}

bool TYSCXForm::AmountEditAllowed(int column, const QString& before, const QString& after) {
    switch (CheckDecimalCorrection(S(before), S(after))) {
    case CorrectionCheck::Accept:
        return true;
    case CorrectionCheck::IntegerChanged:
        MessageBox(this, Q(CorrectionRefusal(column == kTaxColumn)));
        return false;
    case CorrectionCheck::NotANumber:
        MessageBox(this, QStringLiteral("'%1' is not a valid floating point value").arg(after), {}, Buttons::Ok, Icon::Error);
        return false;
    }
    return false;
}

void TYSCXForm::rbtRzyfClick() {
    pnlYf->setVisible(true);
    ckbRzbf->setEnabled(false);
    ckbRzbf->setChecked(false);
}

void TYSCXForm::rbtRzsjClick() {
    pnlYf->setVisible(false);
    // Both local query modes may ask for failed invoices again; the other modes keep their boxes.
    if (mode_ == 1 || mode_ == 3) ckbRzbf->setEnabled(true);
}

void TYSCXForm::dxBarButton6Click() {
    platform::db::DataSet& rows = module_.YSTab;
    try {
        if (rows.Active() && rows.GetState() != platform::db::DataSet::State::Browse) rows.Post();
    } catch (const std::exception& error) {
        rows.Cancel();
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
    }
    CloseDocument();
}

void TYSCXForm::WriteExport(bool xml) {
    const QDate today = QDate::currentDate();
    const QString chosen = YsServices().askSaveFileName(this);
    if (chosen.isEmpty()) return;
    const std::string path = YsExportPath(S(chosen), xml);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        MessageBox(this, QStringLiteral("无法创建数据传出文件。"), {}, Buttons::Ok, Icon::Error);
        return;
    }
    YsWindowServices& services = YsServices();
    const QString progress = xml ? QStringLiteral("正在导出XML文件，请稍等......") : QStringLiteral("正在导出文本文件，请稍等......");
    services.showProgress(this, progress);
    services.setProgressPos(0);
    services.setProgressText(progress);
    const std::vector<YsExportRow> rows = YsExportRows(module_.YSTab);
    services.setProgressPos(static_cast<int>(rows.size()));
    const YsExportHeader header{sys_.NSRSBH.str(), sys_.NSRMC.str(), today.year(), today.month(), today.day()};
    try {
        file << (xml ? YsXmlExport(header, rows) : YsTextExport(rows));
    } catch (const platform::text::XmlCharacterError& error) {
        file.close();
        std::filesystem::remove(path);
        services.closeProgress();
        MessageBox(this, QStringLiteral("无法创建数据传出文件：%1").arg(QString::fromUtf8(error.what())), {}, Buttons::Ok,
                   Icon::Error);
        return;
    }
    file.close();
    services.setProgressPos(99);
    services.closeProgress();
    if (!file) {
        MessageBox(this, QStringLiteral("无法创建数据传出文件。"), {}, Buttons::Ok, Icon::Error);
        return;
    }
    MessageBox(this, Q(YsExportDoneMessage(path, static_cast<int>(rows.size()))), QStringLiteral("传出完成"), Buttons::Ok,
               Icon::Information);
}

void TYSCXForm::txtBtnClick() { WriteExport(false); }
void TYSCXForm::xmlBtnClick() { WriteExport(true); }

void TYSCXForm::ExcelBtnClick() {
    platform::db::DataSet& rows = module_.YSTab;
    if (!rows.Active()) return;
    if (rows.IsEmpty()) {
        MessageBox(this, QStringLiteral("当前没有可供导出的数据"), QStringLiteral("提示"), Buttons::Ok, Icon::Information);
        return;
    }
    const QString chosen = YsServices().askSaveFileName(this);
    if (chosen.isEmpty()) return;
    YsWindowServices& services = YsServices();
    services.showProgress(this, QStringLiteral("正在导出Excel文件，请稍等......"));
    services.setProgressPos(0);
    services.setProgressText(QStringLiteral("正在导出Excel文件，请稍等......"));
    platform::sheet::TextSheet sheet = YsExcelSheet(rows, motorVehicle_);
    sheet.fontName = S(DBGrid1->font().family());
    sheet.fontSize = DBGrid1->font().pointSizeF() > 0 ? DBGrid1->font().pointSizeF() : 9;
    sheet.progress = [&](std::size_t done) { services.setProgressPos(static_cast<int>(done)); };
    const platform::sheet::ExportResult result = platform::sheet::ExportToExcel(S(chosen), sheet);
    rows.First();
    services.setProgressPos(99);
    services.closeProgress();
    if (result.status != platform::sheet::ExportStatus::Saved) {
        MessageBox(this, QStringLiteral("保存文件 %1 时出错，请确认此文件没有被使用。").arg(chosen), QStringLiteral("传出完成"), Buttons::Ok,
                   Icon::Information);
        return;
    }
    MessageBox(this, Q(YsExportDoneMessage(result.path, static_cast<int>(sheet.rowCount))), QStringLiteral("传出完成"), Buttons::Ok,
               Icon::Information);
}

void TYSCXForm::dxBarButton3Click() {
    // The remote modes compare the passed invoices of a month or of a range whose bounds both apply.
    if (pgcCondis->currentIndex() != 0) pgcCondis->setCurrentIndex(0);
    const TransportSettings settings = TransportSettingsNow(sys_);
    btnQueryClick();
    const YsCriteria criteria = Criteria();
    YsWindowServices& services = YsServices();

    const std::string summaryText = remoteRequest_ + "hz";
    WriteDailyLog("机动车查询请求报文：{\"requestId\":\"getCarCount\",\"encode\":\"" + summaryText + "\"}", "dxBarButton3Click",
                  "JXLog");
    const QString downloading = QStringLiteral("正在从服务器下载汇总数据，请稍等......");
    services.showProgress(this, downloading);
    services.setProgressPos(0);
    services.setProgressText(downloading);
    services.setProgressPos(40);
    YsSent sent;
    try {
        sent = SendYsRequest(settings, "getCarCount", summaryText, acceptance_);
    } catch (const std::exception&) {
        services.closeProgress();
        MessageBox(this, QStringLiteral("下载发票汇总文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return;
    }
    services.setProgressPos(99);
    services.closeProgress();
    if (!sent.ok) {
        // The acceptance framework has shown its own message; a failed post is told in the status line.
        if (!settings.acceptFramework) services.setStatusText("网络连接错误：" + sent.reply);
        return;
    }
    const YsSummary summary = ReadYsSummary(sent.reply);
    switch (summary.status) {
    case YsReplyStatus::Unreadable:
        if (!summary.document) {
            MessageBox(this, Q(platform::text::DecodeReplyText(sent.reply)));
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
    if (summary.count == localCount_) {
        services.setStatusText("本地与局端发票数据相同，均为 " + std::to_string(localCount_) + " 条发票数据。");
    } else {
        const bool refreshed = RefreshFromServer(summary.count, criteria);
        const std::string status = refreshedStatus_;
        btnQueryClick();
        if (refreshed) services.setStatusText(status);
        return;
    }
    btnQueryClick();
    services.setStatusText("本地与局端发票数据相同，均为 " + std::to_string(summary.count) + " 条发票数据。");
}

bool TYSCXForm::RefreshFromServer(long long serverCount, const YsCriteria& criteria) {
    refreshedStatus_.clear();
    if (serverCount > kYsServerLimit) {
        MessageBox(this, Q(YsLimitText(criteria.byMonth)), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return false;
    }
    const TransportSettings settings = TransportSettingsNow(sys_);
    YsWindowServices& services = YsServices();
    const std::string detailText = remoteRequest_ + "mx";
    WriteDailyLog("拼机动车明细查询请求报文：{\"requestId\":\"getCarDetails\",\"encode\":\"" + detailText + "\"}", "DownloadYsfp",
                  "JXLog");
    const QString downloading = QStringLiteral("正在从服务器下载明晰数据，请稍等......");
    services.showProgress(this, downloading);
    services.setProgressPos(0);
    services.setProgressText(downloading);
    services.setProgressPos(40);
    YsSent sent;
    try {
        sent = SendYsRequest(settings, "getCarDetails", detailText, acceptance_);
    } catch (const std::exception&) {
        services.closeProgress();
        MessageBox(this, QStringLiteral("下载发票明晰文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return false;
    }
    services.setProgressPos(99);
    services.closeProgress();
    if (!sent.ok) {
        if (!settings.acceptFramework) services.setStatusText("网络连接错误：" + sent.reply);
        return false;
    }
    // The whole reply is read and checked before any local row is touched.
    const YsDetails details = ReadYsDetails(sent.reply, sys_.NSRSBH.str(), YsRateForm::Percent);
    switch (details.status) {
    case YsReplyStatus::CodeError:
    case YsReplyStatus::ResultError:
        MessageBox(this, Q(details.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return false;
    case YsReplyStatus::Unreadable:
        WriteDailyLog(details.error, "DownloadYsfp", "JXLog");
        MessageBox(this, QStringLiteral("解析发票明晰文件时出错"), QStringLiteral("系统提示"), Buttons::Ok, Icon::Error);
        return false;
    case YsReplyStatus::Ok:
        break;
    }
    const QString updating = QStringLiteral("正在更新本地数据，请稍等......");
    services.showProgress(this, updating);
    services.setProgressPos(0);
    services.setProgressText(updating);
    if (module_.YSTab.Active()) module_.YSTab.Close();
    const YsReplaceResult result =
        ReplaceYsRows(*module_.DAODatabase1(), querySql_, false, details.rows, [&](std::size_t i, std::size_t n) {
            services.setProgressText(QStringLiteral("正在更新本地数据( %1/%2条 )").arg(i).arg(n));
            services.setProgressPos(static_cast<int>(i * 100 / std::max<std::size_t>(n, 1)));
        });
    services.setProgressPos(99);
    services.closeProgress();
    if (!result.ok) {
        // Nothing was changed: the deletion and every stored invoice were rolled back together.
        WriteDailyLog("SqlStr：" + querySql_.sql, "DeleteLocalData", "JXLog");
        WriteDailyLog("SqlStr：" + result.error, "DeleteLocalData", "JXLog");
        if (result.failedCode.empty() && result.failedNumber.empty()) {
            MessageBox(this, QStringLiteral("清除本地数据时出错"), {}, Buttons::Ok, Icon::Error);
        } else {
            MessageBox(this, Q(result.error), {}, Buttons::Ok, Icon::Warning);
            MessageBox(this, Q("请将机打代码为:" + result.failedCode + ",机打号码为:" + result.failedNumber + "的发票删除后再进行本操作"),
                       QStringLiteral("系统提示"), Buttons::Ok, Icon::Warning);
        }
        return false;
    }
    refreshedStatus_ = "更新完毕，共更新 " + std::to_string(result.stored) + " 条发票数据。";
    return true;
}

void ShowYscxForm(QWidget* owner, int mode) {
    (void)owner;
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    if (host == nullptr || dbm == nullptr || mode < 1 || mode > 6) return;
    if (YSCXForm == nullptr) new TYSCXForm(*host, *dbm, Sys());
    YSCXForm->ShowDocument(true);
    YSCXForm->ApplyMode(mode);
}

}  // namespace velto::transport
