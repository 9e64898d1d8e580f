// The fixed DER walk from the certificate to its RSA public key. Every move is checked against the
// bytes read and against the tag X.509 puts there, so a short or foreign file is refused instead of
// yielding numbers read from the wrong place.
#include "velto/service/Certificate.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velto {

namespace {

// A certificate is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxCertificateBytes = 1 << 20;

// The taxpayer number must appear in the head of the file, before its last bytes (the signature).
constexpr std::size_t kMatchWindowBytes = 2000;
// A match must start before the last 100 bytes of the whole file, not of the window.
constexpr std::int64_t kMatchTailBytes = 100;

constexpr std::uint8_t kTagInteger = 0x02;
constexpr std::uint8_t kTagBitString = 0x03;
constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::uint8_t kTagExplicitVersion = 0xA0;

// Enter goes to the first element inside the current one, Next to the element after it, stepping
// over its content whole.
enum class Move { Enter, Next, SkipOctetThenEnter };

// `tag` is what must be found after the move, not before it.
struct WalkStep {
    Move move;
    std::uint8_t tag;
};

// From the certificate down to the two INTEGERs of its RSAPublicKey.
constexpr WalkStep kWalk[] = {
    {Move::Enter, kTagSequence},          // Certificate
    {Move::Enter, kTagSequence},          // tbsCertificate
    {Move::Enter, kTagExplicitVersion},   // version [0]
    {Move::Next, kTagInteger},            // serialNumber
    {Move::Next, kTagSequence},           // signature
    {Move::Next, kTagSequence},           // issuer
    {Move::Next, kTagSequence},           // validity
    {Move::Next, kTagSequence},           // subject
    {Move::Next, kTagSequence},           // subjectPublicKeyInfo
    {Move::Enter, kTagSequence},          // algorithm
    {Move::Next, kTagBitString},          // subjectPublicKey
    {Move::SkipOctetThenEnter, kTagSequence},  // RSAPublicKey, behind the spare-bits octet
    {Move::Enter, kTagInteger},           // modulus
    {Move::Next, kTagInteger},            // publicExponent
};
// With 14 steps this is index 12, the last but one. Adding a step after the exponent would shift
// it off the modulus.
constexpr std::size_t kModulusStep = std::size(kWalk) - 2;

// Works on a copy, so a failed move leaves the caller's cursor on its old element. A position
// equal to `size` passes the first test but is refused by DerParseElement, which needs two bytes.
bool MoveTo(const unsigned char* data, std::size_t size, DerCursor& cursor, std::int64_t position) {
    if (position < 0 || position > static_cast<std::int64_t>(size)) return false;
    DerCursor next = cursor;
    next.Position = static_cast<std::int32_t>(position);
    if (!DerParseElement(data, size, next)) return false;
    cursor = next;
    return true;
}

// Has no bounds check of its own: the cursor must come from a successful parse. The bytes are
// copied as stored, including the leading zero DER puts before an INTEGER whose top bit is set.
TBytes Content(const unsigned char* data, const DerCursor& c) {
    const unsigned char* begin = data + c.Position + 1 + c.HeaderLength;
    return TBytes(begin, begin + c.Length);
}

}  // namespace

// Reads the tag and length at cursor.Position and fills the other fields only on success.
// HeaderLength counts the length octets without the tag, so content starts at Position + 1 +
// HeaderLength.
bool DerParseElement(const unsigned char* data, std::size_t size, DerCursor& cursor) {
    if (data == nullptr || cursor.Position < 0) return false;
    std::size_t pos = static_cast<std::size_t>(cursor.Position);
    // `size < 2` has to come first, since the unsigned `size - 2` would otherwise wrap to a huge
    // number.
    if (size < 2 || pos > size - 2) return false;
    std::uint8_t tag = data[pos];
    std::uint8_t first = data[pos + 1];
    std::uint8_t headerLength = 1;
    std::uint64_t length = first;
    // Long form: for 30 82 01 0A, n is 2, the length is 0x010A = 266 and headerLength is 3, so
    // content starts 4 bytes after the tag's position.
    if (first >= 0x80) {
        std::size_t n = first & 0x7F;
        // A count of zero is the indefinite form, which DER forbids; more than four octets would
        // not fit the 32-bit Length.
        if (n == 0 || n > 4 || n > size - pos - 2) return false;
        length = 0;
        for (std::size_t i = 0; i < n; ++i) length = length << 8 | data[pos + 2 + i];
        headerLength = static_cast<std::uint8_t>(1 + n);
    }
    // The subtraction cannot wrap, because the checks above have shown that the tag and all length
    // octets lie inside the data.
    if (length > size - pos - 1 - headerLength) return false;
    cursor.Tag = tag;
    cursor.HeaderLength = headerLength;
    cursor.Length = static_cast<std::uint32_t>(length);
    return true;
}

bool DerEnter(const unsigned char* data, std::size_t size, DerCursor& cursor) {
    return MoveTo(data, size, cursor, std::int64_t{cursor.Position} + 1 + cursor.HeaderLength);
}

// For 02 01 05 at position 10 the next element is sought at 10 + 1 + 1 + 1 = 13. The sum is made
// in 64 bits, so a large Length cannot overflow it.
bool DerNext(const unsigned char* data, std::size_t size, DerCursor& cursor) {
    return MoveTo(data, size, cursor, std::int64_t{cursor.Position} + 1 + cursor.HeaderLength + cursor.Length);
}

const char* KeyFileStatusText(KeyFileStatus status) {
    switch (status) {
        case KeyFileStatus::Ok: return "ok";
        case KeyFileStatus::Unreadable: return "the key file cannot be read";
        case KeyFileStatus::Empty: return "the key file is empty";
        case KeyFileStatus::Malformed: return "the key file is not a certificate with an RSA public key";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown key file status";
}

// Follows kWalk step by step and stops at the first mismatch. `modulus` and `exponent` are written
// only when the whole walk has succeeded.
KeyFileStatus ReadRsaPublicKeyFromCertificate(std::string_view der, TBytes& modulus, TBytes& exponent) {
    if (der.empty()) return KeyFileStatus::Empty;
    if (der.size() > kMaxCertificateBytes) return KeyFileStatus::Malformed;
    const auto* data = reinterpret_cast<const unsigned char*>(der.data());
    std::size_t size = der.size();
    DerCursor cursor;
    TBytes foundModulus;
    for (std::size_t i = 0; i < std::size(kWalk); ++i) {
        const WalkStep& step = kWalk[i];
        bool moved = false;
        switch (step.move) {
            case Move::Enter: moved = DerEnter(data, size, cursor); break;
            case Move::Next: moved = DerNext(data, size, cursor); break;
            case Move::SkipOctetThenEnter:
                // The spare-bits octet must be inside the BIT STRING.
                if (cursor.Length < 1) return KeyFileStatus::Malformed;
                // Only Position changes; HeaderLength still belongs to the BIT STRING. With the
                // string at 100 and HeaderLength 3, content starts at 104, and DerEnter now lands
                // on 105, past the spare-bits octet.
                cursor.Position += 1;
                moved = DerEnter(data, size, cursor);
                break;
        }
        // The version step makes the explicit [0] field mandatory, so a version 1 certificate,
        // which omits it, ends here as Malformed.
        if (!moved || cursor.Tag != step.tag) return KeyFileStatus::Malformed;
        if (step.tag == kTagInteger && cursor.Length == 0) return KeyFileStatus::Malformed;
        // Copied now because the next step moves the cursor on to the exponent.
        if (i == kModulusStep) foundModulus = Content(data, cursor);
    }
    modulus = std::move(foundModulus);
    // The last step left the cursor on the exponent; the common value 65537 arrives as the three
    // bytes 01 00 01.
    exponent = Content(data, cursor);
    return KeyFileStatus::Ok;
}

KeyFileStatus CertReadRSAPublicKey(const std::string& path, TBytes& modulus, TBytes& exponent) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return KeyFileStatus::Unreadable;
    std::string bytes;
    char buffer[4096];
    // The last, short block makes read() fail yet still has a count, so gcount() keeps it from
    // being lost.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Tested after each block, so an oversized file is given up at most one buffer past the
        // limit.
        if (bytes.size() > kMaxCertificateBytes) return KeyFileStatus::Malformed;
    }
    if (file.bad()) return KeyFileStatus::Unreadable;
    return ReadRsaPublicKeyFromCertificate(bytes, modulus, exponent);
}

// The name is appended directly, so `appFolder` must end with its separator.
bool KeyFileMatchesTaxpayer(const std::string& appFolder, std::string_view nsrsbh) {
    return KeyFileAtPathMatchesTaxpayer(appFolder + "KEY.DAT", nsrsbh);
}

bool KeyFileAtPathMatchesTaxpayer(const std::string& path, std::string_view nsrsbh) {
    if (nsrsbh.empty()) return false;
    // Opening at the end lets tellg() give the file size before the read starts over from the
    // beginning.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    std::int64_t size = static_cast<std::int64_t>(file.tellg());
    if (size < 0) return false;
    file.seekg(0);
    std::string head(kMatchWindowBytes, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    // The smaller bound wins. For a 15-character number, a 3000-byte file gives min(2900, 1986),
    // so the last start, 1985, ends exactly at the window's edge; a 1500-byte file gives min(1400,
    // 1486). Files of 100 bytes or fewer give no start at all and never match.
    std::int64_t lastStart = std::min<std::int64_t>(size - kMatchTailBytes,
                                                    static_cast<std::int64_t>(head.size()) - static_cast<std::int64_t>(nsrsbh.size()) + 1);
    for (std::int64_t p = 0; p < lastStart; ++p)
        if (std::string_view(head).substr(static_cast<std::size_t>(p), nsrsbh.size()) == nsrsbh) return true;
    return false;
}

}  // namespace velto
