// The server login dialog and the welcome box.
#include "velto/mainwindow/setup/TfrmDial.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "velto/core/CertificationWiring.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/MainWindowGlobals.h"
#include "velto/mainwindow/setup/SetupRules.h"
#include "velto/mainwindow/setup/SetupWindows.h"
#include "velto/mainwindow/setup/TChaPwdForm.h"

namespace velto {
namespace {

// Logs in to the certification server and shows the welcome text. btnConnectClick writes the typed
// operator and password into the record, calls Login, and lets DecideServerLogin choose between
// refusal, a password change and success. The outcome is shared through ServerLoggedIn in the
// record, which EnsureServerLogin reads instead of the dialog's result. The request and its two
// follow-ups are replaceable functions, set in the TfrmDial constructor.
constexpr int kFieldLength = 32;
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TfrmWelcome::TfrmWelcome(const SysParams& params, QWidget* parent) : QDialog(parent) {
    setObjectName("frmWelcome");
    setWindowTitle("欢迎信息");
    Label1 = new QLabel("已成功登录到税局网络认证服务器!", this);
    Label1->setStyleSheet("color: green;");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFixedSize(490, 222);
    // The text is taken over here, so the box must be created after Login has stored it, as
    // ShowWelcome does.
    Memo1->setPlainText(Q(params.WelcomeText));
    Button1 = new QPushButton("确 定", this);
    Button1->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Memo1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmDial::TfrmDial(SysParams& params, QWidget* parent) : QDialog(parent), params_(params) {
    setObjectName("frmDial");
    setWindowTitle("登录");
    auto* group = new QGroupBox(" 认证服务器登录 ", this);
    auto* form = new QFormLayout(group);
    edtRzServer = new QLineEdit(Q(params.RzServerUrl), group);
    edtRzServer->setReadOnly(true);
    edtNsrsbh = new QLineEdit(Q(params.NSRSBH.str()), group);
    edtNsrsbh->setReadOnly(true);
    edtCzyid = new QLineEdit(Q(params.OperatorCode.str()), group);
    edtCzyid->setMaxLength(kFieldLength);
    edtPasswd = new QLineEdit(Q(params.ServerPassword.str()), group);
    edtPasswd->setMaxLength(kFieldLength);
    edtPasswd->setEchoMode(QLineEdit::Password);
    edtPasswd->installEventFilter(new PasswordKeyFilter(edtPasswd));
    form->addRow("服务器地址：", edtRzServer);
    form->addRow("企业税务登记号：", edtNsrsbh);
    form->addRow("操作员代码：", edtCzyid);
    form->addRow("登录密码：", edtPasswd);
    btnConnect = new QPushButton("连接登录", this);
    btnConnect->setDefault(true);
    Button2 = new QPushButton("取消", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConnect);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(btnConnect, &QPushButton::clicked, this, &TfrmDial::btnConnectClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    edtCzyid->setFocus();

    Login = [] {
        CertificationSession session(CertificationSettingsNow());
        int code = session.rzLogin();
        // The session is local to this call, so the welcome text has to be taken from it before
        // returning.
        if (code == 100) StoreWelcomeText(session);
        return code;
    };
    ShowWelcome = [this] {
        TfrmWelcome welcome(params_, this);
        welcome.exec();
    };
    // The change window gets this dialog's parent as owner, not the dialog itself, which closes
    // right afterwards and would take the change window with it.
    ChangePassword = [this] { ShowChaPwdForm(parentWidget()); };
}

void TfrmDial::btnConnectClick() {
    // Login takes no arguments, so the entries reach it through the record and must be stored
    // first. They stay there even when the login is refused.
    params_.OperatorCode = edtCzyid->text().toStdString();
    params_.ServerPassword = edtPasswd->text().toStdString();
    int code = Login ? Login() : -1;
    switch (DecideServerLogin(code, edtCzyid->text().toStdString(), edtPasswd->text().toStdString()).kind) {
        case ServerLoginDecision::Refused:
            params_.ServerLoggedIn = 0;
            done(QDialog::Rejected);
            return;
        case ServerLoginDecision::WeakPassword:
            // ServerLoggedIn is not set on this path, so an EnsureServerLogin that opened the
            // dialog still answers false. The password abcdef, for example, breaks the rule for
            // want of a digit.
            ShowSetupMessage(this, {"请重新设置更安全的登录密码，6-16位数字及字母组合。", "操作提示", MessageIcon::Information});
            if (ChangePassword) ChangePassword();
            done(QDialog::Rejected);
            return;
        case ServerLoginDecision::LoggedIn:
            // Set before the welcome box, whose exec() holds this handler until the user closes
            // it.
            params_.ServerLoggedIn = 1;
            // A session with the server again (after a forced disconnect too): on line.
            OnlineFlag = true;
            if (ShowWelcome) ShowWelcome();
            done(QDialog::Accepted);
            return;
    }
}

void ShowServerLoginDialog(QWidget* owner) {
    TfrmDial dialog(Sys(), owner);
    dialog.exec();
}

// A refused login sets the flag to 0 and cancelling leaves it as it was, so both answer false.
bool EnsureServerLogin(QWidget* owner) {
    if (Sys().ServerLoggedIn == 1) return true;
    ShowServerLoginDialog(owner);
    return Sys().ServerLoggedIn == 1;
}

}  // namespace velto
