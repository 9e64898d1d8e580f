// File routines of the acceptance-framework transport.
#include "velto/service/FrameworkFiles.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/xml/XmlErrors.h"

namespace velto {

namespace {

// Reads and writes whole files through POSIX descriptors and picks one element out of an XML reply
// with libxml2. An owner object holds each descriptor, so an exception in the middle of a read or
// write still closes it. File failures are thrown as std::system_error built from errno, so no
// other system call may come between the failure and the throw. XML failures are thrown as
// std::runtime_error.
[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Sole owner of a descriptor; copying is deleted because a second owner would close the same
// number twice. A negative value means nothing to close.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now so that a failing close (a lost write) is reported.
    bool Close() {
        int fd = fd_;
        // Cleared before the close, so the destructor does not close the number again, even when
        // this close fails.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

void ReadFileText(const std::string& path, std::size_t& length, std::string& text) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        // A missing file is no error: the outputs have not been touched yet.
        if (errno == ENOENT) return;
        ThrowFileError("cannot open", path);
    }
    std::string content;
    char block[65536];
    for (;;) {
        ssize_t n = ::read(file.Get(), block, sizeof block);
        if (n < 0) {
            // A signal interrupted the call before any data arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            ThrowFileError("cannot read", path);
        }
        if (n == 0) break;
        content.append(block, static_cast<std::size_t>(n));
    }
    // Taken before the cut at the NUL byte, so it can exceed the text's size: five bytes "ab",
    // NUL, "cd" give length 5 and text "ab".
    length = content.size();
    std::size_t nul = content.find('\0');
    if (nul != std::string::npos) content.resize(nul);
    text = std::move(content);
}

std::size_t WriteBufferToFile(const std::string& path, const char* bytes, std::size_t count) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (file.Get() < 0) ThrowFileError("cannot create", path);
    std::size_t written = 0;
    // One write may accept only part of the bytes, so the loop goes on from where the last one
    // stopped. A count of 0 still leaves an empty file.
    while (written < count) {
        ssize_t n = ::write(file.Get(), bytes + written, count - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("cannot write", path);
        }
        written += static_cast<std::size_t>(n);
    }
    if (!file.Close()) ThrowFileError("cannot write", path);
    return written;
}

std::string ReadXmlNodeText(const std::string& path, const std::string& name) {
    struct DocFree {
        void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
    };
    // No network access and no entity expansion: the file comes from outside.
    platform::xml::XmlErrorScope reports;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) throw std::runtime_error("reply file is not well-formed XML: " + path);
    xmlNode* root = xmlDocGetRootElement(doc.get());
    for (xmlNode* child = root ? root->children : nullptr; child != nullptr; child = child->next) {
        // Skips the text nodes that line breaks and indentation leave between elements.
        if (child->type != XML_ELEMENT_NODE) continue;
        if (name != reinterpret_cast<const char*>(child->name)) continue;
        xmlChar* content = xmlNodeGetContent(child);
        // Copied before xmlFree, because the content is a buffer allocated by libxml2 that the
        // caller must release. The first matching element wins.
        std::string text = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        return text;
    }
    throw std::runtime_error("reply file has no element " + name + ": " + path);
}

std::string FileNamePart(const std::string& path) {
    // Accepts both separators, whichever comes last; a path that ends in one gives an empty name.
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace velto
