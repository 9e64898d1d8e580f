// The thread's libxml2 handlers pointed at the innermost XmlErrorScope while it lives.
#include "platform/xml/XmlErrors.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform::xml {
namespace {

thread_local XmlErrorScope* t_scope = nullptr;

void TakeStructured(void* scope, xmlErrorPtr error) {
    if (scope != nullptr) static_cast<XmlErrorScope*>(scope)->Take(error != nullptr ? error->message : nullptr);
}

void TakeGeneric(void* scope, const char* format, ...) {
    if (scope == nullptr) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    static_cast<XmlErrorScope*>(scope)->Take(text);
}

// libxslt's handler is one for the process: it hands a report to the scope of the thread that made
// it, and drops it outside any scope.
void TakeXslt(void*, const char* format, ...) {
    if (t_scope == nullptr) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    t_scope->Take(text);
}

}  // namespace

XmlErrorScope::XmlErrorScope()
    : outer_(t_scope),
      savedStructured_(xmlStructuredError),
      savedStructuredContext_(xmlStructuredErrorContext),
      savedGeneric_(xmlGenericError),
      savedGenericContext_(xmlGenericErrorContext) {
    static std::once_flag xslt;
    std::call_once(xslt, [] { xsltSetGenericErrorFunc(nullptr, TakeXslt); });
    t_scope = this;
    xmlSetStructuredErrorFunc(this, TakeStructured);
    xmlSetGenericErrorFunc(this, TakeGeneric);
}

XmlErrorScope::~XmlErrorScope() {
    xmlSetStructuredErrorFunc(savedStructuredContext_, savedStructured_);
    xmlSetGenericErrorFunc(savedGenericContext_, savedGeneric_);
    t_scope = outer_;
}

void XmlErrorScope::Take(const char* message) {
    if (count_++ > 0 || message == nullptr) return;
    first_ = message;
    while (!first_.empty() && (first_.back() == '\n' || first_.back() == '\r' || first_.back() == ' ')) first_.pop_back();
}

}  // namespace platform::xml
