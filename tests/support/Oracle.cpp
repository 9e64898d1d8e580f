// Child processes for oracle checks: input through a temporary file, output read back whole.
#include "tests/support/Oracle.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace testsupport {

// A backslash does not work inside single quotes, so each quote closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& value) {
    std::string q = "'";
    for (char c : value) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

CommandResult RunCommand(const std::string& command, const std::string& input) {
    TempDir dir;
    std::string inPath = dir.Path() + "/stdin";
    {
        // The inner block closes the stream, so the bytes are on disk before the shell opens the
        // file.
        std::ofstream f(inPath, std::ios::binary);
        f.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    // The parentheses give the input to the whole command, even when it is a list such as "a; b".
    std::string full = "(" + command + ") < " + ShellQuote(inPath);
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    CommandResult result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    int status = pclose(pipe);
    // A child ended by a signal has no exit status and reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveProgram(const std::string& name) {
    return RunCommand("command -v " + ShellQuote(name) + " >/dev/null 2>&1").exitCode == 0;
}

std::string ToHex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0F];
    }
    return hex;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    // An odd last digit is dropped, so "abc" gives the single byte 0xAB; a pair that does not
    // start with a hex digit makes std::stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

static std::string EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable set to the empty string counts as unset.
    return v && *v ? v : fallback;
}

std::string SourceDir() { return EnvOr("VELTO_SOURCE_DIR", "."); }
std::string BinaryDir() { return EnvOr("VELTO_BINARY_DIR", "."); }
std::string VeltoTool() { return BinaryDir() + "/tools/velto-tool/velto-tool"; }

}  // namespace testsupport
