// The enterprise's key file KEY.DAT: a DER X.509 certificate from which only the RSA modulus and
// public exponent are taken, and the check that the file belongs to the open enterprise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "velto/service/Rsa.h"

namespace velto {

// Cursor of the fixed walk through the certificate.
struct DerCursor {
    std::int32_t Position = -1;      // offset of the current element's tag octet
    std::uint8_t Tag = 0;            // the current element's tag octet
    std::uint8_t HeaderLength = 0;   // length octets: 1 in the short form, 1 + n in the long form
    std::uint32_t Length = 0;        // content length of the current element
};

// Reads tag and length of the element at cursor.Position. False, cursor unchanged, when the position
// is negative, the header or the content would run past size, or the length is indefinite or wider
// than 4 octets.
bool DerParseElement(const unsigned char* data, std::size_t size, DerCursor& cursor);
// Moves to the first element inside the current one and parses it.
bool DerEnter(const unsigned char* data, std::size_t size, DerCursor& cursor);
// Moves to the element after the current one and parses it.
bool DerNext(const unsigned char* data, std::size_t size, DerCursor& cursor);

enum class KeyFileStatus {
    Ok,
    Unreadable,  // missing or cannot be read
    Empty,       // no bytes at all
    Malformed,   // too short, or not shaped as a certificate with an RSA public key
};

const char* KeyFileStatusText(KeyFileStatus status);

// Takes the content octets of the modulus and publicExponent INTEGERs (a leading zero octet kept)
// out of a certificate's bytes. Unless Ok, both arrays are left untouched.
KeyFileStatus ReadRsaPublicKeyFromCertificate(std::string_view der, TBytes& modulus, TBytes& exponent);

// The same over a whole file.
KeyFileStatus CertReadRSAPublicKey(const std::string& path, TBytes& modulus, TBytes& exponent);

// Whether appFolder + "KEY.DAT" names the enterprise with this taxpayer number: the number occurs
// within the file's first 2000 bytes at a start position before the last 100 bytes. An empty
// number, or a missing file, never matches.
bool KeyFileMatchesTaxpayer(const std::string& appFolder, std::string_view nsrsbh);
// The same test on a key file anywhere (a file chosen to replace KEY.DAT is tested before it does).
bool KeyFileAtPathMatchesTaxpayer(const std::string& path, std::string_view nsrsbh);

}  // namespace velto
