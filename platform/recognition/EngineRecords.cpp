/*
 * Converts between fixed-offset byte records and C++ strings and integers. Numbers are built byte
 * by byte in little-endian order, so neither the host's byte order nor a field's alignment
 * matters. The wide-text functions and the seal word go through the 16-bit accessors. Offsets and
 * sizes are not checked, so the caller must pass a buffer that holds the whole field.
 */
#include "platform/recognition/EngineRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/text/TextCodec.h"

namespace platform::recognition {

std::uint32_t SealWord(const std::uint8_t* record, std::uint16_t start) {
    std::uint16_t x = start;
    const Field path = recognition_record::kSourcePath;
    for (std::size_t i = 0; i < path.width; i += 2) x ^= GetUint16(record, path.offset + i);
    // An x of 0x1234 gives 0xEDCB1234.
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(~x)) << 16) | x;
}

std::string GetText(const std::uint8_t* record, Field field) {
    const char* start = reinterpret_cast<const char*>(record + field.offset);
    // The width bounds the search, so a field filled without a NUL yields its full width and no
    // neighbouring bytes.
    return std::string(start, strnlen(start, field.width));
}

void PutText(std::uint8_t* record, Field field, std::string_view gbk) {
    std::memset(record + field.offset, 0, field.width);
    // The width must be at least 1; a 16-byte field takes at most 15 bytes, its last staying zero.
    const std::size_t n = platform::text::GbkCutLength(gbk, field.width - 1);
    std::memcpy(record + field.offset, gbk.data(), n);
}

std::u16string GetWide(const std::uint8_t* record, Field field) {
    std::u16string out;
    for (std::size_t i = 0; i + 1 < field.width; i += 2) {
        const char16_t c = static_cast<char16_t>(GetUint16(record, field.offset + i));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

void PutWide(std::uint8_t* record, Field field, std::u16string_view text) {
    std::memset(record + field.offset, 0, field.width);
    std::size_t n = std::min(text.size(), field.width / 2 - 1);
    // Only a cut text loses a trailing high surrogate, whose other half did not fit.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    for (std::size_t i = 0; i < n; ++i) PutUint16(record, field.offset + 2 * i, static_cast<std::uint16_t>(text[i]));
}

std::int32_t GetInt32(const std::uint8_t* record, std::size_t offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | record[offset + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(v);
}

void PutInt32(std::uint8_t* record, std::size_t offset, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t GetUint16(const std::uint8_t* record, std::size_t offset) {
    return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

void PutUint16(std::uint8_t* record, std::size_t offset, std::uint16_t value) {
    record[offset] = static_cast<std::uint8_t>(value & 0xFF);
    record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::array<std::uint8_t, kCipherAreaSize> AssembleCipherArea(const std::uint8_t* payloads) {
    constexpr std::size_t kSlot = 500, kStep = 109, kCopied = 110;
    std::array<std::uint8_t, kCipherAreaSize> area{};
    // Ascending order matters: byte 109 must end up as payload 1's first copied byte, not payload
    // 0's last.
    for (std::size_t i = 0; i < 4; ++i) std::memcpy(area.data() + kStep * i, payloads + kSlot * i + 1, kCopied);
    return area;
}

}  // namespace platform::recognition
