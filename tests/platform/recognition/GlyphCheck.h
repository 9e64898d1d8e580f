// Asks an engine for the glyph record of one cipher cell and checks what every filled record must
// hold: the bitmap's size within its room and ink in it. Returns the record (empty when the engine
// answered none).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"

namespace recognitiontest {

inline std::vector<std::uint8_t> CellGlyph(platform::recognition::RecognitionEngine& engine, int cell) {
    namespace rec = platform::recognition;
    namespace gr = platform::recognition::glyph_record;
    std::vector<std::uint8_t> glyph(rec::kGlyphRecordSize, 0);
    rec::PutInt32(glyph.data(), gr::kCell, cell);
    if (engine.Glyph(glyph.data()) == 0) return {};
    const int w = rec::GetUint16(glyph.data(), gr::kWidth), h = rec::GetUint16(glyph.data(), gr::kHeight);
    EXPECT_GT(w, 0) << cell;
    EXPECT_LE(static_cast<std::size_t>((w + 7) / 8 * h), rec::kGlyphBitmapSize) << cell;
    int ink = 0;
    for (std::size_t i = 0; i < rec::kGlyphBitmapSize; ++i) ink += glyph[gr::kBitmap + i] != 0;
    EXPECT_GT(ink, 0) << "cell " << cell << " holds its printed character";
    return glyph;
}

}  // namespace recognitiontest
