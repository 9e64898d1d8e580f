// page-score [--kinds all|K,K...] [--pages N] [--first-seed S] [--jobs J] [--keep DIR] [--today YYYY-MM-DD]
//            [--no-codes] [--wrong]
// page-score --folder DIR [--jobs J] [--wrong]
// page-score --list
// Scores the recognition engine: draws N seeded pages of each kind (or takes every page image of a
// folder that has a ".truth" file beside it, drawn by any drawer), reads each with the real engine
// (one engine per job) and prints per kind and per field how many fields were exact and sure,
// doubtful, wrong and sure, or on a sheet that failed, and how many pages had every field exact and
// sure; --wrong lists each wrong-and-sure field. Exits 0 when scored, 2 on bad arguments or pages
// that cannot be drawn or read.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "tests/support/pages/PageKinds.h"
#include "tests/support/pages/PageScore.h"
#include "velto/records/CipherText.h"

// Font set-up of Qt keeps what it loaded until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6Gui\n"; }
// LeakSanitizer calls this hook by its C name; with the option off it doesn't print the list of
// matched suppressions when the process ends.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

namespace fs = std::filesystem;
using invoicepages::PageTruth;

// One page to read together with the fields expected on it, so a reader can score it without going
// back to the drawer.
struct Job {
    std::string image;
    PageTruth truth;
};

// Pages handed from the drawer to the readers.
class Queue {
public:
    // There is no upper bound, so the drawer never waits for the readers. One job can serve just
    // one reader, hence a single wake-up.
    void Push(Job job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ready_.notify_one();
    }
    // Says that no more jobs will come. Every waiting reader has to wake here, since each must see
    // the end for itself.
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }
    // Blocks until there is a job or the queue is closed. Jobs still queued at closing are handed
    // out first; nullopt comes only when the queue is both closed and empty, and ends a reader's
    // loop.
    std::optional<Job> Pop() {
        std::unique_lock lock(mutex_);
        // The condition is tested under the lock and again after each wake-up, so a spurious
        // wake-up or a job already taken by another reader just means more waiting.
        ready_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
        if (jobs_.empty()) return std::nullopt;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        return job;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool closed_ = false;
};

// Returns the exit status for bad arguments, so that main can print the usage and leave in one
// statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: page-score [--kinds all|K,K...] [--pages N] [--first-seed S] [--jobs J] [--keep DIR] "
                 "[--today YYYY-MM-DD] [--no-codes] [--wrong] [--doubtful]\n"
                 "       page-score --folder DIR [--jobs J] [--wrong] [--doubtful]\n"
                 "       page-score --list\n");
    return 2;
}

// Empty parts are dropped: "a,,b" gives a and b, and "," gives an empty list, which main then
// treats as all kinds.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Goes by the extension alone, in either case, so "A0001.TIF" counts. The unsigned char parameter
// matters because tolower is undefined for negative char values.
bool IsPageImage(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".tif" || ext == ".tiff" || ext == ".png" || ext == ".bmp" || ext == ".pgm";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> kinds;
    int pages = 50, jobs = 1;
    unsigned firstSeed = 1;
    std::string keep, folder;
    bool wrongLines = false, doubtfulLines = false;
    invoicepages::KindOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches no branch and so ends in the usage
        // message.
        const bool more = i + 1 < argc;
        if (a == "--list") {
            for (const auto& k : invoicepages::PageKinds()) std::printf("%-12s %s\n", k.name, k.what);
            return 0;
        } else if (a == "--kinds" && more) {
            const std::string list = argv[++i];
            if (list != "all") kinds = Split(list);
        } else if (a == "--pages" && more) {
            pages = std::atoi(argv[++i]);
        } else if (a == "--first-seed" && more) {
            firstSeed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--jobs" && more) {
            jobs = std::atoi(argv[++i]);
        } else if (a == "--keep" && more) {
            keep = argv[++i];
        } else if (a == "--folder" && more) {
            folder = argv[++i];
        } else if (a == "--today" && more) {
            int y = 0;
            unsigned m = 0, d = 0;
            // All three numbers must be present; ok() then rejects dates that are not in the
            // calendar, such as 2023-02-30.
            if (std::sscanf(argv[++i], "%d-%u-%u", &y, &m, &d) != 3) return Usage();
            options.today = std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
            if (!options.today.ok()) return Usage();
        } else if (a == "--no-codes") {
            options.codes = false;
        } else if (a == "--wrong") {
            wrongLines = true;
        } else if (a == "--doubtful") {
            doubtfulLines = true;
        } else {
            return Usage();
        }
    }
    // atoi gives 0 for text that is not a number, so "--pages abc" is turned away here too.
    if (pages < 1 || pages > 9999 || jobs < 1 || jobs > 16) return Usage();
    // An empty list stands for every kind, whether --kinds was left out or given as "all".
    if (kinds.empty())
        for (const auto& k : invoicepages::PageKinds()) kinds.push_back(k.name);
    for (const std::string& k : kinds)
        if (!invoicepages::IsPageKind(k)) {
            std::fprintf(stderr, "page-score: no kind %s (page-score --list)\n", k.c_str());
            return 2;
        }

    // The queue, the mutex, the results and the counter are captured by reference in the reader
    // threads, so they have to outlive the joins below.
    Queue queue;
    std::mutex resultsMutex;
    std::vector<std::pair<invoicepages::PageScore, PageTruth>> results;
    std::atomic<int> done{0};
    std::vector<std::thread> readers;
    // The readers start before any page is queued, so reading overlaps with drawing. Each thread
    // builds its own engine and shares none of its state with the others.
    for (int j = 0; j < jobs; ++j)
        readers.emplace_back([&] {
            platform::recognition::EngineOptions engineOptions;
            engineOptions.mapPath = [](const std::string& p) { return p; };
            // Only a result of exactly 1 counts as a passed check; any other value is passed to
            // the engine as false.
            engineOptions.cipherCheck = [](const std::string& c) { return velto::scan::CheckCipherText(c) == 1; };
            platform::recognition::DefaultRecognitionEngine engine(engineOptions);
            while (auto job = queue.Pop()) {
                // Scoring runs outside the lock so that the readers work in parallel; only storing
                // the result and reporting progress are serialised. The truth is moved out
                // afterwards, once scoring no longer needs it.
                auto score = invoicepages::ScorePage(engine, job->image, job->truth);
                std::lock_guard lock(resultsMutex);
                results.emplace_back(std::move(score), std::move(job->truth));
                if (++done % 50 == 0) std::fprintf(stderr, "page-score: %d pages read\n", done.load());
            }
        });

    int status = 0;
    std::string scratch;
    if (!folder.empty()) {
        std::vector<fs::path> images;
        std::error_code ec;
        // If the folder cannot be opened, the iterator equals the end and the loop does nothing;
        // the error code is reported after it.
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file() && IsPageImage(entry.path())) images.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "page-score: cannot list %s: %s\n", folder.c_str(), ec.message().c_str());
            status = 2;
        }
        // Directory order is unspecified; sorting queues the pages, and prints the messages about
        // them, in path order.
        std::sort(images.begin(), images.end());
        for (const fs::path& image : images) {
            const std::string truthPath = invoicepages::TruthPathOf(image.string());
            std::ifstream in(truthPath, std::ios::binary);
            // A missing truth file only leaves the image out, while one that cannot be parsed also
            // sets the exit status to 2. The remaining images are scored in both cases.
            if (!in) {
                std::fprintf(stderr, "page-score: %s has no truth file, left out\n", image.string().c_str());
                continue;
            }
            std::stringstream text;
            text << in.rdbuf();
            PageTruth truth;
            std::string error;
            if (!invoicepages::ParseTruth(text.str(), truth, error)) {
                std::fprintf(stderr, "page-score: %s: %s\n", truthPath.c_str(), error.c_str());
                status = 2;
                continue;
            }
            queue.Push({image.string(), std::move(truth)});
        }
    } else {
        std::string dir = keep;
        if (dir.empty()) {
            char name[] = "/tmp/page-score-XXXXXX";
            if (mkdtemp(name) == nullptr) {
                std::fprintf(stderr, "page-score: cannot make a scratch folder\n");
                return 2;
            }
            // mkdtemp has replaced the X's in name with the real folder name. scratch is set only
            // here, so a folder given with --keep is never removed at the end.
            dir = scratch = name;
        }
        fs::create_directories(dir);
        for (const std::string& kind : kinds) {
            // The status test also stops the remaining kinds after a failed page; pages queued
            // before it are still read and scored.
            for (int n = 0; n < pages && status == 0; ++n) {
                // Each kind uses the same run of seeds: --first-seed 7 with --pages 3 draws 7, 8
                // and 9, and the file names end in -0007.tif to -0009.tif.
                const unsigned seed = firstSeed + static_cast<unsigned>(n);
                char name[64];
                std::snprintf(name, sizeof name, "/%s-%04u.tif", kind.c_str(), seed);
                const auto page = invoicepages::MakeKindPage(kind, seed, options);
                std::string error;
                if (!invoicepages::WriteKindPage(page, kind, dir + name, error)) {
                    std::fprintf(stderr, "page-score: %s: %s\n", name + 1, error.c_str());
                    status = 2;
                    break;
                }
                queue.Push({dir + name, invoicepages::TruthOf(page, kind)});
            }
        }
    }
    // Closing must come before the joins, or the readers would wait in Pop for ever. The scratch
    // folder goes only after them, because queued pages are read from it until then.
    queue.Close();
    for (auto& r : readers) r.join();
    if (!scratch.empty()) fs::remove_all(scratch);

    // Results arrive in whatever order the threads finish. Sorting by the position of the kind in
    // the list, then by page name, makes the output the same for any number of jobs.
    std::sort(results.begin(), results.end(), [&](const auto& a, const auto& b) {
        const auto rank = [&](const std::string& k) { return std::find(kinds.begin(), kinds.end(), k) - kinds.begin(); };
        return std::make_pair(rank(a.first.kind), a.first.name) < std::make_pair(rank(b.first.kind), b.first.name);
    });
    invoicepages::ScoreTable table;
    for (const auto& [score, truth] : results) table.Add(score, truth);
    // A folder run passes no kinds, as --kinds has no say in which pages the folder holds.
    std::cout << table.Format(folder.empty() ? kinds : std::vector<std::string>{});
    if (wrongLines) std::cout << '\n' << table.WrongSureLines();
    if (doubtfulLines) std::cout << '\n' << table.DoubtfulLines();
    // Pages whose reading failed are listed with their error only under --wrong, and they leave
    // the exit status as it is.
    for (const auto& [score, truth] : results)
        if (!score.error.empty() && wrongLines) std::cout << "failed: " << score.kind << ' ' << score.name << ": " << score.error << '\n';
    return status;
}
