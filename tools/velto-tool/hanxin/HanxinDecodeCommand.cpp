// hanxin-decode IMAGE: reads one Han Xin symbol from a grey PGM or PNG window (binarised with Otsu's
// threshold, as the cipher-area driver's first attempt does) through the symbology module's image
// entry; prints the payload in hex, then the symbol's reference points 0..3 as "x y", or "error N".
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "tools/velto-tool/ToolCommand.h"
#include "tools/velto-tool/hanxin/BinarizedImage.h"
#include "hanxin/SymbologyModule.h"

namespace velto_tool {
namespace {

int HanxinDecodeCommand(const Args& args) {
    if (args.size() != 1) return Usage("hanxin-decode");
    GreyImage grey;
    std::string error;
    std::vector<std::uint8_t> binary;
    if (!LoadBinarizedImage(args[0], grey, binary, error)) return Fail(error);

    hanxin::DecodedSymbol symbol;
    const int code = hanxin::DecodeSymbolWindow(binary.data(), grey.width, grey.height, grey.width, grey.pixels.data(),
                                                symbol);
    if (code != 0) {
        std::cout << "error " << code << '\n';
        return 1;
    }
    std::string payload(symbol.payload.begin(), symbol.payload.end());
    std::cout << BytesToHex(payload) << '\n';
    for (const hanxin::SymbolPoint& corner : symbol.corners) std::cout << corner.x << ' ' << corner.y << '\n';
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
