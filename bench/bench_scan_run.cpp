// A real-time scan run from image files with the program's recognition engine and its cipher check:
// invoice pages read from print, their cipher areas decoded, stored in an enterprise database and
// certified by the loopback certification service without the operator where every field was read
// surely. Two page sets: clean pages, anti-counterfeit (four Han Xin codes) and ordinary (printed
// cipher) in turn; and degraded anti-counterfeit pages (noise, skew, print offset, 200 dpi, blur).
// Each on one engine (the sheets read one after the other) and with the next pages read ahead on the
// CPUs the process may use. Reported in pages certified a minute (goals on four quiet cores: 300 for
// the clean set, 60 for the degraded one) beside pages stored a minute, the CPU time a page costs and
// the cores the run kept busy; every stored value is checked against the page it came from, and a
// wrong one stops the benchmark.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QDate>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "bench/BenchCheck.h"
#include "platform/db/DbValue.h"
#include "platform/recognition/DefaultRecognitionEngine.h"
#include "platform/ui/MessageBox.h"
#include "tests/peers/CertificationPeer.h"
#include "tests/support/TempDir.h"
#include "tests/support/pages/InvoicePageMaker.h"
#include "velto/core/CertificationWiring.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/scan/run/HeadlessScanRun.h"
#include "velto/service/CertificationSession.h"
#include "velto/service/RequestEncoding.h"

namespace {

// CPU seconds of the whole process (every thread) so far.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr char kTaxpayer[] = "91110108MA01DE7N8X";
enum PageSet { kCleanMixed = 0, kDegradedAntiCounterfeit = 1 };
constexpr int kPagesOf[] = {100, 40};

// What a stored row must hold: the page's number, cipher and amounts.
struct Truth {
    std::string cipher, amount, tax;
};

struct Pages {
    testsupport::TempDir dir;
    std::map<std::string, Truth> truth;  // by invoice number
    bool ok = true;
    explicit Pages(PageSet set) {
        const std::string date = QDate::currentDate().addMonths(-1).toString("yyMMdd").toStdString();
        for (int n = 1; n <= kPagesOf[set] && ok; ++n) {
            invoicepages::InvoicePage page;
            char name[32], number[16];
            std::snprintf(name, sizeof name, "/A%04d.tif", n);
            std::snprintf(number, sizeof number, "%08d", n);
            page.number = number;
            page.date = date;
            page.buyerId = kTaxpayer;
            // The tax at 13 % of the amount, as an invoice prints it (the engine checks one against the other).
            const int taxCents = (1000 + n) * 13;
            char tax[24];
            std::snprintf(tax, sizeof tax, "%d.%02d", taxCents / 100, taxCents % 100);
            page.amount = std::to_string(1000 + n) + ".00";
            page.tax = tax;
            page.antiCounterfeit = set == kDegradedAntiCounterfeit || n % 2 == 1;
            if (page.antiCounterfeit) page.cipherArea = invoicepages::MakeCipherArea(static_cast<unsigned>(n));
            else page.cipher = invoicepages::Make84Cipher(static_cast<unsigned>(n));
            page.look.seed = static_cast<unsigned>(n);
            if (set == kDegradedAntiCounterfeit) {
                switch (n % 5) {
                    case 0: page.look.noise = 30; break;
                    case 1: page.look.skewDegrees = 1.5; break;
                    case 2: page.look.printOffsetX = 30, page.look.printOffsetY = -25; break;
                    case 3: page.look.dpi = 200; break;
                    default: page.look.blur = 1; break;
                }
            }
            truth[number] = {page.antiCounterfeit ? invoicepages::CipherText108(page.cipherArea) : page.cipher, page.amount,
                             page.tax};
            std::string error;
            ok = invoicepages::WriteInvoicePage(page, dir.Path() + name, error);
        }
    }
};

Pages& PagesOf(PageSet set) {
    static Pages* made[2] = {};
    if (made[set] == nullptr) made[set] = new Pages(set);
    return *made[set];
}

// state.range(0): the page set; state.range(1): the reading threads (1: one engine, the sheets one
// after the other; 0: the CPUs the process may use).
void BM_FileScanRunCertified(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_scan_run";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    const auto set = static_cast<PageSet>(state.range(0));
    Pages& pages = PagesOf(set);
    bench::Require(pages.ok, "invoice pages could not be made (zint missing?)");
    const int threads = static_cast<int>(state.range(1));
    const int slotCount = threads == 0 ? velto::SheetReadAhead::DefaultSlots() : threads == 1 ? 1 : threads + 1;

    testpeers::CertificationPeer peer;
    bench::Require(peer.Start(), "the loopback certification service did not start");
    testpeers::PeerKey key;
    velto::ServiceKey serviceKey;
    velto::ServiceKeyFromHex(key.modulusHex, key.publicExponentHex, serviceKey);
    velto::SetServiceKey(serviceKey);
    velto::InstallCertificationHooks([](const std::string&, const std::string&, velto::MessageIcon) {});
    platform::ui::MessageBoxScript boxes;
    velto::SysParams& sys = velto::Sys();
    sys.NSRSBH = kTaxpayer;
    sys.RzServerUrl = peer.Url();
    sys.IntimeMode = 1;

    // The program's engine: the printed fields read, the cipher check applied.
    platform::recognition::EngineOptions options;
    options.mapPath = [](const std::string& p) { return p; };
    options.cipherCheck = velto::EngineCipherCheck;
    platform::recognition::DefaultRecognitionEngine engine(options);
    platform::recognition::SetRecognitionEngine(&engine);
    auto readers = [options] { return std::make_unique<platform::recognition::DefaultRecognitionEngine>(options); };

    int total = 0, certified = 0;
    double seconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::TempDir home;
        setenv("VELTO_HOME", home.Path().c_str(), 1);
        const std::string folder = home.Path() + "/QY/";
        std::filesystem::create_directories(folder);
        velto::Tdbm module;
        module.SetDatabasePassword("bench-password");
        module.CreateDatabaseFile(folder + velto::kEnterpriseDatabaseName);
        module.OpenDatabaseFile(folder);
        velto::dbm = &module;
        sys.AppFolder = folder;
        sys.FpImage = pages.dir.Path() + "/A0001.tif";
        velto::ScanRunParams params;
        params.kind = velto::kScanNew;
        params.source = velto::kFromFile;
        params.intime = true;
        params.certifyAfterScan = true;
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        const double cpuStarted = ProcessCpuSeconds();
        auto outcome = velto::RunHeadless(params, std::make_unique<velto::CertificationSession>(velto::CertificationSettingsNow()),
                                          [](const std::string&) {}, velto::kCorrectionCancelled,
                                          slotCount > 1 ? velto::RecognitionEngineFactory(readers) : velto::RecognitionEngineFactory(),
                                          slotCount);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpuSeconds += ProcessCpuSeconds() - cpuStarted;
        state.PauseTiming();
        bench::Require(!outcome.storeFailed && !outcome.certifyingOff, "the run stopped on a store or service failure");
        total += outcome.stored;
        // Every stored invoice holds what its page carries; the certified ones are counted.
        auto rows = module.DAODatabase1()->Prepare(
            "SELECT FPHM, FPMW, printf('%.2f', FPJE), printf('%.2f', FPSE), RZJG FROM RZ_FPDKL_MX");
        while (rows.Step()) {
            const std::string number = platform::db::DbValueText(rows.Column(0));
            auto found = pages.truth.find(number);
            bench::Require(found != pages.truth.end(), "a stored invoice number no page carries: " + number);
            const Truth& t = found->second;
            bench::Require(platform::db::DbValueText(rows.Column(1)) == t.cipher &&
                               platform::db::DbValueText(rows.Column(2)) == t.amount &&
                               platform::db::DbValueText(rows.Column(3)) == t.tax,
                           "invoice " + number + " was stored with a value its page does not carry");
            if (platform::db::DbValueInteger(rows.Column(4)) == 0) ++certified;
        }
        velto::dbm = nullptr;
        state.ResumeTiming();
    }
    state.counters["pages_per_minute"] = seconds > 0 ? certified * 60.0 / seconds : 0.0;
    state.counters["stored_per_minute"] = seconds > 0 ? total * 60.0 / seconds : 0.0;
    state.counters["certified_share"] =
        static_cast<double>(certified) / (static_cast<double>(kPagesOf[set]) * static_cast<double>(state.iterations()));
    state.counters["reading_slots"] = slotCount;
    // What a page costs whatever else the machine runs: with the cores the run keeps busy (busy_cores),
    // a quiet machine of n cores certifies at most n * 60 / cpu_s_per_page pages a minute.
    state.counters["cpu_s_per_page"] = total > 0 ? cpuSeconds / total : 0.0;
    state.counters["busy_cores"] = seconds > 0 ? cpuSeconds / seconds : 0.0;
    platform::recognition::SetRecognitionEngine(nullptr);
    velto::InstallCertificationHooks({});
}
BENCHMARK(BM_FileScanRunCertified)
    ->ArgNames({"set", "threads"})
    ->Args({kCleanMixed, 1})
    ->Args({kCleanMixed, 0})
    ->Args({kDegradedAntiCounterfeit, 1})
    ->Args({kDegradedAntiCounterfeit, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
