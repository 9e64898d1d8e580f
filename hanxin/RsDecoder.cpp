// Syndromes, Berlekamp's error locator, Chien search and the error values of a Reed-Solomon word.
#include "hanxin/RsDecoder.h"

#include <algorithm>
#include <array>

#include "hanxin/HanxinTypes.h"

namespace hanxin {

namespace {

constexpr int kMaxSymbols = 256;  // symbols of the largest field (GF(2^8))
using SymbolArray = std::array<int, kMaxSymbols + 1>;

// Packs every m bits, most significant first, into one symbol.
void PackSymbols(const uint8_t* bits, int m, int count, SymbolArray& symbols) {
    for (int i = 0; i < count; ++i) {
        int value = 0;
        for (int b = 0; b < m; ++b) value = (value << 1) | (bits[i * m + b] & 1);
        symbols[i] = value;
    }
}

// S_j = word(alpha^j), j = 1..2t, by Horner from the first (highest) symbol. True when all are 0.
bool Syndromes(const GaloisField& field, const SymbolArray& symbols, int count, int twoT, SymbolArray& s) {
    bool allZero = true;
    s[0] = 0;
    for (int j = 1; j <= twoT; ++j) {
        int alphaJ = field.Exp(j);
        int value = 0;
        for (int i = 0; i < count; ++i) value = field.Add(field.Multiply(value, alphaJ), symbols[i]);
        s[j] = value;
        if (value != 0) allZero = false;
    }
    return allZero;
}

// Berlekamp's iterative algorithm: the shortest error-locator sigma (sigma_0 = 1) generating the
// syndromes; answers its length L.
int ErrorLocator(const GaloisField& field, const SymbolArray& s, int twoT, SymbolArray& sigma) {
    SymbolArray reference{};  // the locator of the reference row, shifted as the steps go on
    SymbolArray previous{};
    sigma.fill(0);
    sigma[0] = 1;
    reference[0] = 1;
    int length = 0;
    int shift = 1;                 // mu - rho of the reference row
    int referenceDiscrepancy = 1;  // d_rho
    for (int mu = 0; mu < twoT; ++mu) {
        // discrepancy of step mu: S_(mu+1) + sum sigma_i S_(mu+1-i)
        int d = s[mu + 1];
        for (int i = 1; i <= length; ++i) d = field.Add(d, field.Multiply(sigma[i], s[mu + 1 - i]));
        if (d == 0) {
            ++shift;
            continue;
        }
        int factor = field.Divide(d, referenceDiscrepancy);
        // Both locators have at most twoT + 1 terms: only those are copied and updated.
        const int terms = std::min(twoT + 1, kMaxSymbols + 1);
        const bool becomesReference = 2 * length <= mu;
        if (becomesReference) std::copy(sigma.begin(), sigma.begin() + terms, previous.begin());
        for (int i = 0; i + shift < terms; ++i)
            if (reference[i]) sigma[i + shift] = field.Add(sigma[i + shift], field.Multiply(factor, reference[i]));
        if (becomesReference) {
            // this row becomes the reference row
            length = mu + 1 - length;
            std::copy(previous.begin(), previous.begin() + terms, reference.begin());
            referenceDiscrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    return length;
}

int EvaluateLocator(const GaloisField& field, const SymbolArray& sigma, int length, int x) {
    int value = 0;
    for (int i = length; i >= 0; --i) value = field.Add(field.Multiply(value, x), sigma[i]);
    return value;
}

}  // namespace

RsDecoder::RsDecoder(int m) : field_(m) {}

int RsDecoder::Decode(uint8_t* bits, int bitCount, int checkBits) const {
    const int m = field_.M();
    const int order = field_.Size() - 1;
    const int count = bitCount / m;
    const int twoT = checkBits / m;
    if (bits == nullptr || count <= 0 || count > order || twoT < 0 || twoT >= count) return kBadArgument;
    if (twoT == 0) return kOk;

    SymbolArray symbols{}, s{}, sigma{};
    PackSymbols(bits, m, count, symbols);
    if (Syndromes(field_, symbols, count, twoT, s)) return kOk;

    const int length = ErrorLocator(field_, s, twoT, sigma);
    if (length > twoT / 2 || length == 0) return kInternalError;

    // Chien search: power c of x is in error when sigma(alpha^-c) = 0.
    std::array<int, kMaxSymbols> positions{};
    int found = 0;
    for (int c = count - 1; c >= 0; --c) {
        if (EvaluateLocator(field_, sigma, length, field_.Exp(order - c)) == 0) {
            if (found == length) return kInternalError;
            positions[found++] = c;
        }
    }
    if (found != length) return kInternalError;

    // Error values: with tau = sigma / (1 - X x), e = sum tau_j S_(L-j) / sum tau_j X^(L-j).
    std::array<int, kMaxSymbols> values{};
    for (int p = 0; p < found; ++p) {
        const int x = field_.Exp(positions[p]);
        int tau = 1;
        int numerator = 0, denominator = 0;
        for (int j = 0; j < length; ++j) {
            if (j > 0) tau = field_.Add(field_.Multiply(x, tau), sigma[j]);
            numerator = field_.Add(numerator, field_.Multiply(tau, s[length - j]));
            denominator = field_.Add(denominator, field_.Multiply(tau, field_.Exp(positions[p] * (length - j))));
        }
        // A zero denominator means a repeated root: the locator does not describe real errors.
        if (denominator == 0) return kInternalError;
        values[p] = field_.Divide(numerator, denominator);
    }

    for (int p = 0; p < found; ++p) {
        const int index = count - 1 - positions[p];
        const int corrected = field_.Add(symbols[index], values[p]);
        for (int b = 0; b < m; ++b) bits[index * m + b] = static_cast<uint8_t>((corrected >> (m - 1 - b)) & 1);
    }
    return kOk;
}

const RsDecoder& RsDecoder::FunctionInformationDecoder() {
    static const RsDecoder decoder(4);
    return decoder;
}

const RsDecoder& RsDecoder::DataBlockDecoder() {
    static const RsDecoder decoder(8);
    return decoder;
}

}  // namespace hanxin
