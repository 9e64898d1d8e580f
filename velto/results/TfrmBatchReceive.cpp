// The result receipt window.
#include "velto/results/TfrmBatchReceive.h"

#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/TfrmPilax.h"
#include "velto/service/AcceptTransport.h"

namespace velto {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

struct Column {
    const char* field;
    const char* title;
};
// The array order is the column order of the model. ShowRows treats column 0 as the result code
// and puts the row count under column 2, so moving jg or hm means changing those indexes too.
const Column kColumns[] = {{"jg", "认证结果"}, {"dm", "发票代码"},         {"hm", "发票号码"},   {"rq", "认证时间"},
                           {"kr", "开票日期"}, {"xf", "销货方税务登记号"}, {"xfmc", "销货方名称"}, {"je", "金额合计"},
                           {"se", "税额合计"}, {"gf", "购货方税务登记号"}, {"gfmc", "购货方名称"}, {"mw", "密文"},
                           {"sy", "索引号"},   {"wphs", "明细行数"}};

QToolButton* ToolButton(QToolBar* bar, const QString& text) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setToolTip(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

}  // namespace

// Builds the widgets and connections; no file is read until a button is pressed. module, sys and
// client are kept as references, so they must outlive the window. today_ holds the date as one
// number: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
TfrmBatchReceive::TfrmBatchReceive(QWidget* owner, int mode, Tdbm& module, SysParams& sys, BatchTransferClient& client)
    : QDialog(owner), mode_(mode), module_(module), sys_(sys), client_(client),
      today_(QDate::currentDate().year() * 10000 + QDate::currentDate().month() * 100 + QDate::currentDate().day()) {
    setWindowTitle(mode == 1 ? QStringLiteral("从网络接收认证结果") : mode == 2 ? QStringLiteral("接收认证结果")
                                                                        : QStringLiteral("认证结果接收"));
    resize(928, 538);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    dxBarButton1 = ToolButton(bar, QStringLiteral("结果文件下载"));
    btnInfile = ToolButton(bar, QStringLiteral(" 文件读入"));
    btnReceipt = ToolButton(bar, QStringLiteral(" 结果接收"));
    bar->addSeparator();
    btnRetrn = ToolButton(bar, QStringLiteral(" 返回 "));
    btnReceipt->setEnabled(false);
    if (mode == 1) {
        btnInfile->setText(QStringLiteral(" 网络接收"));
        btnInfile->hide();
    }
    layout->addWidget(bar);
    model_ = std::make_unique<QStandardItemModel>(0, static_cast<int>(std::size(kColumns)));
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c)
        model_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].title));
    grid_ = new platform::ui::DataGrid(*model_, this);
    DBGrid1 = grid_->View();
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 100);
    Progress->hide();
    layout->addWidget(Progress);

    connect(dxBarButton1, &QToolButton::clicked, this, [this] {
        // The button is off for the whole download, which can open message boxes and other
        // windows, so a second click can't start another download inside the first.
        dxBarButton1->setEnabled(false);
        DownloadResultFiles();
        dxBarButton1->setEnabled(true);
    });
    connect(btnInfile, &QToolButton::clicked, this, [this] { btnInfileClick(); });
    connect(btnReceipt, &QToolButton::clicked, this, [this] { btnReceiptClick(); });
    connect(btnRetrn, &QToolButton::clicked, this, [this] { btnRetrnClick(); });
}

// The grid goes before the model it shows.
TfrmBatchReceive::~TfrmBatchReceive() { delete grid_; }

void TfrmBatchReceive::Message(const std::string& text, const std::string& caption, MessageIcon icon) {
    platform::ui::MessageBox(this, Q(text), Q(caption), platform::ui::Buttons::Ok, icon);
}

// Packs what the receipt rules need from the window. The callbacks capture this, so the result
// must not be used after the window is gone. A progress position below zero hides the bar; 0 to
// 100 shows it at that value.
results::ReceiptEnvironment TfrmBatchReceive::Environment() {
    return {module_, sys_, [this](const std::string& t, const std::string& c, MessageIcon i) { Message(t, c, i); },
            [this](int position) {
                Progress->setVisible(position >= 0);
                if (position >= 0) Progress->setValue(position);
                // Painted at once, because the receipt runs inside a click handler and queued
                // paint events would wait until it returns.
                Progress->repaint();
            }};
}

void TfrmBatchReceive::ShowRows() {
    QStandardItemModel* model = model_.get();
    model->setRowCount(0);
    model->setRowCount(static_cast<int>(file_.rows.size()));
    for (int r = 0; r < static_cast<int>(file_.rows.size()); ++r) {
        const auto& row = file_.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
            auto* item = new QStandardItem(Q(row.Field(kColumns[c].field)));
            // An empty jg leaves the cell blank. Otherwise the leading integer of the code picks
            // both text and colour, and a colour other than Green or Grey is shown red.
            if (c == 0 && !row.Field("jg").empty()) {
                results::ResultCodeMapping cell = results::ReceiptResultCell(results::LeadingInteger(row.Field("jg")));
                item->setText(Q(cell.text));
                item->setTextAlignment(Qt::AlignCenter);
                item->setForeground(cell.colour == results::ResultColour::Green  ? QColor(0, 128, 0)
                                    : cell.colour == results::ResultColour::Grey ? QColor(128, 128, 128)
                                                                                 : QColor(255, 0, 0));
            }
            model->setItem(r, c, item);
        }
    }
    // The footer row: the total's caption under the result, the number of rows under the number.
    grid_->SetFooterCell(0, QStringLiteral("合计："), Qt::AlignCenter);
    grid_->SetFooterCell(2, QString::number(model->rowCount()), Qt::AlignLeft | Qt::AlignVCenter);
}

// Reads into a local result first, so a failed load leaves the previous rows, the grid and
// pending_ unchanged. On success it replaces file_, refills the grid and marks the file as not yet
// stored, which makes btnRetrnClick ask before closing.
int TfrmBatchReceive::LoadResultFile(const std::string& path) {
    results::LoadedResultFile loaded;
    results::ReceiptEnvironment env = Environment();
    if (results::LoadResultFile(path, mode_, env, loaded) != 1) return 0;
    file_ = std::move(loaded);
    ShowRows();
    btnReceipt->setEnabled(!file_.rows.empty());
    pending_ = true;
    return 1;
}

// Mode 2 lets the operator choose a file; any other mode reads again the path of the file already
// loaded. Cancelling the choice changes nothing.
void TfrmBatchReceive::btnInfileClick() {
    std::string path;
    if (mode_ == 2) {
        const QString dat = QStringLiteral("网络加密结果文件 (RZ00101*.dat)");
        const QString zip = QStringLiteral("软盘压缩结果文件 (RZ00101*.zip)");
        const QString xml = QStringLiteral("XML 认证结果文件 (RZ00101*.xml)");
        // The file dialog starts with the first filter, so this order decides whether zip or dat
        // files are offered first.
        const QString filter = sys_.AreaGD ? zip + ";;" + dat + ";;" + xml : dat + ";;" + zip + ";;" + xml;
        const QString chosen = QFileDialog::getOpenFileName(this, QString(), Q(sys_.AppFolder.str() + "DATA"), filter);
        if (chosen.isEmpty()) return;
        path = chosen.toStdString();
    } else {
        path = file_.path;
    }
    LoadResultFile(path);
}

// Stores the loaded rows through ReceiveResults and then closes the window, whatever the counts
// say. With no rows loaded it returns the initial counts and leaves the window open.
results::ReceiptCounts TfrmBatchReceive::btnReceiptClick() {
    results::ReceiptCounts counts;
    if (file_.rows.empty()) return counts;
    // The whole window is disabled while the rows are stored, so no button can replace file_ or
    // start a second receipt meanwhile.
    setEnabled(false);
    results::ReceiptEnvironment env = Environment();
    counts = results::ReceiveResults(file_, env);
    setEnabled(true);
    pending_ = false;
    if (counts.failed == 0) {
        file_ = {};
        ShowRows();
    }
    accept();
    return counts;
}

// Hands the download rules their settings and callbacks. A file passed to the import callback is
// loaded and, if that succeeds, stored at once through btnReceiptClick, without waiting for the
// operator. That call already accepts the dialog, but accept() only hides it; the object lives on,
// so later files still go through it.
results::DownloadOutcome TfrmBatchReceive::DownloadResultFiles() {
    results::DownloadEnvironment env{client_,
                                     sys_.AppFolder.str(),
                                     sys_.NSRSBH.str(),
                                     sys_.RzServerUrl,
                                     sys_.ZzsIsAcceptVersion != 0,
                                     [](const std::string& target, const std::string& nsrsbh, const std::string& address) {
                                         std::string errorText;
                                         return rzDownldDataFromShouLi(target, nsrsbh, address, errorText);
                                     },
                                     [this](const std::string& t, const std::string& c, MessageIcon i) { Message(t, c, i); },
                                     [this](const std::string& path) {
                                         if (LoadResultFile(path) == 1) btnReceiptClick();
                                     },
                                     [this](const std::vector<std::string>& names) {
                                         QStringList files;
                                         for (const std::string& name : names) files << Q(name);
                                         ShowPilaxForm(this, 4, files);
                                     },
                                     today_};
    results::DownloadOutcome outcome = results::DownloadResultFiles(env);
    // These three outcomes keep the window open for another try; the others close it.
    if (outcome != results::DownloadOutcome::NoLog && outcome != results::DownloadOutcome::ImportError &&
        outcome != results::DownloadOutcome::Unreachable)
        accept();
    return outcome;
}

void TfrmBatchReceive::btnRetrnClick() {
    if (pending_ &&
        platform::ui::MessageBox(this, QStringLiteral("当前认证结果文件还没有接收到本地数据库中，\n请确认是否返回?"),
                                 QStringLiteral("操作提示"), platform::ui::Buttons::OkCancel,
                                 platform::ui::Icon::Question) != platform::ui::IdOk)
        return;
    reject();
}

// Opens nothing when dbm is empty. client is declared before window because the window keeps a
// reference to it: locals are destroyed in reverse order, so the window goes first.
void ShowBatchReceive(QWidget* owner, int mode) {
    if (!dbm) return;
    SysParams& sys = Sys();
    BatchTransferSettings settings;
    settings.serverUrl = sys.RzServerUrl;
    settings.nsrsbh = sys.NSRSBH.str();
    settings.password = sys.EnterprisePassword;
    settings.http.proxyHost = sys.PROXY.str();
    settings.http.proxyPort = sys.XPORT;
    HttpBatchTransferClient client(settings);
    try {
        // A query left open is closed first; a database error while closing is ignored so that the
        // window still opens.
        if (dbm->fpQuery.Active()) dbm->fpQuery.Close();
    } catch (const platform::db::DbError&) {
    }
    TfrmBatchReceive window(owner, mode, *dbm, sys, client);
    window.exec();
}

}  // namespace velto
