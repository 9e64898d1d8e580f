// Registry and small helpers shared by the velto-tool subcommands.
#include "tools/velto-tool/ToolCommand.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace velto_tool {

namespace {
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace

bool Register(const Command& command) {
    Registry().push_back(command);
    return true;
}

const std::vector<Command>& Commands() { return Registry(); }

std::string UnknownOption(const Command& command, const Args& args) {
    const std::string usage = command.usage;
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) continue;
        const std::string name = arg.substr(0, arg.find('='));
        // Known when the usage names it as a whole word: "--port N", "[--fixed-asset]".
        bool known = false;
        for (std::size_t at = usage.find(name); at != std::string::npos && !known; at = usage.find(name, at + 1)) {
            const std::size_t end = at + name.size();
            const bool startsWord = at == 0 || usage[at - 1] == ' ' || usage[at - 1] == '[' || usage[at - 1] == '(';
            known = startsWord && (end == usage.size() || usage[end] == ' ' || usage[end] == ']' || usage[end] == ')');
        }
        if (!known) return name;
    }
    return {};
}

int Fail(const std::string& message) {
    std::cerr << "velto-tool: " << message << '\n';
    return 2;
}

int Usage(const char* name) {
    for (const Command& c : Registry())
        if (std::string(c.name) == name) std::cerr << "usage: velto-tool " << c.name << ' ' << c.usage << '\n';
    return 2;
}

std::string ReadStdin() {
    std::ostringstream s;
    s << std::cin.rdbuf();
    return s.str();
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool HexToBytes(const std::string& hex, std::string& out) {
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return false;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes += static_cast<char>(hi << 4 | lo);
    }
    out = bytes;
    return true;
}

std::string BytesToHex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0F];
    }
    return hex;
}

}  // namespace velto_tool
