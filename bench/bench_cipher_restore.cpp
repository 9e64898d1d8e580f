// Time to restore the cipher area of one scanned invoice page (2400 x 1400 grey, a little blur and
// noise) with the attempts shared out over the machine's cores: a page whose four codes read at the
// first attempt (whole restoration from the page's TIFF file, and the reading alone), and the worst
// case, symbols found but no code readable through all 46 attempts (in order, on threads, and with
// the restoration's work budget of 16 attempts).
// Symbols are made by zint when the benchmark starts; ImageMagick writes the page file.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "tests/velto/hanxin/CipherPage.h"
#include "tests/velto/hanxin/ZintDump.h"
#include "velto/hanxin/CipherAreaDecoder.h"
#include "velto/scan/restore/CipherRestore.h"

namespace {

using hanxin_test::Matrix;

std::string RunZint(const std::string& data) {
    char path[] = "/tmp/bench_cipher_restore_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    std::ofstream(path, std::ios::binary) << data;
    const std::string command = "zint -b HANXIN --dump --vers=11 --secure=1 --binary -i " + std::string(path) + " 2>/dev/null";
    std::string dump;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) dump.append(buffer, n);
        pclose(pipe);
    }
    std::remove(path);
    return dump;
}

const std::array<Matrix, 4>& Symbols() {
    static const std::array<Matrix, 4> symbols = [] {
        std::array<Matrix, 4> s;
        std::mt19937 random(2626);
        for (int k = 0; k < 4; ++k) {
            std::string data(111, '\0');
            for (char& c : data) c = static_cast<char>(random() & 0xFF);
            s[k] = hanxin_test::ParseDump(RunZint(data));
        }
        return s;
    }();
    return symbols;
}

const hanxin_test::PageLayout kScanned{.blur = 0.6, .noise = 4.0};

std::array<Matrix, 4> WipedSymbols() {
    std::array<Matrix, 4> wiped = Symbols();
    for (Matrix& m : wiped) hanxin_test::BlotModules(m, 9, 9, 34, 34);
    return wiped;
}

void Read(benchmark::State& state, const hanxin_test::Picture& page, int expected, int threads, int budget = 0) {
    std::uint8_t payloads[2000];
    std::int32_t lengths[4];
    hanxin::Point corners[4];
    for (auto _ : state) {
        const int result = threads == 1
                               ? hanxin::DecodeCipherAreaCodes(page.pixels.data(), page.width, page.height, page.width,
                                                               payloads, lengths, corners, 0, 3)
                               : hanxin::DecodeCipherAreaCodesOnThreads(page.pixels.data(), page.width, page.height,
                                                                        page.width, payloads, lengths, corners, 0, 3,
                                                                        threads, budget);
        if (result != expected) {
            state.SkipWithError(("unexpected result " + std::to_string(result)).c_str());
            return;
        }
        benchmark::DoNotOptimize(payloads);
    }
    state.counters["threads"] = threads == 0 ? hanxin::DefaultAttemptThreads() : threads;
}

bool SymbolsMade() { return Symbols()[0].n == 43 && Symbols()[3].n == 43; }

void BM_FirstAttemptPageOnThreads(benchmark::State& state) {
    if (!SymbolsMade()) return state.SkipWithError("zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(Symbols(), kScanned), hanxin::kAllCodesRead, 0);
}

void BM_NoCodeReadableInOrder(benchmark::State& state) {
    if (!SymbolsMade()) return state.SkipWithError("zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(WipedSymbols(), kScanned), 0, 1);
}

void BM_NoCodeReadableOnThreads(benchmark::State& state) {
    if (!SymbolsMade()) return state.SkipWithError("zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(WipedSymbols(), kScanned), 0, static_cast<int>(state.range(0)));
}

// The worst case as a restoration meets it: the pool and the work budget of 16 attempts.
void BM_NoCodeReadableWithBudget(benchmark::State& state) {
    if (!SymbolsMade()) return state.SkipWithError("zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(WipedSymbols(), kScanned), 0, 0, velto::scan::kCipherAttemptBudget);
}

// The page as the engine leaves it, a grey TIFF file.
std::string PageFile(const hanxin_test::Picture& page) {
    static int serial = 0;
    const std::string base = "/tmp/bench_cipher_restore_page_" + std::to_string(getpid()) + "_" + std::to_string(serial++);
    {
        std::ofstream pgm(base + ".pgm", std::ios::binary);
        pgm << "P5\n" << page.width << " " << page.height << "\n255\n";
        pgm.write(reinterpret_cast<const char*>(page.pixels.data()), static_cast<std::streamsize>(page.pixels.size()));
    }
    const std::string command = "convert " + base + ".pgm -compress LZW " + base + ".tif";
    const bool made = std::system(command.c_str()) == 0;
    std::remove((base + ".pgm").c_str());
    return made ? base + ".tif" : std::string();
}

void BM_RestoreFirstAttemptPage(benchmark::State& state) {
    if (!SymbolsMade()) return state.SkipWithError("zint could not make the symbols");
    const std::string page = PageFile(hanxin_test::ComposePage(Symbols(), kScanned));
    if (page.empty()) return state.SkipWithError("ImageMagick could not write the page");
    velto::scan::CipherRestoreInputs inputs;
    inputs.pageImagePath = page;
    inputs.scannerClass = 3;
    inputs.details = [](const velto::scan::RecognitionRecord&, velto::scan::InvoiceDetailRecord&, const std::uint8_t*,
                        int) { return 0; };
    for (auto _ : state) {
        velto::scan::ScanSession session;
        session.recognition.SetFlags(1);
        const auto outcome = velto::scan::RestoreCipherArea(session, inputs);
        if (!outcome.restored) {
            state.SkipWithError("not restored");
            break;
        }
    }
    std::remove(page.c_str());
}

}  // namespace

// The CPU column is the whole process's CPU time (all threads): on a machine whose cores are busy with
// other work the wall time says little, and CPU time over the thread count bounds the wall time on
// idle cores.
BENCHMARK(BM_FirstAttemptPageOnThreads)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RestoreFirstAttemptPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NoCodeReadableInOrder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(2);
BENCHMARK(BM_NoCodeReadableOnThreads)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
    ->UseRealTime()->Iterations(3);
BENCHMARK(BM_NoCodeReadableWithBudget)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
