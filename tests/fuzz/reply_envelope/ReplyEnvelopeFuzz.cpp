// The certification service's reply envelope (CODE, MESSAGE, RZJGCODE, RZJGMSG, RZSJ, DATA): any
// reply bytes parse or are refused cleanly, and the result codes' tables take any text.
#include <cstdint>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/service/ReplyEnvelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velto::ReplyEnvelope envelope;
    std::string error;
    if (velto::ParseReplyEnvelope(fuzzsupport::AsText(data, size), envelope, &error)) {
        if (envelope.rzjgCode) {
            velto::IsAcceptedRzjgCode(*envelope.rzjgCode);
            velto::SpecialRzjgMessage(*envelope.rzjgCode);
        }
    }
    return 0;
}
