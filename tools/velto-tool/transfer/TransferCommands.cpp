// Transfer-file commands: pack and unpack, with the enterprise's KEY.DAT. Each prints the path of the
// file it wrote.
#include <iostream>

#include "tools/velto-tool/ToolCommand.h"
#include "velto/service/TransferFile.h"

using namespace velto;

namespace velto_tool {
namespace {

// Splits "--name value" options from the positional arguments; false on an unknown or valueless option.
bool ParseOptions(const Args& args, std::initializer_list<const char*> names, std::vector<std::string>& values,
                  Args& positional) {
    // One empty slot for each name, in the order of names, so an option that was not given reads
    // as an empty string.
    values.assign(names.size(), {});
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) != 0) {
            positional.push_back(args[i]);
            continue;
        }
        // The position of the matching name becomes the slot: with --key and --nsrsbh as names,
        // "--nsrsbh 123" gives k = 1 and stores 123 in values[1].
        std::size_t k = 0;
        for (const char* name : names) {
            if (args[i] == name) break;
            ++k;
        }
        // k equals the number of names when none matched.
        if (k == names.size() || i + 1 >= args.size()) return false;
        // The next argument is taken as the value even if it starts with dashes, and a repeated
        // option keeps its last value.
        values[k] = args[++i];
    }
    return true;
}

int PackCommand(const Args& args) {
    std::vector<std::string> options;
    Args files;
    if (!ParseOptions(args, {"--key", "--nsrsbh"}, options, files) || options[0].empty() || files.size() != 2)
        return Usage("pack");
    // A modifiable copy, printed after the call, because OUT may be a folder and the path of the
    // written file is reported.
    std::string target = files[1];
    TransferError error = TransferError::None;
    // Packing signals failure with zero, whereas unpacking below does so with a negative number.
    if (PackTransferFile(options[1], files[0], target, options[0], &error) == 0) return Fail(TransferErrorText(error));
    std::cout << target << '\n';
    return 0;
}

int UnpackCommand(const Args& args) {
    std::vector<std::string> options;
    Args files;
    if (!ParseOptions(args, {"--key"}, options, files) || options[0].empty() || files.size() != 2) return Usage("unpack");
    std::string target = files[1];
    TransferError error = TransferError::None;
    if (UnpackTransferFile(files[0], target, options[0], &error) < 0) return Fail(TransferErrorText(error));
    std::cout << target << '\n';
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("pack", "--key KEY.DAT --nsrsbh N IN OUT  (OUT: a .DAT file or a folder; prints the file written)", PackCommand);
VELTO_TOOL_COMMAND("unpack", "--key KEY.DAT IN OUT  (OUT: an .xml file or a folder; prints the file written)", UnpackCommand);

}  // namespace velto_tool
