// The Han Xin matrix entry: function information, codeword extraction, Reed-Solomon correction and
// data modes over any module matrix. Input: one byte choosing the version (size 23 + 2 x (byte mod
// 84)), then the modules row by row, eight a byte, most significant bit first (missing bits light).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "hanxin/SymbologyModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::InputReader input(data, size);
    const int n = 23 + 2 * (input.Byte() % 84);
    std::vector<std::uint8_t> matrix(static_cast<std::size_t>(n) * n, 0);
    for (std::size_t i = 0; i < matrix.size() && i / 8 < input.RestSize(); ++i)
        matrix[i] = (input.Rest()[i / 8] >> (7 - i % 8)) & 1;

    hanxin::SymbolMatrixParams params{};
    params.magic = hanxin::kSymbolMatrixParamsMagic;
    params.version = hanxin::kParamsVersion;
    params.width = static_cast<std::uint32_t>(n);
    params.height = static_cast<std::uint32_t>(n);
    params.matrix = matrix.data();
    hanxin::SymbolResult* result = nullptr;
    if (hanxin::DecodeSymbolMatrix(0, &params, &result) == 0) {
        if (result == nullptr || result->length < 0 || result->data == nullptr || result->data[result->length] != 0)
            std::abort();
        hanxin::FreeSymbolResults(result, 1);
    }
    return 0;
}
