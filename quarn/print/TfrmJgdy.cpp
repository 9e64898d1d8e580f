/*
 * Shows one month's confirmed invoices as a totals row and a detail list, and prints, exports or
 * fetches them again. LoadMonth is the centre: the constructor, SetMonth, a change of the month
 * field and a remote query lead to it, and it refills rows_, hasData_ and both grids. The print
 * runs draw on that loaded state, PrintSummary on the grid's cells and PrintDetail on rows_, while
 * OnExport queries the database again.
 */
#include "quarn/print/TfrmJgdy.h"

#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "quarn/app/DeclarationExport.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/SheetWrappers.h"
#include "quarn/service/RefundData.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/service/Session.h"

namespace quarn {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Headings, widths and DetailCells share one column order and a count of 8, which the loops below
// write out as a literal; a new column must be added in all these places.
const char* const kDetailHeaders[] = {"发票代码", "发票号码", "开票日期", "销方名称", "金额", "税额", "发票状态", "确认时间"};
// Pixels in the on-screen grid, but only proportions on paper, where DrawRow scales them to the
// page width.
const int kDetailWidths[] = {90, 80, 90, 200, 90, 85, 70, 125};

QStringList DetailCells(const DetailRow& row) {
    return {Q(row.fpdm), Q(row.fphm), Q(row.kprq), Q(row.seller), Q(row.amount), Q(row.tax), Q(row.status), Q(row.qrsj)};
}

void SetMargins(QPrinter& printer) {
    printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
}

// Draws a row of cells across `width` in proportion to the column widths.
void DrawRow(QPainter& painter, const QStringList& cells, const int* widths, int count, int top, int height, int width,
             bool frame) {
    // The widths are scaled by their sum, in integers: kDetailWidths adds up to 830, so on a width
    // of 1000 the first column gets 90 * 1000 / 830 = 108. Rounding down means a row may end a few
    // pixels short of the right edge but does not run past it.
    int total = 0;
    for (int i = 0; i < count; ++i) total += widths[i];
    int x = 0;
    for (int i = 0; i < count; ++i) {
        int w = widths[i] * width / total;
        QRect cell(x, top, w, height);
        if (frame) painter.drawRect(cell);
        // A row with fewer cells than columns gets empty boxes instead of a read past the end of
        // the list.
        painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, i < cells.size() ? cells[i] : "");
        x += w;
    }
}

}  // namespace

// Builds the widgets first and loads last, because LoadMonth writes to both grids, the month label
// and the buttons. Widgets created without a parent become children of the dialog through its
// layout, so nothing here is deleted by hand.
TfrmJgdy::TfrmJgdy(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("结果打印"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Q("纳税人名称：" + F_Qymc)));
    top->addWidget(new QLabel(Q("纳税人识别号：" + F_Nsrsbh)));
    top->addStretch();
    top->addWidget(new QLabel(QString::fromUtf8("所属月份：")));
    month_ = new QDateEdit;
    month_->setDisplayFormat("yyyy-MM");
    month_->setCalendarPopup(false);
    top->addWidget(month_);
    layout->addLayout(top);
    monthLabel_ = new QLabel;
    layout->addWidget(new QLabel(QString::fromUtf8("退税发票统计表")));
    auto* units = new QHBoxLayout;
    units->addWidget(monthLabel_);
    units->addStretch();
    units->addWidget(new QLabel(QString::fromUtf8("单位：（份、元）")));
    layout->addLayout(units);
    summary_ = new QTableWidget(1, 4);
    summary_->setHorizontalHeaderLabels({QString::fromUtf8("发票类型"), QString::fromUtf8("份数"), QString::fromUtf8("金额"),
                                         QString::fromUtf8("税额")});
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary_->setEnabled(false);
    summary_->setMaximumHeight(70);
    summary_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(summary_);
    layout->addWidget(new QLabel(QString::fromUtf8("发票明细")));
    detail_ = new QTableWidget(0, 8);
    QStringList headers;
    for (const char* header : kDetailHeaders) headers << QString::fromUtf8(header);
    detail_->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < 8; ++i) detail_->setColumnWidth(i, kDetailWidths[i]);
    detail_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(detail_);
    auto* buttons = new QHBoxLayout;
    printSummary_ = new QPushButton(QString::fromUtf8("打印汇总"));
    printDetail_ = new QPushButton(QString::fromUtf8("打印明细"));
    export_ = new QPushButton(QString::fromUtf8("导出明细"));
    remote_ = new QPushButton(QString::fromUtf8("    远程查询"));
    auto* close = new QPushButton(QString::fromUtf8("关闭"));
    for (QPushButton* button : {printSummary_, printDetail_, export_, remote_}) buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(printSummary_, &QPushButton::clicked, this, &TfrmJgdy::OnPrintSummary);
    connect(printDetail_, &QPushButton::clicked, this, &TfrmJgdy::OnPrintDetail);
    connect(export_, &QPushButton::clicked, this, &TfrmJgdy::OnExport);
    connect(remote_, &QPushButton::clicked, this, &TfrmJgdy::OnRemoteQuery);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    printDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // The file dialog's own overwrite question is switched off because OnExport asks it. A
    // cancelled dialog gives an empty string.
    saveDialog = [this](const std::string& suggested) {
        QString file = QFileDialog::getSaveFileName(
            this, QString(), Q(suggested + ".xls"),
            QString::fromUtf8("Excel 97-2003 工作簿(*.xls);;Excel 工作簿(*.xlsx);;XML 数据(*.xml)"), nullptr,
            QFileDialog::DontConfirmOverwrite);
        return file.toStdString();
    };
    currentMonth = [] { return QDate::currentDate().toString("yyyyMM").toStdString(); };

    // The opening month is cut as yyyymm, so "201906" gives 2019 and 6; the day is 1 because only
    // year and month matter.
    std::string opening = OpeningMonth(F_Skssq, QDate::currentDate().toString("yyyy-MM-dd").toStdString());
    month_->setDate(QDate(std::stoi(opening.substr(0, 4)), std::stoi(opening.substr(4, 2)), 1));
    // Connected only after the opening date is set, so that setDate does not load the month in
    // addition to the explicit call below.
    connect(month_, &QDateEdit::dateChanged, this, [this] { LoadMonth(); });
    LoadMonth();
}

std::string TfrmJgdy::Month() const { return month_->date().toString("yyyyMM").toStdString(); }

// A changed date already loads through dateChanged, but Qt sends no signal when the date stays the
// same; the explicit call makes sure the month is read again in that case too. The text must be
// yyyymm, since substr and std::stoi throw on a short or non-numeric one.
void TfrmJgdy::SetMonth(const std::string& monthText) {
    month_->setDate(QDate(std::stoi(monthText.substr(0, 4)), std::stoi(monthText.substr(4, 2)), 1));
    LoadMonth();
}

// Old rows are dropped and the totals start at zero before the queries, so a database error brings
// a notice and then zeros or an empty list instead of the previous month's figures.
void TfrmJgdy::LoadMonth() {
    const std::string month = Month();
    monthLabel_->setText(Q(MonthLabel(month)));
    hasData_ = false;
    MonthTotals totals;
    rows_.clear();
    try {
        totals = LoadMonthTotals(month);
        rows_ = LoadMonthDetail(month);
    } catch (const std::exception& e) {
        Notice(e.what());
    }
    const QStringList cells = {QString::fromUtf8("增值税专用发票"), QString::number(totals.count),
                               Q(GroupedCents(totals.amountCents)), Q(GroupedCents(totals.taxCents))};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignCenter);
        // setItem takes ownership and deletes the item it replaces, so repeated loads do not pile
        // up cells.
        summary_->setItem(0, c, item);
    }
    // The buttons follow the totals, not the list. The detail holds only those invoices that are
    // also selected, so hasData_ can be true while rows_ is empty, and OnExport therefore checks
    // rows_ itself.
    hasData_ = totals.count > 0;
    for (QPushButton* button : {printSummary_, printDetail_, export_}) button->setEnabled(hasData_);
    detail_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        QStringList row = DetailCells(rows_[static_cast<std::size_t>(r)]);
        for (int c = 0; c < 8; ++c) detail_->setItem(r, c, new QTableWidgetItem(row[c]));
    }
}

// Margins are set before the painter opens on the printer, since the whole layout is measured from
// its viewport. Vertical positions count in lines of the one font: the title at 0, the two text
// lines at 3 and 4, the table at 6.
void TfrmJgdy::PrintSummary(QPrinter& printer) {
    SetMargins(printer);
    QPainter painter(&printer);
    const int width = painter.viewport().width();
    QFont header(QString::fromUtf8("微软雅黑"));
    // Scales a size meant for 96 dpi to the printer: at 1200 dpi 19 becomes 19 * 1200 / 96 = 237,
    // which keeps the physical size about the same on every device.
    header.setPixelSize(19 * printer.resolution() / 96);
    painter.setFont(header);
    const int line = painter.fontMetrics().height();
    painter.drawText(QRect(0, 0, width, line), Qt::AlignCenter, QString::fromUtf8("退税发票统计表"));
    int y = line * 3;
    painter.drawText(QRect(0, y, width, line), Qt::AlignLeft, Q("纳税人名称：" + F_Qymc));
    painter.drawText(QRect(0, y, width, line), Qt::AlignRight, Q(MonthLabel(Month())));
    y += line;
    painter.drawText(QRect(0, y, width, line), Qt::AlignLeft, Q("纳税人识别号：" + F_Nsrsbh));
    painter.drawText(QRect(0, y, width, line), Qt::AlignRight, QString::fromUtf8("单位：（份、元）"));
    y += line * 2;
    const int widths[] = {1, 1, 1, 1};
    QStringList headings;
    // The figures come from the grid and not from a new query, so the paper matches the screen.
    // LoadMonth fills all four cells even after a caught error, so the items exist.
    for (int c = 0; c < 4; ++c) headings << summary_->horizontalHeaderItem(c)->text();
    DrawRow(painter, headings, widths, 4, y, line + 8, width, true);
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << summary_->item(0, c)->text();
    DrawRow(painter, cells, widths, 4, y + line + 8, line + 8, width, true);
}

// Measures all three fonts before drawing, because the rows per page, and with them the page count
// in each footer, must be known before the first page is drawn.
void TfrmJgdy::PrintDetail(QPrinter& printer) {
    SetMargins(printer);
    QPainter painter(&printer);
    const int width = painter.viewport().width();
    const int height = painter.viewport().height();
    QFont header(QString::fromUtf8("宋体"));
    header.setPixelSize(19 * printer.resolution() / 96);
    header.setBold(true);
    QFont body(QString::fromUtf8("宋体"));
    body.setPixelSize(12 * printer.resolution() / 96);
    QFont footer(QString::fromUtf8("宋体"));
    footer.setPixelSize(11 * printer.resolution() / 96);
    painter.setFont(header);
    const int headerLine = painter.fontMetrics().height();
    painter.setFont(body);
    const int row = painter.fontMetrics().height() + 6;
    painter.setFont(footer);
    const int footerLine = painter.fontMetrics().height();
    const int firstRow = headerLine * 2 + row;  // title, an empty line, the column headings
    // Two footer lines are kept free, one for the footer and one as a gap. With height 1000,
    // headerLine 30, row 20 and footerLine 15, firstRow is 80 and perPage is (1000 - 80 - 30) / 20
    // = 44. The minimum of 1 prevents a division by zero on a very small page.
    const int perPage = std::max(1, (height - firstRow - footerLine * 2) / row);
    // Rounds up: 100 rows at 44 a page give (100 + 43) / 44 = 3 pages. Without rows there is still
    // one page with title, headings and footer.
    const int pages = std::max(1, static_cast<int>((rows_.size() + perPage - 1) / perPage));
    QStringList headings;
    for (const char* heading : kDetailHeaders) headings << QString::fromUtf8(heading);
    for (int page = 1; page <= pages; ++page) {
        // The painter already starts on the first page; a newPage there would leave a blank sheet
        // in front.
        if (page > 1) printer.newPage();
        painter.setFont(header);
        painter.drawText(QRect(0, 0, width, headerLine), Qt::AlignCenter, QString::fromUtf8("发票明细"));
        painter.setFont(body);
        DrawRow(painter, headings, kDetailWidths, 8, headerLine * 2, row, width, true);
        for (int i = 0; i < perPage; ++i) {
            std::size_t index = static_cast<std::size_t>((page - 1) * perPage + i);
            if (index >= rows_.size()) break;
            DrawRow(painter, DetailCells(rows_[index]), kDetailWidths, 8, firstRow + i * row, row, width, true);
        }
        painter.setFont(footer);
        painter.drawText(QRect(0, height - footerLine, width, footerLine), Qt::AlignCenter, Q(PageFooter(page, pages)));
    }
}

void TfrmJgdy::OnPrintSummary() {
    // Disabled while the dialog and the print run are active; afterwards it returns to hasData_
    // and not simply to enabled.
    printSummary_->setEnabled(false);
    QPrinter printer(QPrinter::HighResolution);
    if (printDialog && printDialog(printer)) PrintSummary(printer);
    printSummary_->setEnabled(hasData_);
}

void TfrmJgdy::OnPrintDetail() {
    QPrinter printer(QPrinter::HighResolution);
    if (printDialog && printDialog(printer)) PrintDetail(printer);
}

void TfrmJgdy::OnExport() {
    if (rows_.empty()) {
        Notice("没有要导出的数据");
        return;
    }
    std::string file = saveDialog ? saveDialog(DefaultExportName(Month())) : std::string();
    if (file.empty()) return;
    std::error_code ec;
    // The error_code forms do not throw, which matters because these calls stand outside the try
    // block below.
    if (std::filesystem::exists(file, ec)) {
        if (!Ask("文件已存在，是否覆盖？", "", "是", "否", true)) return;
        std::filesystem::remove(file, ec);
    }
    try {
        // Both exporters take an open DataSet and not rows_, so the detail is queried again with
        // the month as its one bound value.
        platform::db::DataSet rows(DetailSql());
        rows.SetDatabase(platform::db::Database::Open(ShDbPath, DatabasePassword()));
        rows.SetParams({Month()});
        rows.Open();
        if (!ExportsAsXml(file)) {
            int result = MXDCToXls(file, rows);
            if (result == 0 || result == -1 || result == -2) Notice(SheetExportMessage(result));
        } else if (DCToXml(file, rows, true) == 0) {
            Notice("导出成功");
        } else {
            Notice("导出失败");
        }
    } catch (const std::exception& e) {
        Notice("导出失败", e.what());
    }
}

void TfrmJgdy::OnRemoteQuery() {
    const std::string month = Month();
    // Without a currentMonth hook the shown month is compared with itself.
    std::string refusal = RemoteQueryRefusal(month, currentMonth ? currentMonth() : month);
    if (!refusal.empty()) {
        Notice(refusal);
        return;
    }
    if (LoginWithProxy() == 0) return;
    int result = YTSZipData(month);
    // Only kRefundNoData ends the run here; after any other result the month is reloaded. This
    // branch closes the progress display itself, as it returns before the calls at the end.
    if (result == kRefundNoData) {
        ProgressPos(99);
        ProgressClose();
        Notice("无数据下载", month + "退税月份无确认数据！", "确认");
        return;
    }
    ProgressPos(70);
    // Blocks the window's thread, by default for 3 seconds, before the database is read again; 0
    // skips the wait.
    if (remoteQueryWaitMs > 0) QThread::msleep(static_cast<unsigned long>(remoteQueryWaitMs));
    ProgressPos(90);
    LoadMonth();
    ProgressPos(99);
    ProgressClose();
    UpdateRzqx();
}

void ShowJgdyForm(QWidget* parent) {
    // exec returns only when the window is closed, so the form can live on the stack.
    TfrmJgdy form(parent);
    form.exec();
}

}  // namespace quarn
