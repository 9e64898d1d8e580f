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
#include "tests/hanxin/ZintDump.h"

namespace hanxin_test {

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
