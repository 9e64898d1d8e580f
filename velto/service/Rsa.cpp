// Raw RSA over GMP with the byte conventions the wrapped keys on the wire rely on.
#include "velto/service/Rsa.h"

#include <gmp.h>

#include <cstring>

namespace velto {

namespace {

// Does modular exponentiation on byte strings through GMP numbers. BigInt owns one number and
// converts it from and to big-endian bytes; PowerInto computes with it on the calling thread's
// RsaState. RsaLoadKey fills that state and must run on the same thread before the buffer
// functions, which check the input and copy the result out. RsaPowerMod stands apart and leaves
// the state alone.
class BigInt {
public:
    BigInt() { mpz_init(v_); }
    ~BigInt() { mpz_clear(v_); }
    BigInt(const BigInt&) = delete;
    BigInt& operator=(const BigInt&) = delete;

    // Most significant byte first: 01 00 becomes 256. Leading zero bytes do not change the number,
    // and no bytes give zero.
    void SetBytes(const unsigned char* p, std::size_t n) { mpz_import(v_, n, 1, 1, 1, 0, p); }
    TBytes Bytes() const {
        // Bits rounded up to bytes: 256 has 9 bits and needs 2 bytes.
        std::size_t n = (mpz_sizeinbase(v_, 2) + 7) / 8;
        TBytes out(n == 0 ? 1 : n, 0);
        // mpz_export writes nothing for zero, so zero keeps the single 0 byte set above.
        if (mpz_sgn(v_) != 0) {
            std::size_t written = 0;
            mpz_export(out.data(), &written, 1, 1, 1, 0, v_);
            out.resize(written);
        }
        return out;
    }
    mpz_t& Raw() { return v_; }
    const mpz_t& Raw() const { return v_; }

private:
    mpz_t v_;
};

// keyLoaded is set by RsaLoadKey alone; setting N, E or D singly does not open the buffer
// functions.
struct RsaState {
    BigInt n, e, d;
    TBytes cipher, former;
    bool keyLoaded = false;
};

RsaState& State() {
    // Built on a thread's first use, so a new thread starts with no key.
    thread_local RsaState state;
    return state;
}

void PowerInto(TBytes& result, const TBytes& data, const BigInt& exponent, const BigInt& modulus) {
    BigInt m, r;
    m.SetBytes(data.data(), data.size());
    // GMP fails with a division by zero on a zero modulus, so an unset N gives one zero byte
    // instead. Otherwise, for example, 4 to the power 3 mod 33 is 64 mod 33 = 31, the byte 1F.
    if (mpz_sgn(modulus.Raw()) == 0) {
        result.assign(1, 0);
        return;
    }
    mpz_powm(r.Raw(), m.Raw(), exponent.Raw(), modulus.Raw());
    result = r.Bytes();
}

int CryptBuffer(const unsigned char* in, unsigned char* out, int* length, bool decrypt) {
    RsaState& s = State();
    if (!s.keyLoaded || in == nullptr || out == nullptr || length == nullptr || *length < 0) return -1;
    // Working on a copy lets in and out be the same buffer.
    TBytes data(in, in + *length);
    BigInt m;
    m.SetBytes(data.data(), data.size());
    // This also refuses any input when N is zero. A result is smaller than N, so it fits in
    // kRsaMaxKeyBytes. The input 00 05 comes back from a round trip as 05 with length 1, since
    // leading zeros are not kept.
    if (mpz_cmp(m.Raw(), s.n.Raw()) >= 0) return -1;
    if (decrypt) {
        RSADecrypt(data);
        std::memcpy(out, s.former.data(), s.former.size());
        *length = static_cast<int>(s.former.size());
    } else {
        RSAEncrypt(data);
        std::memcpy(out, s.cipher.data(), s.cipher.size());
        *length = static_cast<int>(s.cipher.size());
    }
    return 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Tests the bits from 0x80 downwards: 0x41 gives "01000001".
std::string AscToBitStr(unsigned char byte) {
    std::string bits(8, '0');
    for (int i = 0; i < 8; ++i)
        if (byte & (0x80 >> i)) bits[i] = '1';
    return bits;
}

// Characters other than '1' count as 0, and beyond eight bits the last eight remain: "100000001"
// is 257 and returns 1.
unsigned char BitStrToInteger(const std::string& bits) {
    unsigned value = 0;
    for (char c : bits) value = (value << 1) | (c == '1' ? 1u : 0u);
    return static_cast<unsigned char>(value);
}

std::string BytesToStr(const TBytes& bytes) {
    std::string bits;
    bits.reserve(bytes.size() * 8);
    for (unsigned char b : bytes) bits += AscToBitStr(b);
    return bits;
}

void RSASetN(TBytes& bytes) { State().n.SetBytes(bytes.data(), bytes.size()); }
void RSASetE(TBytes& bytes) { State().e.SetBytes(bytes.data(), bytes.size()); }
void RSASetD(TBytes& bytes) { State().d.SetBytes(bytes.data(), bytes.size()); }
void RSAEncrypt(TBytes& data) { PowerInto(State().cipher, data, State().e, State().n); }
void RSADecrypt(TBytes& data) { PowerInto(State().former, data, State().d, State().n); }
const TBytes& RsaCipher() { return State().cipher; }
const TBytes& RsaFormer() { return State().former; }

int RsaLoadKey(KeyComponent exponent, KeyComponent modulus) {
    auto valid = [](const KeyComponent& k) { return k.count >= 0 && k.count <= kRsaMaxKeyBytes; };
    // Both counts are checked before the state changes, so a refusal leaves the old key usable.
    if (!valid(exponent) || !valid(modulus)) return -3;
    TBytes n(modulus.digits, modulus.digits + modulus.count);
    TBytes e(exponent.digits, exponent.digits + exponent.count);
    State().keyLoaded = true;
    RSASetN(n);
    RSASetD(e);
    RSASetE(e);
    return 0;
}

int RsaEncryptBuffer(const unsigned char* in, unsigned char* out, int* length) {
    return CryptBuffer(in, out, length, false);
}

int RsaDecryptBuffer(const unsigned char* in, unsigned char* out, int* length) {
    return CryptBuffer(in, out, length, true);
}

// "010001" gives count 3 and the digits 01 00 01. An empty text succeeds with count 0, and out is
// written on success alone.
bool KeyComponentFromHex(const std::string& hex, KeyComponent& out) {
    if (hex.size() % 2 != 0 || hex.size() / 2 > sizeof out.digits) return false;
    KeyComponent k;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        k.digits[i / 2] = static_cast<unsigned char>(hi << 4 | lo);
    }
    k.count = static_cast<std::int16_t>(hex.size() / 2);
    out = k;
    return true;
}

TBytes RsaPowerMod(const TBytes& m, const TBytes& e, const TBytes& n) {
    BigInt bm, be, bn, r;
    bm.SetBytes(m.data(), m.size());
    be.SetBytes(e.data(), e.size());
    bn.SetBytes(n.data(), n.size());
    // A zero modulus gives an empty result here, unlike the single zero byte of PowerInto.
    if (mpz_sgn(bn.Raw()) == 0) return {};
    mpz_powm(r.Raw(), bm.Raw(), be.Raw(), bn.Raw());
    return r.Bytes();
}

}  // namespace velto
