// The batch submission window.
#include "velto/results/TfrmPilax.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/db/model/DataSetModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/files/SendFileLog.h"
#include "velto/results/rules/PilaxRules.h"
#include "velto/service/AcceptTransport.h"

namespace velto {
namespace {

using platform::db::DataSetModel;
using platform::db::DbDateTime;

// The last size a window was closed with, applied to the next one.
QSize gLastSize;

// Reads the bytes as UTF-8, which is what fromStdString expects.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Gives midnight at the start of the day: 5 March 2024 becomes {2024, 3, 5, 0, 0, 0}. Both ends of
// a query's date range are made this way.
DbDateTime DateOf(const QDate& date) { return DbDateTime{date.year(), date.month(), date.day(), 0, 0, 0}; }

// Draws the result and month columns with the texts and colours of the grid's rules.
class PilaxCellDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the model, so the model has to outlive the view that owns this
    // delegate.
    PilaxCellDelegate(const DataSetModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // The base class fills the option from the model first, then the texts of the two columns are
    // replaced. Only the painted text changes; index.data() still gives the raw code.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString text = index.data().toString();
        // An empty cell keeps its empty text. Without this test toLongLong would turn it into 0
        // and the cell would show the text of code 0.
        if (index.column() == model_.column("RZJG") && !text.isEmpty()) {
            results::ResultCell cell = results::PilaxResultCell(text.toLongLong());
            option->text = Q(cell.text);
            option->displayAlignment = Qt::AlignCenter;
            // Red is the fallback: a colour other than Green or Olive is drawn in it.
            QColor colour = cell.colour == results::ResultColour::Green   ? QColor(0, 128, 0)
                            : cell.colour == results::ResultColour::Olive ? QColor(128, 128, 0)
                                                                          : QColor(255, 0, 0);
            option->palette.setColor(QPalette::Text, colour);
        } else if (index.column() == model_.column("RZYF")) {
            // The same guard as for the result column: an empty month stays empty instead of being
            // read as month code 0.
            option->text = text.isEmpty() ? QString() : Q(results::MonthCodeText(text.toLongLong()));
        }
    }

private:
    const DataSetModel& model_;
};

// Both texts are UTF-8 and are converted when the constructor builds the grid columns.
struct PilaxColumn {
    const char* field;
    const char* title;
};
// The order is the order on screen, and the constructor sets the footers by position (0, 2, 8 and
// 9). Inserting or moving an entry means changing those numbers too.
const PilaxColumn kColumns[] = {
    {"RZJG", "认证结果"}, {"FPDM", "发票代码"},         {"FPHM", "发票号码"},  {"LRSJ", "录入时间"},
    {"RZSJ", "认证时间"}, {"TJCS", "提交次数"},         {"FPRQ", "开票日期"},  {"FPXF", "销货方税务登记号"},
    {"FPJE", "金额合计"}, {"FPSE", "税额合计"},         {"FPGF", "购货方税务登记号"}, {"FPMW", "密文"},
    {"RZYF", "认证月份"}, {"YHID", "操作员"},           {"GDZC", "固定资产"},
};

QToolButton* ToolButton(QToolBar* bar, const QString& text) {
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

}  // namespace

// Keeps references to the module, the parameters and the client, so all three must outlive the
// window. The clock is the system time until SetClock replaces it.
TfrmPilax::TfrmPilax(QWidget* owner, Tdbm& module, const SysParams& sys, BatchTransferClient& client)
    : QDialog(owner), module_(module), sys_(sys), client_(client), clock_([] { return DbDateTime::Now(); }) {
    setWindowTitle(QStringLiteral("批量认证数据提交"));
    setObjectName(QStringLiteral("frmPilax"));
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QToolBar(this);
    dxBarButton1 = ToolButton(bar, QStringLiteral(" 开始查询"));
    dxBarButton2 = ToolButton(bar, QStringLiteral("错误查询"));
    btnCommit = ToolButton(bar, QStringLiteral(" 传出数据"));
    btnDelete = ToolButton(bar, QStringLiteral(" 删除记录"));
    btnRetrn = ToolButton(bar, QStringLiteral(" 返回 "));
    // Nothing has been queried yet. RunSelectQuery switches both buttons on once a statement finds
    // rows.
    btnCommit->setEnabled(false);
    btnDelete->setEnabled(false);
    layout->addWidget(bar);

    Panel1 = new QWidget(this);
    auto* criteria = new QGridLayout(Panel1);
    rbtNotCommit = new QRadioButton(QStringLiteral("待认证发票"), Panel1);
    RadioButton2 = new QRadioButton(QStringLiteral("认证未通过发票"), Panel1);
    rbtAll = new QRadioButton(QStringLiteral("全部待认证及认证未通过发票"), Panel1);
    rbtNotCommit->setChecked(true);
    criteria->addWidget(rbtNotCommit, 0, 0);
    criteria->addWidget(RadioButton2, 0, 1);
    criteria->addWidget(rbtAll, 0, 2, 1, 2);
    lblFromTo = new QLabel(QStringLiteral("发票录入时间："), Panel1);
    dtpFromTicked = new QCheckBox(Panel1);
    dtpFrom = new QDateEdit(QDate::currentDate(), Panel1);
    dtpToTicked = new QCheckBox(Panel1);
    dtpTo = new QDateEdit(QDate::currentDate(), Panel1);
    // A ticked box means that its date limits the query. With a box unticked, btnQueryClick leaves
    // that end of the range unset.
    for (QCheckBox* tick : {dtpFromTicked, dtpToTicked}) tick->setChecked(true);
    for (QDateEdit* date : {dtpFrom, dtpTo}) date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* dates = new QHBoxLayout;
    dates->addWidget(lblFromTo);
    dates->addWidget(dtpFromTicked);
    dates->addWidget(dtpFrom);
    dates->addWidget(new QLabel(QStringLiteral("至"), Panel1));
    dates->addWidget(dtpToTicked);
    dates->addWidget(dtpTo);
    criteria->addLayout(dates, 1, 0, 1, 4);
    layout->addWidget(Panel1);

    auto* folderRow = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("文件写入目录："), this);
    cmbDir = new QComboBox(this);
    cmbDir->setEditable(true);
    BitBtn1 = new QPushButton(QStringLiteral("浏览..."), this);
    CheckBox1 = new QCheckBox(QStringLiteral("导出加密格式文件"), this);
    // Only the disk mode of SetupForMode brings this box back; in the other modes it stays hidden
    // and unticked.
    CheckBox1->hide();
    folderRow->addWidget(Label2);
    folderRow->addWidget(cmbDir, 1);
    folderRow->addWidget(BitBtn1);
    folderRow->addWidget(CheckBox1);
    layout->addLayout(folderRow);

    // The grid over the shared query dataset: the grid's columns in its order, with the footer row.
    model_ = std::make_unique<DataSetModel>(module_.fpQuery);
    // The rows belong to the module's shared query, so the grid may not edit them. Deleting goes
    // through the dataset in btnDeleteClick.
    model_->setReadOnly(true);
    std::vector<platform::ui::GridColumn> columns;
    for (const PilaxColumn& column : kColumns) {
        platform::ui::GridColumn shown;
        shown.field = QString::fromUtf8(column.field);
        shown.title = QString::fromUtf8(column.title);
        columns.push_back(shown);
    }
    // The numbers are positions in kColumns: 0 is RZJG and carries the label, 2 is FPHM and counts
    // the rows, 8 and 9 are FPJE and FPSE and are summed.
    columns[0].footer = DataSetModel::FooterKind::Text;
    columns[0].footerText = QStringLiteral("合计：");
    columns[2].footer = DataSetModel::FooterKind::Count;
    columns[8].footer = DataSetModel::FooterKind::Sum;
    columns[9].footer = DataSetModel::FooterKind::Sum;
    // The grid refers to *model_, which is why the destructor deletes it by hand: members are
    // destroyed before Qt deletes the children, so the model would otherwise go first.
    grid_ = new platform::ui::DataGrid(*model_, std::move(columns), this);
    DBGrid1 = grid_->View();
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // btnDeleteClick works on the one current row, so selecting several rows would mislead the
    // operator.
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setItemDelegate(new PilaxCellDelegate(*model_, DBGrid1));
    layout->addWidget(grid_, 1);

    Panel2 = new QLabel(QStringLiteral("正在上传数据，请等待......."), this);
    Panel2->setAlignment(Qt::AlignCenter);
    // Shown only while a transfer reports itself as running, through the callback in
    // WriteBatchFile.
    Panel2->hide();
    layout->addWidget(Panel2);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->showMessage(QStringLiteral("请先设置提交条件查询需要提交认证的发票。"));
    layout->addWidget(StatusBar1);

    connect(dxBarButton1, &QToolButton::clicked, this, [this] { btnQueryClick(); });
    connect(btnCommit, &QToolButton::clicked, this, [this] { btnCommitClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnRetrn, &QToolButton::clicked, this, [this] { btnRetrnClick(); });
    connect(dxBarButton2, &QToolButton::clicked, this, [this] { dxBarButton2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // rbtAll needs no connection: choosing it switches off one of the other two, whose toggled
    // signal runs the handler, and the handler then leaves the label alone.
    connect(rbtNotCommit, &QRadioButton::toggled, this, [this] { rbtNotCommitClick(); });
    connect(RadioButton2, &QRadioButton::toggled, this, [this] { rbtNotCommitClick(); });

    if (gLastSize.width() != 0) resize(gLastSize);
}

// The grid goes before the model it shows.
TfrmPilax::~TfrmPilax() { delete grid_; }

// Also handed to the transfer and error query rules as their callback, so that their messages
// appear over this window.
void TfrmPilax::Message(const std::string& text, const std::string& caption, MessageIcon icon) {
    platform::ui::MessageBox(this, Q(text), Q(caption), platform::ui::Buttons::Ok, icon);
}

// Call it once, before the window is shown. It hides and disables widgets for the chosen mode and
// does not restore what an earlier call for another mode has hidden.
void TfrmPilax::SetupForMode(int mode, const QStringList& files) {
    // Anything but 2 counts as 1, so modes 0, 3 and 4 also make WriteBatchFile ask for a network
    // transfer.
    pilaxMode_ = mode == 2 ? 2 : 1;
    // "DATA" is appended directly, so AppFolder has to end with a separator. An existing folder is
    // no error, and one that cannot be made does not stop the window from opening.
    const std::string dataFolder = sys_.AppFolder.str() + "DATA";
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);
    switch (mode) {
        case 2:
            setWindowTitle(QStringLiteral("软盘文件传输"));
            btnCommit->setText(QStringLiteral(" 文件传出"));
            // Only a starting value: the box and the browse button stay enabled in this mode, so
            // the operator can choose another folder.
            cmbDir->setEditText(QStringLiteral("C:"));
            dxBarButton2->hide();
            CheckBox1->show();
            break;
        case 3:
        case 4:
            setWindowTitle(mode == 3 ? QStringLiteral("错误文件传输") : QStringLiteral("错误文件查询"));
            btnCommit->setText(QStringLiteral(" 网络传输"));
            // The ordinary query button is hidden here, so transfer becomes possible only when the
            // error query runs a statement that finds rows.
            btnCommit->setEnabled(false);
            cmbDir->setEditText(Q(dataFolder));
            cmbDir->setEnabled(false);
            BitBtn1->setEnabled(false);
            Label2->setEnabled(false);
            dxBarButton1->hide();
            btnDelete->hide();
            Panel1->hide();
            if (mode == 4) {
                btnCommit->hide();
                dxBarButton2->hide();
                // QueryErrorFiles reads the list and the flag. The flag also keeps closeEvent from
                // storing the size of these windows.
                fileList_ = files;
                listQueryMode_ = true;
            }
            break;
        // Mode 1 and every value without a case of its own, such as 0, become the network transfer
        // with a fixed folder.
        default:
            setWindowTitle(QStringLiteral("网络加密传输"));
            btnCommit->setText(QStringLiteral(" 网络传输"));
            cmbDir->setEditText(Q(dataFolder));
            Label2->setEnabled(false);
            cmbDir->setEnabled(false);
            BitBtn1->setEnabled(false);
            dxBarButton2->hide();
            break;
    }
}

// The label follows the two single choices. With rbtAll chosen it keeps the text of the choice
// before.
void TfrmPilax::rbtNotCommitClick() {
    if (rbtAll->isChecked()) return;
    lblFromTo->setText(Q(results::PilaxDateLabel(rbtNotCommit->isChecked() ? results::PilaxChoice::Pending
                                                                           : results::PilaxChoice::Failed)));
}

void TfrmPilax::btnQueryClick() {
    results::PilaxCriteria criteria;
    criteria.choice = rbtNotCommit->isChecked() ? results::PilaxChoice::Pending
                      : RadioButton2->isChecked() ? results::PilaxChoice::Failed
                                                  : results::PilaxChoice::PendingAndFailed;
    // An unticked date is not passed on at all, which leaves that side of the range open.
    if (dtpFromTicked->isChecked()) criteria.from = DateOf(dtpFrom->date());
    if (dtpToTicked->isChecked()) criteria.to = DateOf(dtpTo->date());
    // The second character of the rights decides: "NY" gives allData, while "YN" does not. The
    // length test comes first so that a string of one character or none is not read past its end.
    criteria.allData = sys_.OperatorRights.str().size() > 1 && sys_.OperatorRights.str()[1] == 'Y';
    criteria.department = sys_.BMDM.str();
    RunSelectQuery(results::BuildPilaxQuery(criteria));
}

// Opens the statement on the shared query that the grid shows. On a database error count stays 0,
// so after the message both buttons are switched off and the status bar reports 0 rows.
void TfrmPilax::RunSelectQuery(const results::SqlQuery& query) {
    platform::db::DataSet& rows = module_.fpQuery;
    int count = 0;
    try {
        rows.SetSql(query.sql);
        rows.SetParams(query.params);
        rows.Open();
        count = rows.RecordCount();
    } catch (const platform::db::DbError& error) {
        Message(error.what(), "", MessageIcon::Error);
    }
    btnCommit->setEnabled(count > 0);
    btnDelete->setEnabled(count > 0);
    StatusBar1->showMessage(Q(results::PilaxCountText(count)));
}

// Deletes the current row after two checks: the rule must allow its result code, and the operator
// must confirm.
void TfrmPilax::btnDeleteClick() {
    platform::db::DataSet& rows = module_.fpQuery;
    const QModelIndex current = DBGrid1->currentIndex();
    // The button may be enabled while no cell is current, so the index is tested as well as the
    // dataset.
    if (!rows.Active() || rows.IsEmpty() || !current.isValid()) return;
    // Moves the dataset to the row chosen in the grid. The AsInteger, AsString and Delete calls
    // below act on the dataset's current row, so this has to come before them.
    rows.MoveTo(current.row());
    if (!results::CanDeletePilaxRow(rows.AsInteger("RZJG"))) {
        Message(results::kPilaxDeleteRefusedText, "系统提示", MessageIcon::Warning);
        return;
    }
    const QString question = Q(results::PilaxDeleteQuestion(rows.AsString("FPDM"), rows.AsString("FPHM")));
    // Only Yes goes on; closing the box counts as a refusal.
    if (platform::ui::MessageBox(this, question, QStringLiteral("删除确认"), platform::ui::Buttons::YesNo,
                                 platform::ui::Icon::Warning) != platform::ui::IdYes)
        return;
    // A database error is shown as a warning, other exceptions as an error. Both are caught here
    // because Qt does not support exceptions passing through its event loop.
    try {
        rows.Delete();
    } catch (const platform::db::DbError& error) {
        Message(error.what(), "", MessageIcon::Warning);
    } catch (const std::exception& error) {
        Message(error.what(), "", MessageIcon::Error);
    }
}

void TfrmPilax::BitBtn1Click() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择输出目录"), cmbDir->currentText());
    // The text is empty when the operator cancels, and the folder chosen before then stays.
    if (!folder.isEmpty()) cmbDir->setEditText(folder);
}

// Gathers the request from the widgets and an environment of callbacks, lets the rules function do
// the transfer, and then acts on its outcome. The function of the same name in results does the
// work; this one only ties it to the window.
results::BatchSubmitResult TfrmPilax::WriteBatchFile() {
    // Prevents a second start during the transfer. Afterwards only a failed upload enables the
    // button again here; otherwise that takes a new query that finds rows.
    btnCommit->setEnabled(false);
    results::BatchSubmitRequest request;
    request.mode = pilaxMode_ == 2 ? results::PilaxTransfer::Disk : results::PilaxTransfer::Network;
    request.folder = cmbDir->currentText().toStdString();
    request.encryptedDisk = CheckBox1->isChecked();
    RemovableMedia media;
    // Takes the drive from the first two characters: for "A:\out" it maps "A:\" to a local path.
    // For other folders media.folder is not set.
    if (results::IsRemovableDrive(request.folder))
        media.folder = platform::win::MapWindowsPath(request.folder.substr(0, 2) + "\\");
    media.promptInsertDisk = [this] {
        return platform::ui::MessageBox(this, QString::fromUtf8(kInsertDiskText), QString::fromUtf8(kInsertDiskCaption),
                                        platform::ui::Buttons::OkCancel, platform::ui::Icon::Information) == platform::ui::IdOk;
    };
    // The callbacks capture this window and the environment lives only for this call. The clock is
    // read once, so the whole transfer works with a single time.
    results::BatchSubmitEnvironment env{module_,
                                        sys_,
                                        client_,
                                        [](const std::string& path, const std::string& address) {
                                            return rzUploadDataToShouLi(path, address);
                                        },
                                        [this](const std::string& t, const std::string& c, MessageIcon i) { Message(t, c, i); },
                                        [this](bool visible) {
                                            // repaint draws at once. An ordinary update would wait
                                            // for the event loop, which does not get control while
                                            // the transfer works on this thread.
                                            Panel2->setVisible(visible);
                                            Panel2->repaint();
                                        },
                                        media,
                                        clock_()};
    // The grid does not follow the rows while they are written and marked.
    DBGrid1->setUpdatesEnabled(false);
    results::BatchSubmitResult result = results::WriteBatchFile(request, env, module_.fpQuery);
    DBGrid1->setUpdatesEnabled(true);
    // An empty replacement means that the folder in the box stays as it is.
    if (!result.replacementFolder.empty()) cmbDir->setEditText(Q(result.replacementFolder));
    if (result.outcome == results::BatchSubmitOutcome::UploadFailed) btnCommit->setEnabled(true);
    // Only a finished transfer closes the window. Its size is stored first, for the next window.
    if (result.outcome == results::BatchSubmitOutcome::Done) {
        RememberSize();
        accept();
    }
    return result;
}

void TfrmPilax::btnCommitClick() { WriteBatchFile(); }

void TfrmPilax::dxBarButton2Click() { QueryErrorFiles(); }

// Converts the file names and hands the rules three callbacks: to report a message, to load a
// batch into the grid, and to show this window. exec returns only when the window is closed, so
// batches are looked at one after another.
results::ErrorQueryOutcome TfrmPilax::QueryErrorFiles() {
    std::vector<std::string> files;
    for (const QString& file : fileList_) files.push_back(file.toStdString());
    results::ErrorQueryEnvironment env{client_,
                                       sys_.AppFolder.str() + "DATA/" + results::SendFileLog::kFileName,
                                       sys_.NSRSBH.str(),
                                       [this](const std::string& t, const std::string& c, MessageIcon i) { Message(t, c, i); },
                                       [this](const results::SqlQuery& query) { RunSelectQuery(query); },
                                       [this] { exec(); }};
    // The flag chooses the source: true for the log's entries, false for the given files. The list
    // is empty except in mode 4, because SetupForMode fills it only there.
    return results::QueryErrorFiles(env, !listQueryMode_, files);
}

// Kept in a variable of this file, so the size is shared by all modes and lasts until the program
// ends.
void TfrmPilax::RememberSize() { gLastSize = size(); }

void TfrmPilax::btnRetrnClick() {
    RememberSize();
    reject();
}

void TfrmPilax::closeEvent(QCloseEvent* event) {
    // Closing a window of the given-files query this way does not change the size stored for the
    // next window.
    if (!listQueryMode_) RememberSize();
    QDialog::closeEvent(event);
}

// Does nothing without the database module. The connection settings are read anew for each window,
// so a change to them counts from the next opening.
void ShowPilaxForm(QWidget* owner, int mode, const QStringList& files) {
    if (!dbm) return;
    SysParams& sys = Sys();
    BatchTransferSettings settings;
    settings.serverUrl = sys.RzServerUrl;
    settings.nsrsbh = sys.NSRSBH.str();
    settings.password = sys.EnterprisePassword;
    settings.http.proxyHost = sys.PROXY.str();
    settings.http.proxyPort = sys.XPORT;
    // Declared before the window, which keeps a reference to it, so it is destroyed after the
    // window.
    HttpBatchTransferClient client(settings);
    try {
        // The shared query may still hold another window's rows. Closing it before the window is
        // made keeps them out of the grid; an error in closing does not stop the window.
        if (dbm->fpQuery.Active()) dbm->fpQuery.Close();
    } catch (const platform::db::DbError&) {
    }
    TfrmPilax window(owner, *dbm, sys, client);
    window.SetupForMode(mode, files);
    // The error query of given files shows the window itself, once for each unprocessed batch.
    if (mode == 4) {
        window.QueryErrorFiles();
        // The query has already shown the window as often as needed; going on to exec would open
        // it once more.
        return;
    }
    window.exec();
}

}  // namespace velto
