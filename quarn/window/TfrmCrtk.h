// The manual insert dialog: the operator types or corrects an invoice's code, number, issue date and
// amount. It checks only the form of the values and answers OK; the scan windows that open it do the
// lookup and marking.
#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QPlainTextEdit;

namespace quarn {

class KeyFilterEdit;
class SkinButton;

class TfrmCrtk : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCrtk(QWidget* owner = nullptr);

    QLabel* lbl_bt;
    QPlainTextEdit* mmo_ts;  // message strip, hidden until a caller fills and shows it
    KeyFilterEdit* edt_fpdm;
    KeyFilterEdit* edt_fphm;
    KeyFilterEdit* edt_kprq;
    QDateEdit* dtp_kprq;
    KeyFilterEdit* edt_je;
    SkinButton* lbl_qr0;
    SkinButton* lbl_qx0;
    SkinButton* lbl_GB;

    // "确定": the checks in order; the first failure shows its notice and focuses its box.
    void lbl_qr0Click();
    void lbl_GBClick() { reject(); }
    // A date chosen in the picker goes into the date box as "yyyy-MM-dd".
    void dtp_kprqChange();
    // Shows the dialog modally; QDialog::Accepted (mrOk) or Rejected (cancel).
    int ShowModal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
};

inline TfrmCrtk* frmCrtk = nullptr;

}  // namespace quarn
