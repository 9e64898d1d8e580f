// Time to read the cipher area of one invoice page (2400 x 1400 grey): when the first attempt reads
// all four codes, and the worst cases where no code is readable and all 46 attempts run (symbols whose
// data is wiped, so every attempt finds the row and tries every window; and a page without codes).
// Scanned pages carry a little blur and noise, so that every grey value occurs and no two thresholds
// binarise alike; a clean synthetic page, whose repeated binarisations are skipped, is measured too.
// Every reading is checked: the codes' bytes are those the symbols carry, and a page read nowhere
// leaves the caller's arrays untouched; a reading that does not do its work stops the program.
// Symbols are made by zint when the benchmark starts.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "bench/BenchCheck.h"
#include "tests/hanxin/CipherPage.h"
#include "tests/hanxin/ZintDump.h"
#include "hanxin/CipherAreaDecoder.h"

namespace {

using hanxin_test::Matrix;

std::string SymbolData(int k, int length) {
    std::mt19937 random(1400 + k);
    std::string data(static_cast<std::size_t>(length), '\0');
    for (char& c : data) c = static_cast<char>(random() & 0xFF);
    return data;
}

Matrix ZintBinarySymbol(const std::string& data) {
    char path[] = "/tmp/bench_cipher_area_XXXXXX";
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
    return hanxin_test::ParseDump(dump);
}

// The bytes of codes 0..3 (109, 109, 109 and 110 bytes).
const std::array<std::string, 4>& Data() {
    static const std::array<std::string, 4> data = {SymbolData(0, 109), SymbolData(1, 109), SymbolData(2, 109),
                                                    SymbolData(3, 110)};
    return data;
}

const std::array<Matrix, 4>& Symbols() {
    static const std::array<Matrix, 4> symbols = {ZintBinarySymbol(Data()[0]), ZintBinarySymbol(Data()[1]),
                                                  ZintBinarySymbol(Data()[2]), ZintBinarySymbol(Data()[3])};
    return symbols;
}

void ReadPage(benchmark::State& state, const hanxin_test::Picture& page, int expected) {
    std::uint8_t payloads[2000];
    std::int32_t lengths[4];
    hanxin::Point corners[4];
    for (auto _ : state) {
        std::memset(payloads, 0x5A, sizeof payloads);
        const int result = hanxin::DecodeCipherAreaCodes(page.pixels.data(), page.width, page.height, page.width, payloads,
                                                         lengths, corners, 0, 3);
        bench::Require(result == expected, "result " + std::to_string(result) + ", expected " + std::to_string(expected));
        for (int k = 0; k < 4 && result == hanxin::kAllCodesRead; ++k)
            bench::Require(lengths[k] == static_cast<std::int32_t>(Data()[k].size()) &&
                               std::memcmp(payloads + 500 * k, Data()[k].data(), Data()[k].size()) == 0,
                           "code " + std::to_string(k) + " decoded to other bytes");
        for (int i = 0; i < 2000 && result != hanxin::kAllCodesRead; ++i)
            bench::Require(payloads[i] == 0x5A, "a page read nowhere wrote the payloads");
        benchmark::DoNotOptimize(payloads);
    }
}

const hanxin_test::PageLayout kScanned{.blur = 0.6, .noise = 4.0};

void BM_CipherAreaReadAtFirstAttempt(benchmark::State& state) {
    bench::Require(Symbols()[0].n == 43, "zint could not make the symbols");
    ReadPage(state, hanxin_test::ComposePage(Symbols(), kScanned), hanxin::kAllCodesRead);
}

std::array<Matrix, 4> WipedSymbols() {
    std::array<Matrix, 4> wiped = Symbols();
    for (Matrix& m : wiped) hanxin_test::BlotModules(m, 9, 9, 34, 34);
    return wiped;
}

void BM_CipherAreaNoCodeReadable(benchmark::State& state) {
    bench::Require(Symbols()[0].n == 43, "zint could not make the symbols");
    ReadPage(state, hanxin_test::ComposePage(WipedSymbols(), kScanned), 0);
}

void BM_CipherAreaNoCodeReadableCleanPage(benchmark::State& state) {
    bench::Require(Symbols()[0].n == 43, "zint could not make the symbols");
    ReadPage(state, hanxin_test::ComposePage(WipedSymbols(), {}), 0);
}

void BM_CipherAreaPageWithoutCodes(benchmark::State& state) {
    const std::array<Matrix, 4> none{};
    ReadPage(state, hanxin_test::ComposePage(none, kScanned), -1);
}

}  // namespace

BENCHMARK(BM_CipherAreaReadAtFirstAttempt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CipherAreaNoCodeReadable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CipherAreaNoCodeReadableCleanPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CipherAreaPageWithoutCodes)->Unit(benchmark::kMillisecond);
