// batch-send and batch-receive: an enterprise's batch certification as the batch windows run it, on
// the enterprise of the program folder (VELTO_HOME) named by its taxpayer number, with the enterprise
// password read from standard input (it never appears on a command line).
// batch-send selects the invoices still to certify as "网络加密传输" does ("待认证发票", no date bounds),
// writes them into the batch file and uploads it to the batch-transfer service at --server; the file
// is archived and logged for the result download. batch-receive downloads the result files of the
// sent batches as "从网络接收认证结果" does and stores every result. Both print the boxes the clerk
// would see and the stored invoices.
#include <QApplication>
#include <QDate>
#include <filesystem>
#include <functional>
#include <iostream>

#include "platform/db/DbDateTime.h"
#include "platform/db/DbValue.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/accounts/EnterpriseFolder.h"
#include "velto/results/rules/BatchSubmission.h"
#include "velto/results/rules/PilaxRules.h"
#include "velto/results/rules/ResultReceipt.h"
#include "velto/service/BatchTransfer.h"

namespace velto_tool {
namespace {

using velto::MessageIcon;

void PrintBox(const std::string& text, const std::string& caption, MessageIcon) {
    std::cout << "box" << (caption.empty() ? std::string() : " [" + caption + "]") << ": " << text << '\n';
}

// The enterprise's database opened as the program's login opens it, and the settings record filled
// as after that login (operator "demo", every right), with the batch-transfer service at `server`.
class BatchDay {
public:
    int Open(const Args& args, const char* command) {
        for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == "--enterprise") taxpayer_ = args[i + 1];
            else if (args[i] == "--server") server_ = args[i + 1];
            else return Usage(command);
        }
        if (args.size() % 2 != 0 || taxpayer_.empty() || server_.empty()) return Usage(command);
        if (!velto::IsLauncherTaxpayerNumber(taxpayer_)) return Fail("the taxpayer number is no folder name");
        password_ = ReadStdin();
        while (!password_.empty() && (password_.back() == '\n' || password_.back() == '\r')) password_.pop_back();
        if (password_.empty()) return Fail("no enterprise password on standard input");

        const std::string folder = velto::EnterpriseFolderPath(platform::win::ProgramFolder(), taxpayer_);
        if (!std::filesystem::exists(folder + velto::kEnterpriseDatabaseName)) return Fail("no enterprise " + taxpayer_);
        module.SetDatabasePassword(velto::LoadDatabasePassword(false));
        module.SetReporter({PrintBox, [](const std::string&) {}});
        if (!module.OpenDatabaseFile(folder)) return Fail("cannot open the database of " + taxpayer_);
        velto::EnterpriseSettings settings;
        module.LoadEnterpriseSettings(settings, true);
        saved_ = velto::dbm;
        velto::dbm = &module;

        velto::SysParams& sys = velto::Sys();
        sys.AppFolder = folder;
        sys.NSRSBH = taxpayer_;
        sys.NSRMC = settings.NSRMC;
        sys.OperatorCode = "demo";
        sys.OperatorName = "demo";
        sys.OperatorRights = "YYYYY";
        sys.IntimeMode = settings.IntimeMode;
        sys.RzServerUrl = server_;
        sys.EnterprisePassword = password_;
        sys.ZzsIsAcceptVersion = 0;  // no acceptance framework: the batch-transfer service itself
        return 0;
    }
    ~BatchDay() {
        if (velto::dbm == &module) velto::dbm = saved_;
    }

    velto::HttpBatchTransferClient Client() const {
        velto::BatchTransferSettings settings;
        settings.serverUrl = server_;
        settings.nsrsbh = taxpayer_;
        settings.password = password_;
        return velto::HttpBatchTransferClient(settings);
    }

    // One line per stored invoice: code, number, result, submissions, certification time.
    void PrintInvoices() {
        std::cout << "FPDM FPHM RZJG TJCS RZSJ\n";
        auto rows = module.DAODatabase1()->Prepare(
            "SELECT FPDM, FPHM, RZJG, TJCS, ifnull(RZSJ, '-') FROM RZ_FPDKL_MX ORDER BY FPHM");
        while (rows.Step()) {
            for (int c = 0; c < rows.ColumnCount(); ++c) std::cout << (c ? " " : "") << platform::db::DbValueText(rows.Column(c));
            std::cout << '\n';
        }
    }

    velto::Tdbm module;

private:
    std::string taxpayer_, server_, password_;
    velto::Tdbm* saved_ = nullptr;
};

// Runs `step` on the enterprise opened from the arguments, in an offscreen application whose message
// boxes are printed, never shown; its exit code.
int RunBatchStep(const Args& args, const char* command, const std::function<int(BatchDay&)>& step) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "velto-tool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    platform::ui::MessageBoxScript boxes;
    BatchDay day;
    if (int refused = day.Open(args, command)) return refused;
    int status = 1;
    try {
        status = step(day);
    } catch (const std::exception& error) {
        status = Fail(error.what());
    }
    for (const auto& box : boxes.Boxes()) std::cout << "box: " << box.text.toStdString() << '\n';
    day.PrintInvoices();
    return status;
}

int SendBatch(BatchDay& day) {
    velto::results::PilaxCriteria criteria;
    criteria.choice = velto::results::PilaxChoice::Pending;
    criteria.allData = true;
    const velto::results::SqlQuery query = velto::results::BuildPilaxQuery(criteria);
    platform::db::DataSet& rows = day.module.fpQuery;
    rows.SetSql(query.sql);
    rows.SetParams(query.params);
    rows.Open();
    std::cout << velto::results::PilaxCountText(rows.RecordCount()) << '\n';
    if (rows.RecordCount() == 0) return 1;

    velto::HttpBatchTransferClient client = day.Client();
    velto::results::BatchSubmitRequest request;
    request.mode = velto::results::PilaxTransfer::Network;
    request.folder = velto::Sys().AppFolder.str() + "DATA";
    velto::results::BatchSubmitEnvironment env{day.module, velto::Sys(), client, {}, PrintBox, {}, {},
                                               platform::db::DbDateTime::Now()};
    const velto::results::BatchSubmitResult result = velto::results::WriteBatchFile(request, env, rows);
    return result.outcome == velto::results::BatchSubmitOutcome::Done ? 0 : 1;
}

int ReceiveBatchResults(BatchDay& day) {
    velto::HttpBatchTransferClient client = day.Client();
    velto::results::ReceiptEnvironment receipt{day.module, velto::Sys(), PrintBox, {}};
    int received = 0;
    velto::results::DownloadEnvironment env{
        client,
        velto::Sys().AppFolder.str(),
        velto::Sys().NSRSBH.str(),
        velto::Sys().RzServerUrl,
        false,
        {},
        PrintBox,
        [&](const std::string& path) {
            velto::results::LoadedResultFile loaded;
            if (velto::results::LoadResultFile(path, 1, receipt, loaded) != 1) return;
            std::cout << "result file " << path << ": " << loaded.rows.size() << " invoices\n";
            const velto::results::ReceiptCounts counts = velto::results::ReceiveResults(loaded, receipt);
            received += counts.stored;
        },
        [](const std::vector<std::string>& names) {
            for (const std::string& name : names) std::cout << "no result yet for " << name << '\n';
        },
        QDate::currentDate().toString("yyyyMMdd").toInt()};
    const velto::results::DownloadOutcome outcome = velto::results::DownloadResultFiles(env);
    return outcome == velto::results::DownloadOutcome::Received && received > 0 ? 0 : 1;
}

int BatchSendCommand(const Args& args) { return RunBatchStep(args, "batch-send", SendBatch); }
int BatchReceiveCommand(const Args& args) { return RunBatchStep(args, "batch-receive", ReceiveBatchResults); }

}  // namespace

VELTO_TOOL_COMMAND("batch-send", "--enterprise NSRSBH --server URL  (the enterprise password from standard input; "
                                 "the invoices still to certify written into a batch file and uploaded to the "
                                 "batch-transfer service at URL, as \"网络加密传输\" does)",
                   BatchSendCommand);
VELTO_TOOL_COMMAND("batch-receive", "--enterprise NSRSBH --server URL  (the enterprise password from standard input; "
                                    "the result files of the sent batches downloaded from URL and every result "
                                    "stored, as \"从网络接收认证结果\" does)",
                   BatchReceiveCommand);

}  // namespace velto_tool
