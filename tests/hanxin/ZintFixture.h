// Han Xin symbols made at test time by the zint command-line encoder (an independent encoder),
// read back from its module dump; and GB 18030 bytes of a text from iconv.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Oracle.h"
#include "tests/support/TempDir.h"
#include "tests/hanxin/ZintDump.h"

namespace hanxin_test {

inline bool HaveZint() { return testsupport::HaveProgram("zint"); }

// One symbol for zint -b HANXIN: `data` goes in through a file (-i), so any bytes pass. level is 0..3
// (zint's --secure is one more), mask 0..3, version 0 lets zint choose.
struct ZintRequest {
    std::string data;
    int version = 0;
    int level = 0;
    int mask = 0;
    std::string options;
};

// The symbols zint makes of the requests, in their order; an empty matrix where zint refused one. One
// shell runs zint once per request: a test of hundreds of symbols does not start a shell from the
// (sanitized, large) test process for each.
inline std::vector<Matrix> ZintSymbols(const std::vector<ZintRequest>& requests) {
    testsupport::TempDir dir;
    std::string script;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ZintRequest& r = requests[i];
        const std::string n = std::to_string(i);
        const std::string input = dir.Write("data" + n, r.data);
        script += "zint -b HANXIN --dump --secure=" + std::to_string(r.level + 1) + " --mask=" + std::to_string(r.mask) +
                  (r.version > 0 ? " --vers=" + std::to_string(r.version) : "") + " " + r.options + " -i " +
                  testsupport::ShellQuote(input) + " >" + testsupport::ShellQuote(dir.Path() + "/dump" + n) +
                  " 2>/dev/null && touch " + testsupport::ShellQuote(dir.Path() + "/made" + n) + "\n";
    }
    testsupport::RunCommand("sh", script);
    std::vector<Matrix> symbols(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::string n = std::to_string(i);
        if (!std::filesystem::exists(dir.Path() + "/made" + n)) continue;
        std::ifstream dump(dir.Path() + "/dump" + n, std::ios::binary);
        std::stringstream text;
        text << dump.rdbuf();
        symbols[i] = ParseDump(text.str());
    }
    return symbols;
}

inline Matrix ZintSymbol(const std::string& data, int version, int level, int mask, const std::string& options = "") {
    return ZintSymbols({ZintRequest{data, version, level, mask, options}}).front();
}

// The GB 18030 bytes of a UTF-8 text, by iconv.
inline std::string Gb18030(const std::string& utf8) {
    return testsupport::RunCommand("iconv -f UTF-8 -t GB18030", utf8).out;
}

#define REQUIRE_ZINT() \
    if (!::hanxin_test::HaveZint()) GTEST_SKIP() << "zint is not installed"

}  // namespace hanxin_test
