#include "platform/recognition/DefaultRecognitionEngine.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/image/PageImageWriter.h"
#include "platform/scanner/SaneSession.h"
#include "platform/text/TextCodec.h"
#include "platform/win/WinPath.h"
#include "velto/hanxin/CipherAreaDecoder.h"

namespace platform::recognition {
namespace {

namespace rr = recognition_record;
namespace dr = detail_record;
namespace gr = glyph_record;

constexpr int kDefaultScannerClass = 3;
constexpr std::size_t kResultFileLimit = kMaxResultFileBytes;

std::string DefaultMap(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return platform::win::MapWindowsPath(path);
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(kResultFileLimit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

std::string Gbk(const std::string& utf8) { return platform::text::Utf8ToGbk(utf8); }

void FillFields(std::uint8_t* record, const RecognitionResult& r) {
    PutText(record, rr::kCipher, Gbk(r.cipher));
    PutText(record, rr::kCode, Gbk(r.code));
    PutText(record, rr::kNumber, Gbk(r.number));
    PutText(record, rr::kDate, Gbk(r.date));
    PutText(record, rr::kBuyerId, Gbk(r.buyerId));
    PutText(record, rr::kSellerId, Gbk(r.sellerId));
    PutText(record, rr::kAmount, Gbk(r.amount));
    PutText(record, rr::kTax, Gbk(r.tax));
    PutText(record, rr::kMachine, Gbk(r.machine));
}

// Characters of one cipher row: 21 for an 84-character cipher, 27 for 108, 28 for 112.
int RowLength(std::size_t cipherLength) {
    if (cipherLength > 108) return 28;
    if (cipherLength > 84) return 27;
    return 21;
}

}  // namespace

DefaultRecognitionEngine::DefaultRecognitionEngine(EngineOptions options) : options_(std::move(options)) {
    if (!options_.mapPath) options_.mapPath = DefaultMap;
}

int DefaultRecognitionEngine::Prepare(std::uint32_t, int) { return 0; }

int DefaultRecognitionEngine::Start() {
    std::lock_guard lock(mutex_);
    started_ = true;
    return 0;
}

void DefaultRecognitionEngine::SetMode(int) {}

void DefaultRecognitionEngine::Release(int) {
    std::lock_guard lock(mutex_);
    started_ = false;
    page_ = {};
    result_.reset();
    area_.reset();
}

void DefaultRecognitionEngine::Cancel() { platform::scanner::CancelAcquisition(); }

std::string DefaultRecognitionEngine::LastError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

int DefaultRecognitionEngine::Recognise(std::uint8_t* record) {
    {
        std::lock_guard lock(mutex_);
        page_ = {};
        result_.reset();
        area_.reset();
        error_.clear();
    }
    if (static_cast<std::uint32_t>(GetInt32(record, rr::kFlags)) != SealWord(record)) {
        std::lock_guard lock(mutex_);
        error_ = "the request record's seal word is wrong";
        return kRefused;
    }
    const std::string source = options_.mapPath(platform::text::GbkToUtf8(GetText(record, rr::kSourcePath)));
    const std::string temp = options_.mapPath(platform::text::GbkToUtf8(GetText(record, rr::kTempPath)));
    PutInt32(record, rr::kFlags, 0);
    if (!source.empty()) {
        // A numbered series of images ends where the next number has no file, as a feeder runs empty.
        std::error_code ignored;
        if (!std::filesystem::exists(source, ignored)) return kEndOfRun;
        return RecogniseImage(record, source, temp, false);
    }

    if (temp.empty()) {
        std::lock_guard lock(mutex_);
        error_ = "no temporary image path for the scanned page";
        return kScannerFailed;
    }
    const std::string device = options_.scanner ? options_.scanner() : std::string();
    const auto outcome = platform::scanner::AcquirePage(device, {platform::scanner::PageFile::Tiff, 8, 200}, temp);
    switch (outcome.status) {
        case platform::scanner::ScanStatus::Ok: return RecogniseImage(record, temp, temp, true);
        case platform::scanner::ScanStatus::Cancelled:
        case platform::scanner::ScanStatus::NoDocuments: return kEndOfRun;
        case platform::scanner::ScanStatus::Jammed: return kPaperJam;
        default: {
            std::lock_guard lock(mutex_);
            error_ = outcome.message;
            return kScannerFailed;
        }
    }
}

int DefaultRecognitionEngine::RecogniseImage(std::uint8_t* record, const std::string& imagePath,
                                             const std::string& tempPath, bool scanned) {
    platform::image::GreyImage page;
    std::string error;
    if (!platform::image::LoadGreyImage(imagePath, page, error)) {
        std::lock_guard lock(mutex_);
        error_ = error;
        return kUnreadable;
    }
    std::optional<RecognitionResult> result;
    std::string text;
    if (!scanned && ReadSmallFile(ResultFilePath(imagePath), text)) {
        result = ParseRecognitionResult(text, error);
        if (!result) {
            std::lock_guard lock(mutex_);
            error_ = ResultFilePath(imagePath) + ": " + error;
            return kUnreadable;
        }
        FillFields(record, *result);
    }

    // The cipher area: read when the result says the sheet carries codes, and on a page without a
    // result (a fresh scan), where codes found make it an anti-counterfeit sheet.
    int kind = result ? result->kind : 0;
    std::optional<std::array<std::uint8_t, kCipherAreaSize>> area;
    if (!result || kind != 0) {
        std::vector<std::uint8_t> payloads(static_cast<std::size_t>(hanxin::kCipherCodes) * hanxin::kPayloadSlotSize, 0);
        std::int32_t lengths[hanxin::kCipherCodes] = {};
        hanxin::Point corners[hanxin::kCipherCodes] = {};
        const int scannerClass = options_.scannerClass ? options_.scannerClass() : kDefaultScannerClass;
        const int mask = hanxin::DecodeCipherAreaCodes(page.pixels.data(), page.width, page.height, page.width,
                                                       payloads.data(), lengths, corners, kind, scannerClass);
        if (!result && mask >= 0) kind = 1;  // a row of codes was found
        if (mask == hanxin::kAllCodesRead) area = AssembleCipherArea(payloads.data());
    }
    record[rr::kFlags] = static_cast<std::uint8_t>(kind);
    record[rr::kFlags + 1] = area ? 1 : 0;
    if (kind != 0 && !area && !scanned && !tempPath.empty()) {
        // The caller decodes the area itself from this copy of the page.
        if (!platform::image::WriteGreyTiff(tempPath, page, error)) {
            std::lock_guard lock(mutex_);
            error_ = error;
        }
    }
    std::lock_guard lock(mutex_);
    page_ = std::move(page);
    result_ = std::move(result);
    area_ = area;
    return result_ ? result_->result : kRecognised;
}

bool DefaultRecognitionEngine::DecodedCipherArea(std::uint8_t* area) {
    std::lock_guard lock(mutex_);
    if (!area_) return false;
    std::memcpy(area, area_->data(), kCipherAreaSize);
    return true;
}

int DefaultRecognitionEngine::Details(const std::uint8_t*, std::uint8_t* detail, const std::uint8_t*, int) {
    std::lock_guard lock(mutex_);
    std::memset(detail, 0, kDetailRecordSize);
    if (!result_) return 0;
    PutWide(detail, dr::kBuyerName, platform::text::Utf8ToUtf16(result_->buyerName));
    PutWide(detail, dr::kSellerName, platform::text::Utf8ToUtf16(result_->sellerName));
    for (std::size_t i = 0; i < result_->goods.size() && i < dr::kLineCapacity; ++i) {
        std::uint8_t* line = detail + dr::kLines + dr::kLineSize * i;
        PutWide(line, dr::kLineName, platform::text::Utf8ToUtf16(result_->goods[i].name));
        PutWide(line, dr::kLineUnit, platform::text::Utf8ToUtf16(result_->goods[i].unit));
        PutText(line, dr::kLineQuantity, Gbk(result_->goods[i].quantity));
    }
    return 0;
}

int DefaultRecognitionEngine::Glyph(std::uint8_t* glyph) {
    std::lock_guard lock(mutex_);
    std::memset(glyph + gr::kConfident, 0, kGlyphRecordSize - gr::kConfident);
    if (!result_ || !result_->cipherBox || result_->cipher.empty() || page_.pixels.empty()) return 0;
    const std::int32_t cell = GetInt32(glyph, gr::kCell);
    const std::size_t length = result_->cipher.size();
    if (cell < 0 || static_cast<std::size_t>(cell) >= length) return 0;
    const int rowLength = RowLength(length);
    const CipherBox& box = *result_->cipherBox;
    const int row = cell / rowLength, column = cell % rowLength;
    // The cell's rectangle on the page, clipped to the page.
    const int x0 = std::clamp(box.x + box.width * column / rowLength, 0, page_.width);
    const int x1 = std::clamp(box.x + box.width * (column + 1) / rowLength, 0, page_.width);
    const int y0 = std::clamp(box.y + box.height * row / 4, 0, page_.height);
    const int y1 = std::clamp(box.y + box.height * (row + 1) / 4, 0, page_.height);
    if (x1 <= x0 || y1 <= y0) return 0;
    // Scaled down by whole steps until the bitmap fits its 2048 bytes.
    int step = 1;
    auto width = [&] { return (x1 - x0 + step - 1) / step; };
    auto height = [&] { return (y1 - y0 + step - 1) / step; };
    while (static_cast<std::size_t>((width() + 7) / 8) * static_cast<std::size_t>(height()) > kGlyphBitmapSize) ++step;
    const int w = width(), h = height(), rowBytes = (w + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (page_.pixels[static_cast<std::size_t>(y0 + y * step) * page_.width + (x0 + x * step)] < 128)
                glyph[gr::kBitmap + static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    const bool known = !result_->confidence.empty();
    PutInt32(glyph, gr::kConfident, known ? 1 : 0);
    glyph[gr::kCharacter] = static_cast<std::uint8_t>(result_->cipher[static_cast<std::size_t>(cell)]);
    glyph[gr::kCharacter + 1] = known ? static_cast<std::uint8_t>(result_->confidence[static_cast<std::size_t>(cell)]) : 0;
    PutUint16(glyph, gr::kWidth, static_cast<std::uint16_t>(w));
    PutUint16(glyph, gr::kHeight, static_cast<std::uint16_t>(h));
    return 1;
}

namespace {
RecognitionEngine* g_engine = nullptr;
std::mutex g_engineMutex;
}  // namespace

RecognitionEngine& CurrentRecognitionEngine() {
    std::lock_guard lock(g_engineMutex);
    if (g_engine != nullptr) return *g_engine;
    static DefaultRecognitionEngine* fallback = new DefaultRecognitionEngine;
    return *fallback;
}

void SetRecognitionEngine(RecognitionEngine* engine) {
    std::lock_guard lock(g_engineMutex);
    g_engine = engine;
}

}  // namespace platform::recognition
