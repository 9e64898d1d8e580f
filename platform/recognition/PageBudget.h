// What one page may cost the recognition engine. A page larger than a scanner delivers for an invoice
// sheet is refused before its pixels are read; a page finer than the reading resolution is brought
// down to it before any work on the whole page; and each page has a processor-time and memory budget
// past which it is given up with a failure code, so a scan run goes on with the next sheet.
#pragma once

#include <cstddef>
#include <string>

namespace platform::recognition {

struct PageLimits {
    int maxSheetDpi = 600;                              // the finest scan of the sheet a page may be
    double seconds = 5.0;                               // processor time of one page on its thread
    std::size_t bytes = std::size_t{400} << 20;         // memory the page's images may take
};

// The page's pixels per sheet pixel (2400 x 1400 at 254 dpi) as its size says: the page holds the
// sheet, so the smaller of the two ratios.
double NominalScale(int width, int height);

// The largest page a limit lets in: the sheet at its finest resolution, with room for the margins a
// scanner adds around it.
struct PageSides {
    int longSide = 0, shortSide = 0;
};
PageSides LargestPage(const PageLimits& limits);
// True when a width x height page fits; otherwise false with a message that gives both sizes.
bool PageFits(long long width, long long height, const PageLimits& limits, std::string& error);

// Pages finer than this many sheet scales (about 320 dpi) are read at scale 1 (254 dpi): finer scans
// make the text no more legible, only the work larger.
inline constexpr double kFinestReadingScale = 1.26;
// The whole-page images a page holds at once at its reading resolution (the page, its upright and
// cleaned copies, the smoothed copy of the second reading, the text reader's own copies).
inline constexpr int kReadingPageCopies = 8;
// What the text models and the reader hold besides the page images.
inline constexpr std::size_t kReaderBytes = std::size_t{160} << 20;

// Builds under the address and undefined-behaviour sanitizers run the engine's own code many times
// slower; their pages get as many times the time.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kInstrumentedSlowdown = 8;
#else
inline constexpr double kInstrumentedSlowdown = 1;
#endif

// The budget of one page: the processor time of the thread that reads it, counted from construction.
class PageBudget {
public:
    explicit PageBudget(const PageLimits& limits = {});

    const PageLimits& Limits() const { return limits_; }
    double SecondsUsed() const;
    bool Spent() const;
    // True when a page of `pixels` grey pixels read at reading resolution fits the memory budget.
    bool Affords(long long loadedPixels, long long readingPixels) const;
    // Leaves time spent on something that is no part of the page (the reader's first start).
    void Exclude(double seconds) { start_ += seconds; }
    // The text reader's cancel test: true (cancel) once the budget is spent. `budget` is a PageBudget.
    static bool CancelWhenSpent(void* budget, int words);

private:
    PageLimits limits_;
    double start_ = 0;
};

}  // namespace platform::recognition
