// Subcommands of velto-tool register themselves here; each file of a sub-folder adds its own.
#pragma once

#include <string>
#include <vector>

namespace velto_tool {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;  // arguments after the name
    int (*run)(const Args& args);
};

bool Register(const Command& command);
const std::vector<Command>& Commands();

// The first argument of the form "--name" (or "--name=value") that the command's usage line does not
// name; empty when every option is known. Arguments after a lone "--" are never options.
std::string UnknownOption(const Command& command, const Args& args);

// Prints "velto-tool: <message>" to stderr and returns 2, the exit code for bad input.
int Fail(const std::string& message);
// Prints the usage line of the named command and returns 2.
int Usage(const char* name);

// Reads all of standard input as bytes.
std::string ReadStdin();
// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& out);
// Hexadecimal text <-> bytes; HexToBytes is false on odd length or a non-hex digit.
bool HexToBytes(const std::string& hex, std::string& out);
std::string BytesToHex(const std::string& bytes);

}  // namespace velto_tool

#define VELTO_TOOL_CONCAT2(a, b) a##b
#define VELTO_TOOL_CONCAT(a, b) VELTO_TOOL_CONCAT2(a, b)
#define VELTO_TOOL_COMMAND(name, usage, fn) \
    static const bool VELTO_TOOL_CONCAT(registered_, __LINE__) = ::velto_tool::Register({name, usage, fn})
