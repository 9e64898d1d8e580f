// The login dialog over the login steps.
#include "velto/mainwindow/login/TfrmLogin.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ui/MessageBox.h"
#include "platform/win/WinPath.h"
#include "velto/core/LaunchFields.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/mainwindow/MainWindowGlobals.h"

namespace velto {

// Runs the operator login as a modal dialog, or without showing it when the launcher handed in a
// taxpayer number. Both ways construct the dialog, whose last construction step prepares the
// database and settings, and both end in btnLoginClick, which hands the outcome to AcceptLogin.
// The checking itself is done by the OperatorLogin functions on a shared LoginContext, which must
// outlive the dialog. The leaving_ flag guards the way out: until a login is accepted or the exit
// button is pressed, reject and closeEvent keep the dialog open.
int LoginCancelled = 0;

namespace {

// The hooks live in a function-local static, built on first use, so SetLoginHooks may run before
// any dialog exists. A later call replaces the whole set.
LoginHooks& Hooks() {
    static LoginHooks hooks;
    return hooks;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The two password fields of a new enterprise password.
bool AskNewPasswordDialog(QWidget* parent, QString& password, QString& repeated) {
    QDialog dialog(parent);
    dialog.setWindowTitle("设置企业登录密码");
    auto* form = new QFormLayout(&dialog);
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    for (QLineEdit* edit : {first, second}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(static_cast<int>(kMaxPasswordLength));
    }
    form->addRow("新密码：", first);
    form->addRow("确认新密码：", second);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("确定");
    buttons->button(QDialogButtonBox::Cancel)->setText("取消");
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // On cancel the caller's two strings stay untouched. On OK they are handed over without being
    // compared here; ChangeInitialPassword receives both and answers with the refusal, if there is
    // one.
    if (dialog.exec() != QDialog::Accepted) return false;
    password = first->text();
    repeated = second->text();
    return true;
}

}  // namespace

void SetLoginHooks(LoginHooks hooks) { Hooks() = std::move(hooks); }

// Keeps a reference to the context, not a copy. FormCreate has to come last, because it writes to
// the labels, the code field and the list made here.
TfrmLogin::TfrmLogin(LoginContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("frmLogin");
    setWindowTitle("系统登录");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(648, 408);
    setStyleSheet("QDialog#frmLogin { background: #C0DCC0; border: 3px inset #808080; }");

    auto* title = new QLabel("扫描认证", this);
    title->setObjectName("Label5");
    title->setStyleSheet("font-family: '仿宋_GB2312'; font-size: 20px; font-weight: bold; color: white; background: blue;");
    lblVerStr = new QLabel(this);
    lblVerStr->setObjectName("lblVerStr");
    lblVerStr->setStyleSheet("color: blue; font-family: '仿宋_GB2312'; font-size: 16px;");
    lblOemStr = new QLabel(this);
    lblOemStr->setObjectName("lblOemStr");
    lblOemStr->setStyleSheet("color: maroon; font-family: '仿宋_GB2312'; font-size: 19px;");

    edUser = new QLineEdit(this);
    edUser->setObjectName("edUser");
    edUser->setMaxLength(static_cast<int>(kMaxOperatorCodeLength));
    edUser->setAttribute(Qt::WA_InputMethodEnabled, false);
    edPwdr = new QLineEdit(this);
    edPwdr->setObjectName("edPwdr");
    edPwdr->setEchoMode(QLineEdit::Password);
    edPwdr->setMaxLength(static_cast<int>(kMaxPasswordLength));
    btnLogin = new QPushButton("登录", this);
    btnLogin->setObjectName("btnLogin");
    Button1 = new QPushButton("退出", this);
    Button1->setObjectName("Button1");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a line edit
    // would then press one. Switching this off leaves Enter to the two returnPressed handlers,
    // which only move the focus.
    for (QPushButton* button : {btnLogin, Button1}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    lsvQyInfo = new QTreeWidget(this);
    lsvQyInfo->setObjectName("lsvQyInfo");
    lsvQyInfo->setColumnCount(2);
    lsvQyInfo->setHeaderLabels({"纳税人识别号", "纳税人名称"});
    lsvQyInfo->header()->hide();
    lsvQyInfo->setColumnWidth(0, 150);
    lsvQyInfo->setColumnWidth(1, 300);
    lsvQyInfo->setRootIsDecorated(false);
    lsvQyInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvQyInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvQyInfo->setStyleSheet("QTreeWidget { border: 1px solid navy; }");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("企业税号：", this), 0, 0);
    grid->addWidget(edUser, 0, 1);
    grid->addWidget(new QLabel("密码：", this), 1, 0);
    grid->addWidget(edPwdr, 1, 1);
    grid->addWidget(btnLogin, 1, 2);
    grid->addWidget(Button1, 1, 3);
    grid->addWidget(new QLabel("企业名称：", this), 2, 0);
    grid->addWidget(lsvQyInfo, 3, 0, 1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(lblVerStr);
    layout->addWidget(lblOemStr);
    layout->addLayout(grid);

    AskNewPassword = [this](QString& password, QString& repeated) { return AskNewPasswordDialog(this, password, repeated); };
    // textEdited fires for the operator's typing but not for setText. With textChanged, the
    // setText in lsvQyInfoClick would refill the list and delete the very item that was clicked.
    connect(edUser, &QLineEdit::textEdited, this, &TfrmLogin::edUserChange);
    connect(edUser, &QLineEdit::returnPressed, this, &TfrmLogin::edUserKeyPress);
    connect(edPwdr, &QLineEdit::returnPressed, this, &TfrmLogin::edPwdrKeyPress);
    connect(lsvQyInfo, &QTreeWidget::itemClicked, this, [this] { lsvQyInfoClick(); });
    connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(Button1, &QPushButton::clicked, this, &TfrmLogin::Button1Click);
    FormCreate();
}

void TfrmLogin::FormCreate() {
    lblVerStr->setText(Q(std::string(SysParams::VersionText)));
    lblOemStr->setText(Q(std::string(SysParams::OemText)));
    // The dialog is not visible yet, so Show puts this message over the parent widget. An error
    // does not stop the construction.
    if (auto error = PrepareLogin(context_)) Show(*error);
    FillCompanyList({});
    const LaunchFields& l = context_.launch;
    // The code is filled in beforehand only when the launcher gave all three: taxpayer number,
    // sub-server and enterprise name.
    if (!l.F_Nsrsbh.empty() && !l.F_RzSubServer.empty() && !l.F_Qymc.empty()) edUser->setText(Q(l.F_Nsrsbh));
}

// The names are collected in the same loop as the rows, so LoginCompanyNames[n] belongs to list
// row n, which lsvQyInfoClick relies on. The velto:: prefix is needed because this member hides
// the free function of the same name.
int TfrmLogin::FillCompanyList(const QString& typed) {
    LoginCompanyNames.clear();
    std::vector<OperatorRow> rows = velto::FillCompanyList(context_, typed.toStdString());
    lsvQyInfo->setUpdatesEnabled(false);
    lsvQyInfo->clear();
    for (const OperatorRow& row : rows) {
        new QTreeWidgetItem(lsvQyInfo, {Q(row.YHDM), Q(row.YHXM)});
        LoginCompanyNames.push_back(row.YHXM);
    }
    lsvQyInfo->setUpdatesEnabled(true);
    return static_cast<int>(rows.size());
}

void TfrmLogin::edUserChange(const QString& text) {
    // Emptying the field keeps the last list: after "15" is typed and deleted again, the rows
    // found for "1" are still shown.
    if (!text.isEmpty()) FillCompanyList(text);
}

void TfrmLogin::edUserKeyPress() {
    if (!edUser->text().isEmpty()) edPwdr->setFocus();
}

void TfrmLogin::edPwdrKeyPress() {
    if (!edPwdr->text().isEmpty()) btnLogin->setFocus();
}

void TfrmLogin::lsvQyInfoClick() {
    QTreeWidgetItem* item = lsvQyInfo->currentItem();
    if (item == nullptr) return;
    int row = lsvQyInfo->indexOfTopLevelItem(item);
    // indexOfTopLevelItem gives -1 for an item that is not at the top level, hence the lower check
    // before the index is used on the names.
    if (row < 0 || static_cast<std::size_t>(row) >= LoginCompanyNames.size()) return;
    context_.params.NSRMC = LoginCompanyNames[static_cast<std::size_t>(row)];
    edUser->setText(item->text(0));
    edPwdr->setFocus();
}

void TfrmLogin::Show(const AccountMessage& message) {
    platform::ui::MessageBox(isVisible() ? this : parentWidget(), Q(message.text), Q(message.caption),
                             platform::ui::Buttons::Ok, message.icon);
}

// Shared end of both logins. The message is shown whatever the status; only LoggedIn goes on to
// the hook and closes the dialog.
bool TfrmLogin::AcceptLogin(const LoginOutcome& outcome) {
    if (outcome.message) Show(*outcome.message);
    if (outcome.status != LoginStatus::LoggedIn) return false;
    // An operator who logged in works on line: the menus of the certification service follow the
    // network check from here on.
    OnlineFlag = true;
    if (Hooks().afterLogin) Hooks().afterLogin(outcome);
    // Set before accept so that a close event arriving while the dialog closes is not ignored.
    leaving_ = true;
    accept();
    return true;
}

// The launcher's number takes precedence over whatever the fields hold. Otherwise the loop repeats
// until the initial password has been replaced, the operator gives up, or the login answers with
// another status.
bool TfrmLogin::btnLoginClick() {
    if (IsLauncherLogin(context_.launch)) return AcceptLogin(LauncherLogin(context_));
    if (edUser->text().isEmpty()) {
        edUser->setFocus();
        return false;
    }
    const std::string code = edUser->text().toStdString();
    std::string password = edPwdr->text().toStdString();
    LoginOutcome outcome = InteractiveLogin(context_, code, password);
    while (outcome.status == LoginStatus::MustChangePassword) {
        if (outcome.message) Show(*outcome.message);
        QString chosen, repeated;
        // An unset AskNewPassword counts as giving up. Returning false leaves the dialog open for
        // another try.
        if (!AskNewPassword || !AskNewPassword(chosen, repeated)) return false;
        if (auto refusal = ChangeInitialPassword(context_, code, chosen.toStdString(), repeated.toStdString())) {
            Show(*refusal);
            // The status stays MustChangePassword, so the loop asks again; clearing the message
            // keeps the first prompt from appearing a second time after the refusal.
            outcome.message.reset();
            continue;
        }
        password = chosen.toStdString();
        // Changing the password logs nobody in, so the full login runs again with the new one.
        outcome = InteractiveLogin(context_, code, password);
    }
    if (outcome.status == LoginStatus::EmptyCode) {
        edUser->setFocus();
        return false;
    }
    return AcceptLogin(outcome);
}

void TfrmLogin::Button1Click() {
    LoginCancelled = 1;
    leaving_ = true;
    // done is called directly and does not pass through the overridden reject.
    done(QDialog::Rejected);
}

void TfrmLogin::reject() {
    // QDialog answers Escape by calling reject, so without this check the key would end the login.
    if (leaving_) QDialog::reject();
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
    if (leaving_) QDialog::closeEvent(event);
    else event->ignore();
}

bool ShowLoginDialog(QWidget* owner, LoginContext& context) {
    TfrmLogin dialog(context, owner);
    // No event loop is started here, so the result comes from btnLoginClick itself and not from a
    // dialog code.
    if (IsLauncherLogin(context.launch)) return dialog.btnLoginClick();
    return dialog.exec() == QDialog::Accepted;
}

bool ShowLoginDialog(QWidget* owner) {
    // Without a program database object there is nothing to bind the context's reference to. The
    // context below is a local, which suffices because the call returns only after the dialog is
    // gone.
    if (dbm == nullptr) return false;
    LoginContext context{*dbm, Sys(), Launch(), platform::win::ProgramFolder()};
    return ShowLoginDialog(owner, context);
}

}  // namespace velto
