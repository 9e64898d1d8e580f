// scan-files FOLDER --server URL --n HEX --e HEX [--password P] [--enterprise NSRSBH NAME] [--threads N]: a real-time
// scan run over the numbered invoice images of FOLDER from A0001.tif on, as "自动扫描认证" from image
// files does it: each page recognised (its codes decoded), stored and certified by the service at URL;
// with --batch instead of the service, a batch-mode run as "自动扫描录入" does it: each page stored
// for the batch file, not certified (an enterprise made here then certifies in batch files);
// prints which database it used (new, or kept from an earlier run with the invoices it held: those are
// found again as already stored), the run log and the stored rows. The invoices go into the enterprise
// database FOLDER/db/RuRid9a.mdb, or with --enterprise into that enterprise's folder of the program
// folder (made as the launcher's login makes it, with the installation's database password), where
// Velto finds them.
#include <QApplication>
#include <filesystem>
#include <iostream>

#include "platform/db/Database.h"
#include "platform/db/DbValue.h"
#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "tools/velto-tool/ToolCommand.h"
#include "velto/core/CertificationWiring.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/core/NewDatabaseFile.h"
#include "velto/mainwindow/accounts/EnterpriseFolder.h"
#include "velto/scan/run/HeadlessScanRun.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/RequestEncoding.h"

namespace velto_tool {
namespace {

using velto::dbm;
using velto::kEnterpriseDatabaseName;
using velto::Sys;
using velto::SysParams;
using velto::Tdbm;

int ScanFilesCommand(const Args& args) {
    std::string folder, server, n, e, password, taxpayer = "91110108MA01DEMO8X", enterpriseName;
    bool intoProgram = false, batch = false;
    int threads = 0;  // 0: the CPUs the process may use
    if (const char* p = std::getenv("VELTO_DB_PASSWORD")) password = p;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool value = i + 1 < args.size();
        if (args[i] == "--server" && value) server = args[++i];
        else if (args[i] == "--n" && value) n = args[++i];
        else if (args[i] == "--e" && value) e = args[++i];
        else if (args[i] == "--password" && value) password = args[++i];
        else if (args[i] == "--batch") batch = true;
        else if (args[i] == "--threads" && value) {
            char* end = nullptr;
            threads = static_cast<int>(std::strtol(args[++i].c_str(), &end, 10));
            if (end == nullptr || *end != '\0' || threads < 1 || threads > 64) return Usage("scan-files");
        }
        else if (args[i] == "--enterprise" && i + 2 < args.size()) {
            intoProgram = true;
            taxpayer = args[++i];
            enterpriseName = args[++i];
        }
        else if (folder.empty() && args[i].rfind("--", 0) != 0) folder = args[i];
        else return Usage("scan-files");
    }
    if (folder.empty() || (!batch && (server.empty() || n.empty() || e.empty()))) return Usage("scan-files");
    if (intoProgram) {
        if (!velto::IsLauncherTaxpayerNumber(taxpayer)) return Fail("the taxpayer number is no folder name");
        password = velto::LoadDatabasePassword(true);
    }
    if (password.empty()) return Fail("no database password: give --password or set VELTO_DB_PASSWORD");
    if (!batch) {
        velto::ServiceKey key;
        if (!velto::ServiceKeyFromHex(n, e, key)) return Fail("bad service key");
        velto::SetServiceKey(key);
    }

    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "velto-tool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    platform::ui::MessageBoxScript boxes;  // boxes are printed, never shown

    // A mistyped folder is refused rather than made: the run would read no page and leave an empty
    // database where the clerk did not mean one.
    if (!std::filesystem::is_directory(folder)) return Fail("no such folder: " + folder);
    std::string dbFolder = std::filesystem::absolute(folder).string() + "/db/";
    Tdbm module;
    module.SetDatabasePassword(password);
    module.SetReporter({[](const std::string& t, const std::string&, velto::MessageIcon) { std::cout << "box: " << t << '\n'; },
                        [](const std::string&) {}});
    const std::string program = platform::win::ProgramFolder();
    if (intoProgram) dbFolder = velto::EnterpriseFolderPath(program, taxpayer);
    const std::string dbPath = dbFolder + kEnterpriseDatabaseName;
    bool existed = std::filesystem::exists(dbPath);
    if (intoProgram) {
        // The enterprise as the launcher's login makes it (address and telephone of a launcher-made one).
        try {
            velto::PrepareEnterpriseFolder(program, program, {taxpayer, enterpriseName, "中国", "0000000"}, password, true);
        } catch (const std::exception& error) {
            return Fail(std::string("cannot make the enterprise folder: ") + error.what());
        }
    } else {
        // Two first runs at once end up with one database.
        std::error_code made;
        std::filesystem::create_directories(dbFolder, made);
        if (made) return Fail("cannot create " + dbFolder + ": " + made.message());
        try {
            // Another first run may have placed it since: then it is that run's, kept.
            existed = !velto::MakeDatabaseFile(module, dbPath);
        } catch (const std::exception& error) {
            return Fail(std::string("cannot make the database: ") + error.what());
        }
    }
    if (!module.OpenDatabaseFile(dbFolder)) return Fail("cannot open the database");
    if (batch && intoProgram) {
        // The enterprise certifies in batch files, as "认证参数设置" chooses "批量认证".
        velto::EnterpriseSettings settings;
        if (!module.LoadEnterpriseSettings(settings, true)) return Fail("cannot read the enterprise's settings");
        settings.IntimeMode = 0;
        if (!module.SaveEnterpriseSettings(settings)) return Fail("cannot save the enterprise's settings");
    }
    if (existed)
        std::cout << "database " << dbPath << " (kept from an earlier run, "
                  << platform::db::DbValueInteger(module.DAODatabase1()->QueryValue("SELECT count(*) FROM RZ_FPDKL_MX"))
                  << " invoices stored before this run)\n";
    else
        std::cout << "database " << dbPath << " (new)\n";
    Tdbm* saved = dbm;
    dbm = &module;

    SysParams& sys = Sys();
    sys.AppFolder = dbFolder;
    sys.NSRSBH = taxpayer;
    sys.OperatorCode = "demo";
    sys.RzServerUrl = server;
    sys.IntimeMode = batch ? 0 : 1;
    sys.FpImage = std::filesystem::absolute(folder).string() + "/A0001.tif";
    velto::InstallCertificationHooks([](const std::string& t, const std::string&, velto::MessageIcon) { std::cout << "box: " << t << '\n'; });

    // The program's engine: the page's printed fields read, the cipher check applied.
    platform::recognition::EngineOptions options;
    options.mapPath = [](const std::string& p) { return p; };
    options.cipherCheck = velto::EngineCipherCheck;
    platform::recognition::DefaultRecognitionEngine engine(options);
    platform::recognition::SetRecognitionEngine(&engine);

    velto::ScanRunParams params;
    params.kind = velto::kScanNew;
    params.source = velto::kFromFile;
    params.intime = !batch;
    params.certifyAfterScan = !batch;
    // "自动扫描录入" of batch mode: a sheet whose fields all passed is stored without the operator.
    params.runSubmit = batch;
    // The next pages are read on engines of their own while one is stored and certified.
    auto readers = [options] { return std::make_unique<platform::recognition::DefaultRecognitionEngine>(options); };
    auto outcome = velto::RunHeadless(params, batch ? nullptr : std::make_unique<velto::CertificationSession>(velto::CertificationSettingsNow()),
                                      [](const std::string& line) { std::cout << line << '\n'; }, velto::kCorrectionCancelled,
                                      readers, threads == 0 ? velto::SheetReadAhead::DefaultSlots() : threads == 1 ? 1 : threads + 1);
    for (const auto& box : boxes.Boxes()) std::cout << "box: " << box.text.toStdString() << '\n';
    std::cout << "stored " << outcome.stored << " invoices\n";
    // A sheet with a doubtful field waits for the operator in the scan window; here nobody confirms it.
    if (outcome.handOvers > 0)
        std::cout << outcome.handOvers << " sheet(s) went to the operator (a field the engine was not sure of) and were "
                  << "not stored: nobody confirms them here\n";
    // One line per stored invoice: code, number, result, submissions, certification time, goods-list
    // mark, cipher type, length of the restored Chinese-character cipher, buyer name from the codes.
    std::cout << "FPDM FPHM RZJG TJCS RZSJ QD_BZ MYTX HZMW-length GF_QYMC\n";
    auto rows = module.DAODatabase1()->Prepare(
        "SELECT FPDM, FPHM, RZJG, TJCS, ifnull(RZSJ, '-'), QD_BZ, ifnull(MYTX, '-'), ifnull(length(HZMW), 0), "
        "ifnull(nullif(GF_QYMC, ''), '-') FROM RZ_FPDKL_MX ORDER BY FPHM");
    while (rows.Step()) {
        for (int c = 0; c < rows.ColumnCount(); ++c) std::cout << (c ? " " : "") << platform::db::DbValueText(rows.Column(c));
        std::cout << '\n';
    }
    velto::InstallCertificationHooks({});
    platform::recognition::SetRecognitionEngine(nullptr);
    dbm = saved;
    if (outcome.certifyingOff)
        std::cout << "the certification service was not reached: the invoices after the first failure were stored "
                  << "as pending, not certified\n";
    if (outcome.storeFailed) {
        std::cerr << "velto-tool: scan-files stopped: an invoice could not be stored (see the box above)\n";
        return 1;
    }
    return outcome.stored > 0 ? 0 : 1;
}

}  // namespace

VELTO_TOOL_COMMAND("scan-files", "FOLDER (--server URL --n HEX --e HEX | --batch) [--password P] "
                                 "[--enterprise NSRSBH NAME] [--threads N]  "
                                 "(real-time scan run over FOLDER/A0001.tif, A0002.tif, ... into FOLDER/db, kept "
                                 "between runs: the run log and the stored invoices; --batch stores them for the batch "
                                 "file without certifying them, and an enterprise it makes certifies in batch files; "
                                 "--enterprise stores into that "
                                 "enterprise of the program folder; pages are read ahead on N threads, by default the "
                                 "CPUs it may use; 1 reads one page at a time)",
                   ScanFilesCommand);

}  // namespace velto_tool
