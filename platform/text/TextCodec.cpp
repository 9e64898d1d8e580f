// iconv-backed conversions between UTF-8, GBK/GB18030 and UTF-16. One iconv handle per thread and
// direction, so conversions from the scan worker and the main thread never share state.
#include "platform/text/TextCodec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform::text {
namespace {

// Converts text between UTF-8, GBK/GB18030 and UTF-16, and measures or cuts it without splitting a
// character. This class wraps an iconv handle and stops at the first sequence it can't convert;
// the callers then write a substitute or switch to GB18030, and resume behind that point. UTF-16
// is handled by hand with the UTF-8 helpers, which also check validity and find character
// boundaries. Converters are kept per thread and reused, so each conversion starts by resetting
// the handle.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible; returns false at the first byte sequence that cannot be
    // converted, with `consumed` telling how far the input was read.
    bool Convert(std::string_view in, std::string& out, std::size_t& consumed) {
        // Puts the handle back into its initial state, so a conversion that stopped halfway leaves
        // nothing behind for this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        bool ok = true;
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t r = iconv(handle_, &src, &srcLeft, &dst, &dstLeft);
            // Output made before an error is kept as well, so callers must not convert the part up
            // to `consumed` again.
            out.append(buffer, dst - buffer);
            if (r == static_cast<std::size_t>(-1)) {
                // E2BIG only means the buffer is full: it has just been emptied into `out`, and
                // src already points at the unread rest. Other errors, including a sequence cut
                // off at the end of the input, stop the loop.
                if (errno == E2BIG) continue;
                ok = false;
                break;
            }
        }
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        // Without input, iconv writes out whatever it still holds back for the end of the text.
        iconv(handle_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        // iconv leaves src at the start of the sequence it refused, so this is the offset of that
        // sequence.
        consumed = in.size() - srcLeft;
        return ok;
    }

private:
    iconv_t handle_;
};

// The handle is opened on a thread's first call, which is also where an unsupported conversion
// throws, and closed when the thread ends. Don't pass the reference to another thread.
Converter& Utf8ToGbkConv() { thread_local Converter c("GBK", "UTF-8"); return c; }
Converter& Utf8ToGb18030Conv() { thread_local Converter c("GB18030", "UTF-8"); return c; }
Converter& Gb18030ToUtf8Conv() { thread_local Converter c("UTF-8", "GB18030"); return c; }

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid sequence.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n;
    char32_t cp;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
    // character.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 AF has well-formed bytes
    // but decodes to 0x2F, below the 0x800 that three bytes must reach.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// Does no checks; `n` must be the non-zero result of Utf8SequenceLength for the same position. E4
// B8 AD gives 0x4, 0x38 and 0x2D, joined to U+4E2D.
char32_t DecodeUtf8At(std::string_view s, std::size_t i, std::size_t n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (n == 1) return c;
    char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// Doesn't look for surrogates; Utf16ToUtf8 replaces unpaired ones before it calls this.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Byte length of the GBK/GB18030 character starting at s[i] (1 for a stray lead byte at the end).
std::size_t GbkCharLength(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x81 || c == 0xFF) return 1;
    if (i + 1 >= s.size()) return 1;
    unsigned char c2 = b(i + 1);
    // A digit as second byte marks the four-byte GB18030 form, because second bytes of two-byte
    // characters start at 0x40.
    if (c2 >= 0x30 && c2 <= 0x39) {
        if (i + 3 < s.size() && b(i + 2) >= 0x81 && b(i + 2) <= 0xFE && b(i + 3) >= 0x30 && b(i + 3) <= 0x39)
            return 4;
        // In a broken four-byte form the lead byte counts alone, and the walk goes on at the
        // digit.
        return 1;
    }
    return 2;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t Utf8CharacterAt(std::string_view utf8, std::size_t at, char32_t* codePoint) {
    if (at >= utf8.size()) return 0;
    const std::size_t n = Utf8SequenceLength(utf8, at);
    if (n != 0 && codePoint) *codePoint = DecodeUtf8At(utf8, at, n);
    return n;
}

bool GbkHasCharacter(std::string_view utf8Character) {
    if (utf8Character.size() == 1 && static_cast<unsigned char>(utf8Character[0]) < 0x80) return true;
    std::string out;
    std::size_t consumed = 0;
    // An empty argument converts without error but writes nothing, so it counts as not in GBK.
    return Utf8ToGbkConv().Convert(utf8Character, out, consumed) && !out.empty();
}

std::string Utf8ToGbk(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t consumed = 0;
        // Each round converts as far as GBK reaches, and what was converted is already in `out`.
        // Only the character at the stop is handled below, then GBK is tried again.
        if (Utf8ToGbkConv().Convert(utf8.substr(pos), out, consumed)) break;
        pos += consumed;
        std::size_t n = Utf8SequenceLength(utf8, pos);
        if (n == 0) {
            out += '?';
            pos += 1;
            continue;
        }
        // The character is valid but GBK lacks it. "a", U+1F600, "b" becomes 1 + 4 + 1 = 6 bytes,
        // with only the middle one in GB18030 form.
        std::size_t used = 0;
        if (!Utf8ToGb18030Conv().Convert(utf8.substr(pos, n), out, used)) out += '?';
        pos += n;
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        std::size_t consumed = 0;
        if (Gb18030ToUtf8Conv().Convert(gbk.substr(pos), out, consumed)) break;
        pos += consumed;
        out += "\xEF\xBF\xBD";
        // Skips a single byte, so the byte after a bad lead byte is still read on its own merits.
        pos += 1;
    }
    return out;
}

std::string DecodeReplyText(std::string_view bytes) {
    // Pure ASCII also returns here, which is harmless because it has the same bytes in both
    // encodings.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return GbkToUtf8(bytes);
}

std::size_t GbkByteLength(std::string_view utf8) { return Utf8ToGbk(utf8).size(); }

std::size_t GbkCutLength(std::string_view gbk, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < gbk.size()) {
        std::size_t n = GbkCharLength(gbk, i);
        // A character that would cross the limit is left out whole: one ASCII byte and a two-byte
        // character with maxBytes 2 give 1.
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

std::string CutGbk(std::string_view gbk, std::size_t maxBytes) {
    return std::string(gbk.substr(0, GbkCutLength(gbk, maxBytes)));
}

std::string CutUtf8ForGbk(std::string_view utf8, std::size_t maxBytes) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = Utf8SequenceLength(utf8, i);
        // An invalid byte is measured alone and counts as the one "?" that Utf8ToGbk writes for
        // it.
        if (n == 0) n = 1;
        // With maxBytes 3, two Chinese characters of two GBK bytes each keep only the first, since
        // 2 + 2 exceeds 3; the result is its three UTF-8 bytes.
        std::size_t width = Utf8ToGbk(utf8.substr(i, n)).size();
        if (used + width > maxBytes) break;
        used += width;
        i += n;
    }
    return std::string(utf8.substr(0, i));
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = Utf8SequenceLength(utf8, i);
        if (n == 0) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = DecodeUtf8At(utf8, i, n);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits 0x3D give 0xD83D, the lower ten 0x200 give
            // 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // A unit takes at most three UTF-8 bytes, and a surrogate pair takes four for its two units.
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // Only a high surrogate directly followed by a low one forms a pair; any other surrogate,
        // also one at the end of the text, becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace platform::text
