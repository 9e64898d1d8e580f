// Arithmetic in GF(2^m) by exponent and logarithm tables: the fields of the Han Xin Reed-Solomon
// codes (GF(2^4) for the function information, GF(2^8) for the data blocks).
#pragma once

#include <vector>

namespace hanxin {

class GaloisField {
public:
    // Builds the tables of GF(2^m) over the primitive polynomial the symbology uses for m.
    explicit GaloisField(int m);

    int M() const { return m_; }
    int Size() const { return size_; }
    // Coefficients of the primitive polynomial, lowest power first (m + 1 values).
    const std::vector<int>& Polynomial() const { return polynomial_; }

    int Add(int a, int b) const { return (a ^ b) & (size_ - 1); }
    // Inline and without a modulo: the Reed-Solomon decoder spends most of its time here.
    int Multiply(int a, int b) const {
        if (a == 0 || b == 0) return 0;
        return expTwice_[log_[a & (size_ - 1)] + log_[b & (size_ - 1)]];
    }
    // 0 / b = 0; a / 0 is undefined and answers -1.
    int Divide(int a, int b) const;
    // alpha^i for any i (taken modulo 2^m - 1).
    int Exp(int i) const;
    // The logarithm of a; the log of 0 is stored as 2^m - 1.
    int Log(int a) const { return log_[a & (size_ - 1)]; }

private:
    int m_;
    int size_;
    std::vector<int> polynomial_;
    std::vector<int> exp_;
    std::vector<int> log_;
    std::vector<int> expTwice_;  // alpha^i for 0 <= i < 2 (2^m - 1), so a sum of two logs needs no modulo
};

}  // namespace hanxin
