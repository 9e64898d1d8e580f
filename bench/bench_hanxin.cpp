// Matrices decoded per second for Han Xin symbols of version 11 (the invoice cipher-area size) and
// version 84 (the largest), and binarised windows read per second through the image entry (a clean
// version 11 window, a noisy one, and one of noise alone); symbols made by zint when the benchmark starts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "tests/hanxin/SymbolRenderer.h"
#include "hanxin/SymbolDecoder.h"
#include "hanxin/SymbologyModule.h"

namespace {

struct Symbol {
    int n = 0;
    std::vector<uint8_t> modules;
};

Symbol ZintSymbol(int version, int secure, const std::string& data) {
    std::string command = "zint -b HANXIN --dump --vers=" + std::to_string(version) + " --secure=" + std::to_string(secure) +
                          " --mask=1 -d '" + data + "' 2>/dev/null";
    Symbol symbol;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return symbol;
    std::vector<std::vector<uint8_t>> rows;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::vector<uint8_t> bits;
        for (char* c = line; *c; ++c) {
            int d = (*c >= '0' && *c <= '9') ? *c - '0' : (*c >= 'A' && *c <= 'F') ? *c - 'A' + 10 : -1;
            if (d < 0) continue;
            for (int b = 3; b >= 0; --b) bits.push_back(static_cast<uint8_t>((d >> b) & 1));
        }
        if (!bits.empty()) rows.push_back(bits);
    }
    if (pclose(pipe) != 0) return symbol;
    symbol.n = static_cast<int>(rows.size());
    for (auto& row : rows) symbol.modules.insert(symbol.modules.end(), row.begin(), row.begin() + symbol.n);
    return symbol;
}

void DecodeMatrix(benchmark::State& state, int version, int secure) {
    // a payload of the kind an invoice cipher area carries: digits, letters and signs
    std::string data;
    for (int i = 0; i < 10 * version; ++i) data += "0123456789+-*/<>ABCDEF"[i % 22];
    Symbol symbol = ZintSymbol(version, secure, data);
    bench::Require(symbol.n != 0, "zint could not make the symbol");
    hanxin::SymbolDecoder decoder;
    for (auto _ : state) {
        bench::Require(decoder.Decode(symbol.modules.data(), symbol.n, symbol.n) == 0, "decoding failed");
        bench::Require(decoder.Length() == static_cast<int>(data.size()) &&
                           std::memcmp(decoder.Data(), data.data(), data.size()) == 0,
                       "the matrix decoded to other bytes");
        benchmark::DoNotOptimize(decoder.Data());
    }
    state.counters["matrices/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HanxinMatrixVersion11(benchmark::State& state) { DecodeMatrix(state, 11, 2); }
void BM_HanxinMatrixVersion84(benchmark::State& state) { DecodeMatrix(state, 84, 2); }

// One window of the cipher area, binarised with Otsu's threshold as the driver's first attempt does,
// read through the module's image entry.
void DecodeWindow(benchmark::State& state, const hanxin_test::Drawing& drawing, bool withSymbol, int expected) {
    Symbol symbol;
    const std::string data = "1100154320 12345678 <3+*/>-9876543210<>+*";
    if (withSymbol) {
        symbol = ZintSymbol(11, 2, data);
        bench::Require(symbol.n != 0, "zint could not make the symbol");
    }
    const hanxin_test::Picture window = hanxin_test::Binarized(hanxin_test::Draw(symbol, drawing));
    for (auto _ : state) {
        hanxin::DecodedSymbol decoded;
        bench::Require(hanxin::DecodeSymbolWindow(window.pixels.data(), window.width, window.height, window.width,
                                                  nullptr, decoded) == expected,
                       "unexpected result");
        bench::Require(expected != 0 || std::string(decoded.payload.begin(), decoded.payload.end()) == data,
                       "the window decoded to other bytes");
        benchmark::DoNotOptimize(decoded.payload.data());
    }
    state.counters["windows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HanxinWindowClean(benchmark::State& state) { DecodeWindow(state, {.margin = 30}, true, 0); }
void BM_HanxinWindowNoisy(benchmark::State& state) {
    DecodeWindow(state, {.margin = 30, .dark = 60, .light = 200, .degrees = 4, .noise = 25}, true, 0);
}
void BM_HanxinWindowNoiseOnly(benchmark::State& state) {
    DecodeWindow(state, {.margin = 120, .light = 128, .noise = 80}, false, -2);
}

}  // namespace

BENCHMARK(BM_HanxinMatrixVersion11);
BENCHMARK(BM_HanxinMatrixVersion84);
BENCHMARK(BM_HanxinWindowClean);
BENCHMARK(BM_HanxinWindowNoisy);
BENCHMARK(BM_HanxinWindowNoiseOnly);
