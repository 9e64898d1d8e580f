// The local query of the certification query window over 100,000 stored invoices: the statement is
// built from the criteria, the shared query dataset opened, and the grid model asked for the texts
// of its first screen of rows (the model hands the view its rows a screen at a time). Goal: under
// 200 ms to the first screen. The first query after the file is opened decrypts the table's pages
// into the connection's page cache (about a second for this table); the iterations measure the
// queries after it, as an operator's repeated queries run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "velto/core/Tdbm.h"
#include "velto/query/QueryGridModel.h"
#include "velto/query/rules/LocalQuery.h"

using namespace velto;

namespace {

constexpr int kInvoices = 100000;
constexpr int kScreenRows = 40;
const char kPassword[] = "bench-password";

// One database for every run: 100,000 special invoices over a year, a tenth of them pending.
Tdbm& Module() {
    static Tdbm module;
    static bool ready = false;
    if (ready) return module;
    std::string folder = std::filesystem::temp_directory_path() / ("bench_query_" + std::to_string(getpid())) / "";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    module.SetDatabasePassword(kPassword);
    module.CreateDatabaseFile(folder + kEnterpriseDatabaseName);
    module.OpenDatabaseFile(folder);
    platform::db::Database& db = *module.DAODatabase1();
    platform::db::Transaction run(db);
    platform::db::Statement insert = db.Prepare(
        "INSERT INTO RZ_FPDKL_MX (FPID, RZBM, RZYF, RZSJ, TJCS, RZJG, FPDM, FPHM, FPRQ, FPGF, FPXF, FPJE, FPSL, FPSE, FPMW,"
        " LRSJ, QD_BZ, XF_QYMC, GF_QYMC, FPLX) VALUES (?, '0101', ?, ?, 1, ?, '4400191130', ?, '2019-07-15 00:00:00',"
        " '91440300MA5ABCDE1X', '91110108MA0000000K', 1234.56, 13, 160.49, ?, '2019-07-30 08:00:00', 'N', '销方有限公司',"
        " '购方有限公司', 'Z')");
    for (int i = 0; i < kInvoices; ++i) {
        char number[16], time[32];
        std::snprintf(number, sizeof number, "%08d", i);
        const int month = 1 + i % 12;
        std::snprintf(time, sizeof time, "2019-%02d-%02d 10:00:00", month, 1 + i % 28);
        const bool pending = i % 10 == 0;
        insert.Reset();
        insert.Bind(1, "key" + std::string(number) + "00000");
        insert.Bind(2, pending ? platform::db::DbValue{} : platform::db::DbValue{std::int64_t{(2019 - 1900) * 16 + month}});
        insert.Bind(3, pending ? platform::db::DbValue{} : platform::db::DbValue{std::string(time)});
        insert.Bind(4, std::int64_t{pending ? 255 : 0});
        insert.Bind(5, std::string(number));
        insert.Bind(6, "cipher" + std::string(number) + std::string(70, '<'));
        insert.Step();
    }
    run.Commit();
    ready = true;
    return module;
}

void Query(benchmark::State& state, bool wholeYear) {
    Tdbm& module = Module();
    QueryGridModel model(module.fpQuery);
    query::QueryCriteria criteria;
    criteria.passed = criteria.pending = true;
    criteria.from = {2019, wholeYear ? 1 : 8, 1};
    criteria.to = {2019, wholeYear ? 12 : 8, wholeYear ? 31 : 31};
    const query::OperatorScope scope{true, "0101"};
    auto run = [&] {
        query::LocalQuery statement = query::BuildLocalQuery(criteria, scope, false, {2019, 12, 31});
        module.fpQuery.SetSql(statement.sql);
        module.fpQuery.SetParams(statement.params);
        module.fpQuery.SetFetchOnDemand(true);
        module.fpQuery.Open();
        int characters = 0;
        for (int row = 0; row < std::min(kScreenRows, model.rowCount()); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                characters += model.data(model.index(row, column)).toString().size();
        benchmark::DoNotOptimize(characters);
    };
    run();  // the first query fills the page cache
    for (auto _ : state) {
        run();
        state.counters["rows"] = module.fpQuery.RecordCount();
    }
}

void BM_LocalQueryWholeYear(benchmark::State& state) { Query(state, true); }
void BM_LocalQueryOneMonth(benchmark::State& state) { Query(state, false); }

}  // namespace

BENCHMARK(BM_LocalQueryWholeYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalQueryOneMonth)->Unit(benchmark::kMillisecond);
