// The enterprise password change "企业密码设置": in real-time mode the server's password of the
// operator, in batch mode the enterprise password of the batch-transfer service, which then becomes
// the enterprise password of the session and is saved. A window closed is freed.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

struct SysParams;

class TChaPwdForm : public QWidget {
    Q_OBJECT
public:
    TChaPwdForm(SysParams& params, QWidget* owner = nullptr);

    // "确定".
    void ChaPwdBitBtnClick();

    // The two password changes; tests replace them. Real time: the server's reply code (it shows the
    // server's answer itself). Batch: the batch-transfer library's code.
    std::function<int(const std::string& oldPassword, const std::string& newPassword, const std::string& operatorCode)>
        ChangeServerPassword;
    std::function<int(const std::string& oldPassword, const std::string& newPassword)> ChangeEnterprisePassword;

    QLabel* Label4 = nullptr;
    QLineEdit* dmEdt = nullptr;
    QLineEdit* OldPwdEdit = nullptr;
    QLineEdit* NewPwdEdit = nullptr;
    QLineEdit* ReNewPwdEdit = nullptr;
    QPushButton* ChaPwdBitBtn = nullptr;
    QPushButton* CanPwdBitBtn = nullptr;

private:
    SysParams& params_;
};

// Opens a new password change window owned by the main window (each call a new one).
TChaPwdForm* ShowChaPwdForm(QWidget* owner);

}  // namespace velto
