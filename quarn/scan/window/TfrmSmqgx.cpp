// The scan-gun selection window.
#include "quarn/scan/window/TfrmSmqgx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "quarn/scan/ScanChecks.h"

namespace quarn {

TfrmSmqgx::TfrmSmqgx(QWidget* owner)
    : ScanWindowBase(QStringLiteral("扫描枪勾选"),
                     QStringLiteral("请将扫描枪对准发票左上角二维码，光标置于【二维码内容】框进行勾选"), "smq_gxbc", owner) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("二维码内容："), this));
    edt_smq_ = new QLineEdit(this);
    edt_smq_->setObjectName(QStringLiteral("edt_smq"));
    // The reader's keystrokes must arrive as plain characters, never through an input method.
    edt_smq_->setAttribute(Qt::WA_InputMethodEnabled, false);
    row->addWidget(edt_smq_, 1);
    Body()->insertLayout(2, row);
    connect(edt_smq_, &QLineEdit::returnPressed, this, &TfrmSmqgx::edt_smqEnter);
}

// The base class runs first, then the box is emptied and focused on each show, so that the gun's
// first keystrokes land in it without a click.
void TfrmSmqgx::showEvent(QShowEvent* event) {
    ScanWindowBase::showEvent(event);
    edt_smq_->clear();
    edt_smq_->setFocus();
}

// Kept leaves both the text and the list as they are. After any other result the list is redrawn
// and the box emptied, because the next code would otherwise be typed onto the end of the old one.
void TfrmSmqgx::edt_smqEnter() {
    MarkingTarget target = Selection().Target();
    QrInputResult result = HandleQrInput(Dialogs(), target, edt_smq_->text().toStdString());
    if (result == QrInputResult::Kept) return;
    RefreshScanList();
    edt_smq_->clear();
    edt_smq_->setFocus();
}

void TfrmSmqgx::InsertClicked() {
    MarkingTarget target = Selection().Target();
    RunInsertDialog(Dialogs(), target, ScanGunInsertTexts(), {}, "");
    RefreshScanList();
}

// A result other than 1 leaves the typed text and the focus where they are.
void TfrmSmqgx::AfterSave(int result) {
    if (result != 1) return;
    edt_smq_->clear();
    edt_smq_->setFocus();
}

void ShowSmqgx(QWidget* owner) {
    TfrmSmqgx window(owner);
    window.exec();
}

}  // namespace quarn
