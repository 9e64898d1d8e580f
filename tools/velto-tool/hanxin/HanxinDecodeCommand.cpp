// hanxin-decode IMAGE: reads one Han Xin symbol from a grey PGM or PNG window (binarised with Otsu's
// threshold, as the cipher-area driver's first attempt does) through the symbology module's image
// entry; prints the payload in hex, then the symbol's reference points 0..3 as "x y", or "error N".
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "tools/velto-tool/ToolCommand.h"
#include "tools/velto-tool/hanxin/BinarizedImage.h"
#include "velto/hanxin/SymbologyModule.h"

namespace velto_tool {
namespace {

int HanxinDecodeCommand(const Args& args) {
    if (args.size() != 1) return Usage("hanxin-decode");
    GreyImage grey;
    std::string error;
    std::vector<std::uint8_t> binary;
    if (!LoadBinarizedImage(args[0], grey, binary, error)) return Fail(error);

    const hanxin::SymbologyModule* module = hanxin::GetSymbologyModule();
    const int handle = module->open(0);
    hanxin::SymbolImageParams params{};
    params.magic = hanxin::kSymbolImageParamsMagic;
    params.version = hanxin::kParamsVersion;
    params.width = static_cast<uint32_t>(grey.width);
    params.stride = static_cast<uint32_t>(grey.width);
    params.height = static_cast<uint32_t>(grey.height);
    params.image = binary.data();
    params.greyImage = grey.pixels.data();
    hanxin::SymbolResult* result = nullptr;
    const int code = module->decodeImage(handle, 0, &params, &result, nullptr);
    if (code != 0) {
        std::cout << "error " << code << '\n';
        return 1;
    }
    std::string payload(reinterpret_cast<const char*>(result->data), static_cast<std::size_t>(result->length));
    std::cout << BytesToHex(payload) << '\n';
    for (const hanxin::SymbolPoint& corner : result->corners) std::cout << corner.x << ' ' << corner.y << '\n';
    module->freeResults(result, 1);
    return 0;
}

}  // namespace

VELTO_TOOL_COMMAND("hanxin-decode",
                   "IMAGE  (grey PGM or PNG window with one Han Xin symbol; prints the payload in hex, then the "
                   "four corner points \"x y\", or \"error N\" and exits 1: -2 no symbol found or none "
                   "decodable, -3 no image, -4 out of memory, -5 unusable image size, -9 too many damaged "
                   "codewords to correct, -10 damaged data stream)",
                   HanxinDecodeCommand);

}  // namespace velto_tool
