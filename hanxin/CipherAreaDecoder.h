// Reads the four Han Xin codes of an anti-counterfeit invoice's cipher area from the grey image of
// the whole scanned page: the band that holds them is cut out, binarised with up to 46 thresholds,
// split into four windows round the finder points, and each window decoded by the symbology module.
#pragma once

#include <cstdint>

#include "hanxin/CodeWindows.h"
#include "hanxin/ImageTypes.h"
#include "hanxin/SymbologyModule.h"

namespace hanxin {

constexpr int kCipherCodes = 4;
constexpr int kPayloadSlotSize = 500;
constexpr int kAllCodesRead = 15;

// Bit of code k (0 leftmost .. 3 rightmost) in a mask of codes read.
constexpr int CodeBit(int k) { return 8 >> k; }

// What one attempt (or the whole call) read: code k's bytes at the start of payloads[k],
// lengths[k] of them. corners: [0] top left of code 0, [1] top right of code 3, [2] bottom left of
// code 0, [3] bottom right of code 3, in pixels of the whole page; meaningful only for codes read.
struct CipherAreaCodes {
    std::uint8_t payloads[kCipherCodes][kPayloadSlotSize];
    std::int32_t lengths[kCipherCodes];
    Point corners[kCipherCodes];
};

// The whole read. payloads: 4 x 500 bytes; lengths: 4; corners: 4. Returns 15 with the caller's
// arrays filled when every code was read, by one attempt or by several together; otherwise the first
// attempt's answer (-1: no row of codes found, or a mask 0..14 of codes read) and the arrays keep
// what the caller put there. -3 for a null or empty image or a null output array, -5 for a row
// stride shorter than the width, -4 when memory ran short.
// mode 2 reads an inverted page (light codes on dark); scannerClass 1..4 picks the threshold table,
// any other value the general one. `module` is the symbology module whose image entry decodes the
// windows; null means this decoder's own.
int DecodeCipherAreaCodes(const std::uint8_t* grey, int width, int height, int stride, std::uint8_t* payloads,
                          std::int32_t* lengths, Point* corners, int mode, int scannerClass,
                          const SymbologyModule* module = nullptr);

// The same reading with the attempts shared out over `threads` threads (the caller's among them; 0
// takes DefaultAttemptThreads()). Without a budget (attemptBudget 0) its answer and the caller's
// arrays are exactly those of DecodeCipherAreaCodes: the lowest-numbered attempt that reads all four
// codes wins, and without one the codes are merged in attempt order. Attempts above a full reading
// are not started, and those already running stop at their next code window.
// With a budget (1..45) the reading is for the codes' bytes only: the attempts then go in an order
// that spans the table's thresholds early, each code's bytes come from the first attempt in that
// order that reads it (the same whatever the threads' timing), an attempt does not read a code that
// one before it in the order has read, and the reading ends when all four codes are read; the corner
// points come from the attempts that read the outer codes. When the first attemptBudget attempts of
// that order have not read a single code, the rest are dropped and the first attempt's result is the
// answer. The price: a page whose codes read only at thresholds that none of those first attempts
// comes near is not read.
int DecodeCipherAreaCodesOnThreads(const std::uint8_t* grey, int width, int height, int stride, std::uint8_t* payloads,
                                   std::int32_t* lengths, Point* corners, int mode, int scannerClass, int threads,
                                   int attemptBudget = 0, const SymbologyModule* module = nullptr);

// The budget the program reads a page's codes with: the first 8 attempts of the budget order span the
// whole range of the scanner's thresholds (its own threshold, the darkest and lightest of the table,
// then ever finer between); when they read not a single code of a page whose codes are found, the
// others are not tried, so that such a sheet costs a fraction of a second, not seconds. A page whose
// codes read at some threshold reads at a neighbouring one too, and the 8 leave no threshold far from
// one of them; once any code reads, every attempt may run until all four are read.
inline constexpr int kCipherAttemptBudget = 8;

// Threads a page's attempts share by default: the CPUs this process may run on (its affinity mask,
// bounded by a CPU quota of its control group), at most kMaxAttemptThreads.
constexpr int kMaxAttemptThreads = 8;
int DefaultAttemptThreads();

// The CPUs this process may use: those of its affinity mask, fewer when its control group's CPU
// quota allows less (rounded up); at least 1.
int UsableCpus();

// One attempt over the page: the mask 0..15 of codes read into `codes`, or -1 when the band held no
// row of codes (then `codes` is not touched). attempt 0..45 selects the threshold; attempt 0, the
// band's own, finds a row of faded codes (grey between the print's black and the paper) by the
// threshold that parts that grey from the paper when its own finds none. A symbol is taken from a
// window only where the band's finder points span four symbols of its size.
int CropAndDecodeCipherArea(const std::uint8_t* grey, int width, int height, int stride, CipherAreaCodes* codes,
                            int mode, int scannerClass, int attempt, const SymbologyModule* module = nullptr);

// Decodes one binarised window (with its grey counterpart, which may be null) through the module's
// image entry into one payload slot; for which 0 and 3 the symbol's outer corners go to the corner
// points (in window pixels). Returns the module's answer (0 decoded).
int DecodeCodeWindow(const std::uint8_t* window, int width, int height, int stride, std::uint8_t* payload,
                     std::int32_t* length, int which, Point* corners, const std::uint8_t* greyWindow,
                     const SymbologyModule* module = nullptr);

}  // namespace hanxin
