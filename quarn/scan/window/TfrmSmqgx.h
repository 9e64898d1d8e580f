// The scan-gun selection window "扫描枪勾选": the scan gun types an invoice's QR text into the box and
// ends it with Enter; the invoice is looked up, checked and marked received and selected.
#pragma once

#include "quarn/scan/window/ScanWindowBase.h"

class QLineEdit;

namespace quarn {

class TfrmSmqgx : public ScanWindowBase {
    Q_OBJECT
public:
    explicit TfrmSmqgx(QWidget* owner = nullptr);
    QLineEdit* Input() const { return edt_smq_; }

    // Enter in the box (edt_smqKeyPress with character 13).
    void edt_smqEnter();

protected:
    void showEvent(QShowEvent* event) override;
    void InsertClicked() override;
    void AfterSave(int result) override;

private:
    QLineEdit* edt_smq_;
};

// Shows the scan-gun window modally over `owner`.
void ShowSmqgx(QWidget* owner);

}  // namespace quarn
