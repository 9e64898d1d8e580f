// The engine of this system: it scans through the scanner layer or reads the given image, reads the
// cipher area's four Han Xin codes itself, and takes the printed fields, the confidences and the
// glyphs' place on the page from the recognition result file beside the image (ResultFile.h). Without
// such a file it leaves the printed fields empty for the operator. Recognise runs on the scan worker,
// Glyph on the main thread while the worker waits; one lock keeps the last sheet whole between them.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/image/GreyImageFile.h"
#include "platform/recognition/EngineRecords.h"
#include "platform/recognition/RecognitionEngine.h"
#include "platform/recognition/ResultFile.h"

namespace platform::recognition {

struct EngineOptions {
    // The scanner to take sheets from (empty: the first one found).
    std::function<std::string()> scanner;
    // The threshold class of the Han Xin reader (the scanner model's class); 3 when not given.
    std::function<int()> scannerClass;
    // Maps a path of the record (possibly a Windows path) to a file of this machine.
    std::function<std::string(const std::string&)> mapPath;
};

class DefaultRecognitionEngine : public RecognitionEngine {
public:
    explicit DefaultRecognitionEngine(EngineOptions options = {});

    int Prepare(std::uint32_t startConstant, int reserved) override;
    int Start() override;
    void SetMode(int mode) override;
    void Release(int reserved) override;
    int Recognise(std::uint8_t* record) override;
    bool DecodedCipherArea(std::uint8_t* area) override;
    int Details(const std::uint8_t* record, std::uint8_t* detail, const std::uint8_t* block, int kind) override;
    int Glyph(std::uint8_t* glyphRecord) override;
    void Cancel() override;

    // Why the last sheet failed (for logs and the tool).
    std::string LastError() const;

private:
    int RecogniseImage(std::uint8_t* record, const std::string& imagePath, const std::string& tempPath, bool scanned);

    EngineOptions options_;
    mutable std::mutex mutex_;
    bool started_ = false;
    // The last sheet.
    platform::image::GreyImage page_;
    std::optional<RecognitionResult> result_;
    std::optional<std::array<std::uint8_t, kCipherAreaSize>> area_;
    std::string error_;
};

}  // namespace platform::recognition
