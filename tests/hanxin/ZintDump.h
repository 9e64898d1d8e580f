// The module matrix of a Han Xin symbol as zint's --dump prints it, for the tests and the benchmarks
// (which run zint themselves).
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace hanxin_test {

struct Matrix {
    int n = 0;
    std::vector<uint8_t> modules;  // n x n, 1 dark, 0 light
    bool Empty() const { return n == 0; }
    uint8_t& At(int column, int row) { return modules[static_cast<std::size_t>(row * n + column)]; }
};

// Rows of hexadecimal digits, most significant bit first, blanks ignored; the row count is n.
inline Matrix ParseDump(const std::string& text) {
    std::vector<std::vector<uint8_t>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<uint8_t> bits;
        for (char c : line) {
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0) continue;
            for (int b = 3; b >= 0; --b) bits.push_back(static_cast<uint8_t>((d >> b) & 1));
        }
        if (!bits.empty()) rows.push_back(bits);
    }
    Matrix m;
    m.n = static_cast<int>(rows.size());
    for (auto& row : rows) {
        if (static_cast<int>(row.size()) < m.n) return {};
        m.modules.insert(m.modules.end(), row.begin(), row.begin() + m.n);
    }
    return m;
}

}  // namespace hanxin_test
