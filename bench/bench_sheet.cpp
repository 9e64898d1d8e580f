// The spreadsheet library on selection lists of 50,000 invoices: writing one through Quarn's wrapper
// (library loaded, rows read from the dataset, workbook written) and reading it back into staging
// lines. Each run is checked: the workbook written reads back, and the lines read are the list's
// rows, each invoice with its code, number and selection, in order; anything else stops the program.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/app/SheetWrappers.h"
#include "quarn/stats/SpreadsheetImport.h"
#include "bench/BenchCheck.h"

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

}  // namespace
