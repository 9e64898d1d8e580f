// The scanner selection window "扫描仪勾选": a scan run takes sheet after sheet through the recognition
// engine on a worker; each recognised invoice is checked and marked on the main thread. The engine is
// started when the window is shown and released when it closes, after the run has been stopped and
// its worker joined.
#pragma once

#include <memory>

#include "quarn/scan/ScanWorker.h"
#include "quarn/scan/window/ScanWindowBase.h"

class QComboBox;

namespace platform::recognition {
class RecognitionEngine;
}

namespace quarn {

class TfrmSmygx : public ScanWindowBase {
    Q_OBJECT
public:
    explicit TfrmSmygx(QWidget* owner = nullptr);
    ~TfrmSmygx() override;

    QPushButton* ScanButton() const { return scanButton_; }
    QComboBox* Settings() const { return settings_; }
    FpScanRun& Run() { return *run_; }
    bool ScannerFound() const { return scannerFound_; }
    bool EngineStarted() const { return engineStarted_; }

    // "扫描" (lbl_SMClick): starts a run unless one is active.
    void lbl_SMClick();

protected:
    void showEvent(QShowEvent* event) override;
    void InsertClicked() override;
    void BeforeClose() override;

private:
    void SettingChosen(int index);
    void ReleaseEngine();
    std::string NewImagePath() const;

    platform::recognition::RecognitionEngine& engine_;
    std::unique_ptr<MainThreadGate> gate_;
    std::unique_ptr<FpScanRun> run_;
    QPushButton* scanButton_;
    QComboBox* settings_;
    std::string dateSeparator_;
    bool scannerFound_ = false;
    bool engineStarted_ = false;
    bool prepared_ = false;
};

// "-" for the program's date format: the first character of today's date text, among all but the
// last, that is not a digit.
std::string GetDateSeparator();

// Shows the scanner window modally over `owner`.
void ShowSmygx(QWidget* owner);

}  // namespace quarn
