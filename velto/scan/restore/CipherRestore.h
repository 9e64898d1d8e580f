// Restoration of the cipher of a Chinese-character anti-counterfeit invoice: the 440-byte cipher
// area comes from the recognition engine when it has decoded it, else from the four Han Xin codes of
// the page image; from it the 108-character cipher, the Chinese-character cipher (HZMW) and, through
// the engine, the names and goods lines are rebuilt into the scan session's records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hanxin/CipherAreaDecoder.h"
#include "velto/records/ScanRecords.h"
#include "velto/records/ScanSession.h"

namespace velto::scan {

// The budget the recognition engine reads a page's codes with (hanxin::kCipherAttemptBudget says
// why). The restoration decodes the page only when that reading failed, so it does not repeat it: it
// searches with every attempt.
inline constexpr int kCipherAttemptBudget = hanxin::kCipherAttemptBudget;

// Sheet results of a restoration besides 0 and the engine's own result for the names and goods lines.
inline constexpr int kRestorationFailed = 4;

// The engine's call that reads names and goods lines from the 50-byte block of the area into a
// cleared detail record: 0 filled, anything else failed.
using DetailsFromBlock = std::function<int(const RecognitionRecord& record, InvoiceDetailRecord& out,
                                           const std::uint8_t* block, int kind)>;

struct CipherRestoreInputs {
    // The area the engine decoded itself (byte 849 of the record 1); null when it has none.
    const CipherArea* engineArea = nullptr;
    // The page image the engine left for this sheet (a private temporary file).
    std::string pageImagePath;
    // The attached scanner's class (1, 2 or 3), which picks the decoder's thresholds.
    int scannerClass = 0;
    // Where the error log lines go (the enterprise folder).
    std::string enterpriseFolder;
    DetailsFromBlock details;
    // The tips panel of the scan window; may be empty.
    std::function<void(const std::string&)> showTip;
    // Threads the decoder's attempts share; 0 takes the CPUs the process may use (at most 8).
    int decodeThreads = 0;
    // Attempts after which the decoder gives up when not one code has been read (0: all 46).
    int attemptBudget = 0;
};

struct CipherRestoreOutcome {
    // 0 restored; kRestorationFailed; or the engine's non-zero result for the names and goods lines
    // (the cipher is restored all the same).
    int sheetResult = 0;
    // The cipher of the record now comes from the codes; the worker then checks the decoded names.
    bool restored = false;
    // The cipher type of the restored invoice ("01"); empty when the recognised cipher was kept and
    // its type stays.
    std::string cipherTypeCode;
};

// Restores the session's current sheet. After a failure the record keeps the cipher that was
// recognised, and one line in the enterprise folder's error log says why.
CipherRestoreOutcome RestoreCipherArea(ScanSession& session, const CipherRestoreInputs& inputs);

// The cipher area from the four payloads of the codes (500 bytes each, byte 0 of each not part of
// the area): bytes 1..109 of payloads 0 to 2 and bytes 1..110 of payload 3, in order; the last three
// bytes of the area stay 0.
CipherArea AssembleCipherArea(const std::uint8_t* payloads);

}  // namespace velto::scan
