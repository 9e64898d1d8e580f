// Where libxml2's and libxslt's reports go. Besides the error a parse returns, libxml2 reports some
// faults (the input's encoding errors above all) through its process handlers, which print to standard
// error whatever the parse options say: a badly encoded file would fill the terminal and the logs. Every
// parse of this code base runs inside an XmlErrorScope, which takes those reports on its thread
// instead: nothing is printed, the first message is kept for the caller's own message.
#pragma once

#include <libxml/xmlerror.h>

#include <string>

namespace platform::xml {

class XmlErrorScope {
public:
    XmlErrorScope();
    ~XmlErrorScope();
    XmlErrorScope(const XmlErrorScope&) = delete;
    XmlErrorScope& operator=(const XmlErrorScope&) = delete;

    // The first report of the scope (one line, without its line break), empty when there was none.
    const std::string& FirstMessage() const { return first_; }
    // How many reports came.
    long Count() const { return count_; }

    // Takes one report (the handlers call it).
    void Take(const char* message);

private:
    std::string first_;
    long count_ = 0;
    XmlErrorScope* outer_;
    xmlStructuredErrorFunc savedStructured_;
    void* savedStructuredContext_;
    xmlGenericErrorFunc savedGeneric_;
    void* savedGenericContext_;
};

}  // namespace platform::xml
