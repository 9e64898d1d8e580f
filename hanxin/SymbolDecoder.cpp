// Function information straight from the matrix strips, then the data decoding.
#include "hanxin/SymbolDecoder.h"

#include <array>
#include <new>

#include "hanxin/FunctionInformation.h"
#include "hanxin/HanxinTypes.h"
#include "hanxin/VersionLib.h"

namespace hanxin {

namespace {

constexpr int kSmallestSize = 23;

using Strip = std::array<uint8_t, kInfoStripLength>;

// InfoStripModule names the row and column of strip bit i. Rows lie n bytes apart, so with n = 23
// the module at row 2, column 5 is byte 2 * 23 + 5 = 51.
Strip ReadStrip(const uint8_t* matrix, int n, int corner) {
    Strip strip{};
    for (int i = 0; i < kInfoStripLength; ++i) {
        ModulePosition p = InfoStripModule(n, corner, i);
        strip[static_cast<std::size_t>(i)] = matrix[static_cast<std::size_t>(p.row * n + p.column)];
    }
    return strip;
}

}  // namespace

int SymbolDecoder::Decode(const uint8_t* matrix, int width, int height) {
    if (matrix == nullptr || width != height || width < kSmallestSize) return kBadArgument;
    const int n = width;
    std::array<Strip, 4> strips;
    for (int corner = 0; corner < 4; ++corner) strips[static_cast<std::size_t>(corner)] = ReadStrip(matrix, n, corner);

    // A word counts only when its version is in the table; a word from the strips of corner 2
    // overrides one from corner 0.
    const VersionInfo* chosen = nullptr;
    int chosenMask = 0;
    // Each word joins a strip of corner 0 or 2 to one of corner 1 or 3. The break leaves just the
    // inner loop: when 0+1 is accepted, 0+3 is skipped but 2+1 is still tried.
    for (int first : {0, 2}) {
        for (int second : {1, 3}) {
            std::array<uint8_t, kInfoWordLength> word{};
            std::copy(strips[first].begin(), strips[first].end(), word.begin());
            std::copy(strips[second].begin(), strips[second].end(), word.begin() + kInfoStripLength);
            int version = 0, level = 0, mask = 0;
            if (DecodeFunctionInformation(word.data(), &version, &level, &mask) != kOk) continue;
            const VersionInfo* info = VersionLib::Instance().Find(version, level);
            if (info == nullptr) continue;
            chosen = info;
            chosenMask = mask;
            break;
        }
    }
    if (chosen == nullptr) return kNothingFound;
    // The stated version must fit the real side: version 1 has 23 modules, so it is refused for a
    // 25 x 25 matrix before any member changes.
    if (chosen->size != n) return kBadArgument;

    try {
        info_ = *chosen;
        mask_ = chosenMask;
        decoder_ = std::make_unique<HighSpeedDecoder>(info_, mask_, matrix, n);
    } catch (const std::bad_alloc&) {
        // Dropping the decoder makes Data() null and Length() 0, so a result of an earlier matrix
        // cannot pass for this one's.
        decoder_.reset();
        return kNoMemory;
    }
    return decoder_->Decode();
}

}  // namespace hanxin
