// A private folder (mode 0700, unique name under the temporary folder) for files that must touch the
// disk for one exchange, such as the reply file an outside transport writes; removed with its
// contents when the object goes.
#pragma once

#include <string>

namespace platform::net {

class PrivateTempFolder {
public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }
    // Path of a file inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace platform::net
