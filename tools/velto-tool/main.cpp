// velto-tool: support and check commands over the non-window parts of the system.
#include <cstring>
#include <exception>
#include <iostream>

#include "tools/velto-tool/ToolCommand.h"

namespace {

void PrintHelp() {
    std::cout << "usage: velto-tool COMMAND [ARGS]\n\ncommands:\n";
    for (const velto_tool::Command& c : velto_tool::Commands())
        std::cout << "  " << c.name << ' ' << c.usage << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintHelp();
        // Asking for help is a success (0); a missing command prints the same text but exits with
        // 2.
        return argc < 2 ? 2 : 0;
    }
    // argc is at least 2 here, so the range is valid, and empty when the command stands alone.
    velto_tool::Args args(argv + 2, argv + argc);
    for (const velto_tool::Command& c : velto_tool::Commands()) {
        if (std::strcmp(c.name, argv[1]) != 0) continue;
        // Tested before the option check and only as the sole argument; with more arguments,
        // "--help" goes through UnknownOption like the others.
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << "usage: velto-tool " << c.name << ' ' << c.usage << '\n';
            return 0;
        }
        if (std::string unknown = velto_tool::UnknownOption(c, args); !unknown.empty()) {
            velto_tool::Fail("unknown option " + unknown + " for " + c.name);
            return velto_tool::Usage(c.name);
        }
        // A command may throw instead of returning a status; a std::exception becomes a Fail
        // message here.
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            return velto_tool::Fail(e.what());
        }
    }
    return velto_tool::Fail(std::string("unknown command \"") + argv[1] + "\" (velto-tool --help lists them)");
}
