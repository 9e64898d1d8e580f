// The goods-list window.
#include "velto/query/TqdmxForm.h"

#include <QToolBar>
#include <QVBoxLayout>

#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/query/QueryServices.h"
#include "velto/query/rules/GoodsListReply.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/FrameworkFiles.h"
#include "velto/service/PrivateFile.h"

namespace velto {

// Shows the goods lines held locally for one invoice and, on request, downloads them again from
// the server. ShowQdmxForm puts the invoice's code, number, key and type into these globals, which
// the local query, the download, the save and the button state all read, so they must be set
// first. A remote query writes a reply file, ImportQdmxLines parses and saves it, and
// QueryLocalQdmx then reopens the module's dataset that the grid's model is built on.
std::string QdmxFpdm, QdmxFphm, QdmxFpid, QdmxFplx;

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;
using platform::ui::MessageBox;

// Each pair is a dataset field and its column title; the order here is the order in the grid.
constexpr const char* kColumns[][2] = {{"ID", "行号"},       {"FPDM", "发票代码"},  {"FPHM", "发票号码"},
                                       {"WP_MC", "物品名称"}, {"WP_DW", "物品单位"}, {"SL", "数量"}};

}  // namespace

// Returns the row count, or 0 after showing a database error, so a caller cannot tell a failure
// from an invoice without lines.
int QueryLocalQdmx(Tdbm& module) {
    platform::db::DataSet& lines = module.fpmxQuery;
    try {
        lines.SetSql("select * from RZ_FPDKL_MX_QD where FPID = ? order by ID");
        lines.SetParams({QdmxFpid});
        lines.Open();
        return lines.RecordCount();
    } catch (const std::exception& error) {
        MessageBox(nullptr, QString::fromUtf8(error.what()), {}, Buttons::Ok, Icon::Error);
        return 0;
    }
}

TqdmxForm::TqdmxForm(QWidget* owner, Tdbm& module) : QDialog(owner), module_(module) {
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    mxtbButton = toolbar->addAction(QStringLiteral("远程查询"), this, [this] { mxtbButtonClick(); });
    btnRetrn = toolbar->addAction(QStringLiteral(" 返回"), this, [this] { btnRetrnClick(); });
    layout->addWidget(toolbar);
    gridModel = new platform::db::DataSetModel(module_.fpmxQuery, this);
    // Only the grid's own columns are shown, in their order.
    std::vector<platform::ui::GridColumn> columns;
    for (const auto& column : kColumns) {
        platform::ui::GridColumn shown;
        shown.field = QString::fromUtf8(column[0]);
        shown.title = QString::fromUtf8(column[1]);
        columns.push_back(shown);
    }
    auto* grid = new platform::ui::DataGrid(*gridModel, std::move(columns), this);
    grid->SetFooterVisible(false);
    DBGrid1 = grid->View();
    layout->addWidget(grid);
    resize(640, 360);
    // Called directly, once mxtbButton exists, because it sets that button's state.
    FormShow();
}

void TqdmxForm::FormShow() {
    // Ordinary invoices have no goods list at the service.
    mxtbButton->setEnabled(QdmxFplx != "P");
}

// Returns the number of lines in the reply, not a count of rows saved. Each unusable reply shows
// its message and returns 0 before SaveGoodsLines is reached.
int TqdmxForm::ImportQdmxLines(const std::string& replyPath) {
    std::string text;
    std::size_t length = 0;
    ReadFileText(replyPath, length, text);
    const query::GoodsReply reply = query::ReadGoodsReply(text);
    switch (reply.status) {
    case query::GoodsReply::CodeError:
    case query::GoodsReply::ResultError:
        MessageBox(this, QString::fromStdString(reply.message), QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return 0;
    case query::GoodsReply::Unreadable:
        MessageBox(this, QStringLiteral("清单明细文件有误：%1").arg(QString::fromStdString(reply.error)), {}, Buttons::Ok, Icon::Error);
        return 0;
    case query::GoodsReply::Refused:
        MessageBox(this, QStringLiteral("服务器返回的清单明细超出本地可保存的范围（%1），本地清单未更改。").arg(QString::fromStdString(reply.error)),
                   QStringLiteral("提示"), Buttons::Ok, Icon::Warning);
        return 0;
    case query::GoodsReply::Ok:
        break;
    }
    QueryServices& services = QueryWindowServices();
    services.StartProgress(this, QStringLiteral("正在更新本地数据，请稍等......"));
    scan::InvoiceDetailRecord record;
    query::FillGoodsRecord(reply, record);
    services.EndProgress();
    module_.SaveGoodsLines(&record, QdmxFpdm, QdmxFpid, QdmxFphm);
    return static_cast<int>(reply.lines.size());
}

void TqdmxForm::mxtbButtonClick() {
    QueryServices& services = QueryWindowServices();
    int n = 0;
    {
        // A reply file of its own for this request: an earlier reply can never be read as this one's.
        PrivateFile reply("rzqdmx");
        services.StartProgress(this, QStringLiteral("正在从服务器下载数据，请稍等......"));
        const int sent = services.newSession()->rzWpmxYccx(QdmxFpdm, QdmxFphm, 0, reply.Path(), "wpmx");
        services.EndProgress();
        // A non-zero result ends the command here, with the local query not repeated and the
        // status text unchanged.
        if (sent != 0) return;
        n = ImportQdmxLines(reply.Path());
    }
    // Runs even when the import returned 0, since the message needs both counts: n = 0 and m = 5
    // still reports 0 from the server and 5 locally, and only 0 and 0 gives the "nothing found"
    // text.
    const int m = QueryLocalQdmx(module_);
    FormShow();
    const std::string text = n > 0 || m > 0 ? "从服务器查询到 " + std::to_string(n) + "条记录，更新到本地数据库后，在本地查询到 " +
                                                  std::to_string(m) + "条明细数据。"
                                            : std::string("没有查询到符合查询条件的发票明细数据。");
    services.setStatusText(text);
    MessageBox(this, QString::fromStdString(text), QStringLiteral("系统提示"), Buttons::Ok, Icon::None);
}

void ShowQdmxForm(QWidget* owner, const std::string& code, const std::string& number, const std::string& key,
                  const std::string& type) {
    if (dbm == nullptr) return;
    // Must precede both steps below: QueryLocalQdmx binds QdmxFpid, and the form's constructor
    // reads QdmxFplx through FormShow.
    QdmxFpdm = code, QdmxFphm = number, QdmxFpid = key, QdmxFplx = type;
    QueryLocalQdmx(*dbm);
    TqdmxForm form(owner, *dbm);
    // Blocks until the window is closed, so the form can live on the stack.
    form.exec();
}

}  // namespace velto
