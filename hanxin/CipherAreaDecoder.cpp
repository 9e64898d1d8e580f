// The cipher-area reader: attempts over thresholds, each cutting the band of codes out of the page,
// finding the row of symbols and decoding its four windows; the attempts' readings are merged when
// no single one read all four codes.
#include "hanxin/CipherAreaDecoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <string>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "hanxin/Binarizer.h"
#include "hanxin/FormRules.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/ThresholdTable.h"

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
        else
            pixels_ = static_cast<long long>(band.maxX - band.minX + 1) * (band.maxY - band.minY + 1);
    }

    // The band's own threshold, the one the first attempt binarises it with (127 for an empty band).
    int OwnThreshold() const {
        if (pixels_ == 0) return 127;
        int highest = 0, lowest = 0;
        return OtsuThreshold(counts_, pixels_, &highest, &lowest);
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
    long long pixels_ = 0;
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

// Tells an attempt running beside others that its reading is no longer wanted, and which codes need
// not be read by it. In order: once a lower-numbered attempt has read all four codes. In a reading of
// the codes' bytes only, `readers[k]` is the first place in the order of attempts that has read code
// k so far: an attempt skips a code that an attempt before it in the order has read, and stops once
// all four have been read before it (or the budget gave up). Each code's bytes so come from the first
// attempt in the order that reads it, whichever thread gets there first: the same page always gives
// the same answer.
struct AttemptCancel {
    const std::atomic<int>* firstFullReading = nullptr;
    std::array<std::atomic<int>, kCipherCodes>* readers = nullptr;  // null in an in-order reading
    const std::atomic<bool>* budgetSpent = nullptr;
    int position = 0;  // this attempt's place in the order
    bool Cancelled(int attempt) const {
        if (firstFullReading != nullptr && firstFullReading->load(std::memory_order_relaxed) < attempt) return true;
        if (budgetSpent != nullptr && budgetSpent->load(std::memory_order_relaxed)) return true;
        if (readers == nullptr) return false;
        for (int k = 0; k < kCipherCodes; ++k)
            if (!ReadElsewhere(k)) return false;
        return true;
    }
    // A code read by an attempt earlier in the order need not be read again: its bytes are taken
    // from there.
    bool ReadElsewhere(int k) const {
        return readers != nullptr && (*readers)[static_cast<std::size_t>(k)].load(std::memory_order_relaxed) < position;
    }
    void Publish(int k) const {
        if (readers == nullptr) return;
        std::atomic<int>& first = (*readers)[static_cast<std::size_t>(k)];
        int current = first.load();
        while (position < current && !first.compare_exchange_weak(current, position)) {
        }
    }
};

int DecodeBand(const std::uint8_t* grey, int width, int height, int stride, CipherAreaCodes* codes, int mode,
               int scannerClass, int attempt, const SymbologyModule* module, AttemptCancel cancel = {});

// The finder cores of a symbol's corners stand 32 of its 43 modules apart, so a row of four symbols
// spans from its first core to its last at least 3 x 43 / 32 + 1 (some 5) of one symbol's core
// distances, while a row of three spans less than 4.6 of them unless the gaps between the symbols
// exceed a third of a symbol.
constexpr double kRowOfFourInCoreDistances = 4.6;

// Whether the finder points that the windows were cut round span a row of four symbols of the size
// of `symbol`, one read from a window. At a threshold where the finders of an outer symbol do not
// show, the box holds only three symbols and its windows are cut for them: the outer window then
// holds the neighbour of the missing symbol whole, and its bytes would pass for the missing code's.
bool RowOfFourSymbols(const GrowArray* points, const DecodedSymbol& symbol) {
    int minX = 0, maxX = 0;
    for (int i = 0; i < points->count; ++i) {
        const int x = GrowArrayAt<Point>(points, i)->x;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
    }
    const SymbolPoint* c = symbol.corners;  // top left, top right, bottom right, bottom left
    const int coreDistance = std::max(std::abs(c[1].x - c[0].x), std::abs(c[2].x - c[3].x));
    return maxX - minX >= kRowOfFourInCoreDistances * coreDistance;
}

void StoreSymbol(const DecodedSymbol& symbol, std::uint8_t* payload, std::int32_t* length, int which, Point* corners) {
    const int copied = std::min(static_cast<int>(symbol.payload.size()), kPayloadSlotSize);
    if (copied > 0) std::memcpy(payload, symbol.payload.data(), static_cast<std::size_t>(copied));
    *length = copied;
    if (which == 0) {
        corners[0] = Point{symbol.corners[0].x, symbol.corners[0].y};
        corners[2] = Point{symbol.corners[3].x, symbol.corners[3].y};
    } else if (which == kCodeWindows - 1) {
        corners[1] = Point{symbol.corners[1].x, symbol.corners[1].y};
        corners[3] = Point{symbol.corners[2].x, symbol.corners[2].y};
    }
}

// Decodes window k of one reading of the band into code k's slot; a symbol read from a box of points
// that does not span four symbols is not taken (kNothingFound).
int TryWindow(const WindowSet& binarised, int k, const std::uint8_t* image, const std::uint8_t* grey,
              const GrowArray* points, CipherAreaCodes* codes, const SymbologyModule* module) {
    codes->lengths[k] = 0;
    DecodedSymbol symbol;
    const int status = DecodeSymbolWindow(image, binarised.widths[k], binarised.heights[k], binarised.strides[k], grey,
                                          symbol, module);
    if (status != kOk) return status;
    if (!RowOfFourSymbols(points, symbol)) return kNothingFound;
    StoreSymbol(symbol, codes->payloads[k], &codes->lengths[k], k, codes->corners);
    return kOk;
}

void CopyCodes(const CipherAreaCodes& from, std::uint8_t* payloads, std::int32_t* lengths, Point* corners) {
    std::memcpy(payloads, from.payloads, sizeof from.payloads);
    std::copy(std::begin(from.lengths), std::end(from.lengths), lengths);
    std::copy(std::begin(from.corners), std::end(from.corners), corners);
}

// For each attempt, the earlier attempt whose threshold binarises the band alike (its reading is
// taken over), or -1 when the attempt runs. It depends only on the page and the thresholds, so the
// sequential and the parallel reader share it.
struct AttemptPlan : std::array<int, kThresholdAttempts> {
    int ownThreshold = 127;  // the band's Otsu threshold, the first attempt's
};

AttemptPlan PlanAttempts(const std::uint8_t* grey, int width, int height, int stride, int mode, int scannerClass) {
    AttemptPlan plan;
    plan[0] = -1;
    RepeatedBinarisations repeated(grey, width, height, stride);
    plan.ownThreshold = repeated.OwnThreshold();
    for (int attempt = 1; attempt < kThresholdAttempts; ++attempt)
        plan[static_cast<std::size_t>(attempt)] =
            repeated.EarlierAlike(attempt, TableThreshold(attempt, mode, scannerClass));
    return plan;
}

// The order in which a reading that wants only the codes' bytes tries its attempts: the first
// attempt (the band's own threshold), then each time the attempt whose threshold lies farthest from
// every threshold tried before it (the lower number on a tie). The first few attempts so span the
// whole range of the table's thresholds: codes printed lighter or darker than usual, which read only
// at the far ends of the range, are reached early instead of last. Attempts that binarise the band
// as an earlier one does are left out.
std::vector<int> SpreadOrder(const AttemptPlan& plan, int mode, int scannerClass) {
    std::vector<int> order{0};
    std::vector<int> left;
    for (int attempt = 1; attempt < kThresholdAttempts; ++attempt)
        if (plan[static_cast<std::size_t>(attempt)] < 0) left.push_back(attempt);
    std::vector<int> distance(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        distance[i] = std::abs(TableThreshold(left[i], mode, scannerClass) - plan.ownThreshold);
    while (!left.empty()) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < left.size(); ++i)
            if (distance[i] > distance[best]) best = i;
        const int chosen = left[best];
        const int threshold = TableThreshold(chosen, mode, scannerClass);
        order.push_back(chosen);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
        distance.erase(distance.begin() + static_cast<std::ptrdiff_t>(best));
        for (std::size_t i = 0; i < left.size(); ++i)
            distance[i] = std::min(distance[i], std::abs(TableThreshold(left[i], mode, scannerClass) - threshold));
    }
    return order;
}

// The answer when no attempt read all four codes by itself, from the results of every attempt in
// order (a repeat carries its earlier attempt's result and an empty reading): each code from the
// first attempt that read it, the corner points of attempt 0; else attempt 0's result and nothing
// written.
int MergeAttempts(const std::vector<CipherAreaCodes>& attempts, const int* results, std::uint8_t* payloads,
                  std::int32_t* lengths, Point* corners) {
    int readTogether = 0;
    for (int attempt = 0; attempt < kThresholdAttempts; ++attempt)
        if (results[attempt] > 0) readTogether |= results[attempt];
    if (readTogether != kAllCodesRead) return results[0];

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

// The answer of a reading for the codes' bytes only: each code from the first attempt in `order`
// that read it (readers[k] its place, or order.size() when none did), the outer corner points from
// the attempts that read the outer codes; without all four codes the first attempt's result, and
// nothing written.
int TakeFirstReaders(const std::vector<CipherAreaCodes>& attempts, const std::vector<int>& order,
                     const std::array<std::atomic<int>, kCipherCodes>& readers, int firstResult,
                     std::uint8_t* payloads, std::int32_t* lengths, Point* corners) {
    const CipherAreaCodes* from[kCipherCodes];
    for (int k = 0; k < kCipherCodes; ++k) {
        const int position = readers[static_cast<std::size_t>(k)].load();
        if (position >= static_cast<int>(order.size())) return firstResult;
        from[k] = &attempts[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
    }
    for (int k = 0; k < kCipherCodes; ++k) {
        std::memcpy(payloads + static_cast<std::size_t>(k) * kPayloadSlotSize, from[k]->payloads[k], kPayloadSlotSize);
        lengths[k] = from[k]->lengths[k];
    }
    for (int i : {0, 2}) corners[i] = from[0]->corners[i];
    for (int i : {1, 3}) corners[i] = from[kCipherCodes - 1]->corners[i];
    return kAllCodesRead;
}

int DecodeAllAttempts(const std::uint8_t* grey, int width, int height, int stride, std::uint8_t* payloads,
                      std::int32_t* lengths, Point* corners, int mode, int scannerClass,
                      const SymbologyModule* module) {
    const AttemptPlan plan = PlanAttempts(grey, width, height, stride, mode, scannerClass);
    std::vector<CipherAreaCodes> attempts(kThresholdAttempts);  // value-initialised: zero bytes, lengths, points
    int results[kThresholdAttempts] = {};
    for (int attempt = 0; attempt < kThresholdAttempts; ++attempt) {
        // A repeat reads what the earlier attempt read; the merge takes each code from the earlier one.
        const int alike = plan[static_cast<std::size_t>(attempt)];
        if (alike >= 0) {
            results[attempt] = results[alike];
            continue;
        }
        // The attempt number travels as an argument, so concurrent reads never share a counter.
        results[attempt] = CropAndDecodeCipherArea(grey, width, height, stride, &attempts[attempt], mode, scannerClass,
                                                   attempt, module);
        if (results[attempt] == kAllCodesRead) {
            CopyCodes(attempts[attempt], payloads, lengths, corners);
            return kAllCodesRead;
        }
        // Later attempts still run: one of them may read all four codes by itself, and its reading
        // (corner points included) is then the answer.
    }
    return MergeAttempts(attempts, results, payloads, lengths, corners);
}

// The same reading with the attempts shared out over a few threads. The first attempt runs alone;
// the others are handed out in order; once one has read all four codes, no higher-numbered attempt
// is started and those running stop at their next window, while the lower-numbered ones finish: the
// lowest attempt that reads all four is the answer, as in order. Otherwise every attempt has run and
// the merge is the one above.
// With a budget only the codes' bytes are wanted: the attempts go in the spread order, a code read
// by one attempt is not tried again by those after it in the order, and the reading ends as soon as
// every code has been read and the attempts before its first reader are done with it; each code's
// bytes are those of its first reader in the order, however the threads are timed. When the
// first `budget` attempts of that order have not read a single code, the rest are dropped (stopped,
// or never started) and the first attempt's result is the answer.
int DecodeAllAttemptsOnThreads(const std::uint8_t* grey, int width, int height, int stride, std::uint8_t* payloads,
                               std::int32_t* lengths, Point* corners, int mode, int scannerClass, int threads,
                               int budget, const SymbologyModule* module) {
    const AttemptPlan plan = PlanAttempts(grey, width, height, stride, mode, scannerClass);
    const bool bytesOnly = budget < kThresholdAttempts;
    std::vector<int> order;
    if (bytesOnly) {
        order = SpreadOrder(plan, mode, scannerClass);
    } else {
        for (int attempt = 0; attempt < kThresholdAttempts; ++attempt) order.push_back(attempt);
    }
    const int positions = static_cast<int>(order.size());
    budget = std::min(budget, positions);
    std::vector<CipherAreaCodes> attempts(kThresholdAttempts);
    std::array<int, kThresholdAttempts> results{};
    std::atomic<int> next{0};
    std::atomic<int> firstFullReading{kThresholdAttempts};
    std::array<std::atomic<int>, kCipherCodes> readers;
    for (std::atomic<int>& reader : readers) reader = positions;
    std::atomic<int> doneBelowBudget{0};
    std::atomic<int> readBelowBudget{0};
    std::atomic<bool> budgetSpent{false};
    std::atomic<bool> failed{false};
    const AttemptCancel cancel = bytesOnly ? AttemptCancel{nullptr, &readers, &budgetSpent}
                                           : AttemptCancel{&firstFullReading, nullptr, nullptr};
    auto cancelAt = [&cancel](int position) {
        AttemptCancel at = cancel;
        at.position = position;
        return at;
    };

    // Attempts beyond the budget wait until those below it have shown whether any code reads, so that
    // no work is spent on them when none does.
    std::mutex budgetLock;
    std::condition_variable budgetDecided;
    auto finish = [&](int position, int result) {
        if (position >= budget) return;
        if (result > 0) readBelowBudget.fetch_or(result);
        const bool last = doneBelowBudget.fetch_add(1) + 1 == budget;
        if (last && readBelowBudget.load() == 0) budgetSpent = true;
        if (last || result > 0) {
            std::lock_guard<std::mutex> lock(budgetLock);
            budgetDecided.notify_all();
        }
    };
    auto waitForBudget = [&] {
        std::unique_lock<std::mutex> lock(budgetLock);
        budgetDecided.wait(lock, [&] { return doneBelowBudget.load() == budget || readBelowBudget.load() != 0; });
    };
    auto run = [&](int position) {
        const int attempt = order[static_cast<std::size_t>(position)];
        if (plan[static_cast<std::size_t>(attempt)] >= 0) {
            finish(position, 0);  // its earlier twin's codes are counted there
            return;
        }
        int result;
        try {
            result = grey == nullptr || width <= 0 || height <= 0
                         ? kNoRowOfCodes
                         : DecodeBand(grey, width, height, stride, &attempts[static_cast<std::size_t>(attempt)], mode,
                                      scannerClass, attempt, module, cancelAt(position));
        } catch (const std::bad_alloc&) {
            result = kNoMemory;
        } catch (...) {
            failed = true;  // any other failure ends the read, as it does in order
            result = kInternalError;
        }
        results[static_cast<std::size_t>(attempt)] = result;
        finish(position, result);
        if (result == kAllCodesRead) {
            int lowest = firstFullReading.load();
            while (attempt < lowest && !firstFullReading.compare_exchange_weak(lowest, attempt)) {
            }
        }
    };
    auto work = [&] {
        for (;;) {
            const int position = next.fetch_add(1, std::memory_order_relaxed);
            if (position >= positions || cancelAt(position).Cancelled(order[static_cast<std::size_t>(position)])) return;
            if (position >= budget) {
                waitForBudget();
                if (cancelAt(position).Cancelled(order[static_cast<std::size_t>(position)])) return;
            }
            run(position);
        }
    };
    // Most pages read at the first attempt (the page's own threshold). In order it runs alone, and
    // the others are shared out only when it has not read all four codes; a reading for the bytes
    // only starts the next attempts beside it, as they stop at their next window once it has read all
    // four, and the worst page (nothing readable) then keeps every thread busy from the start.
    if (!bytesOnly) {
        next = 1;
        run(0);
        if (failed) throw std::runtime_error("cipher-area attempt failed");
        if (results[0] == kAllCodesRead) {
            CopyCodes(attempts[0], payloads, lengths, corners);
            return kAllCodesRead;
        }
    }
    std::vector<std::thread> pool;
    const int helpers = std::clamp(threads, 1, kThresholdAttempts) - 1;
    pool.reserve(static_cast<std::size_t>(helpers));
    try {
        for (int i = 0; i < helpers; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones started and this one share the attempts.
    }
    work();
    for (std::thread& t : pool) t.join();
    if (failed) throw std::runtime_error("cipher-area attempt failed");
    if (budgetSpent) return results[0];
    if (bytesOnly) return TakeFirstReaders(attempts, order, readers, results[0], payloads, lengths, corners);

    const int first = firstFullReading.load();
    if (first < kThresholdAttempts) {
        CopyCodes(attempts[static_cast<std::size_t>(first)], payloads, lengths, corners);
        return kAllCodesRead;
    }
    for (int attempt = 1; attempt < kThresholdAttempts; ++attempt) {
        const int alike = plan[static_cast<std::size_t>(attempt)];
        if (alike >= 0) results[static_cast<std::size_t>(attempt)] = results[static_cast<std::size_t>(alike)];
    }
    return MergeAttempts(attempts, results.data(), payloads, lengths, corners);
}

}  // namespace

int DecodeCodeWindow(const std::uint8_t* window, int width, int height, int stride, std::uint8_t* payload,
                     std::int32_t* length, int which, Point* corners, const std::uint8_t* greyWindow,
                     const SymbologyModule* module) {
    if (payload == nullptr || length == nullptr || corners == nullptr) return kNullPointer;
    *length = 0;
    DecodedSymbol symbol;
    const int status = DecodeSymbolWindow(window, width, height, stride, greyWindow, symbol, module);
    if (status == kOk) StoreSymbol(symbol, payload, length, which, corners);
    return status;
}

namespace {

// A window cut alike in two readings: same place, same pixels.
bool SameWindow(const WindowSet& a, const WindowSet& b, int k) {
    return a.origins[k].x == b.origins[k].x && a.origins[k].y == b.origins[k].y && a.widths[k] == b.widths[k] &&
           a.heights[k] == b.heights[k] && a.pixels[k] == b.pixels[k];
}

// The windows of one reading of the band, binarised and grey.
struct BandWindows {
    WindowSet binarised, grey;
};

// One reading of the band's windows round the finder points in `points`: each code not yet in `mask`
// is tried (but not where `before`, an earlier reading's windows, holds the same window: it would
// fail again), and the mask of codes read is returned (the outer codes' corner points of this reading
// moved to page pixels). `cancelled` is set when the reading is no longer wanted. The windows are
// left in `cut` (before the fleck filling).
int ReadBandWindows(const std::vector<std::uint8_t>& band, const std::vector<std::uint8_t>& greyBand, int bandWidth,
                    int bandHeight, Point bandOrigin, const GrowArray* points, CipherAreaCodes* codes, int mask,
                    int mode, int scannerClass, int attempt, const SymbologyModule* module, AttemptCancel cancel,
                    bool& cancelled, Point windowOrigins[2], const BandWindows* before, BandWindows& cut) {
    if (cut.binarised.Cut(band, bandWidth, bandHeight, points) != kOk ||
        cut.grey.Cut(greyBand, bandWidth, bandHeight, points) != kOk)
        return -1;
    WindowSet binarised = cut.binarised;
    const WindowSet& greyWindows = cut.grey;
    windowOrigins[0] = Point{binarised.origins[0].x + bandOrigin.x, binarised.origins[0].y + bandOrigin.y};
    windowOrigins[1] = Point{binarised.origins[kCodeWindows - 1].x + bandOrigin.x,
                             binarised.origins[kCodeWindows - 1].y + bandOrigin.y};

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

    int read = 0;
    for (int k = 0; k < kCodeWindows; ++k) {
        if ((mask & CodeBit(k)) != 0) continue;
        if (cancel.Cancelled(attempt)) {
            cancelled = true;
            break;
        }
        // The first attempt reads every window: its answer is the call's when not all four are read.
        if (!firstAttempt && cancel.ReadElsewhere(k)) continue;
        if (before != nullptr && SameWindow(before->binarised, binarised, k) && SameWindow(before->grey, greyWindows, k))
            continue;
        const std::uint8_t* greyWindow = greyWindows.pixels[k].data();
        std::uint8_t* image = binarised.pixels[k].data();
        int status = TryWindow(binarised, k, image, greyWindow, points, codes, module);
        if (status != kOk) {
            FillLightFlecks(image, binarised.widths[k], binarised.heights[k], binarised.strides[k]);
            status = TryWindow(binarised, k, image, greyWindow, points, codes, module);
        }
        if (status != kOk && firstAttempt)
            status = TryWindow(binarised, k, ownThreshold.pixels[k].data(), greyWindow, points, codes, module);
        if (status == kOk) {
            read |= CodeBit(k);
            cancel.Publish(k);
        }
    }
    // Window pixels to page pixels for the outer codes read here.
    if ((read & CodeBit(0)) != 0)
        for (int i : {0, 2}) codes->corners[i] = Point{codes->corners[i].x + windowOrigins[0].x, codes->corners[i].y + windowOrigins[0].y};
    if ((read & CodeBit(kCodeWindows - 1)) != 0)
        for (int i : {1, 3}) codes->corners[i] = Point{codes->corners[i].x + windowOrigins[1].x, codes->corners[i].y + windowOrigins[1].y};
    return read;
}

// Codes printed faded are a grey between the print's black and the paper, and the band's own
// threshold, which parts the black from the rest, leaves them light at every point. Where a fair share
// of the band lies in that grey, the first attempt binarises the band once more, at the threshold
// that parts the grey from the paper (Otsu's over the values above the band's own threshold).
constexpr double kFadedInkShare = 0.10;

bool BinariseFadedInk(const std::vector<std::uint8_t>& greyBand, int width, int height, std::vector<std::uint8_t>& band) {
    // Every fourth row tells the band's greys well enough, and this runs on every sheet without codes.
    constexpr int kRowStep = 4;
    const int rows = (height + kRowStep - 1) / kRowStep;
    std::uint32_t counts[256];
    if (GreyHistogram(greyBand.data(), width, rows, width * kRowStep, counts) != kOk) return false;
    const long long pixels = static_cast<long long>(width) * rows;
    const int own = OtsuThreshold(counts, pixels, nullptr, nullptr);
    std::uint32_t lighter[256] = {};
    long long lighterPixels = 0;
    for (int value = own + 1; value < 256; ++value) {
        lighter[value] = counts[value];
        lighterPixels += counts[value];
    }
    if (lighterPixels == 0) return false;
    const int paper = OtsuThreshold(lighter, lighterPixels, nullptr, nullptr);
    long long grey = 0;
    for (int value = own + 1; value <= paper; ++value) grey += counts[value];
    if (static_cast<double>(grey) < kFadedInkShare * static_cast<double>(pixels)) return false;
    return BinarizeImage(greyBand.data(), width, height, width, band.data(), paper + 1, kDark, kLight) == kOk;
}

int DecodeBand(const std::uint8_t* grey, int width, int height, int stride, CipherAreaCodes* codes, int mode,
               int scannerClass, int attempt, const SymbologyModule* module, AttemptCancel cancel) {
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
    if (LocateSymbolCorners(band.data(), bandWidth, bandHeight, bandWidth, &points.array) != kOk) {
        PointList faded;
        if (attempt != 0 || mode == kInvertedPageMode || !BinariseFadedInk(greyBand, bandWidth, bandHeight, band) ||
            LocateSymbolCorners(band.data(), bandWidth, bandHeight, bandWidth, &faded.array) != kOk)
            return kNoRowOfCodes;
        std::swap(points.array, faded.array);
    }
    const Point bandOrigin{x0, y0};
    Point windowOrigins[2] = {};
    bool cancelled = false;
    BandWindows first;
    int mask = ReadBandWindows(band, greyBand, bandWidth, bandHeight, bandOrigin, &points.array, codes, 0, mode,
                               scannerClass, attempt, module, cancel, cancelled, windowOrigins, nullptr, first);
    if (mask < 0) return kNoRowOfCodes;
    // A code printed across a rule of the form has its finder points and modules broken along it: when
    // a code did not read, the rules are taken out, the points found again and the codes not read tried
    // once more. Taking a rule out also changes the modules beside it, so a code that reads with the
    // rule in place is never read without it.
    if (mask != kAllCodesRead && !cancelled &&
        EraseUprightRules(band.data(), greyBand.data(), bandWidth, bandHeight) > 0) {
        PointList erased;
        if (LocateSymbolCorners(band.data(), bandWidth, bandHeight, bandWidth, &erased.array) == kOk) {
            Point erasedOrigins[2] = {};
            BandWindows second;
            const int more = ReadBandWindows(band, greyBand, bandWidth, bandHeight, bandOrigin, &erased.array, codes,
                                             mask, mode, scannerClass, attempt, module, cancel, cancelled,
                                             erasedOrigins, &first, second);
            if (more > 0) mask |= more;
        }
    }
    // The outer codes not read keep the first reading's window corners as their points.
    if ((mask & CodeBit(0)) == 0)
        for (int i : {0, 2}) codes->corners[i] = Point{codes->corners[i].x + windowOrigins[0].x, codes->corners[i].y + windowOrigins[0].y};
    if ((mask & CodeBit(kCodeWindows - 1)) == 0)
        for (int i : {1, 3}) codes->corners[i] = Point{codes->corners[i].x + windowOrigins[1].x, codes->corners[i].y + windowOrigins[1].y};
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

int DecodeCipherAreaCodesOnThreads(const std::uint8_t* grey, int width, int height, int stride, std::uint8_t* payloads,
                                   std::int32_t* lengths, Point* corners, int mode, int scannerClass, int threads,
                                   int attemptBudget, const SymbologyModule* module) {
    if (grey == nullptr || width <= 0 || height <= 0) return kNullPointer;
    if (payloads == nullptr || lengths == nullptr || corners == nullptr) return kNullPointer;
    if (stride < width) return kBadArgument;
    if (threads <= 0) threads = DefaultAttemptThreads();
    const int budget = attemptBudget > 0 && attemptBudget < kThresholdAttempts ? attemptBudget : kThresholdAttempts;
    try {
        return DecodeAllAttemptsOnThreads(grey, width, height, stride, payloads, lengths, corners, mode, scannerClass,
                                          threads, budget, module);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        return kInternalError;
    }
}

namespace {

int CpusOfQuota(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return 0;
    return static_cast<int>(std::max(1LL, (quota + period - 1) / period));
}

// The CPUs the quotas of this process's control group and of the groups above it grant, rounded up;
// 0 when none sets a quota.
int QuotaCpus() {
    // cgroup v2: "<quota> <period>" (quota "max" for none) in each group's cpu.max.
    std::string group;
    {
        std::ifstream cgroups("/proc/self/cgroup");
        for (std::string line; std::getline(cgroups, line);)
            if (line.rfind("0::", 0) == 0) group = line.substr(3);
    }
    int cpus = 0;
    auto take = [&cpus](int granted) {
        if (granted > 0) cpus = cpus == 0 ? granted : std::min(cpus, granted);
    };
    for (std::string path = group;; path = path.substr(0, path.rfind('/'))) {
        std::ifstream in("/sys/fs/cgroup" + path + "/cpu.max");
        std::string quota;
        long long period = 0;
        if (in >> quota >> period && quota != "max") take(CpusOfQuota(std::strtoll(quota.c_str(), nullptr, 10), period));
        if (path.empty() || path == "/") break;
    }
    // cgroup v1: cpu.cfs_quota_us (-1 for none) over cpu.cfs_period_us.
    std::ifstream quotaFile("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"), periodFile("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    long long quota = -1, period = 0;
    if (quotaFile >> quota && periodFile >> period) take(CpusOfQuota(quota, period));
    return cpus;
}

}  // namespace

int UsableCpus() {
    int cpus = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
    if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
    const int quota = QuotaCpus();
    if (quota > 0) cpus = std::min(cpus, quota);
    return std::max(cpus, 1);
}

int DefaultAttemptThreads() { return std::clamp(UsableCpus(), 1, kMaxAttemptThreads); }

}  // namespace hanxin
