// The batch transfer of 10,000 stored invoices (one in ten with three goods lines): the rows read from
// the window's query, the RZ00100 file written, zipped, "uploaded" to an in-process service that
// accepts at once, archived, recorded in the sent-file log and every row marked. Goal: under 1 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/BenchCheck.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/rules/BatchSubmission.h"
#include "velto/results/rules/PilaxRules.h"

using namespace velto;
using namespace platform::db;

namespace {

// Times WriteBatchFile over a whole database of invoices in a temporary folder. Fill loads the
// database once; each iteration then rebuilds and reopens the window's query with the clock
// paused, and hands that open query to the transfer with an AcceptingService as its upload
// partner. The iterations share one Tdbm module, the Sys() parameters and the folder, so each
// starts from what the one before left there. An iteration that does not end as Done with
// kInvoices rows stops the program.
constexpr int kInvoices = 10000;
const char kTaxNumber[] = "91440300MA5ABCDE1X";
const char kPassword[] = "bench-password";

// The upload returns 0 without looking at its arguments, so no network time enters the figure.
class AcceptingService : public BatchTransferClient {
public:
    int rzUploadData(const std::string&, const std::string&) override { return 0; }
    int rzDownldData(const std::string&, const std::string&) override { return 9; }
    int rzErrorFileQuery(const std::string&) override { return 9; }
};

void Fill(Database& db) {
    // One transaction spans all 13,000 inserts (10,000 invoices and 3 lines for each of 1,000);
    // without it each insert would be committed on its own.
    Transaction transaction(db);
    Statement insert = db.Prepare(
        "INSERT INTO RZ_FPDKL_MX (FPID, RZJG, TJCS, RZBM, FPDM, FPHM, FPRQ, FPGF, FPXF, FPJE, FPSE, FPSL, FPMW, HZMW, QD_BZ,"
        " XF_QYMC, GF_QYMC, MYTX, JQBH, LRSJ) VALUES (?, 255, 0, '0101', '4400191130', ?, '2019-08-27 00:00:00',"
        " '91440300MA5ABCDE1X', '91110108MA0000000K', 1234.56, 160.49, 13, ?, ?, ?, '销方公司', '购方公司', '01', '', ?)");
    Statement line = db.Prepare(
        "INSERT INTO RZ_FPDKL_MX_QD (FPDM, FPHM, ID, WP_MC, WP_DW, SL, FPID) VALUES ('4400191130', ?, ?, '螺丝', '个', 2.5, ?)");
    for (int i = 0; i < kInvoices; ++i) {
        // Sixteen hex digits and the terminator: invoice 10 gets 000000000000000a.
        char key[17];
        std::snprintf(key, sizeof key, "%016x", i);
        char number[9];
        std::snprintf(number, sizeof number, "%08d", i);
        // One flag decides the HZMW payload, the QD_BZ mark and the detail lines, so the three
        // agree in every row.
        const bool goods = i % 10 == 0;
        std::string cipher = std::to_string(i) + "<>+-*/";
        cipher.resize(84, '7');
        insert.Reset();
        insert.Bind(1, std::string(key)).Bind(2, std::string(number)).Bind(3, cipher)
            .Bind(4, goods ? std::string(672, 'A') : std::string()).Bind(5, std::string(goods ? "Y" : "N"))
            .Bind(6, std::string("2026-12-01 09:00:00"));
        insert.Run();
        for (int n = 1; goods && n <= 3; ++n) {
            line.Reset();
            // The invoice's own number and key tie the line to it.
            line.Bind(1, std::string(number)).Bind(2, std::int64_t{n}).Bind(3, std::string(key));
            line.Run();
        }
    }
    transaction.Commit();
}

void BatchFileOf10000Invoices(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("bench_batch_" + std::to_string(getpid()))).string() + "/";
    // A failed Require exits before the removal at the end, so a folder of the same name may
    // remain.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "DATA");
    Tdbm module;
    module.SetDatabasePassword(kPassword);
    module.CreateDatabaseFile(folder + kEnterpriseDatabaseName);
    module.OpenDatabaseFile(folder);
    Fill(*module.DAODatabase1());
    SysParams& sys = Sys();
    sys.AppFolder = folder;
    sys.NSRSBH = kTaxNumber;
    sys.NSRMC = "深圳市测试有限公司";
    sys.UsekeydatAsUp = 0;
    sys.ZzsIsAcceptVersion = 0;
    AcceptingService service;
    int second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        results::PilaxCriteria criteria;
        criteria.allData = true;
        results::SqlQuery query = results::BuildPilaxQuery(criteria);
        module.fpQuery.SetSql(query.sql);
        module.fpQuery.SetParams(query.params);
        module.fpQuery.Open();
        state.ResumeTiming();
        // Each pass gets its own time, one second on: pass 0 is 10:00:00, pass 75 would be
        // 10:01:15.
        results::BatchSubmitEnvironment env{module, sys, service, nullptr,
                                            [](const std::string&, const std::string&, MessageIcon) {}, nullptr, {},
                                            DbDateTime{2026, 12, 14, 10, second / 60 % 60, second % 60}};
        ++second;
        results::BatchSubmitResult result =
            results::WriteBatchFile({results::PilaxTransfer::Network, folder + "DATA", false}, env, module.fpQuery);
        bench::Require(result.outcome == results::BatchSubmitOutcome::Done && result.rows == kInvoices,
                       "the transfer did not finish");
        benchmark::DoNotOptimize(result);
    }
    // Closed first, because the folder removed next holds the database file.
    module.CloseDatabase();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BatchFileOf10000Invoices)->Unit(benchmark::kMillisecond)->Iterations(5);
