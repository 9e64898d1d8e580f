// The unavailable framework and the process-wide instance the transport calls.
#include "velto/service/AcceptFramework.h"

#include <cstring>
#include <mutex>

namespace velto {

namespace {

constexpr char kUnavailableText[] = "acceptance framework not installed";

// Clears the whole buffer before copying, so no text of an earlier call remains. The sizeof counts
// the terminating NUL, which therefore is copied too.
std::int32_t Unavailable(AcceptFramework::ErrorText& errorText) {
    errorText.fill('\0');
    std::memcpy(errorText.data(), kUnavailableText, sizeof kUnavailableText);
    return kFrameworkUnavailable;
}

std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<AcceptFramework>& Instance() {
    // Built on first use, so callers during static initialisation already find an instance. Access
    // goes through InstanceLock().
    static std::shared_ptr<AcceptFramework> instance = std::make_shared<UnavailableAcceptFramework>();
    return instance;
}

}  // namespace

std::int32_t UnavailableAcceptFramework::SendData(std::string_view, std::string_view, const std::string&,
                                                  ErrorText& errorText) {
    return Unavailable(errorText);
}

std::int32_t UnavailableAcceptFramework::UploadFile(std::string_view, const std::string&, std::span<char>,
                                                    std::int32_t&, ErrorText& errorText) {
    return Unavailable(errorText);
}

// There is no error buffer here, so the code alone reports the failure; the output and its size
// word stay untouched.
std::int32_t UnavailableAcceptFramework::EncodeData(std::string_view, std::span<char>, std::int32_t&) {
    return kFrameworkUnavailable;
}

std::int32_t UnavailableAcceptFramework::SendContentFile(std::string_view, const std::string&,
                                                         const std::string&, ErrorText& errorText) {
    return Unavailable(errorText);
}

std::int32_t UnavailableAcceptFramework::DecodeText(std::string_view, std::span<char>, std::int32_t&) {
    return kFrameworkUnavailable;
}

// Copies the shared pointer under the lock. The copy keeps the instance alive after the lock is
// released, so framework calls run without holding it.
std::shared_ptr<AcceptFramework> CurrentAcceptFramework() {
    std::lock_guard<std::mutex> guard(InstanceLock());
    return Instance();
}

void SetAcceptFramework(std::shared_ptr<AcceptFramework> framework) {
    // Replacing null here keeps Instance() non-null, which lets the transport dereference it
    // without a check.
    if (!framework) framework = std::make_shared<UnavailableAcceptFramework>();
    std::lock_guard<std::mutex> guard(InstanceLock());
    Instance() = std::move(framework);
}

}  // namespace velto
