// Reply and temporary files of the service client: each in the process's private folder (created
// once, owner-only, removed at exit) under a unique name, and removed when the holder goes away.
#pragma once

#include <string>

namespace velto {

class PrivateFile {
public:
    // Creates an empty file named `prefix` + a unique suffix in the private folder. Throws
    // std::system_error when the folder or the file cannot be created.
    explicit PrivateFile(const std::string& prefix);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    const std::string& Path() const { return path_; }

    // The private folder: a fresh mode-0700 folder under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
    static const std::string& Folder();

private:
    std::string path_;
};

// Creates `path` empty (or empties it) readable and writable by its owner only, for a file that will
// hold invoices in clear where others may look (the enterprise folder); a writer that truncates it
// afterwards keeps that mode. False when it cannot be created.
bool CreateOwnerOnlyFile(const std::string& path);

}  // namespace velto
