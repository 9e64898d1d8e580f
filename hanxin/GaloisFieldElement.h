// One value of a Galois field with the field's operators; -1 marks the undefined quotient of a
// division by zero.
#pragma once

#include "hanxin/GaloisField.h"

namespace hanxin {

class GaloisFieldElement {
public:
    // Without a field the element belongs to the process-wide GF(2^8).
    explicit GaloisFieldElement(int value = 0, const GaloisField* field = nullptr);

    int Value() const { return value_; }
    const GaloisField& Field() const { return *field_; }
    bool Defined() const { return value_ >= 0; }

    GaloisFieldElement operator+(const GaloisFieldElement& other) const;
    GaloisFieldElement operator*(const GaloisFieldElement& other) const;
    GaloisFieldElement operator/(const GaloisFieldElement& other) const;
    int Log() const { return field_->Log(value_); }
    bool operator==(const GaloisFieldElement& other) const { return value_ == other.value_; }

private:
    const GaloisField* field_;
    int value_;
};

}  // namespace hanxin
