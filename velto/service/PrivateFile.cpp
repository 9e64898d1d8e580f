// The private folder of reply and temporary files and the files in it.
#include "velto/service/PrivateFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velto {

namespace {

// Keeps temporary files in one folder that belongs to the process. The first call of
// PrivateFile::Folder picks a base directory and creates a uniquely named folder in it, held by a
// function-local static; each PrivateFile then creates its file there and deletes it on
// destruction. CreateOwnerOnlyFile is separate and works on a path the caller gives.
std::string BaseFolder() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0' && std::filesystem::is_directory(value)) return value;
    }
    return "/tmp";
}

// Created on first use; removed with its content when the process ends normally.
class FolderHolder {
public:
    FolderHolder() {
        std::string pattern = BaseFolder() + "/velto-" + std::to_string(::getuid()) + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot create private folder");
        path_ = pattern;  // mkdtemp creates it with mode 0700
    }
    ~FolderHolder() {
        std::error_code ec;
        // The error_code form is used because an exception must not leave a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

const std::string& PrivateFile::Folder() {
    // Initialised once even when threads race here; if the constructor throws, the next call tries
    // again.
    static FolderHolder holder;
    return holder.Path();
}

PrivateFile::PrivateFile(const std::string& prefix) {
    std::string pattern = Folder() + "/" + prefix + "-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create private file");
    ::close(fd);
    path_ = pattern;
}

PrivateFile::~PrivateFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

bool CreateOwnerOnlyFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only to a new file; this also brings an existing 0644 file to
    // 0600.
    const bool ok = ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace velto
