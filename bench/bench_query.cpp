// The local query of the certification query window over 100,000 and 300,000 stored invoices (a
// year of a busy enterprise, and a few years of it): the statement is built from the criteria, the
// shared query dataset opened, and the grid model asked for the texts of its first screen of rows
// (the model hands the view its rows a screen at a time). Goal: under 200 ms to the first screen,
// for one month and for a whole year,
// - cold: the first query after the file was opened (the connection's page cache empty; opening
//   the file, with its key derivation, is not timed);
// - warm: a query repeated on the open file.
// Each query is checked: the record count is the number of invoices the criteria select (counted
// from how the table was filled) and the first screen shows the invoices that sort first.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/BenchCheck.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "velto/core/Tdbm.h"
#include "velto/query/QueryGridModel.h"
#include "velto/query/rules/LocalQuery.h"

using namespace velto;

namespace {

constexpr int kScreenRows = 40;
const char kPassword[] = "bench-password";

// How the table is filled: invoice i is certified in month 1 + i % 12 of 2019, except every tenth,
// which is pending (no certification time, entered on 2019-07-30).
bool Pending(int i) { return i % 10 == 0; }
int Month(int i) { return 1 + i % 12; }

// The invoices a query of passed and pending invoices selects: a month (August) by certification
// time, or the whole year (the pending ones by their entry time).
int Expected(int invoices, bool wholeYear) {
    int count = 0;
    for (int i = 0; i < invoices; ++i)
        if (wholeYear || (!Pending(i) && Month(i) == 8)) ++count;
    return count;
}

struct Store {
    std::string folder;
    std::string path;
};

// The files made, removed when the program ends.
struct Stores : std::map<int, Store> {
    ~Stores() {
        for (const auto& [invoices, store] : *this) {
            std::error_code ignored;
            std::filesystem::remove_all(store.folder, ignored);
        }
    }
};

// One database file per size, filled once.
const Store& Filled(int invoices) {
    static Stores stores;
    if (auto found = stores.find(invoices); found != stores.end()) return found->second;
    Store store;
    store.folder = std::filesystem::temp_directory_path() /
                   ("bench_query_" + std::to_string(getpid()) + "_" + std::to_string(invoices)) / "";
    std::filesystem::remove_all(store.folder);
    std::filesystem::create_directories(store.folder);
    store.path = store.folder + kEnterpriseDatabaseName;
    Tdbm module;
    module.SetDatabasePassword(kPassword);
    module.CreateDatabaseFile(store.path);
    module.ConnectDatabase(store.path);
    platform::db::Database& db = *module.DAODatabase1();
    platform::db::Transaction run(db);
    platform::db::Statement insert = db.Prepare(
        "INSERT INTO RZ_FPDKL_MX (FPID, RZBM, RZYF, RZSJ, TJCS, RZJG, FPDM, FPHM, FPRQ, FPGF, FPXF, FPJE, FPSL, FPSE, FPMW,"
        " LRSJ, QD_BZ, XF_QYMC, GF_QYMC, FPLX) VALUES (?, '0101', ?, ?, 1, ?, '4400191130', ?, '2019-07-15 00:00:00',"
        " '91440300MA5ABCDE1X', '91110108MA0000000K', 1234.56, 13, 160.49, ?, '2019-07-30 08:00:00', 'N', '销方有限公司',"
        " '购方有限公司', 'Z')");
    for (int i = 0; i < invoices; ++i) {
        char number[16], time[32];
        std::snprintf(number, sizeof number, "%08d", i);
        std::snprintf(time, sizeof time, "2019-%02d-%02d 10:00:00", Month(i), 1 + i % 28);
        insert.Reset();
        insert.Bind(1, "key" + std::string(number) + "00000");
        insert.Bind(2, Pending(i) ? platform::db::DbValue{}
                                  : platform::db::DbValue{std::int64_t{(2019 - 1900) * 16 + Month(i)}});
        insert.Bind(3, Pending(i) ? platform::db::DbValue{} : platform::db::DbValue{std::string(time)});
        insert.Bind(4, std::int64_t{Pending(i) ? 255 : 0});
        insert.Bind(5, std::string(number));
        insert.Bind(6, "cipher" + std::string(number) + std::string(70, '<'));
        insert.Step();
    }
    run.Commit();
    return stores.emplace(invoices, store).first->second;
}

// One query of the window to its first screen, checked.
void QueryToFirstScreen(Tdbm& module, QueryGridModel& model, int invoices, bool wholeYear) {
    query::QueryCriteria criteria;
    criteria.passed = criteria.pending = true;
    criteria.from = {2019, wholeYear ? 1 : 8, 1};
    criteria.to = {2019, wholeYear ? 12 : 8, 31};
    const query::OperatorScope scope{true, "0101"};
    query::LocalQuery statement = query::BuildLocalQuery(criteria, scope, false, {2019, 12, 31});
    module.fpQuery.SetSql(statement.sql);
    module.fpQuery.SetParams(statement.params);
    module.fpQuery.SetFetchOnDemand(true);
    module.fpQuery.Open();
    bench::Require(module.fpQuery.RecordCount() == Expected(invoices, wholeYear),
                   "the query found " + std::to_string(module.fpQuery.RecordCount()) + " invoices, not " +
                       std::to_string(Expected(invoices, wholeYear)));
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
        bench::Require(wholeYear ? Pending(i) : (!Pending(i) && Month(i) == 8),
                       "row " + std::to_string(row) + " shows invoice " + shown + ", which does not sort first");
    }
    bench::Require(model.rowCount() >= kScreenRows, "the first screen is not full");
    benchmark::DoNotOptimize(characters);
}

void Query(benchmark::State& state, bool wholeYear, bool cold) {
    const int invoices = static_cast<int>(state.range(0));
    const Store& store = Filled(invoices);
    auto module = std::make_unique<Tdbm>();
    module->SetDatabasePassword(kPassword);
    module->ConnectDatabase(store.path);
    auto model = std::make_unique<QueryGridModel>(module->fpQuery);
    if (!cold) QueryToFirstScreen(*module, *model, invoices, wholeYear);  // the pages the query reads are cached
    for (auto _ : state) {
        if (cold) {
            // A freshly opened file: the only connection closed and opened again, its cache empty.
            state.PauseTiming();
            model.reset();
            module->CloseDatabase();
            module->ConnectDatabase(store.path);
            model = std::make_unique<QueryGridModel>(module->fpQuery);
            state.ResumeTiming();
        }
        QueryToFirstScreen(*module, *model, invoices, wholeYear);
    }
    state.counters["rows"] = module->fpQuery.RecordCount();
}

void BM_LocalQueryWholeYearCold(benchmark::State& state) { Query(state, true, true); }
void BM_LocalQueryOneMonthCold(benchmark::State& state) { Query(state, false, true); }
void BM_LocalQueryWholeYearWarm(benchmark::State& state) { Query(state, true, false); }
void BM_LocalQueryOneMonthWarm(benchmark::State& state) { Query(state, false, false); }

}  // namespace

BENCHMARK(BM_LocalQueryWholeYearCold)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LocalQueryOneMonthCold)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LocalQueryWholeYearWarm)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalQueryOneMonthWarm)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
