// The cipher-area reader: attempts over thresholds, each cutting the band of codes out of the page,
// finding the row of symbols and decoding its four windows; the attempts' readings are merged when
// no single one read all four codes.
#include "velto/hanxin/CipherAreaDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "velto/hanxin/Binarizer.h"
#include "velto/hanxin/HanxinTypes.h"
#include "velto/hanxin/ThresholdTable.h"

namespace hanxin {
namespace {

// Where the row of codes is printed on the page: the right half, from 18% of the height down over
// 24% of it.
constexpr double kBandLeft = 0.5;
constexpr double kBandTop = 0.18;
constexpr double kBandHeight = 0.24;

constexpr int kNoRowOfCodes = -1;

// The band of the page that holds the row of codes (inclusive; empty for a tiny page).
Box BandOf(int width, int height) {
    const int x0 = TruncateToInt(kBandLeft * width);
    const int y0 = TruncateToInt(kBandTop * height);
    const int bandHeight = std::min(TruncateToInt(kBandHeight * height), height - y0);
    return Box{x0, y0, width - 1, y0 + bandHeight - 1};
}

// Table thresholds that no grey value of the band lies between binarise it alike, so their attempts
// find the same windows and read the same codes: only the first of them needs to run.
class RepeatedBinarisations {
public:
    RepeatedBinarisations(const std::uint8_t* grey, int width, int height, int stride) {
        const Box band = BandOf(width, height);
        if (band.maxX < band.minX || band.maxY < band.minY ||
            GreyHistogram(grey + static_cast<std::size_t>(band.minY) * stride + band.minX, band.maxX - band.minX + 1,
                          band.maxY - band.minY + 1, stride, counts_) != kOk)
            std::fill(std::begin(counts_), std::end(counts_), 1u);  // nothing counted: every threshold differs
    }

    // The earlier attempt whose table threshold binarises the band as this one does, else -1 (and
    // this attempt is remembered). The first attempt's own threshold is never compared: that attempt
    // also reads each window by the window's own threshold.
    int EarlierAlike(int attempt, int threshold) {
        for (const Ran& ran : ran_) {
            const int low = std::min(threshold, ran.threshold), high = std::max(threshold, ran.threshold);
            bool between = false;
            for (int value = low; value < high && !between; ++value) between = counts_[value] != 0;
            if (!between) return ran.attempt;
        }
        ran_.push_back(Ran{attempt, threshold});
        return -1;
    }

private:
    struct Ran {
        int attempt;
        int threshold;
    };
    std::uint32_t counts_[256] = {};
    std::vector<Ran> ran_;
};

struct PointList {
    GrowArray array;
    PointList() {
        if (!GrowArrayInit(&array, sizeof(Point))) throw std::bad_alloc();
    }
    ~PointList() { GrowArrayFree(&array); }
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;
};

// Four windows cut from one image of the band, each with its own stride (= its width).
struct WindowSet {
    std::vector<std::uint8_t> pixels[kCodeWindows];
    int widths[kCodeWindows] = {};
    int heights[kCodeWindows] = {};
    int strides[kCodeWindows] = {};
    Point origins[kCodeWindows] = {};

    int Cut(const std::vector<std::uint8_t>& band, int width, int height, const GrowArray* points) {
        Box boxes[kCodeWindows];
        const int status = CodeWindowBoxes(width, height, points, boxes);
        if (status != kOk) return status;
        std::uint8_t* buffers[kCodeWindows];
        for (int k = 0; k < kCodeWindows; ++k) {
            const int w = std::max(boxes[k].maxX - boxes[k].minX + 1, 1);
            const int h = std::max(boxes[k].maxY - boxes[k].minY + 1, 1);
            pixels[k].assign(static_cast<std::size_t>(w) * h, kLight);
            buffers[k] = pixels[k].data();
        }
        return SplitCodeWindows(band.data(), width, height, width, points, buffers, widths, heights, strides, origins);
    }
};

int DecodeBand(const std::uint8_t* grey, int width, int height, int stride, CipherAreaCodes* codes, int mode,
               int scannerClass, int attempt, const SymbologyModule* module);

int TryWindow(const WindowSet& binarised, int k, const std::uint8_t* image, const std::uint8_t* grey,
              CipherAreaCodes* codes, const SymbologyModule* module) {
    return DecodeCodeWindow(image, binarised.widths[k], binarised.heights[k], binarised.strides[k], codes->payloads[k],
                            &codes->lengths[k], k, codes->corners, grey, module);
}

void CopyCodes(const CipherAreaCodes& from, std::uint8_t* payloads, std::int32_t* lengths, Point* corners) {
    std::memcpy(payloads, from.payloads, sizeof from.payloads);
    std::copy(std::begin(from.lengths), std::end(from.lengths), lengths);
    std::copy(std::begin(from.corners), std::end(from.corners), corners);
}

int DecodeAllAttempts(const std::uint8_t* grey, int width, int height, int stride, std::uint8_t* payloads,
                      std::int32_t* lengths, Point* corners, int mode, int scannerClass,
                      const SymbologyModule* module) {
    std::vector<CipherAreaCodes> attempts;
    attempts.reserve(kThresholdAttempts);
    int results[kThresholdAttempts] = {};
    int readTogether = 0;
    RepeatedBinarisations repeated(grey, width, height, stride);
    for (int attempt = 0; attempt < kThresholdAttempts; ++attempt) {
        // The attempt number travels as an argument, so concurrent reads never share a counter.
        attempts.emplace_back();  // value-initialised: zero bytes, zero lengths, zero points
        // A repeat reads what the earlier attempt read; the merge takes each code from the earlier one.
        const int alike = attempt == 0 ? -1 : repeated.EarlierAlike(attempt, TableThreshold(attempt, mode, scannerClass));
        if (alike >= 0) {
            results[attempt] = results[alike];
            continue;
        }
        results[attempt] =
            CropAndDecodeCipherArea(grey, width, height, stride, &attempts.back(), mode, scannerClass, attempt, module);
        if (results[attempt] == kAllCodesRead) {
            CopyCodes(attempts.back(), payloads, lengths, corners);
            return kAllCodesRead;
        }
        // Later attempts still run: one of them may read all four codes by itself, and its reading
        // (corner points included) is then the answer.
        if (results[attempt] > 0) readTogether |= results[attempt];
    }
    if (readTogether != kAllCodesRead) return results[0];

    // Each code from the first attempt that read it; the corner points stay those of attempt 0.
    std::copy(std::begin(attempts[0].corners), std::end(attempts[0].corners), corners);
    for (int k = 0; k < kCipherCodes; ++k) {
        for (std::size_t attempt = 0; attempt < attempts.size(); ++attempt) {
            if (results[attempt] < 0 || (results[attempt] & CodeBit(k)) == 0) continue;
            std::memcpy(payloads + static_cast<std::size_t>(k) * kPayloadSlotSize, attempts[attempt].payloads[k],
                        kPayloadSlotSize);
            lengths[k] = attempts[attempt].lengths[k];
            break;
        }
    }
    return kAllCodesRead;
}

}  // namespace

int DecodeCodeWindow(const std::uint8_t* window, int width, int height, int stride, std::uint8_t* payload,
                     std::int32_t* length, int which, Point* corners, const std::uint8_t* greyWindow,
                     const SymbologyModule* module) {
    if (payload == nullptr || length == nullptr || corners == nullptr) return kNullPointer;
    if (module == nullptr) module = GetSymbologyModule();
    *length = 0;
    if (module->decodeImage == nullptr) return kNothingFound;
    const int handle = module->open != nullptr ? module->open(0) : 0;
    SymbolImageParams params{};
    params.magic = kSymbolImageParamsMagic;
    params.version = kParamsVersion;
    params.symbologyId = 0;
    params.width = static_cast<std::uint32_t>(std::max(width, 0));
    params.stride = static_cast<std::uint32_t>(std::max(stride, 0));
    params.height = static_cast<std::uint32_t>(std::max(height, 0));
    params.image = window;
    params.greyImage = greyWindow;
    SymbolResult* result = nullptr;
    const int status = module->decodeImage(handle, 0, &params, &result, nullptr);
    if (status == kOk && result != nullptr) {
        const int copied = std::clamp(result->length, 0, kPayloadSlotSize);
        if (copied > 0 && result->data != nullptr) std::memcpy(payload, result->data, static_cast<std::size_t>(copied));
        *length = copied;
        if (which == 0) {
            corners[0] = Point{result->corners[0].x, result->corners[0].y};
            corners[2] = Point{result->corners[3].x, result->corners[3].y};
        } else if (which == kCodeWindows - 1) {
            corners[1] = Point{result->corners[1].x, result->corners[1].y};
            corners[3] = Point{result->corners[2].x, result->corners[2].y};
        }
    }
    if (result != nullptr && module->freeResults != nullptr) module->freeResults(result, 1);
    return status;
}

namespace {

int DecodeBand(const std::uint8_t* grey, int width, int height, int stride, CipherAreaCodes* codes, int mode,
               int scannerClass, int attempt, const SymbologyModule* module) {
    stride = EffectiveStride(width, stride);
    const Box bandBox = BandOf(width, height);
    const int x0 = bandBox.minX, y0 = bandBox.minY;
    const int bandWidth = bandBox.maxX - x0 + 1;
    const int bandHeight = bandBox.maxY - y0 + 1;
    if (bandWidth <= 0 || bandHeight <= 0) return kNoRowOfCodes;

    std::vector<std::uint8_t> greyBand(static_cast<std::size_t>(bandWidth) * bandHeight);
    for (int row = 0; row < bandHeight; ++row)
        std::memcpy(greyBand.data() + static_cast<std::size_t>(row) * bandWidth,
                    grey + static_cast<std::size_t>(y0 + row) * stride + x0, bandWidth);
    std::vector<std::uint8_t> band(greyBand.size());
    if (BinarizeByThresholdTable(greyBand.data(), bandWidth, bandHeight, bandWidth, band.data(), mode, scannerClass,
                                 attempt) != kOk)
        return kNoRowOfCodes;
    if (mode == kInvertedPageMode)
        for (std::uint8_t& b : band) b = static_cast<std::uint8_t>(255 - b);

    PointList points;
    if (LocateSymbolCorners(band.data(), bandWidth, bandHeight, bandWidth, &points.array) != kOk) return kNoRowOfCodes;
    WindowSet binarised, greyWindows;
    if (binarised.Cut(band, bandWidth, bandHeight, &points.array) != kOk ||
        greyWindows.Cut(greyBand, bandWidth, bandHeight, &points.array) != kOk)
        return kNoRowOfCodes;

    // The first attempt also gives each window its own Otsu threshold, for a code printed lighter or
    // darker than the rest of the band. These are never inverted.
    WindowSet ownThreshold;
    const bool firstAttempt = attempt == 0;
    if (firstAttempt) {
        ownThreshold = greyWindows;
        for (int k = 0; k < kCodeWindows; ++k)
            BinarizeByThresholdTable(greyWindows.pixels[k].data(), greyWindows.widths[k], greyWindows.heights[k],
                                     greyWindows.strides[k], ownThreshold.pixels[k].data(), mode, scannerClass, 0);
    }

    int mask = 0;
    for (int k = 0; k < kCodeWindows; ++k) {
        const std::uint8_t* greyWindow = greyWindows.pixels[k].data();
        std::uint8_t* image = binarised.pixels[k].data();
        int status = TryWindow(binarised, k, image, greyWindow, codes, module);
        if (status != kOk) {
            DespeckleImage(image, binarised.widths[k], binarised.heights[k], binarised.strides[k]);
            status = TryWindow(binarised, k, image, greyWindow, codes, module);
        }
        if (status != kOk && firstAttempt)
            status = TryWindow(binarised, k, ownThreshold.pixels[k].data(), greyWindow, codes, module);
        if (status == kOk) mask |= CodeBit(k);
    }

    // Window pixels to page pixels, whether or not the outer codes were read.
    const Point left{binarised.origins[0].x + x0, binarised.origins[0].y + y0};
    const Point right{binarised.origins[kCodeWindows - 1].x + x0, binarised.origins[kCodeWindows - 1].y + y0};
    for (int i : {0, 2}) codes->corners[i] = Point{codes->corners[i].x + left.x, codes->corners[i].y + left.y};
    for (int i : {1, 3}) codes->corners[i] = Point{codes->corners[i].x + right.x, codes->corners[i].y + right.y};
    return mask;
}

}  // namespace

int CropAndDecodeCipherArea(const std::uint8_t* grey, int width, int height, int stride, CipherAreaCodes* codes,
                            int mode, int scannerClass, int attempt, const SymbologyModule* module) {
    if (grey == nullptr || codes == nullptr || width <= 0 || height <= 0) return kNoRowOfCodes;
    try {
        return DecodeBand(grey, width, height, stride, codes, mode, scannerClass, attempt, module);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}

int DecodeCipherAreaCodes(const std::uint8_t* grey, int width, int height, int stride, std::uint8_t* payloads,
                          std::int32_t* lengths, Point* corners, int mode, int scannerClass,
                          const SymbologyModule* module) {
    // The scanning side takes -3 for an image it cannot read at all.
    if (grey == nullptr || width <= 0 || height <= 0) return kNullPointer;
    if (payloads == nullptr || lengths == nullptr || corners == nullptr) return kNullPointer;
    if (stride < width) return kBadArgument;
    try {
        return DecodeAllAttempts(grey, width, height, stride, payloads, lengths, corners, mode, scannerClass, module);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        return kInternalError;
    }
}

}  // namespace hanxin
