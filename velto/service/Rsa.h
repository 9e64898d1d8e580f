// Raw (textbook) RSA on short byte strings, as the request encoding and the transfer files wrap their
// DES keys: input read as one big-endian number, output the shortest big-endian bytes of the result.
// GMP carries the arithmetic. Key state and results are kept per thread, so a request encoded on the
// scan worker never picks up a key loaded on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

using TBytes = std::vector<unsigned char>;

// One RSA key number: a byte count and up to 128 digit bytes, most significant first.
struct KeyComponent {
    std::int16_t count = 0;
    unsigned char digits[128] = {};
};

// Key numbers longer than this are refused by RsaLoadKey.
inline constexpr int kRsaMaxKeyBytes = 33;

// Bit strings of "0"/"1", most significant bit first.
std::string AscToBitStr(unsigned char byte);
unsigned char BitStrToInteger(const std::string& bits);
std::string BytesToStr(const TBytes& bytes);

// The calling thread's key numbers and last results.
void RSASetN(TBytes& bytes);
void RSASetE(TBytes& bytes);
void RSASetD(TBytes& bytes);
void RSAEncrypt(TBytes& data);  // cipher = data^E mod N
void RSADecrypt(TBytes& data);  // former = data^D mod N
const TBytes& RsaCipher();
const TBytes& RsaFormer();

// Loads N from the modulus and both E and D from the exponent (one exponent serves both ways).
// -3 when a count is outside 0..33 (the previous key stays), else 0.
int RsaLoadKey(KeyComponent exponent, KeyComponent modulus);

// Wraps (E) or unwraps (D) the first *length bytes of in into out; out must hold kRsaMaxKeyBytes
// bytes. *length returns the result's byte count. -1 when no key is loaded, an argument is null or
// negative, or the input is not smaller than N (it would not survive the round trip); out and
// *length are then untouched. 0 on success.
int RsaEncryptBuffer(const unsigned char* in, unsigned char* out, int* length);
int RsaDecryptBuffer(const unsigned char* in, unsigned char* out, int* length);

// Key records from hexadecimal text; false on odd length, non-hex digits or more than 128 bytes.
bool KeyComponentFromHex(const std::string& hex, KeyComponent& out);

// m^e mod n on big-endian byte strings, result as the shortest big-endian bytes ("00" for zero).
// Empty when n is zero.
TBytes RsaPowerMod(const TBytes& m, const TBytes& e, const TBytes& n);

}  // namespace velto
