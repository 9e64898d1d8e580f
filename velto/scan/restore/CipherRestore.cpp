// Cipher-area restoration: the area taken over from the engine or decoded from the page's four codes
// on a few threads, then the cipher, HZMW, names and goods lines rebuilt from it.
#include "velto/scan/restore/CipherRestore.h"

#include <cstring>
#include <vector>

#include "platform/image/GreyImageFile.h"
#include "velto/core/DailyLog.h"
#include "hanxin/CipherAreaDecoder.h"
#include "hanxin/HanxinTypes.h"
#include "velto/records/CipherText.h"
#include "velto/records/FieldChecks.h"

namespace velto::scan {
namespace {

constexpr const char* kErrorLogCategory = "错误日志";
constexpr const char* kRestoringTip = "此发票为汉字防伪发票，正在进行还原。根据图像质量不同，还原需要一定时间，请耐心等待。";
constexpr const char* kRestoredTip = "还原结束。";
constexpr const char* kRestoredCipherType = "01";

// The engine's kind argument for reading names and goods lines from the block.
constexpr int kDetailsKind = 3;
// Goods lines taken over from the engine's answer.
constexpr std::size_t kLinesTaken = 8;

// Each payload carries 110 bytes after its first; the next payload's first byte overwrites the 110th,
// so codes 0 to 2 give 109 bytes each and code 3 gives 110.
constexpr std::size_t kPayloadStep = 109;
constexpr std::size_t kPayloadCopy = 110;

void Tip(const CipherRestoreInputs& inputs, const char* text) {
    if (inputs.showTip) inputs.showTip(text);
}

void LogFailure(const CipherRestoreInputs& inputs, const RecognitionRecord& record, const std::string& text) {
    WriteFolderLog(text + " [" + record.Code() + "][" + record.Number() + "]", inputs.enterpriseFolder,
                   kErrorLogCategory);
}

// The area from the page image; false (and one log line) when it cannot be had.
bool DecodePageArea(const RecognitionRecord& record, const CipherRestoreInputs& inputs, CipherArea& area) {
    platform::image::GreyImage page;
    std::string error;
    if (!platform::image::LoadGreyImage(inputs.pageImagePath, page, error)) {
        LogFailure(inputs, record, "ximage->Load错误。图像路径：" + inputs.pageImagePath);
        return false;
    }
    Tip(inputs, kRestoringTip);
    std::vector<std::uint8_t> payloads(static_cast<std::size_t>(hanxin::kCipherCodes) * hanxin::kPayloadSlotSize, 0);
    std::int32_t lengths[hanxin::kCipherCodes] = {};
    hanxin::Point corners[hanxin::kCipherCodes] = {};
    // The whole flags word is the decoder's mode: 2 reads a page printed light on dark.
    const int result = hanxin::DecodeCipherAreaCodesOnThreads(page.pixels.data(), page.width, page.height, page.width,
                                                              payloads.data(), lengths, corners, record.Flags(),
                                                              inputs.scannerClass, inputs.decodeThreads,
                                                              inputs.attemptBudget);
    Tip(inputs, kRestoredTip);
    if (result == hanxin::kAllCodesRead) {
        area = AssembleCipherArea(payloads.data());
        return true;
    }
    if (result == hanxin::kNullPointer)
        LogFailure(inputs, record, "图像路径错误，二维码加载图像失败。图像路径：" + inputs.pageImagePath);
    else
        LogFailure(inputs, record, "二维码解密失败,错误号：" + std::to_string(result));
    return false;
}

// Detail buffer A takes the engine's names and first eight goods lines, each quantity cleaned.
void TakeOverDetails(const InvoiceDetailRecord& from, InvoiceDetailRecord& to) {
    to.SetBuyerName(from.BuyerName());
    to.SetSellerName(from.SellerName());
    for (std::size_t i = 0; i < kLinesTaken; ++i) {
        to.SetLineName(i, from.LineName(i));
        to.SetLineUnit(i, from.LineUnit(i));
        to.SetLineQuantity(i, CleanAmountText(from.LineQuantity(i)));
    }
}

}  // namespace

CipherArea AssembleCipherArea(const std::uint8_t* payloads) {
    CipherArea area;
    for (std::size_t i = 0; i < static_cast<std::size_t>(hanxin::kCipherCodes); ++i)
        std::memcpy(area.bytes.data() + kPayloadStep * i, payloads + hanxin::kPayloadSlotSize * i + 1, kPayloadCopy);
    return area;
}

CipherRestoreOutcome RestoreCipherArea(ScanSession& session, const CipherRestoreInputs& inputs) {
    CipherRestoreOutcome outcome;
    RecognitionRecord& record = session.recognition;
    CipherArea area;
    if (record.EngineDecodedArea() && inputs.engineArea != nullptr) {
        area = *inputs.engineArea;
    } else if (!DecodePageArea(record, inputs, area)) {
        // The recognised cipher stays in the record, with its own cipher type.
        outcome.sheetResult = kRestorationFailed;
        return outcome;
    }

    SetFieldText(session.record.hzmw, area.HzmwText());
    InvoiceDetailRecord fromEngine;
    outcome.sheetResult = inputs.details ? inputs.details(record, fromEngine, area.Block(), kDetailsKind) : -1;
    TakeOverDetails(fromEngine, session.detail);
    record.SetCipher(CipherBytesToText(area.CipherBytes(), CipherArea::kCipherBytes));
    outcome.restored = true;
    outcome.cipherTypeCode = kRestoredCipherType;
    return outcome;
}

}  // namespace velto::scan
