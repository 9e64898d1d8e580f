// Han Xin symbols made at test time by the zint command-line encoder (an independent encoder),
// read back from its module dump; and GB 18030 bytes of a text from iconv.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"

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

inline bool HaveZint() { return testsupport::HaveProgram("zint"); }

// zint -b HANXIN with the given options; `data` goes in through a file (-i), so any bytes pass.
// level is 0..3 (zint's --secure is one more), mask 0..3, version 0 lets zint choose.
inline Matrix ZintSymbol(const std::string& data, int version, int level, int mask, const std::string& options = "") {
    testsupport::TempDir dir;
    std::string input = dir.Write("data", data);
    std::string command = "zint -b HANXIN --dump --secure=" + std::to_string(level + 1) + " --mask=" + std::to_string(mask) +
                          (version > 0 ? " --vers=" + std::to_string(version) : "") + " " + options + " -i " +
                          testsupport::ShellQuote(input) + " 2>/dev/null";
    auto result = testsupport::RunCommand(command);
    if (result.exitCode != 0) return {};
    return ParseDump(result.out);
}

// The GB 18030 bytes of a UTF-8 text, by iconv.
inline std::string Gb18030(const std::string& utf8) {
    return testsupport::RunCommand("iconv -f UTF-8 -t GB18030", utf8).out;
}

#define REQUIRE_ZINT() \
    if (!::hanxin_test::HaveZint()) GTEST_SKIP() << "zint is not installed"

}  // namespace hanxin_test
