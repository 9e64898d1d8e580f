// A scan run: the worker that takes VAT invoices in one after another (from the scanner, from a
// numbered series of image files, from the keyboard, or from the stored invoices), recognises them,
// restores the cipher of anti-counterfeit invoices, repairs and checks the fields, hands an invoice to
// the operator when a check or a setting asks for it, stores it and, in real-time certification,
// submits it. The worker reaches the database and the window only through blocking calls into the
// main thread; the main thread never waits for it, except at program exit (Shutdown).
#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "velto/records/ScanSession.h"
#include "velto/scan/run/MainThreadCalls.h"
#include "velto/scan/run/ScanView.h"
#include "velto/scan/run/SheetReadAhead.h"

namespace platform::recognition {
class RecognitionEngine;
}

namespace velto {

class CertificationSession;

// Run kinds and sources.
enum ScanRunKind : int { kScanNew = 1, kVerifyPending = 3, kCorrectFailed = 4, kCorrectOne = 5 };
enum ScanRunSource : int { kFromFile = 0, kFromScanner = 1, kFromKeyboard = 2 };

// Answers of a hand-over.
enum HandOverAnswer : int { kConfirmed = 0, kEntryCancelled = 2, kCorrectionCancelled = 8, kRescan = 101 };

struct ScanRunParams {
    int kind = kScanNew;
    int source = kFromScanner;
    bool certifyAfterScan = false;
    bool runSubmit = false;  // AutoCommit unless the command certifies anyway
    bool intime = false;     // real-time certification
    bool autosave = false;   // the operator confirms every invoice
    bool antiCopy = false;
    bool veriDiko = false;
};

// The run's verdicts on the current invoice, shown by the window.
struct ScanFlags {
    std::string fieldFlags = "YYYYYYYY";
    std::string codeNameFlags = "YYY";
};

class ScanRun : public QThread {
    Q_OBJECT
public:
    // Created on the main thread with the run's parameters and the program's records; the session
    // gives the certification requests of a real-time run.
    ScanRun(ScanRunParams params, scan::ScanSession& records, ScanView* view,
            platform::recognition::RecognitionEngine& engine, std::unique_ptr<CertificationSession> session);
    ~ScanRun() override;

    // Before start: a run over image files reads the next files ahead on `slotCount` engines made by
    // `readers` (each sheet still checked, stored and certified in order, as one engine would). Runs
    // whose window shows an engine's glyphs keep to the one engine they were given.
    void SetReadAhead(RecognitionEngineFactory readers, int slotCount = SheetReadAhead::DefaultSlots()) {
        readers_ = std::move(readers);
        readerSlots_ = slotCount;
    }

    // Main thread. " 停止 ": the run ends before its next invoice.
    void Stop() { running_ = false; }
    // Main thread. The operator's answer to the hand-over that is waiting.
    void Answer(int answer);
    // Main thread. The window is going: the run stops, a waiting hand-over is cancelled and the
    // worker carries on without a window until its current invoice is done.
    void DetachView();
    // Main thread, at program exit: as DetachView, then cancels a scan in progress and waits for the
    // worker to end, serving its store calls meanwhile so the invoice in hand is stored whole.
    void Shutdown();

    bool Running() const { return running_; }
    int InputMode() const { return inputMode_; }
    int StoredCount() const { return storedCount_; }
    // The run stopped because an invoice could not be stored (the operator has been told which).
    bool StoreFailed() const { return storeFailed_; }
    // The service could not be reached and the operator chose to go on storing without certifying.
    bool CertifyingOff() const { return certifyingOff_; }
    const ScanRunParams& Params() const { return params_; }
    ScanFlags Flags() const;
    // Main thread: the log lines of the run ("number result").
    static int LogLineCount();

signals:
    // Main thread, after the end step.
    void RunEnded();

protected:
    void run() override;

private:
    enum class Sheet { Next, Again, End };
    Sheet OneInvoice(bool rescan);
    int RecogniseSheet(bool& restored);
    int RestoreCipherArea(platform::recognition::RecognitionEngine& engine, const std::string& pageImage, bool& restored);
    bool CheckFields(bool restored, bool& fieldsOk, bool& namesOk);
    int WaitForUser(int mode);
    bool StoreAndSubmit();
    bool StoreFailure(bool certifiedBefore);
    void SubmitCurrentInvoice();
    void ServiceUnreachable();
    void StepImageBack();
    void EndSteps();
    int Box(const std::string& text, const std::string& caption, int icon, int buttons = 0);
    void Log(const std::string& result);
    void Tip(const std::string& text);
    void Refresh();
    bool OnMain(std::function<void()> call) { return calls_.Call(MainThreadCalls::Kind::Data, std::move(call)); }
    bool OnWindow(std::function<void()> call);

    ScanRunParams params_;
    scan::ScanSession& records_;
    ScanView* view_;
    platform::recognition::RecognitionEngine& engine_;
    std::unique_ptr<CertificationSession> session_;
    MainThreadCalls calls_;
    std::string tempImage_;
    RecognitionEngineFactory readers_;
    int readerSlots_ = 0;
    std::unique_ptr<SheetReadAhead> readAhead_;  // guarded by mutex_ for Shutdown

    std::atomic<bool> running_{false};
    std::atomic<int> inputMode_{0};
    int storedCount_ = 0;
    std::atomic<bool> storeFailed_{false};
    std::atomic<bool> certifyingOff_{false};
    unsigned doubtful_ = 0;  // the engine's doubtful fields of the current sheet, by flag position
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<int> answer_;
    bool handOverWaiting_ = false;
    bool detached_ = false;
    ScanFlags flags_;
};

// The check the recognition engine tries a printed cipher's mended readings against: the cipher
// text check of the field checks.
bool EngineCipherCheck(const std::string& cipher);

// The records of the program's scan runs (one set for the program).
scan::ScanSession& ProgramScanRecords();

}  // namespace velto
