// Runs independent programs (openssl, python3, md5sum, base64, zint, ...) as test oracles.
#pragma once

#include <string>

namespace testsupport {

struct CommandResult {
    int exitCode = -1;
    std::string out;  // standard output
};

// Runs `command` through /bin/sh with `input` on its standard input.
CommandResult RunCommand(const std::string& command, const std::string& input = {});

// True when the program is on PATH.
bool HaveProgram(const std::string& name);

// Quotes a value for the shell.
std::string ShellQuote(const std::string& value);

std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

// Paths of the source and build trees, and of velto-tool in the build tree.
std::string SourceDir();
std::string BinaryDir();
std::string VeltoTool();

}  // namespace testsupport
