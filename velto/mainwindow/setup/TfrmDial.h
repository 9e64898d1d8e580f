// The certification-server login "登录" and the welcome box "欢迎信息" shown after it. A login whose
// password breaks the service's rule is not counted and leads to the enterprise password change.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velto {

struct SysParams;

class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    TfrmWelcome(const SysParams& params, QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
};

class TfrmDial : public QDialog {
    Q_OBJECT
public:
    TfrmDial(SysParams& params, QWidget* parent = nullptr);

    // "连接登录".
    void btnConnectClick();

    // The login request: the reply code (100 logged in). By default the certification-service client
    // over the settings record, keeping the welcome text of a successful reply. Tests replace it.
    std::function<int()> Login;
    // The welcome box and the password change; tests replace them.
    std::function<void()> ShowWelcome;
    std::function<void()> ChangePassword;

    QLineEdit* edtRzServer = nullptr;
    QLineEdit* edtNsrsbh = nullptr;
    QLineEdit* edtCzyid = nullptr;
    QLineEdit* edtPasswd = nullptr;
    QPushButton* btnConnect = nullptr;
    QPushButton* Button2 = nullptr;

private:
    SysParams& params_;
};

// Runs the server login dialog over the program's settings, modally, and frees it.
void ShowServerLoginDialog(QWidget* owner);
// True when the server session exists, else after the login dialog whether it exists now.
bool EnsureServerLogin(QWidget* owner);

}  // namespace velto
