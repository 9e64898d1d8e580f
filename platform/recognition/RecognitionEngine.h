// The recognition engine both programs drive: started with the main window and released with it,
// it recognises one sheet into the recognition record (from the scanner when the record names no
// image, else from the image file), hands on the cipher area it decoded itself, fills the names and
// goods lines of the last sheet, and answers the glyph and confidence of one cipher character.
#pragma once

#include <cstdint>

namespace platform::recognition {

// Results of Recognise as the programs act on them.
enum SheetResult : int {
    kRecognised = 0,
    kPaperJam = 1,       // the sheet jammed; the sheet before it may have given no result
    kEndOfRun = 2,       // no sheet left (an empty feeder, no image file of that name), or cancelled
    kRefused = 3,        // the record's seal word is wrong
    kRestoreFailed = 4,  // (the programs' own code for an unreadable cipher area)
    kPhotocopy = 5,
    kNotDeductionCopy = 6,
    kScannerFailed = 7,  // the scanner could not deliver a page
    kUnreadable = 8,     // the image cannot be read
    kNoForm = 9,         // no invoice form on the page, or nothing on it could be read
    kOverBudget = 10,    // the page took more time or memory than a page may
};

class RecognitionEngine {
public:
    virtual ~RecognitionEngine() = default;

    // Before Start: the program's start constant and 0; -1 means the engine is not to be started.
    virtual int Prepare(std::uint32_t startConstant, int reserved) = 0;
    // 0 when the engine is ready.
    virtual int Start() = 0;
    // The programs pass 2.
    virtual void SetMode(int mode) = 0;
    virtual void Release(int reserved) = 0;

    // Recognises one sheet into the 852-byte record (see EngineRecords.h): on entry the record is zero
    // but for the source image path (empty: take a sheet from the scanner), the seal word and the
    // temporary image path, where the engine leaves the page image as a TIFF file when it has not
    // decoded an anti-counterfeit sheet's cipher area itself. On 0 the fields at 0 to 335 and the flag
    // bytes are filled: byte 848 non-zero for an anti-counterfeit sheet, byte 849 1 when the engine
    // decoded its cipher area (then DecodedCipherArea gives it).
    virtual int Recognise(std::uint8_t* record) = 0;
    // The 440 bytes of the last sheet's decoded cipher area; false when there are none.
    virtual bool DecodedCipherArea(std::uint8_t* area) = 0;
    // Names and goods lines of the last sheet into the 7396-byte detail record: 0 filled.
    virtual int Details(const std::uint8_t* record, std::uint8_t* detail, const std::uint8_t* block, int kind) = 0;
    // The glyph record of one cipher cell of the last sheet: non-zero when filled.
    virtual int Glyph(std::uint8_t* glyphRecord) = 0;
    // Cancels a scan in progress from any thread; Recognise then answers kEndOfRun.
    virtual void Cancel() = 0;
    // The fields of the last recognised sheet the engine is not sure of, one bit per field flag
    // position (bit 0 the cipher, 1 the code, ... 7 the tax): each fails its flag, so the sheet goes
    // to the operator with those fields drawn red. An engine that does not know answers 0.
    virtual unsigned DoubtfulFields() { return 0; }
};

// The engine of this process (the default engine until the program installs another).
RecognitionEngine& CurrentRecognitionEngine();
// Installs an engine (the caller keeps it alive); null restores the default one.
void SetRecognitionEngine(RecognitionEngine* engine);

}  // namespace platform::recognition
