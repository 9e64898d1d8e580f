// Any reply bytes of the transport certification service are read or refused cleanly. The first
// byte chooses the reader: the line reply (CR LF only, or with the LF fallback) or the XML reply.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velto/transport/TransportRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    using velto::transport::LineReply;
    switch (data[0] % 3) {
    case 0:
    case 1: {
        LineReply reply = velto::transport::ParseLineReply(bytes, data[0] % 3 == 1);
        // A reply whose first line is not read has no code and no further lines.
        if (reply.status != LineReply::Status::Read && reply.code != -1) std::abort();
        if (reply.status == LineReply::Status::CodeUnreadable && (reply.line3 || !reply.message.empty())) std::abort();
        if (reply.line3 && reply.line3->size() > bytes.size()) std::abort();
        if (reply.line3) {
            std::string code, number;
            velto::transport::ReturnedInvoice(*reply.line3, code, number);
        }
        break;
    }
    default: {
        velto::transport::AuthCarReply reply = velto::transport::ReadAuthCarReply(bytes);
        if (reply.time && reply.kind != velto::transport::AuthCarReply::Kind::Passed) std::abort();
        break;
    }
    }
    return 0;
}
