// The "VQ" encoding of requests to the certification service: a fresh 8-character DES key per request,
// wrapped with the service's RSA public key, and the request text DES-ECB encrypted under it, all as
// lowercase hexadecimal behind a 26-character header.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "velto/service/Rsa.h"

namespace velto {

// The certification service's RSA public key, a deployment setting.
struct ServiceKey {
    KeyComponent modulus;
    KeyComponent exponent;
};

bool ServiceKeyFromHex(const std::string& modulusHex, const std::string& exponentHex, ServiceKey& out);

// The key the encoders use; set by the settings loader. Without one, encoding fails.
void SetServiceKey(const ServiceKey& key);
void ClearServiceKey();
std::optional<ServiceKey> CurrentServiceKey();

// Largest text EncodeRequest takes (its work buffer is 4096 bytes with the NUL).
inline constexpr std::size_t kMaxRequestTextBytes = 4095;

// 8 lowercase hexadecimal characters from the system's cryptographic random source.
std::string NewRequestKey();

// Length of the encoded text (without NUL) for a text of `textBytes` bytes and a wrapped key of
// `wrappedBytes` bytes.
std::size_t EncodedRequestLength(std::size_t textBytes, std::size_t wrappedBytes);

// Encodes with the given key and request key; empty when the key cannot wrap the request key.
std::string EncodeRequestWith(std::string_view text, const ServiceKey& key, std::string_view requestKey);

// Encodes the NUL-terminated text (at most kMaxRequestTextBytes bytes) with the configured key and a
// fresh request key into out (outSize bytes) and returns out. Returns nullptr, with out emptied when
// it has room, when an argument is null, the text is too long, no service key is set, the wrap fails
// or the result does not fit.
char* EncodeRequest(const char* text, char* out, std::size_t outSize);

// The same without a length limit; false (out emptied) when no key is set or the wrap fails.
bool EncodeRequestText(const std::string& text, std::string& out);

}  // namespace velto
