// The login dialog "系统登录": operator code with the list of enterprises whose codes end with what
// was typed, password, "登录" and "退出". With the launcher's taxpayer number the same login runs
// without showing the dialog.
#pragma once

#include <QDialog>
#include <functional>

#include "velto/mainwindow/login/OperatorLogin.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velto {

// 1 once the operator left the login with "退出"; the main window's activation then does nothing.
extern int LoginCancelled;

// What the program does after a login was accepted: the main window's label, menus and status line,
// and closing the accounts window after an enterprise login. Installed by the program.
struct LoginHooks {
    std::function<void(const LoginOutcome& outcome)> afterLogin;
};
void SetLoginHooks(LoginHooks hooks);

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    TfrmLogin(LoginContext& context, QWidget* parent = nullptr);

    // Refills the enterprise list with the codes ending with `typed`; the number of rows listed.
    int FillCompanyList(const QString& typed);
    void edUserChange(const QString& text);
    void edUserKeyPress();  // Enter in the code field
    void edPwdrKeyPress();  // Enter in the password field
    void lsvQyInfoClick();
    // Runs the login (also the silent one); true once an operator is logged in.
    bool btnLoginClick();
    void Button1Click();

    // Asks for the enterprise's own password in place of the initial one: false when the operator
    // gives up. Tests replace it.
    std::function<bool(QString& password, QString& repeated)> AskNewPassword;

    QLineEdit* edUser = nullptr;
    QLineEdit* edPwdr = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* Button1 = nullptr;
    QTreeWidget* lsvQyInfo = nullptr;
    QLabel* lblVerStr = nullptr;
    QLabel* lblOemStr = nullptr;

    void reject() override;  // Escape and Alt+F4 do not leave the login

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void Show(const AccountMessage& message);
    bool AcceptLogin(const LoginOutcome& outcome);

    LoginContext& context_;
    std::vector<std::string> LoginCompanyNames;
    bool leaving_ = false;
};

// The login of the program: with the launcher's taxpayer number silently, otherwise through the
// dialog. True when an operator is logged in; false when the login was left or failed (the program
// then ends).
bool ShowLoginDialog(QWidget* owner);
bool ShowLoginDialog(QWidget* owner, LoginContext& context);

}  // namespace velto
