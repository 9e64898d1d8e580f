// What reaches Pelgo from outside: the service's URL-encoded reply, a Base64 text into a host buffer,
// and a technical message whose taxpayer number it reads. Nothing is written past a buffer, and a
// decoded reply is never longer than what came.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pelgo/PelgoExports.h"
#include "pelgo/PelgoShared.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzzsupport::AsText(data, size));
    std::string decoded;
    if (pelgo::UrlDecodeReply(text, decoded) && decoded.size() > text.size()) std::abort();

    char out[64];
    std::memset(out, 'x', sizeof out);
    const std::string zeroEnded = text.substr(0, text.find('\0'));
    Pelgo(zeroEnded.c_str(), out, 32);
    if (std::memchr(out, '\0', 32) == nullptr || out[32] != 'x') std::abort();

    std::string number = "kept";
    const std::string path = fuzzsupport::WriteScratchFile("tech.xml", text);
    if (pelgo::getNSRfromJSBW(path, number) == 0 && number != "kept") std::abort();
    return 0;
}
