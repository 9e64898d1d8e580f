// Operators on field elements; an undefined operand makes the result undefined.
#include "hanxin/GaloisFieldElement.h"

namespace hanxin {

namespace {

// Wraps field arithmetic in value objects that carry their field and use one shared GF(2^8) when
// given none. That field is built once, on first use.
const GaloisField& DefaultField() {
    static const GaloisField field(8);
    return field;
}

}  // namespace

// The mask reads field_, so field_ must be initialised before value_. In GF(2^8) a value of 300
// becomes 44.
GaloisFieldElement::GaloisFieldElement(int value, const GaloisField* field)
    : field_(field ? field : &DefaultField()), value_(value < 0 ? -1 : value & (field_->Size() - 1)) {}

// The result takes the left operand's field; the right one's is not compared.
GaloisFieldElement GaloisFieldElement::operator+(const GaloisFieldElement& other) const {
    if (!Defined() || !other.Defined()) return GaloisFieldElement(-1, field_);
    return GaloisFieldElement(field_->Add(value_, other.value_), field_);
}

GaloisFieldElement GaloisFieldElement::operator*(const GaloisFieldElement& other) const {
    if (!Defined() || !other.Defined()) return GaloisFieldElement(-1, field_);
    return GaloisFieldElement(field_->Multiply(value_, other.value_), field_);
}

GaloisFieldElement GaloisFieldElement::operator/(const GaloisFieldElement& other) const {
    if (!Defined() || !other.Defined()) return GaloisFieldElement(-1, field_);
    // Divide answers -1 for a zero divisor, which the constructor turns into an undefined element.
    return GaloisFieldElement(field_->Divide(value_, other.value_), field_);
}

}  // namespace hanxin
