// The recognition engine on one core (run it under `taskset -c N`): ordinary invoice pages read from
// print, fields and printed cipher, clean and as scanners spoil them (noise, skew and print offset;
// flecks; a 1-bit scan that dropped the light form; a photocopy; a sheet fed upside down), and
// anti-counterfeit pages, whose cipher is the area of their four Han Xin codes, clean and degraded.
// Goals: at most 400 ms of processor time for a clean page of either kind, at most 1.5 s for a
// degraded anti-counterfeit page. The times are the process's processor time (the codes of an
// anti-counterfeit page may be searched on several threads) beside the wall time. Hostile pages must
// be answered within a page's budget (5 s): dense Latin and Chinese text over a 600-dpi sheet, and a
// page far larger than a scanner makes. Every field read is judged against the page's truth as the
// recognition score judges it: a sheet not read or a wrong value taken as sure stops the run, and the
// fields read exactly and surely and those left doubtful are counted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/image/PageImageWriter.h"
#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/recognition/FormPlacement.h"
#include "platform/text/TextCodec.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "tests/support/pages/PageDamage.h"
#include "tests/support/pages/PageScore.h"
#include "velto/scan/run/ScanRun.h"

namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;
using platform::image::GreyImage;

struct PageKind {
    const char* name;
    bool antiCounterfeit;
    std::function<void(invoicepages::Degradation&)> look;
    std::function<void(GreyImage&)> damage;
};

const std::vector<PageKind>& Kinds() {
    const auto degraded = [](invoicepages::Degradation& d) {
        d.noise = 25, d.skewDegrees = 1.2, d.printOffsetX = 25, d.printOffsetY = -20;
    };
    static const std::vector<PageKind> kinds{
        {"clean", false, {}, {}},
        {"degraded", false, degraded, {}},
        {"flecks 1%", false, [](invoicepages::Degradation& d) { d.flecks = 0.01; }, {}},
        {"1-bit at 128, light form", false, [](invoicepages::Degradation& d) { d.formInk = 165; },
         [](GreyImage& p) { invoicepages::Threshold(p, 128); }},
        {"photocopy", false, [](invoicepages::Degradation& d) { d.formInk = 165; },
         [](GreyImage& p) { invoicepages::Photocopy(p, 3); }},
        {"upside down", false, {}, invoicepages::UpsideDown},
        {"anti-counterfeit clean", true, {}, {}},
        {"anti-counterfeit degraded", true, degraded, {}},
    };
    return kinds;
}

rec::DefaultRecognitionEngine& Engine() {
    static rec::DefaultRecognitionEngine* engine = [] {
        rec::EngineOptions options;
        options.mapPath = [](const std::string& p) { return p; };
        options.cipherCheck = velto::EngineCipherCheck;
        return new rec::DefaultRecognitionEngine(options);
    }();
    return *engine;
}

// The page of a kind as drawn (its truth).
invoicepages::InvoicePage PageOf(const PageKind& kind) {
    invoicepages::InvoicePage page;
    page.antiCounterfeit = kind.antiCounterfeit;
    if (kind.antiCounterfeit) page.cipherArea = invoicepages::MakeCipherArea(7);
    else page.cipher = invoicepages::Make84Cipher(7);
    if (kind.look) kind.look(page.look);
    return page;
}

// The page of a kind, drawn once and spoiled as the kind says.
std::string PageFile(int index) {
    static testsupport::TempDir dir;
    const PageKind& kind = Kinds()[static_cast<std::size_t>(index)];
    const std::string path = dir.Path() + "/page" + std::to_string(index) + ".tif";
    const invoicepages::InvoicePage page = PageOf(kind);
    std::string error;
    bench::Require(invoicepages::WriteInvoicePage(page, path, error), error);
    if (kind.damage) bench::Require(invoicepages::DamagePageFile(path, kind.damage, error), error);
    return path;
}

int Recognise(const std::string& path, std::vector<std::uint8_t>& record) {
    std::fill(record.begin(), record.end(), 0);
    rec::PutText(record.data(), rr::kSourcePath, platform::text::Utf8ToGbk(path));
    rec::PutInt32(record.data(), rr::kFlags, static_cast<std::int32_t>(rec::SealWord(record.data())));
    return Engine().Recognise(record.data());
}

void BM_RecognisePage(benchmark::State& state) {
    const PageKind& kind = Kinds()[static_cast<std::size_t>(state.range(0))];
    const std::string path = PageFile(static_cast<int>(state.range(0)));
    const invoicepages::PageTruth truth = invoicepages::TruthOf(PageOf(kind), kind.name);
    // Read once untimed: the engine's start (its text models) is no page's work.
    invoicepages::PageScore score = invoicepages::ScorePage(Engine(), path, truth);
    for (auto _ : state) {
        score = invoicepages::ScorePage(Engine(), path, truth);
        bench::Require(score.Count(invoicepages::Verdict::kFailure) == 0, kind.name + (": not read: " + score.error));
        bench::Require(score.Count(invoicepages::Verdict::kWrongSure) == 0, kind.name + std::string(": a wrong value was taken as sure"));
    }
    state.counters["exact_and_sure"] = score.Count(invoicepages::Verdict::kExactSure);
    state.counters["doubtful"] = score.Count(invoicepages::Verdict::kDoubtful);
    state.SetLabel(kind.name);
}
BENCHMARK(BM_RecognisePage)
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The page stage alone (cleaning, turning upright, placing the form) on the same pages.
void BM_PlacePage(benchmark::State& state) {
    const PageKind& kind = Kinds()[static_cast<std::size_t>(state.range(0))];
    const std::string path = PageFile(static_cast<int>(state.range(0)));
    GreyImage image, upright;
    std::string error;
    bench::Require(platform::image::LoadGreyImage(path, image, error), error);
    for (auto _ : state) bench::Require(rec::FindForm(image, upright).found, kind.name);
    state.SetLabel(kind.name);
}
BENCHMARK(BM_PlacePage)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Hostile pages: answered (read, given up or refused) within the budget, whatever they hold.
void BM_HostilePage(benchmark::State& state) {
    static testsupport::TempDir dir;
    std::string error;
    std::string path;
    if (state.range(0) == 0) {
        // The sheet at 600 dpi with its form, and dense Latin and Chinese text over all of it.
        invoicepages::InvoicePage page;
        page.antiCounterfeit = false;
        page.cipher = invoicepages::Make84Cipher(9);
        page.look.dpi = 600;
        path = dir.Path() + "/dense.tif";
        bench::Require(invoicepages::WriteInvoicePage(page, path, error), error);
        bench::Require(invoicepages::DamagePageFile(path, [](GreyImage& p) { invoicepages::DenseText(p, 160, 2); }, error), error);
    } else {
        // 9921 x 6400 pixels: the sheet at over 1000 dpi.
        GreyImage huge;
        huge.width = 9921, huge.height = 6400;
        huge.pixels.assign(static_cast<std::size_t>(huge.width) * huge.height, 255);
        path = dir.Path() + "/huge.bmp";
        bench::Require(platform::image::WriteBitBmp(path, platform::image::ToBitImage(huge), error), error);
    }
    std::vector<std::uint8_t> record(rec::kRecognitionRecordSize, 0);
    int result = 0;
    for (auto _ : state) result = Recognise(path, record);
    state.SetLabel((state.range(0) == 0 ? "dense text at 600 dpi, result " : "9921 x 6400, result ") + std::to_string(result));
}
BENCHMARK(BM_HostilePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
