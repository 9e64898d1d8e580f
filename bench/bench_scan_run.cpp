// A real-time scan run from image files with the program's recognition engine: 100 invoice pages,
// anti-counterfeit (four Han Xin codes) and ordinary (printed cipher), clean and degraded (noise,
// skew, print offset, 200 dpi), read from print, their cipher areas decoded, stored in an enterprise
// database and certified by the loopback certification service without the operator where every
// field was read surely; reported in pages certified a minute (goal: at least 120 on four cores,
// twice what a 60-pages-a-minute scanner delivers) beside pages stored a minute.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <memory>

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

constexpr int kPages = 100;
constexpr char kTaxpayer[] = "91110108MA01DE7N8X";

struct Pages {
    testsupport::TempDir dir;
    bool ok = true;
    Pages() {
        for (int n = 1; n <= kPages && ok; ++n) {
            invoicepages::InvoicePage page;
            char name[32], number[16];
            std::snprintf(name, sizeof name, "/A%04d.tif", n);
            std::snprintf(number, sizeof number, "%08d", n);
            page.number = number;
            page.buyerId = kTaxpayer;
            page.antiCounterfeit = n % 2 == 1;
            if (page.antiCounterfeit) page.cipherArea = invoicepages::MakeCipherArea(static_cast<unsigned>(n));
            else page.cipher = invoicepages::Make84Cipher(static_cast<unsigned>(n));
            // Every fourth page degraded in one of four ways.
            page.look.seed = static_cast<unsigned>(n);
            switch (n % 16) {
                case 4: page.look.noise = 30; break;
                case 8: page.look.skewDegrees = 1.5; break;
                case 12: page.look.printOffsetX = 30, page.look.printOffsetY = -25; break;
                case 0: page.look.dpi = 200; break;
                default: break;
            }
            std::string error;
            ok = invoicepages::WriteInvoicePage(page, dir.Path() + name, error);
        }
    }
};

void BM_FileScanRunCertified(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_scan_run";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    static Pages pages;
    if (!pages.ok) {
        state.SkipWithError("invoice pages could not be made (zint missing?)");
        return;
    }
    testpeers::CertificationPeer peer;
    peer.Start();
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
    int total = 0, certified = 0;
    double seconds = 0;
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
        auto outcome = velto::RunHeadless(params, std::make_unique<velto::CertificationSession>(velto::CertificationSettingsNow()),
                                          [&certified](const std::string& line) {
                                              if (line.size() >= 6 && line.compare(line.size() - 6, 6, "通过") == 0 &&
                                                  line.find("未通过") == std::string::npos)
                                                  ++certified;
                                          });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        total += outcome.stored;
        velto::dbm = nullptr;
        state.ResumeTiming();
    }
    state.counters["pages_per_minute"] = seconds > 0 ? certified * 60.0 / seconds : 0.0;
    state.counters["stored_per_minute"] = seconds > 0 ? total * 60.0 / seconds : 0.0;
    state.counters["certified_share"] = total > 0 ? static_cast<double>(certified) / total : 0.0;
    velto::InstallCertificationHooks({});
}
BENCHMARK(BM_FileScanRunCertified)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
