// The certificate-password prompt and the password-reset dialog.
#include "quarn/window/PasswordDialogs.h"

#include <QLabel>
#include <QMouseEvent>

#include "quarn/app/QuarnDatabase.h"
#include "quarn/app/QuarnShared.h"
#include "quarn/window/KeyFilterEdit.h"
#include "quarn/window/Skin.h"
#include "quarn/window/TfrmTkts.h"
#include "quarn/window/rules/KeyFilters.h"

namespace quarn {

namespace {
// Builds two modal password dialogs and the functions that run them. Both lay clickable labels
// over skin pictures and load the picture files at each show. The prompt compares the typed text
// with the stored password itself, so accept or reject is already the answer. The reset dialog
// only collects text and reports through Confirmed, which is read after exec returns. The globals
// frmJymm and frmResetPwd are set just before exec and cleared before the dialog is deleted.
SkinButton* MakeButton(QWidget* window, const QString& name, const QString& text, const QString& hint, QRect where,
                       bool grey) {
    // mid(4) drops the "lbl_" prefix, so "lbl_qd" gets the picture "imgbtn_qd". The button finds
    // its picture by this name, so the name must be unique within the window.
    auto* picture = new SkinPicture(window, "imgbtn_" + name.mid(4), hint, kTagLabelButton);
    picture->setGeometry(where);
    auto* button = new SkinButton(picture, name, text, picture->objectName());
    button->setGeometry(0, 0, where.width(), where.height());
    button->setStyleSheet(grey ? QStringLiteral("color: #333333;") : QStringLiteral("color: white;"));
    return button;
}
}  // namespace

TfrmJymm::TfrmJymm(QWidget* owner) : QDialog(owner) {
    setObjectName("frmJymm");
    setWindowTitle(QStringLiteral("提示输入密码"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(470, 145);
    auto* text = new QLabel(QStringLiteral("请输入证书密码"), this);
    text->setGeometry(40, 30, 110, 26);
    edt_zsmm = new KeyFilterEdit(this, "edt_zsmm");
    edt_zsmm->setEchoMode(QLineEdit::Password);
    edt_zsmm->setGeometry(150, 30, 270, 26);
    lbl_qd = MakeButton(this, "lbl_qd", QStringLiteral("确定"), QStringLiteral("EJJM/DL/btn_w120"), {110, 85, 120, 34}, false);
    lbl_qx = MakeButton(this, "lbl_qx", QStringLiteral("取消"), QStringLiteral("EJJM/DL/btn_w120Hui"), {250, 85, 120, 34}, true);
    connect(lbl_qd, &SkinButton::clicked, this, &TfrmJymm::lbl_qdClick);
    connect(lbl_qx, &SkinButton::clicked, this, &QDialog::reject);
}

void TfrmJymm::showEvent(QShowEvent* event) {
    pub_loadImage(this);
    QDialog::showEvent(event);
}

void TfrmJymm::lbl_qdClick() {
    // Trimming makes an input of spaces count as empty, and blanks around the password do not
    // affect the comparison.
    const std::string typed = edt_zsmm->text().trimmed().toStdString();
    if (typed.empty()) {
        ShowMyMsgbox(QStringLiteral("您未输入的证书密码，请输入证书密码"));
        edt_zsmm->setFocus();
        return;
    }
    // A database failure counts as a wrong password.
    bool found = false;
    try {
        found = GetNsrZsmm(F_Nsrsbh);
    } catch (...) {
        found = false;
    }
    // The short-circuit keeps DbZsmm out of the comparison when the lookup failed or threw.
    if (found && StoredPasswordMatches(DbZsmm, typed)) {
        accept();
        return;
    }
    ShowMyMsgbox(QStringLiteral("您输入的证书密码不正确,请核对"));
    // A wrong password closes the prompt, so another try needs a new CheckYJMM call.
    reject();
}

// Blocks in exec until the prompt closes. Cancel, Escape and the close button all count as a
// failed check, because only accept gives Accepted.
bool CheckYJMM() {
    auto* dialog = new TfrmJymm(nullptr);
    frmJymm = dialog;
    bool ok = dialog->exec() == QDialog::Accepted;
    frmJymm = nullptr;
    delete dialog;
    return ok;
}

TfrmResetPwd::TfrmResetPwd(QWidget* owner) : QDialog(owner) {
    setObjectName("frmResetPwd");
    setWindowTitle(QStringLiteral("重置密码"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(560, 228);
    // Created first, so the siblings made later are stacked above it.
    auto* background = new SkinPicture(this, "img_background", QStringLiteral("EJJM/DL/background_MiMaChongZhi"));
    background->setGeometry(0, 0, 560, 228);
    // The frameless window has no title bar to drag, and this picture covers all of it, so a left
    // press here starts the move.
    connect(background, &SkinPicture::pressed, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StartWindowMove(this);
    });
    auto* title = new QLabel(QStringLiteral("证书密码重置"), this);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    title->setGeometry(16, 8, 200, 24);
    auto* caption = new QLabel(QStringLiteral("证书密码："), this);
    caption->setGeometry(120, 80, 80, 30);
    auto* frame = new SkinPicture(this, "img_zsmm", QStringLiteral("EJJM/DL/input_w200x"));
    frame->setGeometry(200, 80, 220, 30);
    edt_zsmm = new KeyFilterEdit(this, "edt_zsmm", [this](char32_t key, const QString& text, int) {
        return AcceptResetPasswordKey(key, static_cast<int>(text.size()));
    });
    edt_zsmm->setEchoMode(QLineEdit::Password);
    edt_zsmm->setFrame(false);
    // The filter sees only keys; maxLength also cuts pasted text.
    edt_zsmm->setMaxLength(kResetPasswordMaxLength);
    edt_zsmm->setGeometry(206, 84, 208, 22);
    lbl_dl = MakeButton(this, "lbl_dl", QStringLiteral("登录"), QStringLiteral("EJJM/DL/btn_w120"), {150, 150, 120, 34}, false);
    lbl_qx = MakeButton(this, "lbl_qx", QStringLiteral("取消"), QStringLiteral("EJJM/DL/btn_w120Hui"), {290, 150, 120, 34}, true);
    connect(lbl_dl, &SkinButton::clicked, this, &TfrmResetPwd::lbl_dlClick);
    connect(lbl_qx, &SkinButton::clicked, this, &TfrmResetPwd::lbl_qxClick);
}

void TfrmResetPwd::showEvent(QShowEvent* event) {
    pub_loadImage(this);
    QDialog::showEvent(event);
}

void TfrmResetPwd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) StartWindowMove(this);
    QDialog::mousePressEvent(event);
}

void TfrmResetPwd::lbl_dlClick() {
    if (edt_zsmm->text().isEmpty()) {
        ShowMyMsgbox(QStringLiteral("请输入证书密码"));
        edt_zsmm->setFocus();
        return;
    }
    Confirmed = true;
    accept();
}

void TfrmResetPwd::lbl_qxClick() {
    Confirmed = false;
    reject();
}

// Confirmed decides the result, so Escape, which leaves it false, gives an empty string. Since
// lbl_dlClick refuses an empty edit, an empty result means nothing was confirmed. The text is
// copied before the delete because the edit belongs to the dialog.
QString AskNewCertificatePassword(QWidget* owner) {
    auto* dialog = new TfrmResetPwd(owner);
    frmResetPwd = dialog;
    dialog->exec();
    QString password = dialog->Confirmed ? dialog->edt_zsmm->text() : QString();
    frmResetPwd = nullptr;
    delete dialog;
    return password;
}

}  // namespace quarn
