// The one progress box and its driving functions.
#include "platform/ui/ProgressBox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::ui {

namespace {
// Keeps a pointer to the current progress box and drives it through free functions, so callers
// need not hold the box themselves. Showing a box disables its owner; closing or destroying it
// enables the owner again. The text and position functions open a box first when there is none.
// The pointer is a QPointer, so it turns null if the box is destroyed.
QPointer<ProgressBox> openBox;
constexpr int kTimerStep = 10;
constexpr int kTimerInterval = 200;
}  // namespace

ProgressBox::ProgressBox(QWidget* owner) : QDialog(nullptr), owner_(owner) {
    // The box stands on its own rather than as a child of the owner: disabling the owner would
    // otherwise disable the box with it.
    setObjectName("frmProgress");
    setWindowTitle(QStringLiteral("进度提示"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Closing also deletes the box, so it must be created with new, and a pointer kept by a caller
    // must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPixelSize(12);
    setFont(boxFont);
    Label1 = new QLabel(QStringLiteral("正在保存数据，请稍等... ..."), this);
    Label1->setObjectName("Label1");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    tmr1 = new QTimer(this);
    tmr1->setObjectName("tmr1");
    tmr1->setInterval(kTimerInterval);
    connect(tmr1, &QTimer::timeout, this, &ProgressBox::Tick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    resize(357, 112);
    openBox = this;
}

// Covers a box destroyed without being closed, which would otherwise leave its owner disabled.
ProgressBox::~ProgressBox() {
    if (openBox == this) openBox = nullptr;
    GiveOwnerBack();
}

// From 90 the bar goes to 100, and the next step takes it to 0.
void ProgressBox::Tick() {
    int position = ProgressBar1->value();
    ProgressBar1->setValue(position >= ProgressBar1->maximum() ? 0 : position + kTimerStep);
}

void ProgressBox::GiveOwnerBack() {
    // Null when the box was opened without an owner or the owner has since been destroyed.
    if (owner_) owner_->setEnabled(true);
}

void ProgressBox::closeEvent(QCloseEvent* event) {
    // Deletion comes later than the close, so the pointer is cleared now; a text set in between
    // opens a new box.
    if (openBox == this) openBox = nullptr;
    tmr1->stop();
    GiveOwnerBack();
    QDialog::closeEvent(event);
}

ProgressBox* CurrentProgress() { return openBox; }

void ShowProgress(QWidget* owner, std::optional<QString> text) {
    auto* box = new ProgressBox(owner);
    if (text) box->Label1->setText(*text);
    // Centres the box: an owner centred at (500, 400) and a 357 by 112 box give a corner at (322,
    // 345).
    if (owner) box->move(owner->geometry().center() - box->rect().center());
    box->show();
    box->ProgressBar1->setMaximum(100);
    box->ProgressBar1->setValue(0);
    box->raise();
    box->activateWindow();
    if (owner) owner->setEnabled(false);
}

void SetProgressText(const QString& text, QWidget* fallbackOwner) {
    if (!openBox) ShowProgress(fallbackOwner);
    openBox->Label1->setText(text);
    // Draws now, because a caller busy on this thread may not return to the event loop for some
    // time.
    openBox->repaint();
}

void SetProgressPos(int position, QWidget* fallbackOwner) {
    if (!openBox) ShowProgress(fallbackOwner);
    openBox->ProgressBar1->setValue(position);
    openBox->repaint();
}

void CloseProgress() {
    if (openBox) openBox->close();
}

}  // namespace platform::ui
