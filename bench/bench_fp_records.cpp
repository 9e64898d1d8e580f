// The invoice download's records: a reply of 5,000 and of 20,000 invoices counted, split and stored in
// a taxpayer database, first as new invoices and then as known ones (goal: under 2 s for 5,000; the
// time grows linearly with the records: four times the records, four times the time).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bench/BenchCheck.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/service/FpRecords.h"

namespace {

// Builds a synthetic reply in memory and times the walk over it and its storing, for two sizes
// whose times are fitted to a straight line. The storing benchmarks work in a temporary program
// folder that also sets the global taxpayer, period and database path, so it must exist before a
// database is created. Each of them checks that the number of records written equals the number
// generated.
std::string Reply(int records) {
    std::string text;
    char record[256];
    for (int i = 0; i < records; ++i) {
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
        // The process id keeps runs going on at the same time out of each other's folder.
        path = std::filesystem::temp_directory_path() / ("bench-fp-" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "91110108MA01DEMO8X");
        quarn::SetProgramFolder(path.string());
        quarn::F_Nsrsbh = "91110108MA01DEMO8X";
        quarn::F_Skssq = "202403";
        quarn::DbKprqq = "2023-03-01";
        // Derived from F_Nsrsbh, so that has to be set first.
        quarn::ShDbPath = quarn::TaxpayerDatabasePath(quarn::F_Nsrsbh);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Counting and splitting alone: the walk over the reply.
void BM_SplitRecords(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const std::string reply = Reply(records);
    for (auto _ : state) {
        int count = 0;
        quarn::CountInString(reply, ';', count);
        std::size_t offset = 0;
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(quarn::SplitFpRecord(reply, offset, 0));
        // Splitting moves the offset on from record to record; after the last one it must stand
        // exactly at the end of the reply.
        if (offset != reply.size()) state.SkipWithError("the records did not cover the reply");
    }
    state.SetComplexityN(records);
}
BENCHMARK(BM_SplitRecords)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_StoreNewRecords(benchmark::State& state) {
    Folder folder;
    const int records = static_cast<int>(state.range(0));
    const std::string reply = Reply(records);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh database for each iteration, outside the timing; otherwise the second pass would
        // meet the invoices stored by the first.
        std::filesystem::remove(quarn::ShDbPath);
        quarn::CreateTaxpayerDatabase(quarn::ShDbPath);
        state.ResumeTiming();
        int count = 0;
        quarn::CountInString(reply, ';', count);
        quarn::WriteOutcome outcome = quarn::WriteFPDB(reply, count, 0, "2024-03-20 10:00:00");
        bench::Require(outcome.written == records, "not every record was stored");
    }
    state.SetComplexityN(records);
}
BENCHMARK(BM_StoreNewRecords)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

void BM_StoreKnownRecords(benchmark::State& state) {
    Folder folder;
    const int records = static_cast<int>(state.range(0));
    const std::string reply = Reply(records);
    quarn::CreateTaxpayerDatabase(quarn::ShDbPath);
    // Fills the database once before timing, so each timed pass meets invoices already there. The
    // record count can be passed directly because each record ends in one semicolon.
    quarn::WriteFPDB(reply, records, 0, "2024-03-20 10:00:00");
    for (auto _ : state) {
        int count = 0;
        quarn::CountInString(reply, ';', count);
        quarn::WriteOutcome outcome = quarn::WriteFPDB(reply, count, 1, "2024-03-20 10:00:01");
        // Known invoices count as written too, so the full number is expected here as well.
        bench::Require(outcome.written == records, "not every record was stored");
    }
    state.SetComplexityN(records);
}
BENCHMARK(BM_StoreKnownRecords)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity(benchmark::oN);

}  // namespace
