// The shared core of the query windows.
#include "platform/ui/QueryWindowCore.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "platform/text/XmlText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MonthPanel.h"

namespace platform::ui {

namespace {

// Builds the shared parts of a query window and runs its rows through one dataset held by
// reference. The constructor makes the criteria controls, BuildBar then AttachGrid stack the bar,
// the criteria pages and the grid into one vertical layout, so the order of those calls is the
// order on screen. SyncCurrentRow and ExportToSheet read the grid's view and need AttachGrid to
// have run. Statements are opened, edits posted and exports made on the same dataset, with
// failures shown in message boxes.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A given menu takes the action instead of the bar. Without a handler the action is added
// unconnected, because triggering an empty std::function would throw.
QAction* AddCommand(QWidget* owner, QToolBar* bar, QMenu* menu, const QString& text, const std::function<void()>& handler) {
    if (!handler) return menu != nullptr ? menu->addAction(text) : bar->addAction(text);
    return menu != nullptr ? menu->addAction(text, owner, handler) : bar->addAction(text, owner, handler);
}

}  // namespace

QueryWindowCore::QueryWindowCore(DocumentHost& host, const QString& tabCaption, platform::db::DataSet& rows,
                                 const ListWindowServices& services)
    : DocumentWindow(host, tabCaption), rows_(rows), services_(services) {
    layout_ = new QVBoxLayout(this);
    pgcCondis = new QTabWidget(this);
    pgcCondis->setFixedHeight(110);
    // The pages and the criteria controls are made without a parent, so they belong to no widget
    // until they are placed in a layout or tab.
    dxTabSheet1 = new QWidget;
    dxTabSheet2 = new QWidget;
    ckbRzxf = new QCheckBox(QStringLiteral("认证通过"));
    ckbRzbf = new QCheckBox(QStringLiteral("认证未通过"));
    edtFphm = new QLineEdit;
    BuildPeriodControls();
}

void QueryWindowCore::BuildPeriodControls() {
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
    const MonthPanel month = BuildMonthPanel(false);
    pnlYf = month.panel;
    edtYear = month.year;
    cbxMonth = month.month;
}

QueryWindowCore::Bar QueryWindowCore::BuildBar(const QString& barTitle, const BarHandlers& handlers) {
    auto* toolbar = new QToolBar(barTitle, this);
    Bar bar{};
    btnQuery = AddCommand(this, toolbar, nullptr, QStringLiteral("本地查询"), handlers.query);
    bar.remote = AddCommand(this, toolbar, nullptr, QStringLiteral("远程查询"), handlers.remote);
    bar.remove = AddCommand(this, toolbar, nullptr, QStringLiteral("删除"), handlers.remove);
    dxBarSubItem1 = new QToolButton(toolbar);
    dxBarSubItem1->setText(QStringLiteral("结果导出"));
    dxBarSubItem1->setPopupMode(QToolButton::InstantPopup);
    // The menu is a child of the button because QToolButton::setMenu does not take ownership.
    auto* exports = new QMenu(dxBarSubItem1);
    bar.text = AddCommand(this, toolbar, exports, QStringLiteral("导出文本"), handlers.text);
    bar.xml = AddCommand(this, toolbar, exports, QStringLiteral("导出XML"), handlers.xml);
    ExcelBtn = AddCommand(this, toolbar, exports, QStringLiteral("导出Excel"), handlers.excel);
    dxBarSubItem1->setMenu(exports);
    toolbar->addWidget(dxBarSubItem1);
    bar.hide = AddCommand(this, toolbar, nullptr, QStringLiteral(" 隐藏"), handlers.hide);
    dxBarButton6 = AddCommand(this, toolbar, nullptr, QStringLiteral("返回"), handlers.back);
    bar.remove->setEnabled(false);
    // The three export actions keep their own enabled state; disabling the button that opens their
    // menu closes them off together.
    dxBarSubItem1->setEnabled(false);
    layout_->addWidget(toolbar);
    return bar;
}

void QueryWindowCore::AttachGrid(FieldGridModel& model, std::function<void(int column)> titleClicked,
                                 std::function<void()> updateFooter) {
    layout_->addWidget(pgcCondis);
    grid_ = new DataGrid(model, this);
    DBGrid1 = grid_->View();
    footer = grid_->FooterRow();
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    // Stretch 1 gives the grid the height left over by the bar and the fixed-height criteria
    // pages.
    layout_->addWidget(grid_, 1);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, std::move(titleClicked));
    connect(&model, &FieldGridModel::postFailed, this,
            [this](const QString& message) { MessageBox(this, message, {}, Buttons::Ok, Icon::Error); });
    // Copied into the connection, not moved, because the same function is called once more right
    // below.
    connect(&model, &FieldGridModel::rowsChanged, this, updateFooter);
    updateFooter();
}

void QueryWindowCore::StartWithToday() {
    const QDate today = QDate::currentDate();
    dtfrom->setDate(today);
    dtto2->setDate(today);
    edtYear->setValue(today.year());
    // month() counts from 1 and the combo index from 0, so March (3) selects index 2.
    cbxMonth->setCurrentIndex(today.month() - 1);
}

void QueryWindowCore::CloseRows() {
    if (!rows_.Active()) return;
    try {
        rows_.Close();
    } catch (const std::exception&) {
    }
}

int QueryWindowCore::OpenStatement(const std::string& sql, const std::vector<platform::db::DbValue>& params, bool fetchOnDemand) {
    try {
        rows_.SetSql(sql);
        rows_.SetParams(params);
        // Passing false makes no call here, so the dataset keeps the fetch setting it already has.
        if (fetchOnDemand) rows_.SetFetchOnDemand(true);
        rows_.Open();
        return rows_.RowsKnown();
    } catch (const std::exception& error) {
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
        // Negative so that a failed statement can be told from one that opened with 0 rows.
        return -1;
    }
}

bool QueryWindowCore::SyncCurrentRow() {
    if (!rows_.Active() || rows_.IsEmpty()) return false;
    const QModelIndex current = DBGrid1->currentIndex();
    // With no current cell in the grid, row 0 stands in. RecNo is compared with the grid row
    // directly, so both count from the same base.
    const int row = current.isValid() ? current.row() : 0;
    // MoveTo is skipped when the dataset already stands on the row or does not have it. In the
    // latter case the dataset stays where it was and the result is still true.
    if (row != rows_.RecNo() && rows_.HasRow(row)) rows_.MoveTo(row);
    return true;
}

void QueryWindowCore::ExportToFile(bool xml, const std::function<std::string(int& count)>& content,
                                   const std::function<std::string(const std::string& path, int count)>& doneMessage) {
    const QString chosen = services_.askSaveFileName(this);
    if (chosen.isEmpty()) return;
    const std::string path = chosen.toStdString() + (xml ? ".xml" : ".txt");
    // Opened before the progress box and before the content is made, so a path that cannot be
    // created is reported without doing the export work.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        MessageBox(this, QStringLiteral("无法创建数据传出文件。"), {}, Buttons::Ok, Icon::Error);
        return;
    }
    services_.StartProgress(this, xml ? QStringLiteral("正在导出XML文件，请稍等......") : QStringLiteral("正在导出文本文件，请稍等......"));
    int count = 0;
    try {
        // The content function fills count while it builds the text; doneMessage relies on that
        // value later.
        file << content(count);
    } catch (const platform::text::XmlCharacterError& error) {
        // A value XML cannot hold: no half-written file is left behind.
        file.close();
        std::filesystem::remove(path);
        services_.EndProgress();
        MessageBox(this, QStringLiteral("无法创建数据传出文件：%1").arg(QString::fromUtf8(error.what())), {}, Buttons::Ok, Icon::Error);
        return;
    }
    // Closing flushes what is still buffered, and a failure there sets the stream's fail state.
    // The test below therefore comes after it and covers both the write and the flush.
    file.close();
    // The progress box is taken down before any message box opens, on the failure path as well.
    services_.EndProgress();
    if (!file) {
        MessageBox(this, QStringLiteral("无法创建数据传出文件。"), {}, Buttons::Ok, Icon::Error);
        return;
    }
    MessageBox(this, Q(doneMessage(path, count)), QStringLiteral("传出完成"), Buttons::Ok, Icon::Information);
}

// The sheet is taken by value because the font and the progress callback are filled in here before
// it is handed on.
void QueryWindowCore::ExportToSheet(platform::sheet::TextSheet sheet, bool backToFirst,
                                    const std::function<std::string(const std::string& path, int count)>& doneMessage) {
    if (!rows_.Active()) return;
    if (rows_.IsEmpty()) {
        MessageBox(this, QStringLiteral("当前没有可供导出的数据"), QStringLiteral("提示"), Buttons::Ok, Icon::Information);
        return;
    }
    const QString chosen = services_.askSaveFileName(this);
    if (chosen.isEmpty()) return;
    services_.StartProgress(this, QStringLiteral("正在导出Excel文件，请稍等......"));
    sheet.fontName = DBGrid1->font().family().toStdString();
    // pointSizeF is -1 for a font sized in pixels; 9 points are used then.
    sheet.fontSize = DBGrid1->font().pointSizeF() > 0 ? DBGrid1->font().pointSizeF() : 9;
    sheet.progress = [this](std::size_t done) { services_.setProgressPos(static_cast<int>(done)); };
    const platform::sheet::ExportResult result = platform::sheet::ExportToExcel(chosen.toStdString(), sheet);
    // Done before the status is looked at, so the dataset returns to its first row after a failed
    // export too.
    if (backToFirst) rows_.First();
    services_.EndProgress();
    if (result.status != platform::sheet::ExportStatus::Saved) {
        MessageBox(this, QStringLiteral("保存文件 %1 时出错，请确认此文件没有被使用。").arg(chosen), QStringLiteral("传出完成"), Buttons::Ok,
                   Icon::Information);
        return;
    }
    MessageBox(this, Q(doneMessage(result.path, static_cast<int>(sheet.rowCount))), QStringLiteral("传出完成"), Buttons::Ok,
               Icon::Information);
}

void QueryWindowCore::PostAndClose() {
    try {
        // Browse means no edit is pending, so Post is called just for the other states of an open
        // dataset.
        if (rows_.Active() && rows_.GetState() != platform::db::DataSet::State::Browse) rows_.Post();
    } catch (const std::exception& error) {
        // The failed edit is dropped before the box is shown, and CloseDocument follows outside
        // the try block, so the window closes in either case.
        rows_.Cancel();
        MessageBox(this, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
    }
    CloseDocument();
}

void QueryWindowCore::RefuseNumber(const QString& text) {
    MessageBox(this, QStringLiteral("'%1' is not a valid floating point value").arg(text), {}, Buttons::Ok, Icon::Error);
}

}  // namespace platform::ui
