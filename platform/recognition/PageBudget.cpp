/*
 * Bounds what one page may cost, in pixels, processor time and memory. PageFits needs only the
 * page's sides, while a PageBudget notes its thread's processor clock at construction and measures
 * later use against that. The clock is per thread, so build and query a budget on the same thread;
 * time spent waiting does not count.
 */
#include "platform/recognition/PageBudget.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/recognition/SheetLayout.h"

namespace platform::recognition {
namespace {

// Room a scanner leaves around the sheet (its bed or feeder is wider than the sheet).
constexpr double kScannerMargin = 1.25;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

double NominalScale(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return std::min(static_cast<double>(width) / sheet::kWidth, static_cast<double>(height) / sheet::kHeight);
}

PageSides LargestPage(const PageLimits& limits) {
    // With a 2400 x 1400 sheet at 254 dpi, a 600 dpi limit gives 600 / 254 * 1.25 = 2.953, hence
    // 7087 x 4134.
    const double scale = static_cast<double>(limits.maxSheetDpi) / sheet::kDotsPerInch * kScannerMargin;
    return {static_cast<int>(std::lround(sheet::kWidth * scale)), static_cast<int>(std::lround(sheet::kHeight * scale))};
}

bool PageFits(long long width, long long height, const PageLimits& limits, std::string& error) {
    const PageSides largest = LargestPage(limits);
    // Sorting the sides lets a page lying on its side pass the same test.
    const long long longSide = std::max(width, height), shortSide = std::min(width, height);
    if (longSide <= largest.longSide && shortSide <= largest.shortSide) return true;
    error = "the page is " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels, larger than an invoice sheet scanned at " + std::to_string(limits.maxSheetDpi) + " dpi (at most " +
            std::to_string(largest.longSide) + " x " + std::to_string(largest.shortSide) + ")";
    return false;
}

PageBudget::PageBudget(const PageLimits& limits) : limits_(limits), start_(ThreadSeconds()) {}

double PageBudget::SecondsUsed() const { return ThreadSeconds() - start_; }

bool PageBudget::Spent() const { return SecondsUsed() > limits_.seconds * kInstrumentedSlowdown; }

bool PageBudget::Affords(long long loadedPixels, long long readingPixels) const {
    // One byte per grey pixel; converting before multiplying keeps large counts from overflowing.
    // The default 400 MiB less the reader's 160 leaves 240 MiB for images.
    const long double bytes = static_cast<long double>(loadedPixels) +
                              static_cast<long double>(readingPixels) * kReadingPageCopies + kReaderBytes;
    return bytes <= static_cast<long double>(limits_.bytes);
}

// A null budget never cancels.
bool PageBudget::CancelWhenSpent(void* budget, int) { return budget != nullptr && static_cast<PageBudget*>(budget)->Spent(); }

}  // namespace platform::recognition
