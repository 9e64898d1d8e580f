// The manual insert dialog.
#include "quarn/window/TfrmCrtk.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include "quarn/window/KeyFilterEdit.h"
#include "quarn/window/Skin.h"
#include "quarn/window/TfrmMain.h"
#include "quarn/window/TfrmTkts.h"
#include "quarn/window/rules/KeyFilters.h"
#include "quarn/window/rules/ManualInsertRules.h"

namespace quarn {

namespace {
// Collects four invoice fields typed by hand and accepts the dialog only when CheckManualInsert
// passes them. The key filters narrow what can be typed, but the check behind "确定" decides,
// because text can also be set directly. The date has two controls: the picker writes into the
// text box, and only the text box is read. ShowModal positions the window and runs it; the show
// event then calls FormShow, which loads the pictures and resets the picker without touching the
// date text.
constexpr char kDateFormat[] = "yyyy-MM-dd";

// Captions end at x = 150, ten pixels before the boxes at 160. The text is decoded as UTF-8, so
// the literals must be stored that way.
QLabel* Caption(QWidget* parent, const char* name, const char* text, int y) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setGeometry(70, y, 80, 28);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
}  // namespace

TfrmCrtk::TfrmCrtk(QWidget* owner) : QDialog(owner) {
    setObjectName("frmCrtk");
    setWindowTitle(QStringLiteral("插入弹框"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(450, 300);
    setFont(QFont(QStringLiteral("微软雅黑")));
    setStyleSheet(QStringLiteral("QDialog#frmCrtk { border: 1px solid #1671D9; background: white; }"));

    // Made before the title label and the close button, which would otherwise lie beneath it.
    auto* top = new SkinPicture(this, "img_top", QStringLiteral("EJJM/BJ/background_EjjmTitle"));
    top->setGeometry(1, 1, 448, 34);
    connect(top, &SkinPicture::pressed, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) StartWindowMove(this);
    });
    lbl_bt = new QLabel(QStringLiteral("发票插入"), this);
    lbl_bt->setObjectName("lbl_bt");
    lbl_bt->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    lbl_bt->setGeometry(14, 6, 200, 24);
    auto* closePicture = new SkinPicture(this, "imgbtn_GuanBi", QStringLiteral("SYS/btn_GuanBi"), kTagTitleButton);
    closePicture->setGeometry(416, 4, 28, 28);
    // The picture name must equal the object name of closePicture, or hovering changes nothing.
    lbl_GB = new SkinButton(closePicture, "lbl_GB", QString(), "imgbtn_GuanBi", SkinButton::Style::Second);
    lbl_GB->setGeometry(0, 0, 28, 28);
    connect(lbl_GB, &SkinButton::clicked, this, &TfrmCrtk::lbl_GBClick);

    mmo_ts = new QPlainTextEdit(this);
    mmo_ts->setObjectName("mmo_ts");
    mmo_ts->setReadOnly(true);
    mmo_ts->setFrameShape(QFrame::NoFrame);
    mmo_ts->setStyleSheet(QStringLiteral("color: red; font-size: 11px;"));
    mmo_ts->setGeometry(20, 40, 410, 36);
    mmo_ts->hide();

    // Box lengths limit typing only (as the boxes' own limits do): a caller's longer text stays, and
    // the checks refuse it.
    auto digitsUpTo = [](int max) {
        // max is captured by value because the filter outlives the call that makes it.
        return [max](char32_t key, const QString& text, int) {
            // Backspace (8) and Enter (13) lie below '0' (48), so the length limit does not stop
            // them in a full box. With a max of 10, the tenth digit arrives at size 9 and passes,
            // and the next is refused at size 10.
            return AcceptCodeKey(key) && (key < U'0' || text.size() < max);
        };
    };
    Caption(this, "lbl_fpdm", "发票代码", 80);
    edt_fpdm = new KeyFilterEdit(this, "edt_fpdm", digitsUpTo(kManualCodeMax));
    edt_fpdm->setGeometry(160, 80, 200, 28);
    Caption(this, "lbl_fphm", "发票号码", 118);
    auto* required = new QLabel(QStringLiteral("*"), this);
    required->setObjectName("lbl1");
    required->setStyleSheet(QStringLiteral("color: red;"));
    required->setGeometry(60, 118, 10, 28);
    edt_fphm = new KeyFilterEdit(this, "edt_fphm", digitsUpTo(kManualNumberLength));
    edt_fphm->setGeometry(160, 118, 200, 28);
    Caption(this, "lbl_kprq", "开票日期", 156);
    dtp_kprq = new QDateEdit(this);
    dtp_kprq->setObjectName("dtp_kprq");
    dtp_kprq->setCalendarPopup(true);
    dtp_kprq->setDisplayFormat(kDateFormat);
    dtp_kprq->setGeometry(160, 156, 200, 28);
    // The date box lies over the picker's text, so only the drop-down button shows beside it.
    edt_kprq = new KeyFilterEdit(this, "edt_kprq", [](char32_t key, const QString&, int) { return AcceptDateBoxKey(key); });
    // Created after the picker, so it is stacked above it; its width of 178 leaves 22 of the
    // picker's 200 pixels for the drop-down button.
    edt_kprq->setGeometry(160, 156, 178, 28);
    connect(dtp_kprq, &QDateEdit::dateChanged, this, &TfrmCrtk::dtp_kprqChange);
    Caption(this, "lbl_je", "金额", 194);
    edt_je = new KeyFilterEdit(this, "edt_je", [](char32_t key, const QString& text, int caret) {
        // The length limit exempts Backspace, Enter and kKeyDelete, since a full box must still be
        // correctable.
        return AcceptAmountKey(key, text.toStdU32String(), caret) &&
               (key == kKeyBackspace || key == kKeyEnter || key == kKeyDelete || text.size() < kManualAmountMax);
    });
    edt_je->setGeometry(160, 194, 200, 28);

    auto* okPicture = new SkinPicture(this, "imgbtn_qr0", QStringLiteral("EJJM/DL/btn_w120"), kTagLabelButton);
    okPicture->setGeometry(100, 246, 110, 34);
    lbl_qr0 = new SkinButton(okPicture, "lbl_qr0", QStringLiteral("确定"), "imgbtn_qr0");
    lbl_qr0->setGeometry(0, 0, 110, 34);
    lbl_qr0->setStyleSheet(QStringLiteral("color: white;"));
    auto* cancelPicture = new SkinPicture(this, "imgbtn_qx0", QStringLiteral("EJJM/DL/btn_w120Hui"), kTagLabelButton);
    cancelPicture->setGeometry(240, 246, 110, 34);
    lbl_qx0 = new SkinButton(cancelPicture, "lbl_qx0", QStringLiteral("取消"), "imgbtn_qx0");
    lbl_qx0->setGeometry(0, 0, 110, 34);
    connect(lbl_qr0, &SkinButton::clicked, this, &TfrmCrtk::lbl_qr0Click);
    // Cancel and the close button share one handler, so they behave alike.
    connect(lbl_qx0, &SkinButton::clicked, this, &TfrmCrtk::lbl_GBClick);
}

void TfrmCrtk::FormShow() {
    pub_loadImage(this);
    // pub_loadImage tries only ".png" for a plain picture. This later call lets a ".jpg" title
    // replace it, and changes nothing when that file is absent.
    ImgLoadPicture(SkinFolder() + "EJJM/BJ/background_EjjmTitle.jpg", findChild<SkinPicture*>("img_top"));
    // The picker shows today at every show; the date box keeps what the caller put there.
    const QSignalBlocker block(dtp_kprq);
    // Without the blocker, a changed date would reach dtp_kprqChange and overwrite the text in
    // edt_kprq.
    dtp_kprq->setDate(QDate::currentDate());
}

void TfrmCrtk::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

int TfrmCrtk::ShowModal() {
    // Centred on the main window (the dialog's owner is the application).
    QWidget* main = parentWidget() ? parentWidget()->window() : frmMain;
    // Subtracting the dialog's own centre turns a centre point into a top-left corner. A 1000x700
    // main window at (100, 100) has its centre at (599, 449); minus (224, 149) the dialog goes to
    // (375, 300).
    if (main) move(main->geometry().center() - rect().center());
    return exec();
}

// setText does not pass through the key filter, so the picked date arrives whole.
void TfrmCrtk::dtp_kprqChange() { edt_kprq->setText(dtp_kprq->date().toString(kDateFormat)); }

void TfrmCrtk::lbl_qr0Click() {
    // The braces fill the input by position: code, number, date, amount. Swapping two would still
    // compile.
    ManualInsertCheck check = CheckManualInsert({edt_fpdm->text().toStdString(), edt_fphm->text().toStdString(),
                                                 edt_kprq->text().toStdString(), edt_je->text().toStdString()});
    if (check.ok) {
        accept();
        return;
    }
    // The dialog stays open with its text, and the focus moves to the refused box after the
    // notice.
    ShowMyMsgbox(QString::fromStdString(check.notice));
    switch (check.focus) {
    case ManualInsertField::Code: edt_fpdm->setFocus(); break;
    case ManualInsertField::Number: edt_fphm->setFocus(); break;
    case ManualInsertField::Amount: edt_je->setFocus(); break;
    // A refused date moves no focus. Without a default label, compilers can warn when a new field
    // is not handled.
    case ManualInsertField::Date:
    case ManualInsertField::None: break;
    }
}

}  // namespace quarn
