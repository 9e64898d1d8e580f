/*
 * Runs the Python helper scripts through RunCommand and picks values out of their output.
 * MakeKeyFile throws on a non-zero exit and reads the key numbers with JsonField. TransferOracle
 * hands back the raw result, so its callers check the exit code themselves.
 */
#include "tests/velto/service/transfer/KeyFixture.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace transfertest {

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::SourceDir;

namespace {

std::string Script(const char* name) { return ShellQuote(SourceDir() + "/tests/velto/service/transfer/" + name); }

}  // namespace

TestKeyFile MakeKeyFile(const std::string& path, const std::string& extraArgs) {
    auto r = RunCommand("python3 " + Script("make_key_file.py") + " " + ShellQuote(path) + " " + extraArgs);
    if (r.exitCode != 0) throw std::runtime_error("make_key_file.py failed: " + extraArgs);
    return {path, JsonField(r.out, "n"), JsonField(r.out, "e"), JsonField(r.out, "d")};
}

std::string JsonField(const std::string& json, const std::string& name) {
    std::smatch m;
    // Group 2 is the text inside quotes, group 1 the whole value. Exactly one space must follow
    // the colon, and a missing name gives an empty string, the same as "".
    std::regex pattern("\"" + name + "\": (\"([^\"]*)\"|[^,}]*)");
    if (!std::regex_search(json, m, pattern)) return {};
    return m[2].matched ? m[2].str() : m[1].str();
}

testsupport::CommandResult TransferOracle(const std::string& args) {
    return RunCommand("python3 " + Script("transfer_oracle.py") + " " + args);
}

}  // namespace transfertest
