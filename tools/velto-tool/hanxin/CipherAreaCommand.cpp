// cipher-area IMAGE [--mode M] [--class C]: reads the four Han Xin codes of an invoice page's cipher
// area (grey or bi-level PNG, PGM, BMP or TIFF) as the scanning side does; prints the mask of codes
// read, then the four payloads in hex, one a line (empty unless all four were read).
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/velto-tool/ToolCommand.h"
#include "tools/velto-tool/hanxin/BinarizedImage.h"
#include "hanxin/CipherAreaDecoder.h"

namespace velto_tool {
namespace {

// The scanning side's scanner class when no scanner model was recognised.
constexpr int kDefaultScannerClass = 3;

bool ParseInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

int CipherAreaCommand(const Args& args) {
    std::string path;
    int mode = 0;
    int scannerClass = kDefaultScannerClass;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--mode" || args[i] == "--class") && i + 1 < args.size()) {
            if (!ParseInt(args[i + 1], args[i] == "--mode" ? mode : scannerClass))
                return Fail("not a number: " + args[i + 1]);
            ++i;
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else {
            return Usage("cipher-area");
        }
    }
    if (path.empty()) return Usage("cipher-area");
    GreyImage grey;
    std::string error;
    if (!LoadGreyImage(path, grey, error)) return Fail(error);

    std::vector<std::uint8_t> payloads(hanxin::kCipherCodes * hanxin::kPayloadSlotSize);
    std::int32_t lengths[hanxin::kCipherCodes] = {};
    hanxin::Point corners[hanxin::kCipherCodes] = {};
    const int mask = hanxin::DecodeCipherAreaCodes(grey.pixels.data(), grey.width, grey.height, grey.width,
                                                   payloads.data(), lengths, corners, mode, scannerClass);
    std::cout << mask << '\n';
    for (int k = 0; k < hanxin::kCipherCodes; ++k) {
        if (mask == hanxin::kAllCodesRead)
            std::cout << BytesToHex(std::string(reinterpret_cast<const char*>(payloads.data()) + k * hanxin::kPayloadSlotSize,
                                                static_cast<std::size_t>(lengths[k])));
        std::cout << '\n';
    }
    return mask == hanxin::kAllCodesRead ? 0 : 1;
}

}  // namespace

VELTO_TOOL_COMMAND("cipher-area",
                   "IMAGE [--mode M] [--class C]  (invoice page: grey or bi-level PNG, PGM, BMP or TIFF; prints the "
                   "mask of codes read, then the four payloads in hex, one a line, empty unless all four were read; exit "
                   "status 0 only when all four were read)",
                   CipherAreaCommand);

}  // namespace velto_tool
