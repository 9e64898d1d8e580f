// MD5 (RFC 1321) and the digest text every key of the system is cut from: invoice keys take its last
// 16 hexadecimal characters, operator passwords all 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

struct Md5Context {
    std::uint32_t state[4];
    std::uint32_t count[2];  // bit count, low word first
    unsigned char buffer[64];
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const unsigned char* input, std::size_t length);
// Writes the digest and clears the whole context.
void Md5Final(unsigned char digest[16], Md5Context* context);
void Md5Transform(std::uint32_t state[4], const unsigned char block[64]);

// Size of the digest text: 16 raw bytes, 32 lowercase hex characters, NUL.
inline constexpr std::size_t kMd5DigestTextSize = 49;

// Writes the digest text of the NUL-terminated text into out (kMd5DigestTextSize bytes) and returns
// out; returns nullptr and writes nothing when text or out is null.
char* Md5HexString(const char* text, char* out);

// The 32 lowercase hexadecimal characters of the digest of the bytes.
std::string Md5Hex(std::string_view bytes);

}  // namespace velto
