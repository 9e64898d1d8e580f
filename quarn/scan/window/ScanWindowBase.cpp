// The shared part of the scan selection windows.
#include "quarn/scan/window/ScanWindowBase.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/ui/MessageBox.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/ui/QuarnNotices.h"

namespace quarn {

ScanWindowHooks& ScanHooks() {
    // One set of hooks serves all scan windows and is created on first use. Hooks may be left
    // empty, so callers test them before calling.
    static ScanWindowHooks hooks;
    return hooks;
}

namespace {

// A plain manual-insert dialog for a program without its own.
bool PlainInsertDialog(QWidget* owner, InvoiceValues& values, const std::string& message, bool stripVisible,
                       bool focusAmount) {
    // The values are overwritten only when the dialog is accepted; after a cancel the caller still
    // has its own. Nothing is validated here, the texts are merely trimmed.
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("插入"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* strip = new QLabel(QString::fromStdString(message), &dialog);
    strip->setWordWrap(true);
    strip->setVisible(stripVisible);
    layout->addWidget(strip);
    auto* form = new QFormLayout;
    auto* code = new QLineEdit(QString::fromStdString(values.code), &dialog);
    auto* number = new QLineEdit(QString::fromStdString(values.number), &dialog);
    auto* date = new QLineEdit(QString::fromStdString(values.date), &dialog);
    auto* amount = new QLineEdit(QString::fromStdString(values.amount), &dialog);
    form->addRow(QStringLiteral("发票代码"), code);
    form->addRow(QStringLiteral("发票号码"), number);
    form->addRow(QStringLiteral("开票日期"), date);
    form->addRow(QStringLiteral("金额"), amount);
    layout->addLayout(form);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    (focusAmount ? amount : code)->setFocus();
    if (dialog.exec() != QDialog::Accepted) return false;
    // The braces follow the member order of InvoiceValues, with amount before date, while the form
    // shows the date first.
    values = {code->text().trimmed().toStdString(), number->text().trimmed().toStdString(),
              amount->text().trimmed().toStdString(), date->text().trimmed().toStdString()};
    return true;
}

bool PlainSaveSummary(QWidget* owner, const std::array<std::string, 6>& v) {
    // Positions 5 and 4 are swapped on purpose: Save puts the cancelled tax before the cancelled
    // amount, and the text names the amount first.
    return AskQuestion(owner, "勾选保存",
                       "本次退税勾选发票：" + v[0] + "张\n金额合计：" + v[1] + "元  税额合计：" + v[2] +
                           "元\n本次取消退税勾选发票：" + v[3] + "张\n金额合计：" + v[5] + "元  税额合计：" + v[4] + "元",
                       "确认", "取消");
}

// Gives the marking and selection code its dialogs without tying that code to Qt: each call is
// passed on with the window as the owner.
class WindowDialogs : public ScanDialogs {
public:
    explicit WindowDialogs(QWidget* owner) : owner_(owner) {}
    void Notice(const std::string& heading, const std::string& text, const std::string& button) override {
        ShowNotice(owner_, heading, text, button);
    }
    bool Ask(const std::string& heading, const std::string& text, const std::string& yes, const std::string& no,
             bool enterAnswersNo) override {
        return AskQuestion(owner_, heading, text, yes, no, enterAnswersNo);
    }
    bool InsertDialog(InvoiceValues& values, const std::string& message, bool stripVisible, bool focusAmount) override {
        // The hook is looked up at each call, so one installed while the window is already open
        // takes effect at the next insert.
        if (ScanHooks().insertDialog) return ScanHooks().insertDialog(owner_, values, message, stripVisible, focusAmount);
        return PlainInsertDialog(owner_, values, message, stripVisible, focusAmount);
    }

private:
    QWidget* owner_;
};

QTableWidgetItem* Item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // Without the user-checkable flag a click does not flip the tick by itself. The tick changes
    // only when FillList redraws it, so it shows the row as it was last read from the database.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

constexpr int kSelectionColumn = 0;

}  // namespace

ScanWindowBase::ScanWindowBase(const QString& caption, const QString& prompt, std::string logTag, QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(caption);
    resize(900, 600);
    // The database and the dialogs must exist before the selection, which keeps a share of the
    // first and a plain reference to the second. The dialogs therefore have to outlive any use of
    // the selection.
    db_ = platform::db::Database::Open(ShDbPath, DatabasePassword());
    dialogs_ = std::make_unique<WindowDialogs>(this);
    selection_ = std::make_unique<ScanSelection>(db_, *dialogs_, std::move(logTag));

    body_ = new QVBoxLayout(this);
    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("lbl_bt"));
    body_->addWidget(title);
    auto* hint = new QLabel(prompt, this);
    hint->setObjectName(QStringLiteral("lbl_smtx"));
    QFont bold = hint->font();
    bold.setBold(true);
    bold.setPixelSize(20);
    hint->setFont(bold);
    body_->addWidget(hint);
    buttons_ = new QHBoxLayout;
    saveButton_ = new QPushButton(QStringLiteral("勾选保存"), this);
    saveButton_->setObjectName(QStringLiteral("lbl_GXBC"));
    insertButton_ = new QPushButton(QStringLiteral("插入"), this);
    insertButton_->setObjectName(QStringLiteral("lbl_CR"));
    closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
    closeButton_->setObjectName(QStringLiteral("lbl_GB"));
    // Enter belongs to the scan gun's box: no button of the window takes it.
    for (QPushButton* button : {saveButton_, insertButton_, closeButton_}) button->setAutoDefault(false);
    buttons_->addWidget(saveButton_);
    buttons_->addWidget(insertButton_);
    buttons_->addStretch();
    buttons_->addWidget(closeButton_);
    body_->addLayout(buttons_);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("dbgrdh_smq"));
    // The order of the titles must match the column numbers in FillList, and the selection column
    // must stay at kSelectionColumn.
    const QStringList titles{QStringLiteral("全选"),     QStringLiteral("扫码顺序"), QStringLiteral("发票代码"),
                             QStringLiteral("发票号码"), QStringLiteral("开票日期"), QStringLiteral("金额"),
                             QStringLiteral("收票时间"), QStringLiteral("收票状态"), QStringLiteral("认证状态")};
    grid_->setColumnCount(static_cast<int>(titles.size()));
    grid_->setHorizontalHeaderLabels(titles);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->addWidget(grid_, 1);

    connect(grid_, &QTableWidget::cellClicked, this, &ScanWindowBase::CellClicked);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &ScanWindowBase::TitleClicked);
    // The lambdas drop the button's checked argument and the results of the commands, which matter
    // just to direct callers.
    connect(saveButton_, &QPushButton::clicked, this, [this] { lbl_GXBCClick(); });
    connect(insertButton_, &QPushButton::clicked, this, [this] { InsertClicked(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { lbl_GBClick(); });
}

ScanWindowBase::~ScanWindowBase() = default;

void ScanWindowBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends this event again when a hidden window is shown once more. A second Show would move
    // the list start forward and clear the pending flag, so unsaved marks would close without the
    // question.
    if (shown_) return;
    shown_ = true;
    selection_->Show();
    FillList();
}

void ScanWindowBase::RefreshScanList() {
    try {
        selection_->Refresh();
    } catch (const platform::db::DbError&) {
        // The list keeps what it showed; the next refresh tries again.
    }
    // Redrawing after a failed refresh works because ScanSelection replaces its rows only after a
    // complete read.
    FillList();
}

void ScanWindowBase::FillList() {
    const auto& rows = selection_->Rows();
    // Shrinking the count deletes the surplus items, and setItem below deletes the item it
    // replaces; the table owns them all.
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ScanListRow& row = rows[static_cast<std::size_t>(r)];
        auto* tick = Item(QString());
        tick->setCheckState(row.selected ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(r, 0, tick);
        grid_->setItem(r, 1, Item(QString::number(row.xh)));
        grid_->setItem(r, 2, Item(QString::fromStdString(row.fpdm)));
        grid_->setItem(r, 3, Item(QString::fromStdString(row.fphm)));
        grid_->setItem(r, 4, Item(QString::fromStdString(row.kprq)));
        // The fixed English locale gives the same grouping on every system: 1234567.5 is shown as
        // "1,234,567.50".
        grid_->setItem(r, 5, Item(QLocale(QLocale::English).toString(row.je, 'f', 2)));
        grid_->setItem(r, 6, Item(QString::fromStdString(row.spsj)));
        grid_->setItem(r, 7, Item(row.spbz == "1" ? QStringLiteral("已收票") : QStringLiteral("未收票")));
        // Any RZZT other than "01" is shown as not certified, including an empty one.
        grid_->setItem(r, 8, Item(row.rzzt == "01" ? QStringLiteral("已认证") : QStringLiteral("未认证")));
    }
    // The caption is owned by ScanSelection and copied here, so each redraw brings the header in
    // line with what the next title click will do.
    grid_->horizontalHeaderItem(kSelectionColumn)->setText(QString::fromStdString(selection_->SelectionTitle()));
}

void ScanWindowBase::CellClicked(int row, int column) {
    if (column != kSelectionColumn) return;
    try {
        selection_->ClickSelectionCell(row);
    } catch (const platform::db::DbError& error) {
        platform::ui::MessageBox(this, QStringLiteral("错误: ") + QString::fromStdString(error.what()));
    }
    // The grid is redrawn after an error too, and the clicked line is then selected again. The
    // bounds are checked because the refreshed list may be shorter than the one that was clicked.
    FillList();
    if (row >= 0 && row < grid_->rowCount()) grid_->selectRow(row);
}

void ScanWindowBase::TitleClicked(int column) {
    // Clicks on the other titles change no data; they just move the highlight to the first line,
    // as this one does at the end.
    if (column == kSelectionColumn) {
        try {
            selection_->ClickSelectionTitle();
        } catch (const platform::db::DbError& error) {
            platform::ui::MessageBox(this, QStringLiteral("错误: ") + QString::fromStdString(error.what()));
        }
        FillList();
    }
    if (grid_->rowCount() > 0) grid_->selectRow(0);
}

int ScanWindowBase::lbl_GXBCClick() {
    // Stays 0 when the database throws, so an exception is reported to AfterSave like a save that
    // did not happen.
    int result = 0;
    SaveSummary summary = [this](const std::array<std::string, 6>& values) {
        return ScanHooks().saveSummary ? ScanHooks().saveSummary(this, values) : PlainSaveSummary(this, values);
    };
    try {
        result = selection_->Save(ScanHooks().service, summary);
    } catch (const platform::db::DbError& error) {
        platform::ui::MessageBox(this, QStringLiteral("错误: ") + QString::fromStdString(error.what()));
    }
    FillList();
    // AfterSave and the refresh hook run whatever the outcome, so code behind them must not take a
    // call as proof of a successful save; AfterSave gets the result to tell the difference.
    AfterSave(result);
    if (ScanHooks().refreshAfterSave) ScanHooks().refreshAfterSave();
    return result;
}

bool ScanWindowBase::lbl_GBClick() {
    // Runs before the outcome is known, so the window may still stay open afterwards, when the
    // clerk's save does not go through.
    BeforeClose();
    // Stays false when the database throws, so the error message is followed by an open window and
    // not by a close.
    bool settled = false;
    SaveSummary summary = [this](const std::array<std::string, 6>& values) {
        return ScanHooks().saveSummary ? ScanHooks().saveSummary(this, values) : PlainSaveSummary(this, values);
    };
    try {
        settled = selection_->SettleOnClose(ScanHooks().service, summary);
    } catch (const platform::db::DbError& error) {
        platform::ui::MessageBox(this, QStringLiteral("错误: ") + QString::fromStdString(error.what()));
    }
    FillList();
    // A save that failed keeps the window open with its marks, so none is lost.
    if (!settled) return false;
    if (ScanHooks().refreshAfterClose) ScanHooks().refreshAfterClose();
    // Set before the dialog is dismissed, so a close or reject arriving from now on passes
    // straight through and the check does not run twice. The qualified call below skips this
    // class's own reject, which would do nothing once the flag is set.
    closing_ = true;
    QDialog::reject();
    return true;
}

// Escape reaches a QDialog through reject, so it is led through the same check as the close
// button. The base version is called only from lbl_GBClick, after the changes are settled.
void ScanWindowBase::reject() {
    if (!closing_) lbl_GBClick();
}

void ScanWindowBase::closeEvent(QCloseEvent* event) {
    // A window-manager close goes through the close command and its closing check.
    if (closing_ || lbl_GBClick()) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window on screen, which is what lbl_GBClick asks for by
    // returning false.
    event->ignore();
}

}  // namespace quarn
