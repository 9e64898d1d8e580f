// Stored password digests come from the operator table and from other installations' databases that
// are imported: any text must be judged without a crash, a match must come from a digest of the form
// the answer names, and no form may match a wrong password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velto/mainwindow/accounts/PasswordDigest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    std::string stored(reinterpret_cast<const char*>(data), size);
    // Iteration counts the check accepts cost up to seconds each: keep the run inside the format.
    std::string prefix = "pbkdf2-sha256$";
    if (stored.compare(0, prefix.size(), prefix) == 0) {
        std::size_t end = stored.find('$', prefix.size());
        if (end == std::string::npos || end - prefix.size() > 4) return 0;
    }
    velto::DigestMatch match = velto::CheckPasswordDigest(stored, "sys", "pw");
    if (match == velto::DigestMatch::Yes && !velto::IsSchemeDigest(stored)) std::abort();
    if (match == velto::DigestMatch::YesLegacy && !velto::IsLegacyDigest(stored)) std::abort();
    if (match != velto::DigestMatch::No && velto::CheckPasswordDigest(stored, "sys", "pX") != velto::DigestMatch::No)
        std::abort();
    return 0;
}
