// Time to restore the cipher area of one scanned invoice page (2400 x 1400 grey, a little blur and
// noise) with the attempts shared out over the CPUs the process may use: a page whose four codes read
// at the first attempt (whole restoration from the page's TIFF file, and the reading alone); a page
// whose codes' data is printed dark on light grey, read in order only at the scanner table's last
// threshold; and the worst case, symbols found but no code readable through all 46 attempts (in
// order, on threads, and with the restoration's work budget). Goal: the worst case with the budget
// under 300 ms a page on 2 CPUs (run under taskset -c 0-1).
// Every reading is checked: the codes' bytes are those the symbols carry, and an unreadable page
// leaves the caller's arrays untouched; a reading that does not do its work stops the program.
// Symbols are made by zint when the benchmark starts; ImageMagick writes the page file.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench/BenchCheck.h"
#include "tests/hanxin/CipherPage.h"
#include "tests/hanxin/ZintDump.h"
#include "hanxin/CipherAreaDecoder.h"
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

// The bytes each code carries, and its symbol.
struct Codes {
    std::array<std::string, 4> data;
    std::array<Matrix, 4> symbols;
};

const Codes& Made() {
    static const Codes codes = [] {
        Codes c;
        std::mt19937 random(2626);
        for (int k = 0; k < 4; ++k) {
            c.data[k].assign(111, '\0');
            for (char& ch : c.data[k]) ch = static_cast<char>(random() & 0xFF);
            c.symbols[k] = hanxin_test::ParseDump(RunZint(c.data[k]));
        }
        return c;
    }();
    return codes;
}

const std::array<Matrix, 4>& Symbols() { return Made().symbols; }

const hanxin_test::PageLayout kScanned{.blur = 0.6, .noise = 4.0};

std::array<Matrix, 4> WipedSymbols() {
    std::array<Matrix, 4> wiped = Symbols();
    for (Matrix& m : wiped) hanxin_test::BlotModules(m, 9, 9, 34, 34);
    return wiped;
}

// The data modules printed dark grey on light grey: read only at the lowest threshold of class 3.
hanxin_test::PageLayout DarkInk() {
    hanxin_test::PageLayout layout = kScanned;
    layout.inks.fill(hanxin_test::Ink{40, 100});
    return layout;
}

constexpr std::uint8_t kUntouched = 0x5A;

// The arrays after a reading: all four codes with the symbols' bytes, or (for a page read nowhere)
// the arrays as the caller filled them.
void CheckReading(int result, int expected, const std::uint8_t* payloads, const std::int32_t* lengths) {
    bench::Require(result == expected, "result " + std::to_string(result) + ", expected " + std::to_string(expected));
    if (result == hanxin::kAllCodesRead) {
        for (int k = 0; k < 4; ++k) {
            const std::string& data = Made().data[static_cast<std::size_t>(k)];
            bench::Require(lengths[k] == static_cast<std::int32_t>(data.size()) &&
                               std::memcmp(payloads + 500 * k, data.data(), data.size()) == 0,
                           "code " + std::to_string(k) + " decoded to other bytes");
        }
    } else {
        for (int i = 0; i < 2000; ++i) bench::Require(payloads[i] == kUntouched, "an unread page wrote the payloads");
    }
}

void Read(benchmark::State& state, const hanxin_test::Picture& page, int expected, int threads, int budget = 0) {
    std::uint8_t payloads[2000];
    std::int32_t lengths[4];
    hanxin::Point corners[4];
    for (auto _ : state) {
        std::memset(payloads, kUntouched, sizeof payloads);
        std::memset(lengths, kUntouched, sizeof lengths);
        const int result = threads == 1
                               ? hanxin::DecodeCipherAreaCodes(page.pixels.data(), page.width, page.height, page.width,
                                                               payloads, lengths, corners, 0, 3)
                               : hanxin::DecodeCipherAreaCodesOnThreads(page.pixels.data(), page.width, page.height,
                                                                        page.width, payloads, lengths, corners, 0, 3,
                                                                        threads, budget);
        CheckReading(result, expected, payloads, lengths);
        benchmark::DoNotOptimize(payloads);
    }
    state.counters["threads"] = threads == 0 ? hanxin::DefaultAttemptThreads() : threads;
}

bool SymbolsMade() { return Symbols()[0].n == 43 && Symbols()[3].n == 43; }

void BM_FirstAttemptPageOnThreads(benchmark::State& state) {
    bench::Require(SymbolsMade(), "zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(Symbols(), kScanned), hanxin::kAllCodesRead, 0);
}

void BM_NoCodeReadableInOrder(benchmark::State& state) {
    bench::Require(SymbolsMade(), "zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(WipedSymbols(), kScanned), 0, 1);
}

void BM_NoCodeReadableOnThreads(benchmark::State& state) {
    bench::Require(SymbolsMade(), "zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(WipedSymbols(), kScanned), 0, static_cast<int>(state.range(0)));
}

// The worst case as a restoration meets it: the pool and the restoration's work budget.
void BM_NoCodeReadableWithBudget(benchmark::State& state) {
    bench::Require(SymbolsMade(), "zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(WipedSymbols(), kScanned), 0, 0, velto::scan::kCipherAttemptBudget);
}

// Dark codes: in order every attempt runs before the last reads them; the restoration's reading
// tries the table's lowest threshold early.
void BM_DarkCodesInOrder(benchmark::State& state) {
    bench::Require(SymbolsMade(), "zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(Symbols(), DarkInk()), hanxin::kAllCodesRead, 1);
}

void BM_DarkCodesWithBudget(benchmark::State& state) {
    bench::Require(SymbolsMade(), "zint could not make the symbols");
    Read(state, hanxin_test::ComposePage(Symbols(), DarkInk()), hanxin::kAllCodesRead, 0,
         velto::scan::kCipherAttemptBudget);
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
    bench::Require(SymbolsMade(), "zint could not make the symbols");
    const std::string page = PageFile(hanxin_test::ComposePage(Symbols(), kScanned));
    bench::Require(!page.empty(), "ImageMagick could not write the page");
    velto::scan::CipherRestoreInputs inputs;
    inputs.pageImagePath = page;
    inputs.scannerClass = 3;
    // The area the four codes carry: bytes 1..109 of codes 0..2 and 1..110 of code 3.
    std::vector<std::uint8_t> payloads(2000, 0);
    for (int k = 0; k < 4; ++k)
        std::memcpy(payloads.data() + 500 * k, Made().data[static_cast<std::size_t>(k)].data(), 111);
    const velto::scan::CipherArea expected = velto::scan::AssembleCipherArea(payloads.data());
    std::string blockSeen;
    inputs.details = [&blockSeen](const velto::scan::RecognitionRecord&, velto::scan::InvoiceDetailRecord&,
                                  const std::uint8_t* block, int) {
        blockSeen.assign(reinterpret_cast<const char*>(block), 50);
        return 0;
    };
    for (auto _ : state) {
        velto::scan::ScanSession session;
        session.recognition.SetFlags(1);
        blockSeen.clear();
        const auto outcome = velto::scan::RestoreCipherArea(session, inputs);
        bench::Require(outcome.restored && outcome.sheetResult == 0, "the page was not restored");
        bench::Require(blockSeen == std::string(reinterpret_cast<const char*>(expected.bytes.data()) + 390, 50),
                       "the restored area is not the one the codes carry");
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
BENCHMARK(BM_DarkCodesInOrder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);
BENCHMARK(BM_DarkCodesWithBudget)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
