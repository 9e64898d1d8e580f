// Table construction and table-driven operations of GF(2^m).
#include "hanxin/GaloisField.h"

namespace hanxin {

namespace {

// Primitive polynomials by m, lowest power first, without the leading x^m term.
std::vector<int> LowerCoefficients(int m) {
    std::vector<int> lower(m, 0);
    lower[0] = 1;
    switch (m) {
        case 2: case 3: case 4: case 6: case 7:  // x^m + x + 1
            lower[1] = 1;
            break;
        case 5:  // x^5 + x^2 + 1
            lower[2] = 1;
            break;
        case 8:  // x^8 + x^6 + x^5 + x + 1
            lower[1] = lower[5] = lower[6] = 1;
            break;
        default:  // x^m + 1: never used by the symbology
            break;
    }
    return lower;
}

}  // namespace

GaloisField::GaloisField(int m) : m_(m), size_(1 << m), exp_(size_), log_(size_) {
    polynomial_ = LowerCoefficients(m);
    polynomial_.push_back(1);
    int lowerPattern = 0;
    for (int i = 0; i < m; ++i) lowerPattern |= polynomial_[i] << i;

    for (int i = 0; i < m && i < size_ - 1; ++i) exp_[i] = 1 << i;
    if (m < size_ - 1) exp_[m] = lowerPattern;
    const int topBit = size_ >> 1;
    for (int i = m + 1; i <= size_ - 2; ++i) {
        int previous = exp_[i - 1];
        exp_[i] = (previous & topBit) ? (((previous << 1) & (size_ - 1)) ^ lowerPattern) : (previous << 1);
    }
    for (int i = 0; i <= size_ - 2; ++i) log_[exp_[i]] = i;
    exp_[size_ - 1] = 0;
    log_[0] = size_ - 1;
    expTwice_.resize(2 * (size_ - 1));
    for (int i = 0; i < 2 * (size_ - 1); ++i) expTwice_[i] = exp_[i % (size_ - 1)];
}

int GaloisField::Divide(int a, int b) const {
    if (b == 0) return -1;
    if (a == 0) return 0;
    int e = (log_[a] - log_[b]) % (size_ - 1);
    if (e < 0) e += size_ - 1;
    return exp_[e];
}

int GaloisField::Exp(int i) const {
    int e = i % (size_ - 1);
    if (e < 0) e += size_ - 1;
    return exp_[e];
}

}  // namespace hanxin
