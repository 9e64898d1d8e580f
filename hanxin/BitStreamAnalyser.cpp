// Mode indicators and segment extents of the Han Xin bit stream.
#include "hanxin/BitStreamAnalyser.h"

#include <new>

#include "hanxin/HanxinTypes.h"

namespace hanxin {

namespace {

// Cuts the data bits into mode segments in one forward pass, without decoding them. Analyse reads
// a mode indicator, measures the body that follows by terminator, by count or by fixed width, and
// stores a DeMode object over that span of bits. It adds up the decoded length on the way, so the
// caller can reserve its output before it runs the segments in order. The objects point into the
// caller's bits, which must outlive them.
enum ModeIndicator {
    kEnd = 0,
    kNumeric = 1,
    kText = 2,
    kBinary = 3,
    kRegionOne = 4,
    kRegionTwo = 5,
    kByte2 = 6,
    kByte4 = 7,
    kEci = 8,
};

constexpr int kNumericWidth = 10;
constexpr int kNumericTerminatorFirst = 1021;
constexpr int kTextWidth = 6;
constexpr int kTextEnd = 63;
constexpr int kTextShift = 62;
constexpr int kRegionWidth = 12;
constexpr int kRegionEnd = 4095;
constexpr int kRegionShift = 4094;
constexpr int kByte2Width = 15;
constexpr int kByte2End = 32767;
constexpr int kByte4Width = 21;

}  // namespace

// Comparing with dataBits_ - count also refuses a count larger than the whole stream, since the
// limit then turns negative. On refusal value is left as it was.
bool BitStreamAnalyser::Read(int position, int count, int& value) const {
    if (position < 0 || count < 0 || position > dataBits_ - count) return false;
    value = ReadBits(bits_ + position, count);
    return true;
}

// Shift units are stepped over but not counted, as they yield no output. The text units 5, 62, 7,
// 63 give units = 2, lastUnit = 63 and an end 24 bits after start. Modes without a shift pass -1,
// which no unit equals.
int BitStreamAnalyser::UnitRun(int start, int width, int endValue, int shiftValue, int& units, int& lastUnit) const {
    units = 0;
    for (int p = start;; p += width) {
        int unit = 0;
        if (!Read(p, width, unit)) return -1;
        if (unit >= endValue) {
            lastUnit = unit;
            return p + width;
        }
        if (unit != shiftValue) ++units;
    }
}

// An ECI designator follows its indicator in 8, 16 or 24 bits, told by its leading bits 0, 10, 110.
int BitStreamAnalyser::SkipEciDesignator(int position, int& end) const {
    int first = 0;
    if (!Read(position, 1, first)) return kBadDataStream;
    int width = 8;
    if (first == 1) {
        int two = 0;
        if (!Read(position, 2, two)) return kBadDataStream;
        width = 16;
        // Two leading bits of 10 read as 2 and keep 16 bits; 11 reads as 3 and needs the third
        // bit, where 110 gives 24 bits and 111 is refused.
        if (two == 3) {
            int three = 0;
            if (!Read(position, 3, three) || three == 7) return kBadDataStream;
            width = 24;
        }
    }
    // The value is dropped; the read only proves that the whole designator lies inside the data
    // bits.
    int designator = 0;
    if (!Read(position, width, designator)) return kBadDataStream;
    end = position + width;
    return kOk;
}

// A bad stream returns with the segments found so far still listed, so the results count only
// after kOk.
int BitStreamAnalyser::Analyse() {
    segments_.clear();
    outputLength_ = 0;
    int p = 0;
    try {
        // A tail of four bits or fewer is ignored: with 168 data bits the loop ends once p reaches
        // 164.
        while (p < dataBits_ - 4) {
            int indicator = 0;
            Read(p, DeMode::kIndicatorWidth, indicator);
            const int start = p;
            const int body = p + DeMode::kIndicatorWidth;
            if (indicator > kEci) return kBadDataStream;
            if (indicator == kEnd) break;
            if (indicator == kEci) {
                if (SkipEciDesignator(body, p) != kOk) return kBadDataStream;
                continue;
            }
            int end = -1, length = 0, units = 0, last = 0;
            switch (indicator) {
                case kNumeric:
                    end = UnitRun(body, kNumericWidth, kNumericTerminatorFirst, -1, units, last);
                    // An empty run is refused here, since terminator 1021 would make its length 0
                    // - 2.
                    if (end < 0 || units == 0) return kBadDataStream;
                    // A unit stands for three digits, and the terminator tells how many the last
                    // one holds: three units closed by 1022 give 9 - 1 = 8 digits.
                    length = 3 * units - (last == kNumericTerminatorFirst ? 2 : last == kNumericTerminatorFirst + 1 ? 1 : 0);
                    break;
                case kText:
                    end = UnitRun(body, kTextWidth, kTextEnd, kTextShift, units, last);
                    length = units;
                    break;
                case kBinary: {
                    int count = 0;
                    if (!Read(body, BinaryDeMode::kCountWidth, count)) return kBadDataStream;
                    end = body + BinaryDeMode::kCountWidth + 8 * count;
                    if (end > dataBits_) return kBadDataStream;
                    length = count;
                    break;
                }
                case kRegionOne:
                case kRegionTwo:
                    end = UnitRun(body, kRegionWidth, kRegionEnd, kRegionShift, units, last);
                    length = 2 * units;
                    break;
                case kByte2:
                    end = UnitRun(body, kByte2Width, kByte2End, -1, units, last);
                    length = 2 * units;
                    break;
                default:  // kByte4
                    end = body + kByte4Width;
                    if (end > dataBits_) return kBadDataStream;
                    length = 4;
                    break;
            }
            if (end < 0) return kBadDataStream;
            // The span starts at the indicator, not the body, and ends after any terminator.
            const uint8_t* first = bits_ + start;
            const uint8_t* past = bits_ + end;
            switch (indicator) {
                case kNumeric: segments_.push_back(std::make_unique<NumberDeMode>(first, past)); break;
                case kText: segments_.push_back(std::make_unique<TextDeMode>(first, past)); break;
                case kBinary: segments_.push_back(std::make_unique<BinaryDeMode>(first, past)); break;
                case kRegionOne:
                case kRegionTwo: segments_.push_back(std::make_unique<GB18030TEXTDeMode>(first, past)); break;
                case kByte2: segments_.push_back(std::make_unique<GB18030Byte2DeMode>(first, past)); break;
                default: segments_.push_back(std::make_unique<GB18030Byte4DeMode>(first, past)); break;
            }
            outputLength_ += length;
            p = end;
        }
    } catch (const std::bad_alloc&) {
        segments_.clear();
        return kNoMemory;
    }
    return kOk;
}

}  // namespace hanxin
