// Invoices per second into an enterprise database: open (and upgrade) the encrypted file, then for
// each of 10,000 invoices look its key up and insert it, as the invoice store does. Three ways: one
// transaction for the run (an import), one per invoice (a scan run, each invoice committed at once),
// and through the shared dataset (Append/Post) the windows use.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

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

}  // namespace

BENCHMARK(BM_StoreInvoices_OneTransaction)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInvoices_PerInvoice)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInvoices_DataSetPost)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
