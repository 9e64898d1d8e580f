// The certificate password dialog.
#include "velto/mainwindow/setup/TKvzpwd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "velto/core/SysParams.h"
#include "velto/mainwindow/setup/SetupRules.h"
#include "velto/mainwindow/setup/SetupWindows.h"

namespace velto {

// Asks for the certificate password and stores it. btnOKClick checks the entry, stores it and only
// then accepts, so Accepted from exec() means that the store step has run; a refusal keeps the
// dialog open, and cancelling stores nothing.
TKvzpwd::TKvzpwd(SysParams& params, int failures, QWidget* parent) : QDialog(parent), params_(params) {
    setObjectName("Kvzpwd");
    setWindowTitle("Harnix证书口令设置");
    lbl1 = new QLabel(QString::fromStdString(CertificateDialogExplanation(failures)), this);
    lbl1->setFixedWidth(420);
    lbl1->setWordWrap(true);
    edtPWD = new QLineEdit(this);
    edtPWD->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton("确定", this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton("取消", this);
    auto* form = new QFormLayout(this);
    form->addRow(lbl1);
    form->addRow("证书口令：", edtPWD);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TKvzpwd::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TKvzpwd::btnOKClick() {
    const std::string entry = edtPWD->text().toStdString();
    // The length is counted in UTF-8 bytes after trimming: 1234 followed by two blanks counts 4
    // and is refused, while 123456 counts 6 and passes.
    if (auto refusal = CertificateDialogRefusal(entry)) {
        ShowSetupMessage(this, *refusal);
        return;
    }
    StoreCertificatePassword(params_, entry);
    accept();
}

// The dialog can live on the stack, since exec() returns only after it is closed.
bool ShowCertificatePasswordDialog(QWidget* owner, int failures) {
    TKvzpwd dialog(Sys(), failures, owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace velto
