#include "velto/core/NewDatabaseFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "velto/core/Tdbm.h"

namespace velto {

bool MakeDatabaseFile(Tdbm& module, const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        module.CreateDatabaseFile(path);
        return false;
    }
    std::string partial = path + ".XXXXXX";
    const int fd = ::mkstemp(partial.data());
    if (fd < 0) throw std::runtime_error("cannot create a file beside " + path + ": " + std::strerror(errno));
    ::close(fd);
    std::filesystem::remove(partial, ec);
    try {
        module.CreateDatabaseFile(partial);
    } catch (...) {
        std::filesystem::remove(partial, ec);
        throw;
    }
    // A hard link fails when the name is taken, where a rename would replace a database that another
    // run has placed and is already storing into.
    const bool placed = ::link(partial.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    std::filesystem::remove(partial, ec);
    if (placed) return true;
    if (linkError != EEXIST)
        throw std::runtime_error("cannot place the new database at " + path + ": " + std::strerror(linkError));
    module.CreateDatabaseFile(path);
    return false;
}

}  // namespace velto
