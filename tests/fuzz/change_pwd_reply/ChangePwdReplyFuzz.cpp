// The service's answer to the enterprise password change: any bytes give a code or -1, and a code of
// 0 or 1 (a changed password) only from a first line that says so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "velto/mainwindow/setup/SetupRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    int code = velto::ParseChangePasswordReply(body);
    if (code == 0 || code == 1) {
        std::string_view first = body.substr(0, body.find_first_of("\r\n"));
        if (first.find_first_of(code == 0 ? "0" : "1") == std::string_view::npos) std::abort();
    }
    velto::PasswordChangeResult result = velto::InterpretPasswordChange(code);
    if (result.success != (code == 0 || code == 1)) std::abort();
    return 0;
}
