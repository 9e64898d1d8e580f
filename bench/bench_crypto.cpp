// MD5 and DES-ECB throughput of our own routines beside OpenSSL's, in one run on the same machine.
#include <benchmark/benchmark.h>
#include <openssl/des.h>
#include <openssl/md5.h>

#include <string>

#include "velto/service/Des.h"
#include "velto/service/Md5.h"
#include "velto/service/RequestEncoding.h"

using namespace velto;

namespace {

// Times each routine over inputs filled with one fixed byte pattern, so our code and OpenSSL's
// start from the same data. Buffers, cipher contexts and the service key are prepared before the
// timed loop. The hash and cipher pairs turn iterations times buffer size into a byte rate, while
// the request encoding reports only time per call.
std::string Buffer(std::size_t n) {
    std::string s(n, '\0');
    // The cast keeps the low eight bits: i = 2 gives 269, stored as 13.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + 7);
    return s;
}

void BM_Md5_Velto(benchmark::State& state) {
    std::string data = Buffer(static_cast<std::size_t>(state.range(0)));
    // Without DoNotOptimize the compiler could drop a result that nothing reads.
    for (auto _ : state) benchmark::DoNotOptimize(Md5Hex(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Md5_OpenSsl(benchmark::State& state) {
    std::string data = Buffer(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[16];
    for (auto _ : state) {
        MD5(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DesEcb_Velto(benchmark::State& state) {
    std::string data = Buffer(static_cast<std::size_t>(state.range(0)));
    DesContext ctx;
    DesContextSetKey(&ctx, reinterpret_cast<const unsigned char*>("8hexkey1"));
    for (auto _ : state) {
        // The length goes in as 8-byte blocks, 64 bytes making 8. The one buffer is encrypted in
        // place, so each pass starts from what the last one left.
        DesContextEncrypt(&ctx, reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size() / 8));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DesEcb_OpenSsl(benchmark::State& state) {
    std::string data = Buffer(static_cast<std::size_t>(state.range(0)));
    DES_cblock key = {'8', 'h', 'e', 'x', 'k', 'e', 'y', '1'};
    DES_key_schedule schedule;
    for (auto _ : state) {
        // Our routine rebuilds its schedule on each call; do the same here so the comparison is fair.
        DES_set_key_unchecked(&key, &schedule);
        // The buffer size must be a multiple of 8, or the last block would run past the end.
        for (std::size_t i = 0; i < data.size(); i += 8) {
            auto* block = reinterpret_cast<DES_cblock*>(data.data() + i);
            DES_ecb_encrypt(block, block, &schedule, DES_ENCRYPT);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_EncodeRequest(benchmark::State& state) {
    ServiceKey key;
    ServiceKeyFromHex("c84f723115037f01b717673a92e9e12cc60a5a5c56eae980aa1ad42c6a0d2391", "010001", key);
    std::string text = Buffer(static_cast<std::size_t>(state.range(0)));
    // The request key is made inside the loop, so its cost counts in each measured call.
    for (auto _ : state) benchmark::DoNotOptimize(EncodeRequestWith(text, key, NewRequestKey()));
}

}  // namespace

BENCHMARK(BM_Md5_Velto)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_Md5_OpenSsl)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_DesEcb_Velto)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_DesEcb_OpenSsl)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_EncodeRequest)->Arg(200)->Arg(4095);
