// The progress box of long operations on the main thread: a text and a bar, not modal, keeping its
// owner window out of reach while it is open and repainting at once on every change.
#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>

class QLabel;
class QProgressBar;

namespace velto {


class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* owner);
    ~TfrmProgress() override;

    QLabel* Label1;
    QProgressBar* ProgressBar1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> owner_;
};

// Opens the box over `owner` (callers open one only while none is open); a text replaces the design
// text "正在保存数据，请稍等... ...".
void ShowProgress(QWidget* owner, std::optional<QString> text = std::nullopt);
// Without an open box these first open one over the main window.
void SetProgressText(const QString& text);
void SetProgressPos(int position);
// Closes the open box, if any, and gives the owner its input back.
void CloseProgress();

// The open box, or null.
TfrmProgress* CurrentProgress();

}  // namespace velto
