// The result receipt window "认证结果接收": reads a result file chosen by the operator (mode 2) or
// downloads the result files of the sent batches (both modes), shows the rows of the loaded file and
// stores them into the enterprise database on the operator's command.
#pragma once

#include <QDialog>
#include <memory>

#include "velto/results/rules/ResultReceipt.h"

class QProgressBar;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace platform::ui {
class DataGrid;
}

namespace velto {

class Tdbm;
struct SysParams;

class TfrmBatchReceive : public QDialog {
    Q_OBJECT
public:
    TfrmBatchReceive(QWidget* owner, int mode, Tdbm& module, SysParams& sys, BatchTransferClient& client);
    ~TfrmBatchReceive() override;

    QToolButton* dxBarButton1;  // "结果文件下载"
    QToolButton* btnInfile;     // " 文件读入"
    QToolButton* btnReceipt;    // " 结果接收"
    QToolButton* btnRetrn;      // " 返回 "
    QTableView* DBGrid1;
    QProgressBar* Progress;

    // 1 when the file was loaded into the grid, 0 after a message.
    int LoadResultFile(const std::string& path);
    void btnInfileClick();
    results::ReceiptCounts btnReceiptClick();
    results::DownloadOutcome DownloadResultFiles();
    void btnRetrnClick();
    bool Pending() const { return pending_; }

    // The date the download ages sent batches by (tests fix it).
    void SetToday(int yyyymmdd) { today_ = yyyymmdd; }

private:
    void Message(const std::string& text, const std::string& caption, MessageIcon icon);
    results::ReceiptEnvironment Environment();
    void ShowRows();

    int mode_;
    Tdbm& module_;
    SysParams& sys_;
    BatchTransferClient& client_;
    std::unique_ptr<QStandardItemModel> model_;
    platform::ui::DataGrid* grid_ = nullptr;
    results::LoadedResultFile file_;
    bool pending_ = false;
    int today_ = 0;
};

// Opens the window in mode 1 (download) or 2 (read a file), modally, and frees it.
void ShowBatchReceive(QWidget* owner, int mode);

}  // namespace velto
