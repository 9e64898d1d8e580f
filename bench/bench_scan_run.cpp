// A real-time scan run from image files: 100 anti-counterfeit invoice pages (fields and four Han Xin
// codes) recognised, their cipher areas decoded, stored in an enterprise database and certified by the
// loopback certification service; reported in pages a minute (goal: at least 120, twice what a
// 60-pages-a-minute scanner delivers).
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

struct Pages {
    testsupport::TempDir dir;
    bool ok = true;
    Pages() {
        invoicepages::InvoicePage page;
        for (int n = 1; n <= kPages && ok; ++n) {
            char name[32], number[16];
            std::snprintf(name, sizeof name, "/A%04d.tif", n);
            std::snprintf(number, sizeof number, "%08d", n);
            page.number = number;
            page.cipherArea = invoicepages::MakeCipherArea(static_cast<unsigned>(n));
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
    sys.NSRSBH = "91110108MA01DEMO8X";
    sys.RzServerUrl = peer.Url();
    sys.IntimeMode = 1;
    int total = 0;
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
                                          [](const std::string&) {});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        total += outcome.stored;
        velto::dbm = nullptr;
        state.ResumeTiming();
    }
    state.counters["pages_per_minute"] = seconds > 0 ? total * 60.0 / seconds : 0.0;
    velto::InstallCertificationHooks({});
}
BENCHMARK(BM_FileScanRunCertified)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
