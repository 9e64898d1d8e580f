// The enterprise password change window.
#include "velto/mainwindow/setup/TChaPwdForm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "velto/core/CertificationWiring.h"
#include "velto/core/SettingsFile.h"
#include "velto/core/SysParams.h"
#include "velto/mainwindow/setup/SetupRules.h"
#include "velto/mainwindow/setup/SetupWindows.h"

namespace velto {

// Builds the password change window and carries out the change. The click handler has
// PasswordChangeRefusal check the three entries, then IntimeMode picks the path: 1 calls
// ChangeServerPassword with the operator code, another value calls ChangeEnterprisePassword. Only
// the second path writes to the record here, and only after a successful code. Both end by
// closing, which frees the window, so it must be created with new, as ShowChaPwdForm does.
TChaPwdForm::TChaPwdForm(SysParams& params, QWidget* owner) : QWidget(owner, Qt::Window), params_(params) {
    setObjectName("ChaPwdForm");
    setWindowTitle("企业密码设置");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    auto* group = new QGroupBox("企业密码设置", this);
    auto* form = new QFormLayout(group);
    Label4 = new QLabel("操作员代码：", group);
    dmEdt = new QLineEdit(QString::fromStdString(params.OperatorCode.str()), group);
    OldPwdEdit = new QLineEdit(group);
    NewPwdEdit = new QLineEdit(group);
    ReNewPwdEdit = new QLineEdit(group);
    for (QLineEdit* e : {OldPwdEdit, NewPwdEdit, ReNewPwdEdit}) e->setEchoMode(QLineEdit::Password);
    // The old password field is left unfiltered, so a password holding other characters can still
    // be typed there. Each filter is a child of its field and is freed with it.
    for (QLineEdit* e : {NewPwdEdit, ReNewPwdEdit}) e->installEventFilter(new PasswordKeyFilter(e));
    form->addRow(Label4, dmEdt);
    form->addRow("输入原密码：", OldPwdEdit);
    form->addRow("输入新密码：", NewPwdEdit);
    form->addRow("确认新密码：", ReNewPwdEdit);
    ChaPwdBitBtn = new QPushButton("确定", this);
    ChaPwdBitBtn->setDefault(true);
    CanPwdBitBtn = new QPushButton("取消", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ChaPwdBitBtn);
    buttons->addWidget(CanPwdBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ChaPwdBitBtn, &QPushButton::clicked, this, &TChaPwdForm::ChaPwdBitBtnClick);
    connect(CanPwdBitBtn, &QPushButton::clicked, this, &QWidget::close);

    const bool realTime = params.IntimeMode == 1;
    Label4->setEnabled(realTime);
    dmEdt->setEnabled(realTime);

    ChangeServerPassword = [this](const std::string& oldPassword, const std::string& newPassword,
                                  const std::string& operatorCode) {
        CertificationSession session(CertificationSettingsNow());
        return session.rzChangeServerPwd(params_.NSRSBH.str(), oldPassword, newPassword, operatorCode);
    };
    // params_ is read when the button is pressed, not when the window opens, so a server address
    // or proxy changed in between is used.
    ChangeEnterprisePassword = [this](const std::string& oldPassword, const std::string& newPassword) {
        return rzChangePwd(params_.RzServerUrl, oldPassword, newPassword, params_.NSRSBH.str(), params_.PROXY.str(),
                           params_.XPORT);
    };
}

void TChaPwdForm::ChaPwdBitBtnClick() {
    const std::string oldPassword = OldPwdEdit->text().toStdString();
    const std::string newPassword = NewPwdEdit->text().toStdString();
    if (auto refusal = PasswordChangeRefusal(oldPassword, newPassword, ReNewPwdEdit->text().toStdString())) {
        ShowSetupMessage(this, *refusal);
        return;
    }
    if (params_.IntimeMode == 1) {
        if (ChangeServerPassword) ChangeServerPassword(oldPassword, newPassword, dmEdt->text().toStdString());
        close();
        return;
    }
    // Without a function the code is -1, which the library uses for no connection, so the case
    // counts as a failed change.
    int code = ChangeEnterprisePassword ? ChangeEnterprisePassword(oldPassword, newPassword) : -1;
    PasswordChangeResult result = InterpretPasswordChange(code);
    if (result.success) {
        // Only codes 0 and 1 get here; after a refusal such as 3 the record keeps the old
        // password.
        params_.EnterprisePassword = newPassword;
        SavePasswordSetting(params_);
    }
    // The box has this window as its parent, so it is shown before close().
    ShowSetupMessage(this, result.message);
    close();
}

TChaPwdForm* ShowChaPwdForm(QWidget* owner) {
    auto* form = new TChaPwdForm(Sys(), owner ? owner->window() : nullptr);
    form->show();
    return form;
}

}  // namespace velto
