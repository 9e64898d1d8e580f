// The recognition engine on one core: one clean and one degraded (noise, skew, print offset) ordinary
// invoice page read from print, fields and printed cipher; reported per page (goal: median at most
// 400 ms a page). Every value is checked against the page's truth: a wrong value taken as sure
// fails the run, and the fields read exactly and surely are counted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/text/TextCodec.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "velto/scan/run/ScanRun.h"

namespace {

namespace rec = platform::recognition;
namespace rr = platform::recognition::recognition_record;

void BM_RecognisePage(benchmark::State& state) {
    static testsupport::TempDir dir;
    invoicepages::InvoicePage page;
    page.antiCounterfeit = false;
    page.cipher = invoicepages::Make84Cipher(7);
    if (state.range(0) == 1) {
        page.look.noise = 25;
        page.look.skewDegrees = 1.2;
        page.look.printOffsetX = 25;
        page.look.printOffsetY = -20;
    }
    const std::string path = dir.Path() + (state.range(0) == 1 ? "/degraded.tif" : "/clean.tif");
    std::string error;
    if (!invoicepages::WriteInvoicePage(page, path, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rec::EngineOptions options;
    options.mapPath = [](const std::string& p) { return p; };
    options.cipherCheck = velto::EngineCipherCheck;
    static rec::DefaultRecognitionEngine* engine = new rec::DefaultRecognitionEngine(options);
    std::vector<std::uint8_t> record(rec::kRecognitionRecordSize, 0);
    for (auto _ : state) {
        std::fill(record.begin(), record.end(), 0);
        rec::PutText(record.data(), rr::kSourcePath, platform::text::Utf8ToGbk(path));
        rec::PutInt32(record.data(), rr::kFlags, static_cast<std::int32_t>(rec::SealWord(record.data())));
        if (engine->Recognise(record.data()) != rec::kRecognised) {
            state.SkipWithError(engine->LastError().c_str());
            return;
        }
    }
    const std::pair<rec::Field, std::string> truth[] = {
        {rr::kCipher, page.cipher}, {rr::kCode, page.code},       {rr::kNumber, page.number}, {rr::kDate, page.date},
        {rr::kBuyerId, page.buyerId}, {rr::kSellerId, page.sellerId}, {rr::kAmount, page.amount}, {rr::kTax, page.tax}};
    const unsigned doubt = engine->DoubtfulFields();
    int sure = 0;
    for (int i = 0; i < 8; ++i) {
        const bool right = platform::text::GbkToUtf8(rec::GetText(record.data(), truth[i].first)) == truth[i].second;
        if ((doubt >> i & 1u) != 0) continue;
        if (!right) {
            state.SkipWithError("a wrong value was taken as sure");
            return;
        }
        ++sure;
    }
    state.counters["exact_and_sure"] = sure;
    state.SetLabel(state.range(0) == 1 ? "degraded" : "clean");
}
BENCHMARK(BM_RecognisePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
