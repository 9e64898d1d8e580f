// What the clerk waits for when the database is copied out and back in:
// - the exit backup of an enterprise of 10,000, 100,000 and 300,000 invoices (goods payload filled):
//   snapshot, check and archive, goal within 5 s at 300,000; checked by reading the archive back
//   and counting the invoices of the database it holds. Without a watch (the full check at exit, as
//   a backup without the check after login makes it), with the watch's verdict standing for the
//   file (no check at exit), after commits since the watch's check (the quick check at exit), and
//   while the watch's first check is under way (stopped by the exit, which makes the quick check);
// - each step of it alone: the archive written, the quick check (on a reader, and on the scanning
//   connection the exit uses), the full check, and the watch's
//   work after login (the file copied under the read lock, the copy checked), which the clerk does
//   not wait for;
// - the restore of the two backup archives (half a year each) of 20,000 invoices into the enterprise
//   they were taken from (deleted after the backup), goal within 10 s; checked by the number stored
//   and counted.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>

#include "bench/BenchCheck.h"
#include "bench/InvoiceStores.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipFile.h"
#include "velto/core/ExitBackup.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/rules/DeclarationBackup.h"

using namespace velto;
namespace fs = std::filesystem;

namespace {

void BM_ExitBackup(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    Tdbm module;
    module.SetDatabasePassword(bench::kStorePassword);
    module.ConnectDatabase(store.path);
    const std::string archive = store.folder + "BKUP/NBAKRUN.ZIP";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(store.folder + "BKUP");
        state.ResumeTiming();
        // The file was changed today (it was just filled): the archive of the running day.
        BackupDatabaseOnExit({module.DAODatabase1()->Handle(), module.DatabasePassword()}, store.folder);
    }
    // The archive holds the whole database.
    const std::string copy = store.folder + "restored.mdb";
    bench::Require(platform::zip::UnzipOneFile(archive, copy, 4ULL << 30) == platform::zip::ZipResult::Ok,
                   "the archive does not unpack");
    {
        auto restored = platform::db::Database::OpenReader(copy, bench::kStorePassword);
        bench::Require(platform::db::DbValueInteger(restored->QueryValue("SELECT count(*) FROM RZ_FPDKL_MX")) == invoices,
                       "the archive's database does not hold every invoice");
    }
    state.counters["database_MB"] = static_cast<double>(fs::file_size(store.path)) / 1e6;
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive)) / 1e6;
    fs::remove(copy);
}

// The exit backup after the watch's check of the unchanged file: the archive only.
void BM_ExitBackupWatched(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    Tdbm module;
    module.SetDatabasePassword(bench::kStorePassword);
    module.ConnectDatabase(store.path);
    IntegrityWatch& watch = StartIntegrityWatch(store.path, bench::kStorePassword);
    watch.WaitUntilChecked();
    bench::Require(watch.Now() == IntegrityWatch::Verdict::Sound, "the watch found the file unsound");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(store.folder + "BKUP");
        state.ResumeTiming();
        BackupDatabaseOnExit({module.DAODatabase1()->Handle(), module.DatabasePassword()}, store.folder);
    }
    StopIntegrityWatch();
    bench::Require(fs::file_size(store.folder + "BKUP/NBAKRUN.ZIP") > fs::file_size(store.path), "no archive was written");
}

// The exit backup after commits since the watch's check: the quick check beside the archive (the
// clerk leaves before the watch has checked the new state).
void BM_ExitBackupChanged(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    Tdbm module;
    module.SetDatabasePassword(bench::kStorePassword);
    module.ConnectDatabase(store.path);
    IntegrityWatch& watch = StartIntegrityWatch(store.path, bench::kStorePassword, std::chrono::hours(1));
    watch.WaitUntilChecked();
    int change = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(store.folder + "BKUP");
        module.DAODatabase1()->Execute("UPDATE RZ_FPDKL_MX SET TJCS = TJCS + 1 WHERE _rowid_ = ?", {std::int64_t{++change}});
        bench::Require(watch.Now() == IntegrityWatch::Verdict::NotCovered, "the watch's check covers the changed file");
        state.ResumeTiming();
        BackupDatabaseOnExit({module.DAODatabase1()->Handle(), module.DatabasePassword()}, store.folder);
    }
    StopIntegrityWatch();
    bench::Require(fs::file_size(store.folder + "BKUP/NBAKRUN.ZIP") > fs::file_size(store.path), "no archive was written");
    module.DAODatabase1()->Execute("UPDATE RZ_FPDKL_MX SET TJCS = TJCS - 1 WHERE _rowid_ <= ?", {std::int64_t{change}});
}

// The exit soon after login, while the watch's first check (the full one, at its low priority) is
// under way: the exit stops it and makes the quick check beside the archive.
void BM_ExitBackupDuringWatch(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    Tdbm module;
    module.SetDatabasePassword(bench::kStorePassword);
    module.ConnectDatabase(store.path);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(store.folder + "BKUP");
        StartIntegrityWatch(store.path, bench::kStorePassword, std::chrono::hours(1));
        // Its copy is taken by then (a second or two at 300,000 invoices on a busy machine); its check
        // runs for minutes.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.ResumeTiming();
        BackupDatabaseOnExit({module.DAODatabase1()->Handle(), module.DatabasePassword()}, store.folder);
        // The program's end: the watch goes with it.
        StopIntegrityWatch();
    }
    bench::Require(fs::file_size(store.folder + "BKUP/NBAKRUN.ZIP") > fs::file_size(store.path), "no archive was written");
}

enum Step { kArchive, kQuickCheck, kFullCheck, kWatch, kScannedQuickCheck };

// One step of the backup alone, on one database file.
void BM_BackupStep(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    const auto step = static_cast<Step>(state.range(1));
    const bench::Store& store = bench::FilledStore(invoices);
    const std::string archive = store.folder + "step.zip";
    for (auto _ : state) {
        switch (step) {
        case kArchive: {
            platform::zip::ZipOptions options;
            options.stored = true;
            bench::Require(platform::zip::ZipOneFile(store.path, archive, options) == platform::zip::ZipResult::Ok, "no archive");
            break;
        }
        case kQuickCheck:
        case kFullCheck: {
            auto reader = platform::db::Database::OpenReader(store.path, bench::kStorePassword);
            if (step == kFullCheck) reader->Execute("PRAGMA cache_size = -262144");
            bench::Require(reader->IntegrityProblems(step == kQuickCheck).empty(), "the check found problems");
            break;
        }
        case kScannedQuickCheck: {
            // As the exit makes it: pages copied from the file's map, a small cache.
            auto scanner = platform::db::Database::OpenScanner(store.path, bench::kStorePassword);
            bench::Require(scanner->IntegrityProblems(true).empty(), "the check found problems");
            break;
        }
        case kWatch: {
            IntegrityWatch watch(store.path, bench::kStorePassword);
            watch.WaitUntilChecked();
            bench::Require(watch.Now() == IntegrityWatch::Verdict::Sound, "the watch found the file unsound");
            break;
        }
        }
    }
    fs::remove(archive);
    state.SetLabel(step == kArchive            ? "archive"
                   : step == kQuickCheck        ? "quick check"
                   : step == kScannedQuickCheck ? "quick check, scanning connection"
                   : step == kFullCheck         ? "full check"
                                                : "watch (off path)");
}

void BM_Restore(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    const bench::Store& store = bench::FilledStore(invoices);
    const std::string folder = store.folder + "restore/";
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(store.path, folder + kEnterpriseDatabaseName);
        Tdbm module;
        module.SetDatabasePassword(bench::kStorePassword);
        module.ConnectDatabase(folder + kEnterpriseDatabaseName);
        SysParams sys;
        sys.AppFolder = folder;
        sys.NSRSBH = "91440300MA5ABCDE1X";
        std::string said;
        results::BackupEnvironment env{module, sys, [&said](const std::string& text, const std::string&, MessageIcon) { said = text; },
                                       {}, platform::db::DbDateTime{2026, 12, 14}};
        // Backed up in two archives, the first and the second half of the year (the pending invoices,
        // entered in July, with the second), as a clerk backs up a range of months.
        std::vector<results::BackupRow> rows;
        const int ranges[][4] = {{2019, 1, 2019, 6}, {2019, 7, 2019, 12}};
        int archives = 0;
        for (const auto& r : ranges) {
            results::BackupRange range;
            const std::string archive = folder + "BKUP/BAK" + std::to_string(++archives) + ".zip";
            const bool written = results::RunBackup(results::BuildBackupQuery(r[0], r[1], r[2], r[3], range), range, archive, true, env);
            bench::Require(written, "the backup was not written: " + said);
            std::vector<results::BackupRow> part;
            bench::Require(results::LoadBackupArchive(archive, env, part) > 0, "an archive holds no row");
            rows.insert(rows.end(), part.begin(), part.end());
        }
        bench::Require(static_cast<int>(rows.size()) == invoices, "the archives do not hold every row");
        bench::Require(platform::db::DbValueInteger(module.DAODatabase1()->QueryValue("SELECT count(*) FROM RZ_FPDKL_MX")) == 0,
                       "the backed-up rows were not deleted");
        state.ResumeTiming();

        stored = results::RestoreRows(rows, env, [] {});

        state.PauseTiming();
        bench::Require(stored == invoices, "the restore stored " + std::to_string(stored) + " rows");
        bench::Require(platform::db::DbValueInteger(module.DAODatabase1()->QueryValue("SELECT count(*) FROM RZ_FPDKL_MX")) == invoices,
                       "the table does not hold every restored row");
        state.ResumeTiming();
    }
    state.counters["rows"] = stored;
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ExitBackup)->Arg(10000)->Arg(100000)->Arg(300000)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitBackupWatched)->Arg(10000)->Arg(100000)->Arg(300000)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitBackupChanged)->Arg(10000)->Arg(100000)->Arg(300000)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExitBackupDuringWatch)->Arg(10000)->Arg(100000)->Arg(300000)->Iterations(2)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupStep)
    ->ArgsProduct({{300000}, {kArchive, kQuickCheck, kFullCheck, kWatch, kScannedQuickCheck}})
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Arg(20000)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
