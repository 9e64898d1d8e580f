/*
 * Runs a ScanRun on its own thread while the calling thread turns an event loop until the run has
 * finished. LineView stands in for the window: it passes log lines to the callback and answers
 * each hand-over with the fixed answer. The results are read only after the thread has ended.
 */
#include "velto/scan/run/HeadlessScanRun.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/recognition/RecognitionEngine.h"
#include "velto/service/CertificationSession.h"

namespace velto {
namespace {

// Holds the callback by reference, so the callback must outlive the view.
class LineView : public ScanView {
public:
    LineView(const std::function<void(const std::string&)>& line, int answer) : line_(line), answer_(answer) {}
    void SetInputMode(int) override {
        ++handOvers;
        // The zero timer gives the answer from the event loop, after SetInputMode has returned.
        QTimer::singleShot(0, [this] {
            if (run != nullptr) run->Answer(answer_);
        });
    }
    void RefreshRecord() override {}
    void AddScanLogLine(const std::string& number, const std::string& result) override {
        line_(std::to_string(ScanRun::LogLineCount()) + " " + number + " " + result);
    }
    void ShowScanTip(const std::string&) override {}
    void EndScanRun() override {}

    ScanRun* run = nullptr;
    int handOvers = 0;

private:
    const std::function<void(const std::string&)>& line_;
    int answer_;
};

}  // namespace

HeadlessOutcome RunHeadless(const ScanRunParams& params, std::unique_ptr<CertificationSession> session,
                            const std::function<void(const std::string&)>& line, int answer,
                            RecognitionEngineFactory readers, int slotCount) {
    LineView view(line, answer);
    ScanRun run(params, ProgramScanRecords(), &view, platform::recognition::CurrentRecognitionEngine(), std::move(session));
    if (readers) run.SetReadAhead(std::move(readers), slotCount);
    // The run needs the view's address to be constructed, so the view gets its pointer afterwards,
    // but before start().
    view.run = &run;
    QEventLoop loop;
    QObject::connect(&run, &QThread::finished, &loop, &QEventLoop::quit);
    run.start();
    // A run that ends between this test and exec() still stops the loop, because its quit is
    // queued to this thread.
    if (!run.isFinished()) loop.exec();
    run.wait();
    return {run.StoredCount(), view.handOvers, run.StoreFailed(), run.CertifyingOff()};
}

}  // namespace velto
