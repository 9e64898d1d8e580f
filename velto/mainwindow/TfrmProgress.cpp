// The progress box and its four driving functions.
#include "velto/mainwindow/TfrmProgress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/TfrmQoTessimor.h"

namespace velto {

namespace {
QPointer<TfrmProgress> openBox;
}

TfrmProgress::TfrmProgress(QWidget* owner) : QDialog(nullptr), owner_(owner) {
    // The box stands on its own rather than as a child of the owner: disabling the owner would
    // otherwise disable the box with it.
    setObjectName("frmProgress");
    setWindowTitle(QStringLiteral("进度提示"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    Label1 = new QLabel(QStringLiteral("正在保存数据，请稍等... ..."), this);
    Label1->setObjectName("Label1");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    resize(360, 90);
}

TfrmProgress::~TfrmProgress() {
    if (openBox == this) openBox = nullptr;
    if (owner_) owner_->setEnabled(true);
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    if (openBox == this) openBox = nullptr;
    if (owner_) owner_->setEnabled(true);
    QDialog::closeEvent(event);
}

TfrmProgress* CurrentProgress() { return openBox; }

void ShowProgress(QWidget* owner, std::optional<QString> text) {
    auto* box = new TfrmProgress(owner);
    if (text) box->Label1->setText(*text);
    if (owner) box->move(owner->geometry().center() - box->rect().center());
    box->show();
    box->ProgressBar1->setMaximum(100);
    box->ProgressBar1->setValue(0);
    box->raise();
    box->activateWindow();
    openBox = box;
    if (owner) owner->setEnabled(false);
}

void SetProgressText(const QString& text) {
    if (!openBox) ShowProgress(MainWindowHandle);
    openBox->Label1->setText(text);
    openBox->repaint();
}

void SetProgressPos(int position) {
    if (!openBox) ShowProgress(MainWindowHandle);
    openBox->ProgressBar1->setValue(position);
    openBox->repaint();
}

void CloseProgress() {
    if (openBox) openBox->close();
}

}  // namespace velto
