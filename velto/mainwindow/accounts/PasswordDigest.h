// Operator password digests kept in DLMM of the operator table: a salted, slow PBKDF2-HMAC-SHA256
// form with a scheme prefix for every digest written now, and the older unsalted MD5 form
// (32 lowercase hexadecimal characters of code followed by password) still accepted so that rows
// made by earlier installations keep working until their next successful login replaces them.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// "pbkdf2-sha256$<iterations>$<salt hex>$<derived key hex>".
inline constexpr std::string_view kDigestScheme = "pbkdf2-sha256";
inline constexpr int kDigestIterations = 100000;

// A new digest of the operator code followed by the password (both as GBK bytes, the form the older
// digests used), under a fresh random salt. Empty only when the system's random source fails.
std::string MakePasswordDigest(std::string_view code, std::string_view password, int iterations = kDigestIterations);

enum class DigestMatch {
    No,
    Yes,
    YesLegacy,  // the older MD5 form matched: the caller replaces it with MakePasswordDigest
};

// Whether `stored` was made from this code and password. The code takes part as typed, so a code
// that differs in letter case does not match. Unknown forms never match.
DigestMatch CheckPasswordDigest(std::string_view stored, std::string_view code, std::string_view password);

bool IsLegacyDigest(std::string_view stored);
bool IsSchemeDigest(std::string_view stored);
// A digest of either form (rows copied between installations keep it unchanged).
inline bool IsPasswordDigest(std::string_view stored) { return IsLegacyDigest(stored) || IsSchemeDigest(stored); }

}  // namespace velto
