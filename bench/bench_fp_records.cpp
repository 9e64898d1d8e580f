// The invoice download's records: a reply of 5,000 invoices counted, split and stored in a taxpayer
// database, first as new invoices and then as known ones (goal: under 2 s each).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bench/BenchCheck.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/FpRecords.h"

namespace {

constexpr int kRecords = 5000;

std::string Reply() {
    std::string text;
    char record[256];
    for (int i = 0; i < kRecords; ++i) {
        std::snprintf(record, sizeof record,
                      "044001900111=%08d=2024-01-%02d=某某贸易有限公司=1,234.50=160.49=%d=%d=2024-02-01 10:00:00=="
                      "=0=2024-01-20 08:00:00=91440300MA5F0XYZ1A;",
                      10000000 + i, 1 + i % 28, i % 5, i % 3);
        text += record;
    }
    return text;
}

struct Folder {
    Folder() {
        path = std::filesystem::temp_directory_path() / ("bench-fp-" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "91110108MA01DEMO8X");
        quarn::SetProgramFolder(path.string());
        quarn::F_Nsrsbh = "91110108MA01DEMO8X";
        quarn::F_Skssq = "202403";
        quarn::DbKprqq = "2023-03-01";
        quarn::ShDbPath = quarn::TaxpayerDatabasePath(quarn::F_Nsrsbh);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

void BM_StoreNewRecords(benchmark::State& state) {
    Folder folder;
    const std::string reply = Reply();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(quarn::ShDbPath);
        quarn::CreateTaxpayerDatabase(quarn::ShDbPath);
        std::string text = reply;
        state.ResumeTiming();
        int count = 0;
        quarn::CountInString(text, ';', count);
        quarn::WriteOutcome outcome = quarn::WriteFPDB(text, count, 0, "2024-03-20 10:00:00");
        bench::Require(outcome.written == kRecords, "not every record was stored");
    }
}
BENCHMARK(BM_StoreNewRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreKnownRecords(benchmark::State& state) {
    Folder folder;
    const std::string reply = Reply();
    quarn::CreateTaxpayerDatabase(quarn::ShDbPath);
    std::string first = reply;
    quarn::WriteFPDB(first, kRecords, 0, "2024-03-20 10:00:00");
    for (auto _ : state) {
        std::string text = reply;
        int count = 0;
        quarn::CountInString(text, ';', count);
        quarn::WriteOutcome outcome = quarn::WriteFPDB(text, count, 1, "2024-03-20 10:00:01");
        bench::Require(outcome.written == kRecords, "not every record was stored");
    }
}
BENCHMARK(BM_StoreKnownRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
