// Private per-exchange temporary folders.
#include "platform/net/PrivateTempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace platform::net {

PrivateTempFolder::PrivateTempFolder() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    // mkdtemp turns the six X into a unique ending in place, so pattern holds the real name
    // afterwards; path_ stays empty if it fails.
    std::string pattern = base + "/velto-XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrivateTempFolder::~PrivateTempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code form reports a failed removal without throwing out of the destructor; what
    // cannot be removed stays behind.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace platform::net
