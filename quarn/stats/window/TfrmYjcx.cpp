// The invoice-warning window.
#include "quarn/stats/window/TfrmYjcx.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/db/DbError.h"
#include "platform/ui/MessageBox.h"
#include "quarn/ui/QuarnNotices.h"

namespace quarn {

namespace {

// Shows the rows of a WarningList in a table and passes the clerk's clicks on to it. The list owns
// rows and ticks; the table is a copy that Fill redraws after each change, so a tick is changed in
// the list first and drawn afterwards. Rows are read at the first show, not in the constructor.
// The stop button has the list write its ticks and reload, and then the table is drawn again.
struct Column {
    const char* title;
    int width;
};
// The order here must match the cell indexes 0 to 11 used in Fill, which addresses columns by
// number.
const Column kColumns[] = {{"全选", 30},     {"发票代码", 90}, {"发票号码", 66}, {"开票日期", 77},
                           {"销方名称", 91}, {"认证期限", 62}, {"金额", 97},     {"税额", 85},
                           {"发票\n状态", 56}, {"勾选\n状态", 43}, {"勾选时间", 80}, {"收票\n状态", 51}};
constexpr int kTickColumn = 0;

// The English locale is fixed so that amounts look the same on every system: 1234.5 becomes
// "1,234.50".
QString Money(double value) { return QLocale(QLocale::English).toString(value, 'f', 2); }

QTableWidgetItem* Item(const QString& text, Qt::Alignment alignment = Qt::AlignCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    // Without Qt::ItemIsUserCheckable a click on a check box does not toggle it in the table; the
    // tick changes only through CellClicked, and list and grid stay in step.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

TfrmYjcx::TfrmYjcx(std::string warningSql, QWidget* owner) : QDialog(owner), list_(std::move(warningSql)) {
    setWindowTitle(QStringLiteral("预警查询"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("预警查询"), this);
    title->setObjectName(QStringLiteral("lbl_bt"));
    layout->addWidget(title);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("dbgrdh_yj"));
    grid_->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList titles;
    for (const Column& c : kColumns) titles << QString::fromUtf8(c.title);
    // Setting the labels creates the header items, and Fill relies on the one of the tick column
    // when it changes that title.
    grid_->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < grid_->columnCount(); ++i) grid_->setColumnWidth(i, kColumns[i].width);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);
    footer_ = new QLabel(this);
    layout->addWidget(footer_);
    auto* buttons = new QHBoxLayout;
    stopButton_ = new QPushButton(QStringLiteral("不再监控"), this);
    stopButton_->setObjectName(QStringLiteral("lbl_BZJK"));
    closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
    closeButton_->setObjectName(QStringLiteral("lbl_GB"));
    buttons->addStretch();
    buttons->addWidget(stopButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons);

    // The column is ignored: a click on any cell of a row flips that row's tick.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { CellClicked(row); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClicked(c); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { lbl_BZJKClick(); });
    // Closing in any way drops the ticks that "不再监控" did not write: they live only in the list.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmYjcx::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once, and reading again would drop unwritten ticks. The flag
    // is set before the read, so a failed read is not repeated at a later show either.
    if (shown_) return;
    shown_ = true;
    try {
        list_.Show();
    } catch (const platform::db::DbError& error) {
        platform::ui::MessageBox(this, QStringLiteral("错误: ") + QString::fromStdString(error.what()));
    }
    // Also runs after a failed read; the list is then still empty, so the grid has no rows and the
    // footer shows zero totals.
    Fill();
}

void TfrmYjcx::Fill() {
    const auto& rows = list_.Rows();
    grid_->setRowCount(static_cast<int>(rows.size()));
    double je = 0, se = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const WarningRow& row = rows[static_cast<std::size_t>(r)];
        auto* tick = Item(QString());
        tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
        // The table takes ownership of the item and deletes the one it replaces, so filling again
        // and again leaks nothing.
        grid_->setItem(r, 0, tick);
        grid_->setItem(r, 1, Item(QString::fromStdString(row.fpdm)));
        grid_->setItem(r, 2, Item(QString::fromStdString(row.fphm)));
        grid_->setItem(r, 3, Item(QString::fromStdString(row.kprq)));
        grid_->setItem(r, 4, Item(QString::fromStdString(row.xfmc), Qt::AlignLeft | Qt::AlignVCenter));
        grid_->setItem(r, 5, Item(QString::fromStdString(row.rzqx1)));
        grid_->setItem(r, 6, Item(Money(row.je), Qt::AlignRight | Qt::AlignVCenter));
        grid_->setItem(r, 7, Item(Money(row.se), Qt::AlignRight | Qt::AlignVCenter));
        auto* status = Item(QString::fromStdString(WarningStatusText(row.fpzt)));
        status->setForeground(Qt::red);
        grid_->setItem(r, 8, status);
        grid_->setItem(r, 9, Item(QString::fromStdString(SelectionText(row.gxbz))));
        grid_->setItem(r, 10, Item(QString::fromStdString(row.ptgxsj)));
        grid_->setItem(r, 11, Item(QString::fromStdString(ReceiptText(row.spbz))));
        // The footer sums all listed rows, ticked or not: amounts of 100 and 50.5 give "150.50".
        je += row.je;
        se += row.se;
    }
    // The title comes from the list and tells what the next click on it will do, so it is
    // refreshed with the rows.
    grid_->horizontalHeaderItem(kTickColumn)->setText(QString::fromStdString(list_.TickTitle()));
    // The first arg fills %1 with the count; the call with two strings then fills %2 and %3 in one
    // pass.
    footer_->setText(QStringLiteral("合计  %1 张  金额 %2  税额 %3").arg(rows.size()).arg(Money(je), Money(se)));
}

QString TfrmYjcx::Footer() const { return footer_->text(); }

void TfrmYjcx::CellClicked(int row) {
    list_.ClickCell(row);
    Fill();
    // The bounds check covers a row number the grid does not have, such as one passed while the
    // list is empty.
    if (row >= 0 && row < grid_->rowCount()) grid_->selectRow(row);
}

void TfrmYjcx::TitleClicked(int column) {
    if (column == kTickColumn) {
        list_.ClickTickTitle();
        Fill();
    }
    // Runs for a click on any title: other columns leave the ticks alone and only move the
    // selection to the first row.
    if (grid_->rowCount() > 0) grid_->selectRow(0);
}

void TfrmYjcx::lbl_BZJKClick() {
    // Left without a value on purpose: the catch block returns, so it is read only after
    // StopMonitoring has set it.
    WarningList::StopResult result;
    try {
        result = list_.StopMonitoring();
    } catch (const platform::db::DbError& error) {
        // Nothing was written; the window stays open with its ticks.
        platform::ui::MessageBox(this, QStringLiteral("错误: ") + QString::fromStdString(error.what()));
        return;
    }
    Fill();
    // NothingTicked and Unchanged share this notice; after Removed the shorter grid is the only
    // answer the clerk gets.
    if (result != WarningList::StopResult::Removed) ShowNotice(this, "", "您未勾选数据，请先勾选");
}

void ShowYjcx(QWidget* owner, const std::string& warningSql) {
    TfrmYjcx window(warningSql, owner);
    // exec() blocks until the window closes; the window and its list, with any unwritten ticks,
    // then end with this function.
    window.exec();
}

}  // namespace quarn
