#include "platform/recognition/DefaultRecognitionEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/image/PageImageWriter.h"
#include "platform/recognition/PageCleaning.h"
#include "platform/scanner/SaneSession.h"
#include "platform/text/TextCodec.h"
#include "platform/win/WinPath.h"
#include "hanxin/CipherAreaDecoder.h"

namespace platform::recognition {
namespace {

namespace rr = recognition_record;
namespace dr = detail_record;
namespace gr = glyph_record;

constexpr int kDefaultScannerClass = 3;

std::string DefaultMap(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return platform::win::MapWindowsPath(path);
}

std::string Gbk(const std::string& utf8) { return platform::text::Utf8ToGbk(utf8); }

void FillFields(std::uint8_t* record, const SheetReading& r) {
    PutText(record, rr::kCipher, Gbk(r.cipher.value));
    PutText(record, rr::kCode, Gbk(r.code.value));
    PutText(record, rr::kNumber, Gbk(r.number.value));
    PutText(record, rr::kDate, Gbk(r.date.value));
    PutText(record, rr::kBuyerId, Gbk(r.buyerId.value));
    PutText(record, rr::kSellerId, Gbk(r.sellerId.value));
    PutText(record, rr::kAmount, Gbk(r.amount.value));
    PutText(record, rr::kTax, Gbk(r.tax.value));
    PutText(record, rr::kMachine, Gbk(r.machine.value));
}


}  // namespace

DefaultRecognitionEngine::DefaultRecognitionEngine(EngineOptions options) : options_(std::move(options)) {
    if (!options_.mapPath) options_.mapPath = DefaultMap;
}

DefaultRecognitionEngine::~DefaultRecognitionEngine() = default;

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
    reading_.reset();
    area_.reset();
}

void DefaultRecognitionEngine::Cancel() { platform::scanner::CancelAcquisition(); }

void DefaultRecognitionEngine::SetPageLimits(const PageLimits& limits) {
    std::lock_guard lock(mutex_);
    options_.limits = limits;
}

std::string DefaultRecognitionEngine::LastError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool DefaultRecognitionEngine::LastReading(SheetReading& reading) const {
    std::lock_guard lock(mutex_);
    if (!reading_) return false;
    reading = *reading_;
    return true;
}

unsigned DefaultRecognitionEngine::DoubtfulFields() {
    std::lock_guard lock(mutex_);
    return reading_ ? reading_->DoubtMask() : 0;
}

int DefaultRecognitionEngine::Recognise(std::uint8_t* record) {
    {
        std::lock_guard lock(mutex_);
        reading_.reset();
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

int DefaultRecognitionEngine::ReadPrinted(const platform::image::GreyImage& page, const std::string&, int& kind,
                                          SheetReading& reading, std::string& error) {
    PageBudget& budget = Budget();
    if (!reader_) {
        // Loading the text models is the engine's start, not the page's work.
        const double before = budget.SecondsUsed();
        reader_ = std::make_unique<SheetReader>();
        reader_->SetCipherCheck(options_.cipherCheck);
        budget.Exclude(budget.SecondsUsed() - before);
    }
    reader_->SetBudget(&budget);
    const bool read = reader_->Read(page, kind == 0, kind != 0, reading, error);
    reader_->SetBudget(nullptr);
    if (budget.Spent()) return kOverBudget;
    return read ? kRecognised : kNoForm;
}

int DefaultRecognitionEngine::RecogniseImage(std::uint8_t* record, const std::string& imagePath,
                                             const std::string& tempPath, bool scanned) {
    PageLimits limits;
    {
        std::lock_guard lock(mutex_);
        limits = options_.limits;
    }
    PageBudget budget(limits);
    platform::image::GreyImage page;
    std::string error;
    auto fail = [&](int status, const std::string& why) {
        std::lock_guard lock(mutex_);
        error_ = why;
        return status;
    };
    if (!platform::image::LoadGreyImage(imagePath, page, error)) return fail(kUnreadable, error);
    if (!PageFits(page.width, page.height, limits, error)) return fail(kUnreadable, error);
    // A page finer than the reading resolution is brought down to it before anything else.
    const double nominal = NominalScale(page.width, page.height);
    const double reduction = nominal > kFinestReadingScale ? 1.0 / nominal : 1.0;
    const long long loaded = static_cast<long long>(page.width) * page.height;
    if (!budget.Affords(loaded, static_cast<long long>(loaded * reduction * reduction)))
        return fail(kOverBudget, "the page needs more memory than a page may take");
    if (reduction < 1.0) page = Scaled(page, reduction);
    // The cipher area: four Han Xin codes found there make the sheet an anti-counterfeit one.
    const int scannerClass = options_.scannerClass ? options_.scannerClass() : kDefaultScannerClass;
    auto decodeOn = [&](const platform::image::GreyImage& image, int mode,
                        std::optional<std::array<std::uint8_t, kCipherAreaSize>>& area) {
        std::vector<std::uint8_t> payloads(static_cast<std::size_t>(hanxin::kCipherCodes) * hanxin::kPayloadSlotSize, 0);
        std::int32_t lengths[hanxin::kCipherCodes] = {};
        hanxin::Point corners[hanxin::kCipherCodes] = {};
        // The budgeted reading: an ordinary sheet has no codes, and trying every threshold on each
        // of them would cost a fifth of the page's time for nothing.
        const int mask = hanxin::DecodeCipherAreaCodesOnThreads(image.pixels.data(), image.width, image.height,
                                                                image.width, payloads.data(), lengths, corners, mode,
                                                                scannerClass, 0, hanxin::kCipherAttemptBudget);
        if (mask == hanxin::kAllCodesRead) area = AssembleCipherArea(payloads.data());
        return mask >= 0;
    };
    auto decode = [&](int mode, std::optional<std::array<std::uint8_t, kCipherAreaSize>>& area) {
        return decodeOn(page, mode, area);
    };
    std::optional<std::array<std::uint8_t, kCipherAreaSize>> area;
    int kind = decode(0, area) ? 1 : 0;
    SheetReading reading;
    const int detected = kind;
    budget_ = &budget;
    int status = budget.Spent() ? kOverBudget : ReadPrinted(page, imagePath, kind, reading, error);
    // The codes are looked for where an upright sheet has them; a sheet fed upside down shows them
    // only once turned. Where the reading found no printed cipher in its cipher area, the upright
    // page is searched for codes, and a sheet that has them is read again as an anti-counterfeit one.
    // A black-and-white scan thresholded light leaves hairlines of paper across the codes' modules,
    // which break up their finder patterns: where none is found, they are looked for once more with
    // those gaps closed (the ink grown by a pixel and shrunk back; the gaps between modules are wider).
    if (status == kRecognised && detected == 0 && kind == 0 && reading.cipher.value.empty() &&
        !reading.page.pixels.empty() && !budget.Spent()) {
        std::optional<std::array<std::uint8_t, kCipherAreaSize>> upright;
        if (decodeOn(reading.page, 0, upright) || (!budget.Spent() && decodeOn(DotsJoined(reading.page, 1), 0, upright))) {
            kind = 1;
            area = upright;
            SheetReading again;
            std::string why;
            status = budget.Spent() ? kOverBudget : ReadPrinted(page, imagePath, kind, again, why);
            reading = std::move(again);
            error = why;
        }
    }
    // The codes of a page scanned coarser or finer than the sheet (a 200 dpi scan) have modules of
    // another size in pixels: a code printed against the frame's rule or over the area's caption may
    // not read at the page's own resolution and read at the sheet's. Where not all of them were read,
    // they are read once more on the page scaled to the sheet's size.
    if (status == kRecognised && kind != 0 && !area && !budget.Spent()) {
        const platform::image::GreyImage& codesOn = detected != 0 ? page : reading.page;
        const double scale = NominalScale(codesOn.width, codesOn.height);
        if (scale > 0 && std::fabs(scale - 1.0) > 0.1) decodeOn(Scaled(codesOn, 1.0 / scale), 0, area);
    }
    budget_ = nullptr;
    if (status == kOverBudget && error.empty()) error = "the page took more time than a page may";
    if (status != kRecognised && status != kPhotocopy && status != kNotDeductionCopy) {
        // Nothing is handed over for a sheet that was not read.
        std::lock_guard lock(mutex_);
        error_ = error;
        return status;
    }
    if (kind == 0) area.reset();
    else if (kind != detected && !area)
        decode(kind, area);
    // The cipher of an anti-counterfeit sheet comes from its codes, not from print.
    if (kind != 0) reading.cipher.doubtful = false;
    FillFields(record, reading);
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
    reading_ = std::move(reading);
    area_ = area;
    return status;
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
    if (!reading_) return 0;
    PutWide(detail, dr::kBuyerName, platform::text::Utf8ToUtf16(reading_->buyerName));
    PutWide(detail, dr::kSellerName, platform::text::Utf8ToUtf16(reading_->sellerName));
    for (std::size_t i = 0; i < reading_->goods.size() && i < dr::kLineCapacity; ++i) {
        std::uint8_t* line = detail + dr::kLines + dr::kLineSize * i;
        PutWide(line, dr::kLineName, platform::text::Utf8ToUtf16(reading_->goods[i].name));
        PutWide(line, dr::kLineUnit, platform::text::Utf8ToUtf16(reading_->goods[i].unit));
        PutText(line, dr::kLineQuantity, Gbk(reading_->goods[i].quantity));
    }
    return 0;
}

int DefaultRecognitionEngine::Glyph(std::uint8_t* glyph) {
    std::lock_guard lock(mutex_);
    std::memset(glyph + gr::kConfident, 0, kGlyphRecordSize - gr::kConfident);
    if (!reading_ || reading_->cells.empty() || reading_->page.pixels.empty()) return 0;
    const std::int32_t cellIndex = GetInt32(glyph, gr::kCell);
    if (cellIndex < 0 || static_cast<std::size_t>(cellIndex) >= reading_->cells.size()) return 0;
    const CipherCell& cell = reading_->cells[static_cast<std::size_t>(cellIndex)];
    const platform::image::GreyImage& page = reading_->page;
    // The cell's rectangle on the page, clipped to the page.
    const int x0 = std::clamp(cell.x, 0, page.width), x1 = std::clamp(cell.x + cell.width, 0, page.width);
    const int y0 = std::clamp(cell.y, 0, page.height), y1 = std::clamp(cell.y + cell.height, 0, page.height);
    if (x1 <= x0 || y1 <= y0) return 0;
    // Scaled down by whole steps until the bitmap fits its 2048 bytes.
    int step = 1;
    auto width = [&] { return (x1 - x0 + step - 1) / step; };
    auto height = [&] { return (y1 - y0 + step - 1) / step; };
    while (static_cast<std::size_t>((width() + 7) / 8) * static_cast<std::size_t>(height()) > kGlyphBitmapSize) ++step;
    const int w = width(), h = height(), rowBytes = (w + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (page.pixels[static_cast<std::size_t>(y0 + y * step) * page.width + (x0 + x * step)] < 128)
                glyph[gr::kBitmap + static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    // The window's colours: at most 1 red, 2 to 5 maroon, above 5 plain when accepted.
    PutInt32(glyph, gr::kConfident, cell.confidence >= kConfidentCipherCell ? 1 : 0);
    glyph[gr::kCharacter] = static_cast<std::uint8_t>(cell.symbol);
    glyph[gr::kCharacter + 1] = static_cast<std::uint8_t>(std::clamp(cell.confidence, 0, 100) / 10);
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
