// The two certificate-password dialogs of Quarn: the prompt that checks a typed password against the
// stored one (CheckYJMM), and the reset dialog in which the operator types a new password when the
// service rejects the stored one.
#pragma once

#include <QDialog>

namespace quarn {

class KeyFilterEdit;
class SkinButton;

class TfrmJymm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJymm(QWidget* owner = nullptr);
    KeyFilterEdit* edt_zsmm;
    SkinButton* lbl_qd;
    SkinButton* lbl_qx;
    // "确定": empty → notice, stays open; matching the stored password → OK; otherwise notice and Cancel.
    void lbl_qdClick();

protected:
    void showEvent(QShowEvent* event) override;
};

inline TfrmJymm* frmJymm = nullptr;

// Shows the prompt modally; true when the password typed matched the stored one of F_Nsrsbh.
bool CheckYJMM();

class TfrmResetPwd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmResetPwd(QWidget* owner = nullptr);
    KeyFilterEdit* edt_zsmm;
    SkinButton* lbl_dl;
    SkinButton* lbl_qx;
    bool Confirmed = false;
    // "登录": an empty edit gives a notice and keeps the dialog; otherwise Confirmed and closed.
    void lbl_dlClick();
    void lbl_qxClick();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

inline TfrmResetPwd* frmResetPwd = nullptr;

// Shows the reset dialog modally; the new password when the operator confirmed one, else empty.
QString AskNewCertificatePassword(QWidget* owner = nullptr);

}  // namespace quarn
