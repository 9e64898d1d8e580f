// The launcher parameter ("$01" + Base64 of 13 GBK fields + "$") and the lax Base64 decoder under it:
// whatever the command line holds, decoding ends cleanly, and what it returns is what it promises.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/core/Base64.h"
#include "velto/core/LauncherParam.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzzsupport::AsText(data, size));

    if (auto fields = velto::DecodeLauncherParam(text)) {
        if (fields->size() != velto::kLauncherFieldCount) std::abort();
    }

    // The buffer form: exactly the capacity the decoder asks for, so an overrun is seen.
    const int count = static_cast<int>(std::min<std::size_t>(text.size(), 1 << 20));
    std::vector<unsigned char> out(static_cast<std::size_t>(velto::Base64DecodedCapacity(count)));
    const int written = velto::Base64Decode(out.data(), text.c_str(), count);
    if (written < 0 || written >= static_cast<int>(out.size())) std::abort();

    // What the encoder writes, the decoder reads back.
    const std::string encoded = velto::Base64EncodeText(text);
    if (velto::Base64DecodeText(encoded) != text.substr(0, text.find('\0'))) std::abort();
    return 0;
}
