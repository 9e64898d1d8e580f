// The seller list.
#include "velto/mainwindow/reports/TfrmXfnsr.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/model/DataSetModel.h"
#include "platform/ui/DataGrid.h"
#include "velto/core/Tdbm.h"

namespace velto {

using platform::db::DataSetModel;
using platform::ui::GridColumn;

namespace {

// Shows the seller table in a grid with a footer, over a dataset that the caller owns.
// ShowXfnsrForm hands over the data module's dataset once the database is connected; the
// constructor runs the query on it, wraps it in a model and puts the grid on that model. The
// pointer below keeps the window single, and an open window is brought forward without running the
// query again.
TfrmXfnsr* openWindow = nullptr;

// Each entry gives the field name, caption, width, alignment and footer of one column, in display
// order. The footer label stands under the first column and the count it belongs to under the
// second.
std::vector<GridColumn> SellerColumns() {
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {"QYSH", QStringLiteral("税务登记号"), 125, centred, DataSetModel::FooterKind::Text, QStringLiteral("合计：")},
        // The footer counts the sellers (a sum over a text column means nothing).
        {"QYMC", QStringLiteral("销货方企业名称"), 258, left, DataSetModel::FooterKind::Count, {}},
        {"ADDR", QStringLiteral("地址"), 200, left, DataSetModel::FooterKind::None, {}},
        {"TLNO", QStringLiteral("联系电话"), 100, centred, DataSetModel::FooterKind::None, {}},
        {"BANK", QStringLiteral("开户行"), 180, left, DataSetModel::FooterKind::None, {}},
        {"YHZH", QStringLiteral("银行账号"), 200, left, DataSetModel::FooterKind::None, {}},
    };
}

}  // namespace

TfrmXfnsr::TfrmXfnsr(platform::ui::DocumentHost& host, platform::db::DataSet& sellers)
    : DocumentWindow(host, QStringLiteral("销货方维护")) {
    setObjectName("frmXfnsr");
    setWindowTitle(QStringLiteral("销货方企业信息维护"));
    openWindow = this;
    // Opened here: nothing else opens the seller query, and an unopened one shows no rows.
    try {
        // The dataset outlives this window and may still be open from an earlier one, so it is
        // closed before its statement is replaced.
        sellers.Close();
        sellers.SetSql("select * from RZ_QY_XFNSR;");
        sellers.Open();
    } catch (const platform::db::DbError& error) {
        // A database error does not stop the construction: the window still opens, with the reason
        // in the status bar.
        host.SetStatusText(QStringLiteral("错误: ") + QString::fromStdString(error.what()));
    }
    // The model keeps working on the caller's dataset, which must therefore live at least as long
    // as this window. The model itself is freed with the window as its child.
    model_ = new DataSetModel(sellers, this);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const QString& caption) {
        auto* b = new QToolButton(this);
        b->setText(caption);
        bar->addWidget(b);
        return b;
    };
    // Adding, changing and deleting happen in the grid itself; these buttons have no action.
    btnAdd = button(QStringLiteral(" 增加 "));
    btnEdit = button(QStringLiteral(" 修改 "));
    btnDel = button(QStringLiteral(" 删除 "));
    bar->addSpacing(12);
    btnRetn = button(QStringLiteral("返回 "));
    bar->addStretch(1);
    layout->addLayout(bar);
    DBGridEh1 = new platform::ui::DataGrid(*model_, SellerColumns(), this);
    layout->addWidget(DBGridEh1, 1);
    connect(btnRetn, &QToolButton::clicked, this, [this] { CloseDocument(); });
}

TfrmXfnsr::~TfrmXfnsr() {
    // Only the registered window clears the pointer, so the late destruction of one that has
    // already left cannot unregister its successor.
    if (openWindow == this) openWindow = nullptr;
}

void TfrmXfnsr::DocumentLeaving() {
    if (openWindow == this) openWindow = nullptr;
}

void ShowXfnsrForm(QWidget*) {
    platform::ui::DocumentHost* host = platform::ui::DocumentHost::Main();
    // Without a main window, a data module or a live connection the call does nothing and gives no
    // message. The order matters, as dbm is tested before it is used.
    if (host == nullptr || dbm == nullptr || !dbm->Connected()) return;
    if (openWindow == nullptr) openWindow = new TfrmXfnsr(*host, dbm->dtXfnsr);
    openWindow->ShowDocument(true);
}

TfrmXfnsr* XfnsrForm() { return openWindow; }

}  // namespace velto
