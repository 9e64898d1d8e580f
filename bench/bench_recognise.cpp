// The recognition engine on one core: ordinary invoice pages read from print, fields and printed
// cipher, clean and as scanners spoil them (noise, skew and print offset; specks; a 1-bit scan that
// dropped the light form; a photocopy; a sheet fed upside down), reported per page (goal: median at
// most 400 ms for a clean page); and hostile pages, which must be answered within a page's budget
// (5 s): dense Latin and Chinese text over a 600-dpi sheet, and a page far larger than a scanner makes.
// Every value read is checked against the page's truth: a wrong value taken as sure fails the run,
// and the fields read exactly and surely are counted.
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
#include "velto/scan/run/ScanRun.h"

namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;
using platform::image::GreyImage;

struct PageKind {
    const char* name;
    std::function<void(invoicepages::Degradation&)> look;
    std::function<void(GreyImage&)> damage;
};

const std::vector<PageKind>& Kinds() {
    static const std::vector<PageKind> kinds{
        {"clean", {}, {}},
        {"degraded",
         [](invoicepages::Degradation& d) {
             d.noise = 25, d.skewDegrees = 1.2, d.printOffsetX = 25, d.printOffsetY = -20;
         },
         {}},
        {"specks 1%", [](invoicepages::Degradation& d) { d.specks = 0.01; }, {}},
        {"1-bit at 128, light form", [](invoicepages::Degradation& d) { d.formInk = 165; },
         [](GreyImage& p) { invoicepages::Threshold(p, 128); }},
        {"photocopy", [](invoicepages::Degradation& d) { d.formInk = 165; }, [](GreyImage& p) { invoicepages::Photocopy(p, 3); }},
        {"upside down", {}, invoicepages::UpsideDown},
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
    page.antiCounterfeit = false;
    page.cipher = invoicepages::Make84Cipher(7);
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
    std::vector<std::uint8_t> record(rec::kRecognitionRecordSize, 0);
    for (auto _ : state) bench::Require(Recognise(path, record) == rec::kRecognised, kind.name + (": " + Engine().LastError()));
    const invoicepages::InvoicePage page = PageOf(kind);
    const std::pair<rec::Field, std::string> truth[] = {
        {rr::kCipher, page.cipher},   {rr::kCode, page.code},         {rr::kNumber, page.number}, {rr::kDate, page.date},
        {rr::kBuyerId, page.buyerId}, {rr::kSellerId, page.sellerId}, {rr::kAmount, page.amount}, {rr::kTax, page.tax}};
    const unsigned doubt = Engine().DoubtfulFields();
    int sure = 0;
    for (int i = 0; i < 8; ++i) {
        if ((doubt >> i & 1u) != 0) continue;
        const bool right = platform::text::GbkToUtf8(rec::GetText(record.data(), truth[i].first)) == truth[i].second;
        bench::Require(right, kind.name + std::string(": a wrong value was taken as sure"));
        ++sure;
    }
    state.counters["exact_and_sure"] = sure;
    state.SetLabel(kind.name);
}
BENCHMARK(BM_RecognisePage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_PlacePage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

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
