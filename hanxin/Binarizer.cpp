// Otsu's two-class split over the occupied grey range, and threshold binarisation.
#include "hanxin/Binarizer.h"

#include <cstring>

#include "hanxin/ImageTypes.h"

namespace hanxin {

int GreyHistogram(const std::uint8_t* image, int width, int height, int stride, std::uint32_t counts[256]) {
    if (image == nullptr || counts == nullptr || width <= 0 || height <= 0) return kBadArgument;
    std::memset(counts, 0, 256 * sizeof(std::uint32_t));
    const int rowBytes = EffectiveStride(width, stride);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = image + static_cast<long>(y) * rowBytes;
        for (int x = 0; x < width; ++x) ++counts[row[x]];
    }
    return kOk;
}

int GreyRangeMidpoint(const std::uint32_t counts[256], int* highest, int* lowest) {
    int low = 0;
    while (low < 256 && counts[low] == 0) ++low;
    if (low == 256) low = 0;
    int high = 255;
    while (high > low && counts[high] == 0) --high;
    if (high == low && counts[high] == 0) high = 255;
    if (highest != nullptr) *highest = high;
    if (lowest != nullptr) *lowest = low;
    return (low + high) / 2;
}

int OtsuThreshold(const std::uint32_t counts[256], long long pixelCount, int* highest, int* lowest) {
    int high = 255;
    int low = 0;
    int threshold = GreyRangeMidpoint(counts, &high, &low);
    if (highest != nullptr) *highest = high;
    if (lowest != nullptr) *lowest = low;
    const double n = pixelCount > 0 ? static_cast<double>(pixelCount) : 1.0;
    double totalCount = 0.0;
    double totalSum = 0.0;
    for (int v = low; v <= high; ++v) {
        totalCount += counts[v];
        totalSum += static_cast<double>(counts[v]) * v;
    }
    double best = 0.0;
    double lowerCount = 0.0;
    double lowerSum = 0.0;
    for (int j = low; j <= high; ++j) {
        lowerCount += counts[j];
        lowerSum += static_cast<double>(counts[j]) * j;
        const double upperCount = totalCount - lowerCount;
        if (lowerCount == 0.0 || upperCount == 0.0) continue;
        const double difference = lowerSum / lowerCount - (totalSum - lowerSum) / upperCount;
        const double score = (lowerCount / n) * (upperCount / n) * difference * difference;
        if (score > best) {
            best = score;
            threshold = j;
        }
    }
    // 127 stands in only for an image without a split (all black or all white); a genuine split that
    // ends at 0 keeps it, or an image of 0 and 100 would turn wholly dark.
    if (best == 0.0 && (threshold == 0 || threshold == 255)) threshold = 127;
    return threshold;
}

int BinarizeImage(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* out, int threshold,
                  std::uint8_t low, std::uint8_t high) {
    if (image == nullptr || out == nullptr || width <= 0 || height <= 0) return kBadArgument;
    const int rowBytes = EffectiveStride(width, stride);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = image + static_cast<long>(y) * rowBytes;
        std::uint8_t* target = out + static_cast<long>(y) * rowBytes;
        for (int x = 0; x < width; ++x) target[x] = row[x] < threshold ? low : high;
    }
    return kOk;
}

int BinarizeByOtsu(const std::uint8_t* image, int width, int height, int stride, std::uint8_t* out) {
    std::uint32_t counts[256];
    const int status = GreyHistogram(image, width, height, stride, counts);
    if (status != kOk) return status;
    if (out == nullptr) return kBadArgument;
    int highest = 255;
    int lowest = 0;
    const int threshold =
        OtsuThreshold(counts, static_cast<long long>(width) * height, &highest, &lowest);
    // Otsu's threshold is the last value of the lower class, so it binarises dark. Without a split
    // (one grey value) there is no lower class and the plain rule applies.
    const int cut = lowest < highest ? threshold + 1 : threshold;
    BinarizeImage(image, width, height, stride, out, cut, kDark, kLight);
    return threshold;
}

}  // namespace hanxin
