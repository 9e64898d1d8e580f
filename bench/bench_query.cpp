// What the clerk waits for in the certification query window over 10,000, 100,000 and 300,000 stored
// invoices (rows as a clerk's database holds them, the goods payload filled): the statement built
// from the criteria, the shared query dataset opened and the grid model asked for the texts of its
// first screen; then the footer's sums, read by one aggregate statement on the window's worker over a
// connection of its own. Goals: the first screen within 200 ms, for one month and for a whole year,
// - fresh: the first query of a freshly started program (a new child process for each measurement,
//   forked before anything of the database was read: the connection opened as the login opens it,
//   its key derivation not timed; no page in the engine's cache, nothing read yet; the operating
//   system's file cache holds the file, as it does for a clerk who works on it every day);
// - warm: a query repeated on the open file;
// and the sums within 300 ms after the first screen (their connection opened by the worker, timed).
// Each query is checked: the first screen shows the invoices that sort first; after the timing, the
// record count is the number of invoices the criteria select (counted from how the table was
// filled); the sums and the count the footer's worker reads are those of the selected invoices. The
// list opens without counting its rows (the worker's count comes with the sums).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "bench/BenchCheck.h"
#include "bench/InvoiceStores.h"
#include "platform/db/BackgroundQuery.h"
#include "velto/core/Tdbm.h"
#include "velto/query/QueryGridModel.h"
#include "velto/query/rules/LocalQuery.h"

using namespace velto;

namespace {

constexpr int kScreenRows = 40;

// The invoices a query of passed and pending invoices selects: a month (August) by certification
// time, or the whole year (the pending ones by their entry time).
bool Selected(int i, bool wholeYear) { return wholeYear || (!bench::Pending(i) && bench::Month(i) == 8); }

int Expected(int invoices, bool wholeYear) {
    int count = 0;
    for (int i = 0; i < invoices; ++i) count += Selected(i, wholeYear) ? 1 : 0;
    return count;
}

query::LocalQuery Statement(bool wholeYear) {
    query::QueryCriteria criteria;
    criteria.passed = criteria.pending = true;
    criteria.from = {2019, wholeYear ? 1 : 8, 1};
    criteria.to = {2019, wholeYear ? 12 : 8, 31};
    return query::BuildLocalQuery(criteria, query::OperatorScope{true, "0101"}, false, {2019, 12, 31});
}

// The record count of the query, read after the first screen (it reads every id not read yet).
void RequireCount(Tdbm& module, int invoices, bool wholeYear) {
    bench::Require(module.fpQuery.RecordCount() == Expected(invoices, wholeYear),
                   "the query found " + std::to_string(module.fpQuery.RecordCount()) + " invoices, not " +
                       std::to_string(Expected(invoices, wholeYear)));
}

// One query of the window to its first screen, checked.
void QueryToFirstScreen(Tdbm& module, QueryGridModel& model, bool wholeYear) {
    const query::LocalQuery statement = Statement(wholeYear);
    module.fpQuery.SetSql(statement.sql);
    module.fpQuery.SetParams(statement.params);
    module.fpQuery.SetFetchOnDemand(true);
    module.fpQuery.Open();
    const int number = QueryGridModel::GridColumn("FPHM");
    const int result = QueryGridModel::GridColumn("RZJG");
    bench::Require(number >= 0 && result >= 0, "the grid has no number or result column");
    int characters = 0;
    for (int row = 0; row < std::min(kScreenRows, model.rowCount()); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            characters += model.data(model.index(row, column)).toString().size();
        // Pending invoices (result 255) sort first in a year; a month holds only passed ones.
        const std::string shown = model.data(model.index(row, number)).toString().toStdString();
        bench::Require(shown.size() == 8, "row " + std::to_string(row) + " of the first screen shows no invoice");
        const int i = std::atoi(shown.c_str());
        bench::Require(wholeYear ? bench::Pending(i) : (!bench::Pending(i) && bench::Month(i) == 8),
                       "row " + std::to_string(row) + " shows invoice " + shown + ", which does not sort first");
    }
    bench::Require(model.rowCount() >= kScreenRows, "the first screen is not full");
    benchmark::DoNotOptimize(characters);
}

void Fresh(benchmark::State& state, bool wholeYear) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    long growth = 0;
    double cpu = 0;
    for (auto _ : state) {
        const bench::ChildFigures figures = bench::InFreshProcess([&] {
            Tdbm module;
            module.SetDatabasePassword(bench::kStorePassword);
            module.ConnectDatabase(store.path);
            const bench::Stopwatch watch;
            QueryGridModel model(module.fpQuery);
            QueryToFirstScreen(module, model, wholeYear);
            const bench::Span span = bench::Span::Of(watch);
            RequireCount(module, invoices, wholeYear);
            return span;
        });
        state.SetIterationTime(figures.seconds);
        growth = figures.growthKiB;
        cpu += figures.cpuSeconds;
    }
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["rows"] = Expected(invoices, wholeYear);
    state.counters["memory_growth_MiB"] = static_cast<double>(growth) / 1024.0;
}

void Warm(benchmark::State& state, bool wholeYear) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    Tdbm module;
    module.SetDatabasePassword(bench::kStorePassword);
    module.ConnectDatabase(store.path);
    QueryGridModel model(module.fpQuery);
    QueryToFirstScreen(module, model, wholeYear);  // the pages the query reads are cached
    RequireCount(module, invoices, wholeYear);
    for (auto _ : state) QueryToFirstScreen(module, model, wholeYear);
    RequireCount(module, invoices, wholeYear);
    state.counters["rows"] = Expected(invoices, wholeYear);
}

// The footer's sums as the window has them read: by its worker, on a connection the worker opens.
void FooterSums(benchmark::State& state, bool wholeYear) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    double amount = 0, tax = 0;
    for (int i = 0; i < invoices; ++i)
        if (Selected(i, wholeYear)) amount += bench::Amount(i), tax += bench::Tax(i);
    const query::LocalQuery sums = query::FooterSumsQuery(Statement(wholeYear));
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<std::vector<platform::db::DbValue>> answer;
        bool done = false;
        {
            platform::db::BackgroundQuery worker(store.path, bench::kStorePassword,
                                                 [&](std::uint64_t, const std::optional<std::vector<platform::db::DbValue>>& row) {
                                                     std::lock_guard lock(mutex);
                                                     answer = row;
                                                     done = true;
                                                     arrived.notify_all();
                                                 });
            worker.Request(sums.sql, sums.params);
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&] { return done; });
        }
        bench::Require(answer && answer->size() == 3, "the sums were not read");
        bench::Require(platform::db::DbValueInteger((*answer)[2]) == Expected(invoices, wholeYear), "the count is not that of the query");
        bench::Require(std::fabs(platform::db::DbValueNumber((*answer)[0]) - amount) < 0.5 &&
                           std::fabs(platform::db::DbValueNumber((*answer)[1]) - tax) < 0.5,
                       "the sums are not those of the selected invoices");
    }
    state.counters["rows"] = Expected(invoices, wholeYear);
}

void BM_FirstScreenWholeYearFresh(benchmark::State& state) { Fresh(state, true); }
void BM_FirstScreenOneMonthFresh(benchmark::State& state) { Fresh(state, false); }
void BM_FirstScreenWholeYearWarm(benchmark::State& state) { Warm(state, true); }
void BM_FirstScreenOneMonthWarm(benchmark::State& state) { Warm(state, false); }
void BM_FooterSumsWholeYear(benchmark::State& state) { FooterSums(state, true); }
void BM_FooterSumsOneMonth(benchmark::State& state) { FooterSums(state, false); }

}  // namespace

BENCHMARK(BM_FirstScreenWholeYearFresh)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstScreenOneMonthFresh)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstScreenWholeYearWarm)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenOneMonthWarm)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterSumsWholeYear)->Arg(10000)->Arg(100000)->Arg(300000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FooterSumsOneMonth)->Arg(10000)->Arg(100000)->Arg(300000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
