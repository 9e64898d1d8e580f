// Invoices per second into an enterprise database: open (and upgrade) the encrypted file, then for
// each of 10,000 invoices look its key up and insert it, as the invoice store does. Three ways: one
// transaction for the run (an import), one per invoice (a scan run, each invoice committed at once),
// and through the shared dataset (Append/Post) the windows use.
// And the login's opening of an enterprise of 5, 10,000, 100,000 and 300,000 invoices (goods payload
// filled) in a freshly started program: upgrade check, connection with its key derivation, the data
// module's datasets and the enterprise's settings rows. Goal: 300,000 within 1 s of 5, the program's
// memory within 30 MB of it; checked by the store's dataset being open on no row.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/BenchCheck.h"
#include "bench/InvoiceStores.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "velto/core/InvoiceRoutines.h"
#include "velto/core/Tdbm.h"

using namespace velto;
using namespace platform::db;

namespace {

constexpr int kInvoices = 10000;
const char kTaxNumber[] = "91440300MA5ABCDE1X";
const char kPassword[] = "bench-password";

enum class Mode { OneTransaction, PerInvoice, DataSetPost };

std::string Cipher(int i) {
    std::string cipher = std::to_string(i);
    cipher += "<>+-*/";
    cipher.resize(84, static_cast<char>('0' + i % 10));
    return cipher;
}

void StoreInvoices(benchmark::State& state, Mode mode) {
    std::string folder = std::filesystem::temp_directory_path() / ("bench_db_" + std::to_string(getpid()));
    std::string path = folder + "/RuRid9a.mdb";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        {
            Tdbm module;
            module.SetDatabasePassword(kPassword);
            module.CreateDatabaseFile(path);
        }
        state.ResumeTiming();

        auto db = Database::Open(path, kPassword);
        Statement lookUp = db->Prepare("SELECT _rowid_ FROM RZ_FPDKL_MX WHERE FPID = ?");
        Statement insert = db->Prepare(
            "INSERT INTO RZ_FPDKL_MX (FPID, RZJG, TJCS, FPDM, FPHM, FPRQ, FPJE, FPSE, FPSL, FPMW, LRSJ)"
            " VALUES (?, 255, 0, '4400191130', ?, '2019-08-27 00:00:00', 1234.56, 160.49, 13, ?, ?)");
        DataSet fpTab("select * from RZ_FPDKL_MX where FPID = ?");
        fpTab.SetDatabase(db);
        std::string now = DbDateTime::Now().ToText();
        std::unique_ptr<Transaction> run;
        if (mode != Mode::PerInvoice) run = std::make_unique<Transaction>(*db);
        for (int i = 0; i < kInvoices; ++i) {
            std::string cipher = Cipher(i);
            std::string key = MakeInvoiceId(kTaxNumber, cipher);
            std::unique_ptr<Transaction> one;
            if (mode == Mode::PerInvoice) one = std::make_unique<Transaction>(*db);
            if (mode == Mode::DataSetPost) {
                fpTab.SetParams({key});
                fpTab.Open();
                if (fpTab.IsEmpty()) {
                    fpTab.Append();
                    fpTab.SetValue("FPID", key);
                    fpTab.SetValue("FPMW", cipher);
                    fpTab.SetValue("FPJE", 1234.56);
                    fpTab.SetValue("FPSE", 160.49);
                    fpTab.SetValue("LRSJ", now);
                    fpTab.Post();
                }
            } else {
                lookUp.Reset();
                lookUp.Bind(1, key);
                if (!lookUp.Step()) {
                    insert.Reset();
                    insert.BindAll({key, std::to_string(10000000 + i), cipher, now});
                    insert.Run();
                }
            }
            if (one) one->Commit();
        }
        if (run) run->Commit();
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kInvoices);
    state.counters["invoices"] = kInvoices;
}

void BM_StoreInvoices_OneTransaction(benchmark::State& state) { StoreInvoices(state, Mode::OneTransaction); }
void BM_StoreInvoices_PerInvoice(benchmark::State& state) { StoreInvoices(state, Mode::PerInvoice); }
void BM_StoreInvoices_DataSetPost(benchmark::State& state) { StoreInvoices(state, Mode::DataSetPost); }

void BM_LoginOpen(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    long growth = 0;
    double cpu = 0;
    for (auto _ : state) {
        const bench::ChildFigures figures = bench::InFreshProcess([&] {
            const bench::Stopwatch watch;
            Tdbm module;
            module.SetDatabasePassword(bench::kStorePassword);
            bench::Require(module.OpenDatabaseFile(store.folder), "the database did not open");
            EnterpriseSettings settings;
            bench::Require(module.LoadEnterpriseSettings(settings, false), "the settings rows were not read");
            module.CreateFreightInvoiceTable();
            module.CreateSubmittedInvoiceTable();
            const bench::Span span = bench::Span::Of(watch);
            bench::Require(module.fpTab.Active() && module.fpTab.RecordCount() == 0, "the login read invoice rows");
            return span;
        });
        state.SetIterationTime(figures.seconds);
        growth = figures.growthKiB;
        cpu += figures.cpuSeconds;
    }
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["invoices"] = invoices;
    state.counters["memory_growth_MiB"] = static_cast<double>(growth) / 1024.0;
}

}  // namespace

BENCHMARK(BM_LoginOpen)->Arg(5)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInvoices_OneTransaction)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInvoices_PerInvoice)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInvoices_DataSetPost)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
