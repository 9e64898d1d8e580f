// Threshold tables of the cipher-area reader, one pair per scanner class: the first for ordinary
// pages, the second for inverted ones (mode 2).
#include "hanxin/ThresholdTable.h"

#include "hanxin/Binarizer.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/ImageTypes.h"

namespace hanxin {
namespace {

constexpr int kClassTables = 5;  // classes 1..4, then the general table

// Ordinary pages, by class 1, 2, 3, 4 and any other class; entry k is the threshold of attempt k+1.
constexpr std::uint8_t kOrdinaryTables[kClassTables][kTableThresholds] = {
    {127, 185, 140, 115, 150, 187, 100, 190, 133, 145, 195, 157, 165, 180, 123, 97,  207, 215, 212, 210, 203, 113, 117,
     125, 131, 135, 138, 142, 147, 168, 197, 114, 116, 137, 152, 155, 160, 118, 120, 109, 111, 205, 200, 106, 128},
    {127, 185, 140, 115, 150, 187, 100, 190, 133, 145, 195, 157, 165, 180, 123, 97,  113, 111, 135, 212, 201, 214, 118,
     125, 129, 137, 142, 147, 108, 130, 116, 131, 132, 134, 152, 155, 104, 106, 163, 167, 197, 208, 160, 120, 204},
    {127, 185, 140, 115, 150, 187, 208, 100, 190, 133, 145, 123, 195, 157, 165, 180, 112, 97,  125, 117, 200, 120, 130,
     137, 147, 109, 110, 153, 114, 135, 143, 122, 189, 191, 194, 197, 155, 157, 182, 116, 119, 121, 129, 136, 92},
    {127, 185, 140, 115, 150, 187, 100, 190, 133, 145, 123, 157, 248, 238, 129, 147, 153, 195, 97,  165, 180, 232, 235,
     245, 103, 107, 222, 228, 250, 170, 181, 197, 225, 240, 242, 112, 117, 137, 200, 204, 205, 207, 215, 217, 20},
    {127, 115, 52,  59,  75,  63,  185, 140, 150, 55,  48,  133, 145, 65,  72,  100, 187, 50,  40,  190, 37,  117, 120,
     125, 130, 195, 157, 165, 70,  67,  103, 112, 43,  45,  57,  180, 123, 97,  147, 83,  108, 135, 143, 80,  87},
};

// The inverted-page table is the complement of the ordinary one, except for the last entry of
// classes 3 and 4, which keep thresholds of their own.
constexpr int kLastEntry = kTableThresholds - 1;
constexpr std::uint8_t kInvertedLastEntryClass3 = 63;
constexpr std::uint8_t kInvertedLastEntryClass4 = 35;

int TableIndex(int scannerClass) { return scannerClass >= 1 && scannerClass <= 4 ? scannerClass - 1 : kClassTables - 1; }

}  // namespace

int TableThreshold(int attempt, int mode, int scannerClass) {
    if (attempt < 1 || attempt >= kThresholdAttempts) return kBadArgument;
    const int entry = attempt - 1;
    const int ordinary = kOrdinaryTables[TableIndex(scannerClass)][entry];
    if (mode != kInvertedPageMode) return ordinary;
    if (entry == kLastEntry && scannerClass == 3) return kInvertedLastEntryClass3;
    if (entry == kLastEntry && scannerClass == 4) return kInvertedLastEntryClass4;
    return 255 - ordinary;
}

int BinarizeByThresholdTable(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* out,
                             int mode, int scannerClass, int attempt) {
    if (attempt == 0) {
        const int threshold = BinarizeByOtsu(image, width, height, stride, out);
        return threshold < 0 ? threshold : kOk;
    }
    const int threshold = TableThreshold(attempt, mode, scannerClass);
    if (threshold < 0) return threshold;
    return BinarizeImage(image, width, height, stride, out, threshold, kDark, kLight);
}

}  // namespace hanxin
