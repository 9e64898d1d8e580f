// The certificate password dialog "Harnix证书口令设置": the password of the tax-control disk's
// certificate, stored protected. Its explanation depends on how often the certificate login failed.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

struct SysParams;

class TKvzpwd : public QDialog {
    Q_OBJECT
public:
    TKvzpwd(SysParams& params, int failures, QWidget* parent = nullptr);

    // "确定": refuses an empty or too short password (after trimming), else stores it and closes.
    void btnOKClick();

    QLabel* lbl1 = nullptr;
    QLineEdit* edtPWD = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    SysParams& params_;
};

// Runs the dialog over the program's settings; true when a password was stored.
bool ShowCertificatePasswordDialog(QWidget* owner, int failures);

}  // namespace velto
