// The progress box of both programs: a text and a bar from 0 to 100 over a window kept out of reach
// while the box is open, repainted at once on every change; at most one is open. For runs whose length
// is unknown the caller switches its timer on and the bar moves by itself (0, 10, ..., 100, 0, ...).
#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;

namespace platform::ui {

class ProgressBox : public QDialog {
    Q_OBJECT
public:
    // The box stands on its own; `owner` is the window it keeps out of reach (may be null).
    explicit ProgressBox(QWidget* owner);
    ~ProgressBox() override;

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QTimer* tmr1;  // 200 ms, off until a caller starts it

    // One timer step: 100 becomes 0, anything else grows by 10.
    void Tick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void GiveOwnerBack();
    QPointer<QWidget> owner_;
};

// Opens a box over `owner` (disabled while the box is open); a text replaces the design text
// "正在保存数据，请稍等... ...".
void ShowProgress(QWidget* owner, std::optional<QString> text = std::nullopt);
// Without an open box these first open one over `fallbackOwner` (the program's main window).
void SetProgressText(const QString& text, QWidget* fallbackOwner);
void SetProgressPos(int position, QWidget* fallbackOwner);
// Closes the open box, if any, and gives its owner its input back.
void CloseProgress();
// The open box, or null.
ProgressBox* CurrentProgress();

}  // namespace platform::ui
