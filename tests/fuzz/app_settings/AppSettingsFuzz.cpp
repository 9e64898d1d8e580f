// The settings file's title ("AppTitle" of "RzSetup", shown as the main window's caption) and the port
// texts of the proxy settings, from a settings file of any bytes. A title is never blank, never starts
// or ends with a blank or control byte and is valid UTF-8; a port is a number from 1 to 65535 that the
// text spells in decimal.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/core/LauncherEntry.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"

namespace {

bool BlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7f; }

void CheckPort(std::string_view text) {
    const auto port = velto::ParsePort(text);
    if (!port) return;
    if (*port < 1) std::abort();
    std::string_view digits = text;
    while (!digits.empty() && BlankOrControl(static_cast<unsigned char>(digits.front()))) digits.remove_prefix(1);
    while (!digits.empty() && BlankOrControl(static_cast<unsigned char>(digits.back()))) digits.remove_suffix(1);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits != std::to_string(*port)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program folder, where the settings file lies, is the harness's own.
    ::setenv("VELTO_HOME", fuzzsupport::ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const std::string_view bytes = fuzzsupport::AsText(data, size);
    const std::string path = velto::SettingsFilePath();
    if (path.rfind(fuzzsupport::ScratchFolder(), 0) != 0) std::abort();
    fuzzsupport::WriteScratchFile(path.substr(fuzzsupport::ScratchFolder().size() + 1), bytes);
    if (const auto title = velto::LoadAppTitle()) {
        if (title->empty() || BlankOrControl(static_cast<unsigned char>(title->front())) ||
            BlankOrControl(static_cast<unsigned char>(title->back())))
            std::abort();
        if (title->size() > 255 * 3) std::abort();
        CheckPort(*title);
    }
    // Each line of the file as a port text, as the proxy port settings are read.
    for (std::size_t at = 0; at <= bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        CheckPort(bytes.substr(at, end - at));
        at = end + 1;
    }
    return 0;
}
