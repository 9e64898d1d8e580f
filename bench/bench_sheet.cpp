// The spreadsheet library on selection lists of 50,000 invoices: writing one through Quarn's wrapper
// (library loaded, rows read from the dataset, workbook written) and reading it back into staging
// lines. Each run is checked: the workbook written reads back, and the lines read are the list's
// rows, each invoice with its code, number and selection, in order; anything else stops the program.
// And the reading of selection lists of 50,000 and 150,000 rows in a freshly started program: the rows
// are walked as the workbook is unzipped, so the reader's memory stays flat as the rows grow (what
// grows is the staging lines it hands back, about 60 bytes a row).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/SheetWrappers.h"
#include "quarn/stats/SpreadsheetImport.h"
#include "bench/BenchCheck.h"
#include "bench/FreshProcess.h"
#include "platform/sheet/ExcelExport.h"

namespace {

constexpr int kRows = 50000;

struct Folder {
    Folder() {
        path = std::filesystem::temp_directory_path() / ("bench-sheet-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        quarn::SetProgramFolder(path.string());
        std::filesystem::copy_file(EXCEL_LIBRARY_PATH, path / quarn::kSheetLibraryName,
                                   std::filesystem::copy_options::overwrite_existing);
        db = platform::db::Database::Open((path / "b.mdb").string(), quarn::DatabasePassword(),
                                          platform::db::Database::OpenMode::Create);
        db->Execute("CREATE TABLE IF NOT EXISTS dzdz_fpxxb (ID INTEGER PRIMARY KEY, FPDM TEXT, FPHM TEXT, KPRQ TEXT,"
                    " XF_MC TEXT, XFSBH TEXT, JE REAL, SE REAL, QuarnBZ INTEGER)");
        db->Execute("BEGIN");
        for (int i = 0; i < kRows; ++i)
            db->Execute("INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, XF_MC, XFSBH, JE, SE, QuarnBZ) VALUES"
                        " ('044001900111', ?, '2019-07-05', '某某贸易有限公司', '91440300MA5F0XYZ1A', 1234.5, 160.49, ?)",
                        {std::to_string(10000000 + i), static_cast<std::int64_t>(i % 2 ? -1 : 0)});
        db->Execute("COMMIT");
    }
    ~Folder() {
        db.reset();
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
    std::shared_ptr<platform::db::Database> db;
};

Folder& Shared() {
    static Folder folder;
    return folder;
}

// The staging lines of the list as filled above: row i is invoice 10000000 + i of code 044001900111,
// selected (-1) when i is odd.
void CheckLines(const std::vector<std::string>& lines) {
    bench::Require(lines.size() == static_cast<std::size_t>(kRows),
                   std::to_string(lines.size()) + " lines read, not " + std::to_string(kRows));
    for (int i = 0; i < kRows; ++i) {
        const auto row = quarn::ParseStagingLine(lines[static_cast<std::size_t>(i)]);
        bench::Require(row.has_value(), "line " + std::to_string(i) + " is no staging line: " + lines[static_cast<std::size_t>(i)]);
        bench::Require(row->fpdm == "044001900111" && row->fphm == std::to_string(10000000 + i) &&
                           row->wanted == (i % 2 ? -1 : 0),
                       "line " + std::to_string(i) + " is not the list's row: " + lines[static_cast<std::size_t>(i)]);
    }
}

void BM_ExportSelectionList(benchmark::State& state) {
    Folder& folder = Shared();
    for (auto _ : state) {
        platform::db::DataSet rows("SELECT * FROM dzdz_fpxxb ORDER BY ID");
        rows.SetDatabase(folder.db);
        rows.Open();
        bench::Require(quarn::DCToXls((folder.path / "list.xlsx").string(), rows) == 0, "the export failed");
    }
    std::vector<std::string> lines;
    bench::Require(quarn::DRFromXls((folder.path / "list.xlsx").string(), lines) == kRows, "the workbook does not read back");
    CheckLines(lines);
}
BENCHMARK(BM_ExportSelectionList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportSelectionList(benchmark::State& state) {
    Folder& folder = Shared();
    platform::db::DataSet rows("SELECT * FROM dzdz_fpxxb ORDER BY ID");
    rows.SetDatabase(folder.db);
    rows.Open();
    bench::Require(quarn::DCToXls((folder.path / "in.xlsx").string(), rows) == 0, "the export failed");
    for (auto _ : state) {
        std::vector<std::string> lines;
        bench::Require(quarn::DRFromXls((folder.path / "in.xlsx").string(), lines) == kRows, "the import failed");
        state.PauseTiming();
        CheckLines(lines);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportSelectionList)->Unit(benchmark::kMillisecond)->Iterations(3);

// A selection list of `rows` invoices written by the program's own workbook writer: row i is invoice
// 10000000 + i of code 044001900111, "是" when i is odd.
std::string SelectionList(std::size_t rows) {
    const std::string path = (Shared().path / ("list-" + std::to_string(rows) + ".xlsx")).string();
    if (std::filesystem::exists(path)) return path;
    platform::sheet::TextSheet sheet;
    sheet.titles = {"是否勾选", "发票代码", "发票号码"};
    sheet.rowCount = rows;
    sheet.cell = [](std::size_t row, std::size_t column) -> std::string {
        if (column == 0) return row % 2 ? "是" : "否";
        return column == 1 ? "044001900111" : std::to_string(10000000 + row);
    };
    bench::Require(platform::sheet::ExportToExcel(path, sheet).status == platform::sheet::ExportStatus::Saved,
                   "the list was not written");
    return path;
}

void BM_ReadSelectionListFresh(benchmark::State& state) {
    const std::size_t rows = static_cast<std::size_t>(state.range(0));
    const std::string path = SelectionList(rows);
    long growth = 0;
    double cpu = 0;
    for (auto _ : state) {
        const bench::ChildFigures figures = bench::InFreshProcess([&] {
            const bench::Stopwatch watch;
            std::vector<std::string> lines;
            bench::Require(quarn::DRFromXls(path, lines) == static_cast<int>(rows), "the list was not read");
            const bench::Span span = bench::Span::Of(watch);
            bench::Require(lines.size() == rows && lines.back().find(std::to_string(10000000 + rows - 1)) != std::string::npos,
                           "the lines are not the list's rows");
            return span;
        });
        state.SetIterationTime(figures.seconds);
        growth = figures.growthKiB;
        cpu += figures.cpuSeconds;
    }
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["memory_growth_MiB"] = static_cast<double>(growth) / 1024.0;
}
BENCHMARK(BM_ReadSelectionListFresh)->Arg(50000)->Arg(150000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
