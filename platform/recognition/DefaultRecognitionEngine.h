// The engine of this system: it scans through the scanner layer or reads the given image, reads the
// cipher area's four Han Xin codes itself, and reads the printed fields, the printed cipher cell by
// cell and the names and goods lines from the page (SheetReader.h), with a confidence per field and
// per cipher cell. A field it is not sure of is reported doubtful, so the sheet goes to the operator;
// a page without an invoice form on it is not recognised. A page larger than a scanner makes of the
// sheet is refused, a finer one is read at the reading resolution, and a page that takes more than its
// budget is given up (kOverBudget) so the run goes on with the next sheet. Recognise runs on the scan worker, Glyph on
// the main thread while the worker waits; one lock keeps the last sheet whole between them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/PageBudget.h"
#include "platform/recognition/RecognitionEngine.h"
#include "platform/recognition/SheetReader.h"
#include "platform/recognition/SheetReading.h"

namespace platform::recognition {

struct EngineOptions {
    // The scanner to take sheets from (empty: the first one found).
    std::function<std::string()> scanner;
    // The threshold class of the Han Xin reader (the scanner model's class); 3 when not given.
    std::function<int()> scannerClass;
    // Maps a path of the record (possibly a Windows path) to a file of this machine.
    std::function<std::string(const std::string&)> mapPath;
    // The check of a printed cipher (84 and 108 characters carry one); none: confidences alone.
    CipherCheck cipherCheck;
    // What one page may cost: its largest size, its time and its memory.
    PageLimits limits;
};

class DefaultRecognitionEngine : public RecognitionEngine {
public:
    explicit DefaultRecognitionEngine(EngineOptions options = {});
    ~DefaultRecognitionEngine() override;

    int Prepare(std::uint32_t startConstant, int reserved) override;
    int Start() override;
    void SetMode(int mode) override;
    void Release(int reserved) override;
    int Recognise(std::uint8_t* record) override;
    bool DecodedCipherArea(std::uint8_t* area) override;
    int Details(const std::uint8_t* record, std::uint8_t* detail, const std::uint8_t* block, int kind) override;
    int Glyph(std::uint8_t* glyphRecord) override;
    void Cancel() override;
    unsigned DoubtfulFields() override;

    // What each page may cost from the next sheet on.
    void SetPageLimits(const PageLimits& limits);

    // Why the last sheet failed (for logs and the tool).
    std::string LastError() const;
    // What was read from the last sheet (fields, confidences, cells); false when none was read.
    bool LastReading(SheetReading& reading) const;

protected:
    // Reads the printed side of a loaded page into `reading`; `kind` comes in as 1 when the cipher
    // area holds Han Xin codes (no printed cipher to read), else 0, and may be changed. Answers the
    // sheet result: kRecognised, or a failure code with `error` saying why.
    virtual int ReadPrinted(const platform::image::GreyImage& page, const std::string& imagePath, int& kind,
                            SheetReading& reading, std::string& error);
    // The budget of the page being recognised (for ReadPrinted).
    PageBudget& Budget() { return *budget_; }

private:
    int RecogniseImage(std::uint8_t* record, const std::string& imagePath, const std::string& tempPath, bool scanned);

    EngineOptions options_;
    mutable std::mutex mutex_;
    bool started_ = false;
    std::unique_ptr<SheetReader> reader_;  // made once, on the first sheet
    PageBudget* budget_ = nullptr;          // of the page being recognised
    // The last sheet.
    std::optional<SheetReading> reading_;
    std::optional<std::array<std::uint8_t, kCipherAreaSize>> area_;
    std::string error_;
};

}  // namespace platform::recognition
