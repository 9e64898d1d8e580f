/*
 * Fills a sheet reading from a result file that belongs to the image instead of from the page's
 * pixels. ReadPrinted loads and parses that file, copies its values into the reading and, when a
 * cipher box is given, lays the cipher out as cells. The sheet result is then the file's own.
 */
#include "tests/support/pages/ResultFileEngine.h"

#include <algorithm>
#include <fstream>

#include "platform/recognition/ResultFile.h"

namespace invoicepages {
namespace {

namespace rec = platform::recognition;

bool ReadSmallFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Room for one byte over the limit lets an oversized file show as longer than allowed without
    // loading it whole.
    text.assign(rec::kMaxResultFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

rec::FieldReading Sure(const std::string& value) { return rec::FieldReading{value, 100, false}; }

}  // namespace

int ResultFileEngine::ReadPrinted(const platform::image::GreyImage& page, const std::string& imagePath, int& kind,
                                  rec::SheetReading& reading, std::string& error) {
    reading.page = page;
    // Cleared before the early return, so a page without a result file comes back as recognised
    // with no field flagged.
    for (int i = 0; i < rec::kFieldCount; ++i) rec::FieldAt(reading, i).doubtful = false;
    std::string text;
    if (imagePath.empty() || !ReadSmallFile(rec::ResultFilePath(imagePath), text)) return rec::kRecognised;
    const auto result = rec::ParseRecognitionResult(text, error);
    if (!result) {
        error = rec::ResultFilePath(imagePath) + ": " + error;
        return rec::kUnreadable;
    }
    kind = result->kind;
    reading.cipher = Sure(result->cipher);
    reading.code = Sure(result->code);
    reading.number = Sure(result->number);
    reading.date = Sure(result->date);
    reading.buyerId = Sure(result->buyerId);
    reading.sellerId = Sure(result->sellerId);
    reading.amount = Sure(result->amount);
    reading.tax = Sure(result->tax);
    reading.machine = Sure(result->machine);
    reading.buyerName = result->buyerName;
    reading.sellerName = result->sellerName;
    reading.goods = result->goods;
    if (result->cipherBox && !result->cipher.empty()) {
        // The cells on an even grid over the box: 21, 27 or 28 a row.
        const std::size_t length = result->cipher.size();
        // Four rows in each layout: 84 characters make 4 x 21, 108 make 4 x 27 and 112 make 4 x
        // 28.
        const int rowLength = length > 108 ? 28 : length > 84 ? 27 : 21;
        const rec::CipherBox& box = *result->cipherBox;
        // i also indexes the grades, so a grade list that is not empty needs one for each cipher
        // character.
        for (std::size_t i = 0; i < length; ++i) {
            const int row = static_cast<int>(i) / rowLength, column = static_cast<int>(i) % rowLength;
            rec::CipherCell cell;
            cell.symbol = result->cipher[i];
            // The file gives the editor's grade (0 to 10 and more); the engine keeps percent.
            cell.confidence = result->confidence.empty() ? 0 : std::min(100, result->confidence[i] * 10);
            // Each size is the next edge minus this one, so rounding leaves no gaps: a box 100
            // wide with 27 columns starts with widths 3 and 4.
            cell.x = box.x + box.width * column / rowLength;
            cell.width = box.x + box.width * (column + 1) / rowLength - cell.x;
            cell.y = box.y + box.height * row / 4;
            cell.height = box.y + box.height * (row + 1) / 4 - cell.y;
            reading.cells.push_back(cell);
        }
    }
    return result->result;
}

}  // namespace invoicepages
