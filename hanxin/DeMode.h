// The data-mode segments of a Han Xin bit stream: numeric, text, binary, the two Chinese-character
// regions and GB 18030 two- and four-byte codes. Each segment knows its bits and writes its bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace hanxin {

// The value of `count` bits, most significant first.
int ReadBits(const uint8_t* bits, int count);
// Appends `value` as `count` ASCII digits, zero-padded on the left.
void WriteDecimal(int value, int count, std::vector<uint8_t>& out);
// Appends `count` bits packed into bytes, most significant bit first (count a multiple of 8).
void PackBits(const uint8_t* bits, int count, std::vector<uint8_t>& out);

class DeMode {
public:
    static constexpr int kIndicatorWidth = 4;

    // `begin` points at the segment's mode indicator, `end` just past its last bit.
    DeMode(int mode, const uint8_t* begin, const uint8_t* end, int unitWidth)
        : mode_(mode), begin_(begin), end_(end), unitWidth_(unitWidth) {}
    virtual ~DeMode() = default;

    // Appends the segment's bytes; 0, or -10 when a unit holds a value the mode cannot carry.
    virtual int Decode(std::vector<uint8_t>& out) const = 0;

    int Mode() const { return mode_; }
    // The segment's first bit (its mode indicator) and the bit just past its end.
    const uint8_t* Begin() const { return begin_; }
    const uint8_t* End() const { return end_; }

protected:
    // The i-th unit after the indicator (and after `skip` further bits).
    int Unit(int i, int skip = 0) const {
        return ReadBits(begin_ + kIndicatorWidth + skip + i * unitWidth_, unitWidth_);
    }
    int UnitCount(int skip = 0) const {
        return static_cast<int>((end_ - begin_) - kIndicatorWidth - skip) / unitWidth_;
    }

    int mode_;
    const uint8_t* begin_;
    const uint8_t* end_;
    int unitWidth_;
};

class NumberDeMode : public DeMode {
public:
    NumberDeMode(const uint8_t* begin, const uint8_t* end) : DeMode(1, begin, end, 10) {}
    int Decode(std::vector<uint8_t>& out) const override;
};

class TextDeMode : public DeMode {
public:
    TextDeMode(const uint8_t* begin, const uint8_t* end) : DeMode(2, begin, end, 6) {}
    int Decode(std::vector<uint8_t>& out) const override;
};

class BinaryDeMode : public DeMode {
public:
    static constexpr int kCountWidth = 13;
    BinaryDeMode(const uint8_t* begin, const uint8_t* end) : DeMode(3, begin, end, 8) {}
    int Decode(std::vector<uint8_t>& out) const override;
};

// Chinese-character regions 1 and 2; the segment's own indicator (4 or 5) chooses where it starts.
class GB18030TEXTDeMode : public DeMode {
public:
    GB18030TEXTDeMode(const uint8_t* begin, const uint8_t* end) : DeMode(0, begin, end, 12) {}
    int Decode(std::vector<uint8_t>& out) const override;
};

class GB18030Byte2DeMode : public DeMode {
public:
    GB18030Byte2DeMode(const uint8_t* begin, const uint8_t* end) : DeMode(6, begin, end, 15) {}
    int Decode(std::vector<uint8_t>& out) const override;
};

class GB18030Byte4DeMode : public DeMode {
public:
    GB18030Byte4DeMode(const uint8_t* begin, const uint8_t* end) : DeMode(7, begin, end, 21) {}
    int Decode(std::vector<uint8_t>& out) const override;
};

}  // namespace hanxin
