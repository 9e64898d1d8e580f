// The Python re-implementation of the scan records' byte rules (scan_oracle.py beside this file),
// asked a batch of questions at once.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Oracle.h"

namespace scan_test {

using Query = std::pair<std::string, std::string>;  // kind, argument bytes

// One answer line per query; empty when python3 failed.
inline std::vector<std::string> AskOracle(const std::vector<Query>& queries) {
    std::string input;
    for (const Query& q : queries) input += q.first + "\t" + testsupport::ToHex(q.second) + "\n";
    const std::string script = testsupport::SourceDir() + "/tests/velto/records/scan_oracle.py";
    const auto result = testsupport::RunCommand("python3 " + testsupport::ShellQuote(script), input);
    std::vector<std::string> lines;
    if (result.exitCode != 0) return lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

}  // namespace scan_test
