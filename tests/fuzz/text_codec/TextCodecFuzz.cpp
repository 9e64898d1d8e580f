// The text conversions at the edges (GBK/GB18030 files and replies, UTF-16 record fields): any bytes
// convert without a fault, decoded text is valid UTF-8, cuts stay inside their limit and on a
// character boundary, and valid UTF-8 survives the round trips through GBK and UTF-16.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/TextCodec.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace platform::text;

namespace {

// Private-use code points (U+E000..U+F8FF): the system's converter leaves a few of them without a
// GB18030 form (they become "?"), so they do not round-trip; no invoice text carries them.
bool HasPrivateUse(const std::string& utf8) {
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]), next = static_cast<unsigned char>(utf8[i + 1]);
        if (lead == 0xEE || (lead == 0xEF && next >= 0x80 && next <= 0xA3)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::InputReader input(data, size);
    const std::size_t limit = input.Byte();
    const std::string bytes(fuzzsupport::AsText(input.Rest(), input.RestSize()));

    if (!IsValidUtf8(DecodeReplyText(bytes))) std::abort();
    if (!IsValidUtf8(GbkToUtf8(bytes))) std::abort();

    const std::string cut = CutGbk(bytes, limit);
    if (cut.size() > limit || bytes.compare(0, cut.size(), cut) != 0) std::abort();
    if (GbkCutLength(bytes, limit) != cut.size()) std::abort();

    if (IsValidUtf8(bytes)) {
        if (!HasPrivateUse(bytes) && GbkToUtf8(Utf8ToGbk(bytes)) != bytes) std::abort();
        if (Utf16ToUtf8(Utf8ToUtf16(bytes)) != bytes) std::abort();
        if (GbkByteLength(bytes) != Utf8ToGbk(bytes).size()) std::abort();
        const std::string utf8Cut = CutUtf8ForGbk(bytes, limit);
        if (GbkByteLength(utf8Cut) > limit || !IsValidUtf8(utf8Cut) || bytes.compare(0, utf8Cut.size(), utf8Cut) != 0)
            std::abort();
    } else {
        Utf8ToGbk(bytes);
        Utf8ToUtf16(bytes);
    }
    return 0;
}
